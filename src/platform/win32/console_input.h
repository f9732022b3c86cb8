// Console input in the ANSI code page (see console_input.cpp).
#pragma once

#include <windows.h>

#include <memory>

#include "platform/code_page_bridge.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace platform {

// ReadFile on the handle, nothing converted (files.cpp).
ReadResult read_raw_bytes(Handle handle, char* buffer, std::size_t capacity);

// read_bytes on a console's input handle, `capacity` not 0: what was typed,
// converted from the console's input code page to the ANSI code page when the
// two differ.
ReadResult read_console_input(Handle handle, char* buffer, std::size_t capacity);

// The Windows code pages: `source` decoded with MultiByteToWideChar, the
// result encoded in `target` with WideCharToMultiByte, "?" for a character
// that has no form there (no look-alike is put in its place).
class WindowsCodePages final : public CodePages {
 public:
  WindowsCodePages(UINT source, UINT target);
  bool decode(std::string_view bytes, std::u16string& units) const override;
  std::string encode(std::u16string_view units) const override;
  std::size_t longest_character() const override { return longest_; }

 private:
  UINT source_;
  UINT target_;
  std::size_t longest_ = 1;
};

}  // namespace platform
