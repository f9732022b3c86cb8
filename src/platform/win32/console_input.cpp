// Console input in the ANSI code page.
//
// A console delivers typed text in its input code page (852 on a Romanian
// Windows), while a name handed to CreateFileA is read in the ANSI code page
// (1250 there): the same byte is another letter in each. So what is read from
// a real console is converted to the ANSI code page before the reader sees
// it, and a group code names its file with the letters the console delivered.
// Those are the letters typed only where the console's code page has them:
// for one it lacks, the console itself hands over its best-fit look-alike
// (on a Western Windows, code page 437 or 850, a-breve becomes a and
// T-cedilla T), or "?" when there is none, a name the file system refuses
// (43). Reading the console in UTF-16 would not keep them: the ANSI code page
// of such a system (1252) lacks them too, and the file is opened in it.
// Redirected input (a file, a pipe) is passed on unchanged: its bytes are the
// file's own.
#include "platform/win32/console_input.h"

#include <vector>

namespace platform {

WindowsCodePages::WindowsCodePages(UINT source, UINT target) : source_(source), target_(target) {
  CPINFO info{};
  if (source == CP_UTF8) {
    longest_ = 4;
  } else if (GetCPInfo(source, &info)) {
    longest_ = info.MaxCharSize;
  }
}

bool WindowsCodePages::decode(std::string_view bytes, std::u16string& units) const {
  units.clear();
  if (bytes.empty()) return true;
  const int length = static_cast<int>(bytes.size());
  const int count =
      MultiByteToWideChar(source_, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (count <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(count));
  if (MultiByteToWideChar(source_, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                          count) != count) {
    return false;
  }
  units.assign(wide.begin(), wide.end());
  return true;
}

std::string WindowsCodePages::encode(std::u16string_view units) const {
  if (units.empty()) return {};
  const std::wstring wide(units.begin(), units.end());
  const int length = static_cast<int>(wide.size());
  // UTF-8 has a form for everything and takes neither option.
  const bool utf8 = target_ == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  const int count =
      WideCharToMultiByte(target_, flags, wide.data(), length, nullptr, 0, fallback, nullptr);
  if (count <= 0) return std::string(wide.size(), '?');
  std::string bytes(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(target_, flags, wide.data(), length, bytes.data(), count, fallback, nullptr);
  return bytes;
}

namespace {

// The one console input of the process and what its bridge holds back.
struct ConsoleBridge {
  Handle handle = kNoHandle;
  UINT source = 0;
  UINT target = 0;
  std::unique_ptr<WindowsCodePages> pages;
  std::unique_ptr<CodePageBridge> bridge;
};

ConsoleBridge& console_bridge() {
  static ConsoleBridge state;
  return state;
}

}  // namespace

ReadResult read_console_input(Handle handle, char* buffer, std::size_t capacity) {
  const UINT source = GetConsoleCP();
  const UINT target = GetACP();
  ConsoleBridge& state = console_bridge();
  const bool converting = source != 0 && source != target;
  if (!converting && !(state.bridge && state.bridge->has_converted())) {
    return read_raw_bytes(handle, buffer, capacity);
  }
  if (!state.bridge || state.handle != handle || state.source != source || state.target != target) {
    state.handle = handle;
    state.source = source;
    state.target = target;
    state.pages = std::make_unique<WindowsCodePages>(source, target);
    state.bridge = std::make_unique<CodePageBridge>(*state.pages);
  }
  for (;;) {
    if (state.bridge->has_converted()) {
      return {ReadResult::Outcome::data, state.bridge->take(buffer, capacity), 0};
    }
    char raw[256];
    const ReadResult read = read_raw_bytes(handle, raw, std::min(capacity, sizeof raw));
    if (read.outcome == ReadResult::Outcome::data) {
      state.bridge->feed({raw, read.count});
      continue;
    }
    if (read.outcome == ReadResult::Outcome::end_of_data) {
      state.bridge->finish();
      if (state.bridge->has_converted()) continue;
    }
    return read;
  }
}

}  // namespace platform
