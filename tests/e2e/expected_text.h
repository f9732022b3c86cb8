// The texts a run writes, as the tests expect them byte for byte: the
// prompts, the diagnostic lines, the traceback's header, the padded group
// code. A change of the program's wording is made here (and in the floor
// program, the manual and the guides), not in each test.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// The two prompts, each as the run writes it before it reads the answer.
inline const std::string kGroupPrompt = " Grupa: ";
inline const std::string kCountPrompt = " Numar de studenti in grupa: ";
// Both, as the console shows them once both answers are read (nothing is
// echoed between them).
inline const std::string kPrompts = kGroupPrompt + kCountPrompt;

// The size of a normal run's console output: the prompts, a line end and the
// stamp "yyyy-mm-dd   hh:mm:ss" with its line end.
inline constexpr std::size_t kConsoleBytes = 62;

// Whether `bytes` is exactly a normal run's console output.
bool is_console_output(const std::string& bytes);

// The units that stream diagnostics name.
inline constexpr int kResultFileUnit = 1;
inline constexpr int kConsoleOutputUnit = -1;
inline constexpr int kConsoleInputUnit = -4;

// "forrtl: <the system's text for the errno value>\r\n": the line before the
// diagnostic of a failed OS call.
std::string os_error_line(int code);

// "forrtl: severe (<number>): <text>\r\n"
std::string severe_line(int number, const std::string& text);

// The severe line of a stream's failure:
// "forrtl: severe (<number>): <text>, unit <unit>, file <file>\r\n".
std::string stream_failure_line(int number, const std::string& text, int unit,
                                const std::string& file);
// Its start, up to the file name, for a name the test cannot spell whole.
std::string stream_failure_head(int number, const std::string& text, int unit);

// The same for each stream: console input is CONIN$ and console output
// CONOUT$ unless FOR_READ or FOR_PRINT names another file.
std::string console_input_failure_line(int number, const std::string& text,
                                       const std::string& file = "CONIN$");
std::string console_output_failure_line(int number, const std::string& text,
                                        const std::string& file = "CONOUT$");
std::string result_file_failure_line(int number, const std::string& text, const std::string& file);

// The line a console event ends the run with; `event` is control-C,
// control-BREAK or window-CLOSE.
std::string event_line(const std::string& event);

// The header row of the traceback that follows a severe line.
inline const std::string kTracebackHeader =
    "Image              PC        Routine            Line        Source             \r\n";

// A group code as the records and the file name hold it: its first six
// bytes, blank-padded to six.
std::string padded_group_code(std::string group_code);

}  // namespace e2e
