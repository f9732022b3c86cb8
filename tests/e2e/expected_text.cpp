/*
 * Builds the exact byte strings the tests compare runs against. The stream-failure builders stack
 * on one another: each per-stream function fixes its unit and calls stream_failure_line, which
 * appends the file name and "\r\n" to stream_failure_head.
 */
#include "expected_text.h"

#include <cstring>
#include <regex>

namespace e2e {

bool is_console_output(const std::string& bytes) {
  // Size is checked first: prompts (8 + 29 bytes), "\r\n", a 21-character stamp and "\r\n" make
  // 62. Then the prompts and the stamp's digit pattern are matched.
  return bytes.size() == kConsoleBytes && bytes.starts_with(kPrompts + "\r\n") &&
         std::regex_match(bytes.substr(kPrompts.size() + 2),
                          std::regex("\\d{4}-\\d\\d-\\d\\d   \\d\\d:\\d\\d:\\d\\d\r\n"));
}

std::string os_error_line(int code) {
  // Uses the host C library's message for the code, so expectations follow the local system's
  // wording.
  return std::string("forrtl: ") + std::strerror(code) + "\r\n";
}

std::string severe_line(int number, const std::string& text) {
  return "forrtl: severe (" + std::to_string(number) + "): " + text + "\r\n";
}

std::string stream_failure_head(int number, const std::string& text, int unit) {
  return "forrtl: severe (" + std::to_string(number) + "): " + text + ", unit " +
         std::to_string(unit) + ", file ";
}

std::string stream_failure_line(int number, const std::string& text, int unit,
                                const std::string& file) {
  return stream_failure_head(number, text, unit) + file + "\r\n";
}

std::string console_input_failure_line(int number, const std::string& text,
                                       const std::string& file) {
  return stream_failure_line(number, text, kConsoleInputUnit, file);
}

std::string console_output_failure_line(int number, const std::string& text,
                                        const std::string& file) {
  return stream_failure_line(number, text, kConsoleOutputUnit, file);
}

std::string result_file_failure_line(int number, const std::string& text, const std::string& file) {
  return stream_failure_line(number, text, kResultFileUnit, file);
}

std::string event_line(const std::string& event) {
  return "forrtl: error (200): program aborting due to " + event + " event\r\n";
}

std::string padded_group_code(std::string group_code) {
  // Truncates longer codes and blank-pads shorter ones: "X1" becomes "X1    ", and "ABCDEFG"
  // becomes "ABCDEF".
  group_code.resize(6, ' ');
  return group_code;
}

}  // namespace e2e
