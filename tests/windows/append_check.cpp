// The Windows append decision (platform::appends_at_end) on handles that a
// real Windows grants (run under wine by the Windows tests): a handle opened
// for appending alone puts every write at the end; one that may also write
// (cmd's ">>" opens such a handle and moves to the end) shows nothing of how it
// is used, and neither does one opened for reading and writing. GoogleTest is
// not cross-built, so this is a plain program: it prints every mismatch and
// fails when there is one.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

struct Case {
  const char* what;
  DWORD access;
  bool appends;
};

}  // namespace

int main() {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "app", 0, name) == 0) {
    std::printf("no temporary file: error %lu\n", GetLastError());
    return 2;
  }
  const std::vector<Case> cases = {
      {"FILE_APPEND_DATA alone", FILE_APPEND_DATA, true},
      {"FILE_APPEND_DATA | SYNCHRONIZE", FILE_APPEND_DATA | SYNCHRONIZE, true},
      {"GENERIC_WRITE", GENERIC_WRITE, false},
      {"GENERIC_READ | GENERIC_WRITE", GENERIC_READ | GENERIC_WRITE, false},
      {"FILE_WRITE_DATA | FILE_APPEND_DATA", FILE_WRITE_DATA | FILE_APPEND_DATA, false},
      {"GENERIC_READ", GENERIC_READ, false},
  };
  int failures = 0;
  for (const Case& c : cases) {
    const HANDLE file = CreateFileA(name, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      ++failures;
      std::printf("FAILED %s: the file did not open (error %lu)\n", c.what, GetLastError());
      continue;
    }
    const bool appends = platform::appends_at_end(reinterpret_cast<platform::Handle>(file));
    CloseHandle(file);
    if (appends != c.appends) {
      ++failures;
      std::printf("FAILED %s: appends_at_end is %s, expected %s\n", c.what,
                  appends ? "true" : "false", c.appends ? "true" : "false");
    } else {
      std::printf("ok %s: %s\n", c.what, appends ? "true" : "false");
    }
  }
  DeleteFileA(name);
  std::printf("%zu cases, %d failed\n", cases.size(), failures);
  return failures == 0 ? 0 : 1;
}
