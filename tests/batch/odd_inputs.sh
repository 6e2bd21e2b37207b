#!/usr/bin/env bash
# zeltrovan-batch over the odd inputs a reliability probe tries: empty and endless-looking
# streams, damaged gzip, byte-order marks, NULs, bare exponents, LF and CR oddities, random
# bytes, extreme sigmas and option values. Each must end as a status of the tool (0 to 4),
# never by a signal or a sanitizer's report; in the sanitizer build this is the odd inputs'
# AddressSanitizer and UndefinedBehaviorSanitizer run.
#
# usage: odd_inputs.sh ZELTROVAN_BATCH
set -uo pipefail
export LC_ALL=C
batch=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

awk 'BEGIN { for (n = 0; n < 300; ++n) { t = n * 0.01; printf "%9.3f %8.4f\r\n", t, sin(6.28318 * t) } }' > good.txt
awk 'BEGIN { for (n = 0; n < 300; ++n) printf "%.2f %.4f %s\n", n * 0.01, sin(n), (n % 2 ? "1e155" : "1e-154") }' > sigma.txt
: > empty.txt
gzip -c < /dev/null > empty.gz
gzip -c < good.txt > good.gz
head -c 300 good.gz > cut.gz
printf '\xef\xbb\xbf' | cat - good.txt > bom.txt
printf '\xff\xfe1\0 \0001\0\r\0' > utf16.txt
printf '1 10\n2 1.0\0xyz\n3 30\n' > nul.txt
printf '1 10\n2 1e\n3 1E+\n' > exponent.txt
printf '1 10\n2 20\n3 30\n' | tr '\n' '\r' > cr.txt
printf '1 10\n2 20\x1a\n3 30\n' > ctrlz.txt
head -c 20000 /dev/urandom > random.bin
(yes '' | head -n 100000) > blanks.txt
{
    printf '    1.0   2.0'
    head -c 5000000 /dev/zero | tr '\0' 7
    printf '\r\n    2.0   3.0\r\n'
} | gzip -1 > longline.gz
mkfifo fifo

failed=0
# Runs the tool with the arguments; standard input from $input (default /dev/null).
try() {
    local status=0
    "$batch" "$@" < "${input:-/dev/null}" > out.txt 2> err.txt || status=$?
    if ((status > 4)) || grep -q -E 'runtime error|AddressSanitizer|LeakSanitizer|assertion' err.txt out.txt; then
        echo "FAILED (status $status): $*" >&2
        head -c 800 err.txt >&2
        failed=1
    fi
}

for file in empty.txt empty.gz good.gz cut.gz bom.txt utf16.txt nul.txt exponent.txt cr.txt ctrlz.txt \
    random.bin blanks.txt longline.gz; do
    try "$file"
    try --summary "$file" good.txt
    try --fields 1,2 "$file"
    try --fields 1,2 --summary --method lomb-scargle "$file"
done
try -
input=empty.gz try -
input=random.bin try --fields 1,2 -
try - -
(: > fifo &) && try fifo
try --fields 1,2,3 --method lomb-scargle sigma.txt
try --scan auto:1e-300:1e-300 --method lomb-scargle good.txt
try --scan auto:1e-9:1e15 --method lomb-scargle good.txt
try --scan-periods /dev/zero good.txt
try --scan-periods /dev/urandom good.txt
try --scan-periods blanks.txt good.txt
try --files-from blanks.txt
for value in nan inf 0x10 '' 1,0 -1 1e400; do
    try --period "$value" good.txt
    try --skip "$value" good.txt
done
try --summary --output /proc/version good.txt
input=good.txt try --summary --output good.txt -
exit $failed
