// The page offers the file the run wrote for download under its own name,
// and a browser saves it under another one when the name holds a character
// it will not put in a file name (browser_file_names.h). Where the host says
// so (the page, web/page_host.js), such a name is refused as the system
// refuses a name it cannot take, so that the name shown is the name saved.
// The node program writes files as the system lets it, as on POSIX.
#include "platform/internal/name_refusal.h"

#include <cerrno>

#include "platform/browser_file_names.h"
#include "platform/files.h"

namespace platform {

namespace {

// Whether the files the run writes are saved by a browser (web/host_library.js).
extern "C" int examdraw_host_saves_files_in_browser();

}  // namespace

std::uint32_t name_refusal(const std::string& name) {
  if (examdraw_host_saves_files_in_browser() == 0) return 0;
  // The null device is no file of the page's folder and is never saved.
  if (name == null_device_name()) return 0;
  if (browser_name_fault(name) == BrowserNameFault::none) return 0;
  return static_cast<std::uint32_t>(EINVAL);
}

}  // namespace platform
