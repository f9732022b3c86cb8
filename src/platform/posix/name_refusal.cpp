// On POSIX the system alone decides which names it takes.
#include "platform/internal/name_refusal.h"

namespace platform {

std::uint32_t name_refusal(const std::string&) {
  return 0;
}

}  // namespace platform
