// The stack walk on POSIX: frames through the unwinder, names and lines from
// the executable's debug information, both through libbacktrace.
//
// libbacktrace allocates with mmap rather than the C library's allocator and
// uses no locks in threaded mode, so it can run inside a signal handler; even
// its state is created there, at the first walk. Nothing of it runs before a
// failure: the debug information is read at the first description.
#include "platform/stack.h"

#include <backtrace.h>
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/internal/libbacktrace_description.h"
#include "platform/posix/stack_walk.h"

namespace platform {

namespace {

std::atomic<backtrace_state*> shared_state{nullptr};
std::atomic<bool> describing{false};

void ignore_error(void*, const char*, int) {}

// The name the kernel was given at exec: a path to the executable, valid
// against the current directory of that moment, which this program never
// changes. It stays in the process's memory for its whole life.
const char* name_given_at_exec() {
  const auto name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// The file libbacktrace reads the executable's debug information from: its
// own choice (/proc/self/exe) where /proc is there, else the name given at
// exec, as in a chroot or a container without /proc.
const char* executable_file() {
  if (access("/proc/self/exe", R_OK) == 0) return nullptr;
  return name_given_at_exec();
}

// The state, created at the first call. Should two threads race, the loser's
// few bytes stay unused.
backtrace_state* walk_state() {
  backtrace_state* state = shared_state.load();
  if (state != nullptr) return state;
  backtrace_state* created = backtrace_create_state(executable_file(), 1, ignore_error, nullptr);
  if (!shared_state.compare_exchange_strong(state, created)) return state;
  return created;
}

struct Collector {
  StackFrames* frames;
  std::uintptr_t start_at = 0;  // 0: take every frame
  bool started = true;
};

int collect(void* data, std::uintptr_t pc) {
  Collector& collector = *static_cast<Collector*>(data);
  if (!collector.started) {
    if (pc != collector.start_at) return 0;
    collector.started = true;
  }
  StackFrames& frames = *collector.frames;
  // The outermost frame reports an address of 0 (or 0 less one).
  if (pc == 0 || pc == ~std::uintptr_t{0} || frames.count == kMaxStackFrames) return 1;
  frames.pc[frames.count++] = pc;
  return 0;
}

std::size_t copy_text(const char* text, char* out, std::size_t capacity) {
  std::size_t length = std::strlen(text);
  if (length > capacity) length = capacity;
  std::memcpy(out, text, length);
  return length;
}

}  // namespace

}  // namespace platform

// libbacktrace reads the debug information of every library loaded at its
// first use, which costs far more than the program's own (docs/benchmarks.md)
// and is of no use: the traceback names only the program's own routines. Its
// one call of dl_iterate_phdr is routed here (the link wraps it) and, while a
// description is under way, shown the executable alone (the entry without a
// name), so that it sees no library at all. Any other caller linked into the
// program (a sanitizer's run-time, say) sees every module as usual.
extern "C" int __real_dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*),
                                      void* data);

namespace {

struct ExecutableOnly {
  int (*callback)(dl_phdr_info*, std::size_t, void*);
  void* data;
};

int pass_executable(dl_phdr_info* info, std::size_t size, void* data) {
  const ExecutableOnly& filter = *static_cast<ExecutableOnly*>(data);
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') return 0;
  return filter.callback(info, size, filter.data);
}

}  // namespace

extern "C" int __wrap_dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*),
                                      void* data) {
  if (!platform::describing.load()) return __real_dl_iterate_phdr(callback, data);
  ExecutableOnly filter{callback, data};
  return __real_dl_iterate_phdr(pass_executable, &filter);
}

namespace platform {

// Nothing to prepare: libbacktrace sets itself up at its first use, safely
// inside a signal handler too.
void prepare_stack_walk() {}

void capture_stack(StackFrames& frames) {
  frames.count = 0;
  backtrace_state* state = walk_state();
  if (state == nullptr) return;
  Collector collector{&frames};
  // Skip this function itself: the walk starts in its caller.
  backtrace_simple(state, 1, collect, ignore_error, &collector);
}

void capture_stack_from(std::uintptr_t fault_pc, StackFrames& frames) {
  frames.count = 0;
  if (backtrace_state* state = walk_state()) {
    // The unwinder passes through the handler and the kernel's signal frame
    // before it reaches the interrupted routine, whose address it reports
    // exactly as the context holds it.
    Collector collector{&frames, fault_pc, false};
    backtrace_simple(state, 0, collect, ignore_error, &collector);
  }
  if (frames.count == 0) {
    frames.pc[0] = fault_pc;
    frames.count = 1;
  }
}

bool describe_code_address(std::uintptr_t pc, std::string_view source_root,
                           CodeLocation& location) {
  backtrace_state* state = walk_state();
  if (state == nullptr) return false;
  CodeDescription description{source_root, &location};
  describing.store(true);
  backtrace_pcinfo(state, pc, describe_code_location, ignore_error, &description);
  describing.store(false);
  return description.found;
}

namespace {

// The path of the executable; without /proc, the name the kernel was given at
// exec, else the name the program was started under.
std::size_t executable_path(char* out, std::size_t capacity) {
  const ssize_t length = readlink("/proc/self/exe", out, capacity);
  if (length > 0) return static_cast<std::size_t>(length);
  if (const char* name = name_given_at_exec()) return copy_text(name, out, capacity);
  return program_invocation_name != nullptr ? copy_text(program_invocation_name, out, capacity) : 0;
}

struct AddressQuery {
  std::uintptr_t pc;
  bool in_executable = false;
};

// Whether the address lies in a loaded segment of the executable (the entry
// without a name).
int find_in_executable(dl_phdr_info* info, std::size_t, void* data) {
  AddressQuery& query = *static_cast<AddressQuery*>(data);
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (query.pc - start < segment.p_memsz) {
      query.in_executable = true;
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::size_t image_path(std::uintptr_t pc, char* out, std::size_t capacity) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(pc), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0) {
    // A static executable has no loader that knows its modules: there is
    // only the executable itself (and the kernel's vDSO).
    AddressQuery query{pc};
    __real_dl_iterate_phdr(find_in_executable, &query);
    return query.in_executable ? executable_path(out, capacity) : 0;
  }
  // The loader knows the main program only by the name it was started with.
  if (map != nullptr && map->l_name != nullptr && map->l_name[0] == '\0') {
    return executable_path(out, capacity);
  }
  if (info.dli_fname == nullptr) return 0;
  return copy_text(info.dli_fname, out, capacity);
}

}  // namespace platform
