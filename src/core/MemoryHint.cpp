#include "core/MemoryHint.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace memoryhint {

void largePages(void* from, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large page is 2 MB: a smaller block has nothing to gain.
    constexpr std::size_t kLeast = std::size_t(4) << 20;
    if (!from || bytes < kLeast)
        return;
    // Only whole pages inside the block: its first and last pages may be shared with other blocks.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(from);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)from;
    (void)bytes;
#endif
}

}  // namespace memoryhint
