#pragma once

namespace zeltrovan {

// The CPUs this process may run on: its affinity mask (taskset, a container's CPU set), and
// lower still where a cgroup CPU quota allows fewer whole CPUs. At least 1.
unsigned UsableCpuCount() noexcept;

// The same from the parts, for tests: affinityCount CPUs in the mask (0: unknown), and the
// quota's text as in cgroup v2's cpu.max ("max 100000", "150000 100000") or empty.
unsigned UsableCpuCount(unsigned affinityCount, const char* cpuMax) noexcept;

} // namespace zeltrovan
