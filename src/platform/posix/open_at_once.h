// Opening the files that diagnostics go to. Private to posix/.
#pragma once

#include <string>

namespace platform {

// open(2) of `name` with `flags` (mode 0666 when it creates), failing at once
// where a plain open would wait: a FIFO without a reader fails with ENXIO.
// The descriptor returned waits in its writes as usual. files.cpp.
int open_without_waiting(const std::string& name, int flags);

}  // namespace platform
