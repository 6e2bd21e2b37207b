#pragma once

namespace zeltrovan {

// The CPUs this process may run on: its affinity mask (taskset, a container's CPU set), and
// lower still where a cgroup CPU quota allows fewer whole CPUs, or where the environment's
// SLURM_CPUS_PER_TASK gives a Slurm task fewer (a cluster that does not bind tasks to their
// CPUs leaves the mask whole). At least 1.
unsigned UsableCpuCount() noexcept;

// The same from the parts, for tests: affinityCount CPUs in the mask (0: unknown), the quota's
// text as in cgroup v2's cpu.max ("max 100000", "150000 100000") or empty, and the text of
// SLURM_CPUS_PER_TASK or null; a text that is not a whole number from 1 up sets no limit.
unsigned UsableCpuCount(unsigned affinityCount, const char* cpuMax, const char* cpusPerTask) noexcept;

} // namespace zeltrovan
