#!/usr/bin/env bash
# Runs one of README's "Across machines" recipes exactly as printed there, on the real engine
# started for the test alone, and compares its rows byte for byte with one --summary run over
# the same files; on Slurm also a task killed and submitted again, which must give them too:
#   ssh:   an sshd on a free port of 127.0.0.1 with its own host and user keys; the recipe's
#          host1 and host2 both lead to it through an ssh configuration given in PARALLEL_SSH.
#   slurm: munged with its own key and socket, slurmctld and slurmd on 127.0.0.1 with their own
#          ports, configuration and spool.
# Everything lives in a scratch folder, and every daemon started is stopped on exit. Exit 77
# (skipped) where the engine is not installed or its daemons cannot start here.
#
# usage: cluster_recipe.sh ssh|slurm ZELTROVAN_BATCH README
set -euo pipefail
shopt -s nullglob
export LC_ALL=C
export PATH="$PATH:/usr/sbin:/sbin"
engine=$1
batch=$(realpath "$2")
readme=$(realpath "$3")

scratch=$(mktemp -d)
daemons=()
stop_daemons() {
    local pid
    # A recipe stopped by its time limit may leave tasks behind on our own controller.
    if [[ -v SLURM_CONF ]]; then
        scancel --quiet --user "$(id -un)" || true
        wait_for 10 no_job_left || true
    fi
    for pid in "${daemons[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    for pid in "${daemons[@]}"; do
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$scratch"
}
trap stop_daemons EXIT

skip() {
    echo "skipped: $*"
    exit 77
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local seconds=$1
    shift
    for ((tenth = 0; tenth < seconds * 10; ++tenth)); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Starts a daemon in the foreground of a background job, so that its pid is known and ours.
start() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 &
    daemons+=($!)
}

# Fails the start of $1: skipped with its log, as the daemon cannot run here.
not_started() {
    echo "$1 did not start; its log:"
    tail -n 20 "$2" || true
    skip "$1 cannot run on this machine"
}

# The sh blocks of README's "Across machines" paragraph, the $1-th (from 1).
recipe() {
    awk -v want="$1" '
        /^\*\*Across machines\.\*\*/ { inside = 1 }
        inside && /^## / { exit }
        inside && /^```/ { if (block) { block = 0 } else { ++n; block = $0 == "```sh" }; next }
        inside && block && n == want { print }
    ' "$readme"
}

free_ports() {
    /usr/bin/python3 -c '
import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

# 40 files in the folder the recipes run in: sines of different periods, every seventh with a
# decreasing time (M4), every eleventh with a bad line (M5); files.txt lists them in the glob's
# order, as data/*.txt gives them.
make_survey() {
    mkdir -p "$scratch/work/data" "$scratch/bin" "$scratch/home"
    ln -s "$batch" "$scratch/bin/zeltrovan-batch"
    export PATH="$scratch/bin:$PATH" HOME="$scratch/home"
    cd "$scratch/work"
    for i in $(seq 1 40); do
        awk -v i="$i" 'BEGIN {
            for (n = 0; n < 500; ++n) {
                t = n * 0.01
                if (i % 7 == 0 && n == 300) t = 0.5
                if (i % 11 == 0 && n == 400) { printf "bad line\r\n"; continue }
                printf "%9.3f %8.4f\r\n", t, 3 * sin(6.28318 * t / (0.5 + i * 0.05))
            }
        }' > "data/survey-$i.txt"
    done
    printf '%s\n' data/*.txt > files.txt
    zeltrovan-batch --summary --files-from files.txt > "$scratch/single.tsv" || true
    if (($(wc -l < "$scratch/single.tsv") != 40)); then
        echo "the single run did not give a row a file:"
        cat "$scratch/single.tsv"
        return 1
    fi
}

start_sshd() {
    for command in sshd ssh ssh-keygen; do
        command -v "$command" > /dev/null || skip "$command is not installed (scripts/install-deps.sh brings it)"
    done
    local keys=$scratch/ssh port
    mkdir -m 700 "$keys"
    ssh-keygen -q -t ed25519 -N '' -f "$keys/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$keys/user_key"
    cp "$keys/user_key.pub" "$keys/authorized_keys"
    port=$(free_ports 1)
    # The recipe's "zeltrovan-batch" is found on the remote side through the session's PATH,
    # and what the remote side may write goes to the scratch home.
    cat > "$keys/sshd_config" << EOF
ListenAddress 127.0.0.1:$port
HostKey $keys/host_key
AuthorizedKeysFile $keys/authorized_keys
PidFile $keys/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
SetEnv PATH=$scratch/bin:/usr/bin:/bin HOME=$scratch/home
EOF
    cat > "$keys/ssh_config" << EOF
Host host1 host2
    HostName 127.0.0.1
    Port $port
    User $(id -un)
    IdentityFile $keys/user_key
    IdentitiesOnly yes
    UserKnownHostsFile $keys/known_hosts
    HostKeyAlias zeltrovan-test
    BatchMode yes
EOF
    echo "zeltrovan-test $(cat "$keys/host_key.pub")" > "$keys/known_hosts"
    # sshd wants its privilege separation folder, which only its service would make.
    mkdir -p /run/sshd
    start "$keys/sshd.log" "$(command -v sshd)" -D -e -f "$keys/sshd_config"
    wait_for 10 ssh -F "$keys/ssh_config" host1 true || not_started sshd "$keys/sshd.log"
    export PARALLEL_SSH="ssh -F $keys/ssh_config"
}

run_ssh() {
    start_sshd
    recipe 1 > "$scratch/recipe.sh"
    local status=0
    timeout -k 5 60 bash "$scratch/recipe.sh" < /dev/null || status=$?
    compare survey.tsv
    # The probe's login and one a host at least: the rows did come through sshd.
    local logins
    logins=$(grep -c '^Accepted publickey' "$scratch/ssh/sshd.log" || true)
    if ((logins < 3)); then
        echo "sshd saw $logins logins, not the probe's and one a host"
        return 1
    fi
    # Parallel's status counts the logins that failed: the M4 and M5 files are rows, not
    # failures of a run.
    if ((status != 0)); then
        echo "the recipe's status is $status, though no file failed"
        return 1
    fi
}

start_slurm() {
    for command in munged slurmctld slurmd sbatch scontrol sinfo; do
        command -v "$command" > /dev/null || skip "$command is not installed (scripts/install-deps.sh brings it)"
    done
    local dir=$scratch/slurm controller_port node_port cpus
    mkdir -m 700 "$dir" "$dir/munge" "$dir/state" "$dir/spool"
    # munged refuses a key it did not find private; 1 KiB is what mungekey makes.
    (umask 077 && head -c 1024 /dev/urandom > "$dir/munge/key")
    start "$dir/munged.log" "$(command -v munged)" --foreground --force --key-file="$dir/munge/key" \
        --socket="$dir/munge/socket" --pid-file="$dir/munge/pid" --seed-file="$dir/munge/seed" \
        --log-file="$dir/munged.log"
    wait_for 10 test -S "$dir/munge/socket" || not_started munged "$dir/munged.log"
    read -r controller_port node_port <<< "$(free_ports 2)"
    # One node with CPUs enough for all the recipe's tasks at once, whatever this machine has:
    # the work is small, and rounds of scheduling would only add waiting.
    cpus=128
    cat > "$dir/slurm.conf" << EOF
ClusterName=zeltrovan-test
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SlurmdParameters=config_overrides
ReturnToService=2
NodeName=zeltrovan-node NodeHostname=$(hostname -s) NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=zeltrovan-node Default=YES MaxTime=INFINITE State=UP
EOF
    export SLURM_CONF=$dir/slurm.conf
    start "$dir/slurmctld.log" "$(command -v slurmctld)" -D -i -f "$SLURM_CONF"
    wait_for 20 scontrol ping || not_started slurmctld "$dir/slurmctld.log"
    start "$dir/slurmd.log" "$(command -v slurmd)" -D -N zeltrovan-node -f "$SLURM_CONF"
    wait_for 30 node_is_idle || not_started slurmd "$dir/slurmd.log"
}

no_job_left() {
    [[ -z $(squeue -h -o %i) ]]
}

node_is_idle() {
    [[ $(sinfo -h -n zeltrovan-node -o %t) == idle ]]
}

run_slurm() {
    start_slurm
    recipe 2 > survey.sbatch
    recipe 3 > "$scratch/recipe.sh"
    if ! timeout -k 5 90 bash "$scratch/recipe.sh" < /dev/null; then
        echo "the recipe failed or did not end within 90 seconds"
        return 1
    fi
    compare survey.tsv
    # One log for the whole array, and no output file a task.
    local logs=(survey-*.log) outputs=(slurm-*.out)
    if ((${#logs[@]} != 1 || ${#outputs[@]} != 0)); then
        echo "the job left ${#logs[@]} logs and ${#outputs[@]} slurm-*.out files, not one log"
        return 1
    fi
    kill_and_resume
}

# A task killed while it runs and submitted again, as README says: `sbatch --array=K` of the
# same script. Run alone, the task's slice is the whole list. Its second file is a FIFO while
# the first task runs, so that it is killed with the first file's row kept and the rest to do;
# the FIFO is then the data file again, and the task run again writes the rows of one whole run.
kill_and_resume() {
    rm -f rows-*.tsv .rows-*.zeltrovan-resume survey-*.log
    local second job
    second=$(sed -n 2p files.txt)
    mv "$second" "$scratch/second.txt"
    mkfifo "$second"
    job=$(sbatch --parsable --array=0 survey.sbatch)
    if ! wait_for 30 test -s .rows-0.tsv.zeltrovan-resume; then
        echo "the task kept no row before its FIFO"
        return 1
    fi
    scancel --signal=KILL --full "$job"
    wait_for 20 no_job_left || {
        echo "the killed task did not end"
        return 1
    }
    if [[ -s rows-0.tsv ]]; then
        echo "the killed task wrote its output"
        return 1
    fi
    rm "$second"
    mv "$scratch/second.txt" "$second"
    if ! timeout -k 5 60 sbatch --wait --array=0 survey.sbatch > /dev/null; then
        echo "the task run again failed"
        return 1
    fi
    compare rows-0.tsv
}

compare() {
    if ! cmp "$scratch/single.tsv" "$1"; then
        diff "$scratch/single.tsv" "$1" | head -20
        return 1
    fi
}

case $engine in
ssh | slurm) ;;
*)
    echo "usage: cluster_recipe.sh ssh|slurm ZELTROVAN_BATCH README" >&2
    exit 2
    ;;
esac
make_survey
"run_$engine"
