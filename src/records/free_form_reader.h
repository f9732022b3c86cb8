// Reading the teacher's answers from the console input stream.
#pragma once

#include <cstdint>
#include <span>

#include "records/streams.h"

namespace records {

// Reads one free-form value from `input` (console input, attached) into a
// text field of field.size() characters. A null value or slash leaves the
// field as it was. Every failure ends the run.
void read_free_form(Stream& input, std::span<char> text_field);

// Reads one free-form value from `input` into a 32-bit integer field.
void read_free_form(Stream& input, std::int32_t& integer_field);

}  // namespace records
