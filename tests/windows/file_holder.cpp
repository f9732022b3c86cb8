// Holds a file open, sharing nothing with anyone, while a command runs: what
// a spreadsheet or an editor does to the file it shows. For the launcher's
// test under wine.
//   examdraw_file_holder.exe <file> <command line>
// Ends with the command's exit status; 125 when the file cannot be held or
// the command cannot be started.
#include <windows.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: examdraw_file_holder <file> <command line>\n");
    return 125;
  }
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "examdraw_file_holder: cannot open %s (%lu)\n", argv[1], GetLastError());
    return 125;
  }
  // The command gets this process's standard handles, as a program started
  // from the same window would.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (const HANDLE standard : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    SetHandleInformation(standard, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, argv[2], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "examdraw_file_holder: cannot start %s (%lu)\n", argv[2], GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(held);
  return static_cast<int>(status);
}
