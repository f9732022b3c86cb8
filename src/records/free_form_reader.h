// Reading the teacher's answers from console input (unit -4).
#pragma once

#include <cstdint>
#include <span>

namespace records {

// Reads one free-form value into a text field of field.size() characters. A
// null value or slash leaves the field as it was. Every failure ends the run.
void read_free_form(std::span<char> text_field);

// Reads one free-form value into a 32-bit integer field.
void read_free_form(std::int32_t& integer_field);

}  // namespace records
