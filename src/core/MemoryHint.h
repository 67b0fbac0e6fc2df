#pragma once

#include <cstddef>

namespace memoryhint {

// Asks the system to lay a large block that is about to be filled in large pages, where it can:
// a list of hundreds of thousands of rows then costs a few hundred faults as it is first written,
// not tens of thousands. A hint only: nothing changes where the system declines it.
void largePages(void* from, std::size_t bytes);

}  // namespace memoryhint
