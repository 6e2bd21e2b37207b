#pragma once

#include <cstddef>

namespace zeltrovan {

// Asks for transparent huge pages on the whole 2 MB pages inside an array not yet touched:
// far fewer page faults when a large array is first filled. Only advice; nothing depends on
// it, and it does nothing where the system has no such pages.
void AdviseHugePages(const void* data, std::size_t bytes) noexcept;

} // namespace zeltrovan
