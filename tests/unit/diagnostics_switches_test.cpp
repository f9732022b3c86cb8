// The rule that turns an environment value into a switch.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/switches.h"

namespace diagnostics {
namespace {

// A value is on when it is all decimal digits with at least one nonzero, of any length, or when it
// begins with t, T, y or Y. Everything else is off, including empty values, signs, spaces, hex and
// "on".
TEST(Switches, ValueRule) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},           {"0", false},         {"00", false},
      {"000000", false},     {"no", false},        {"No", false},
      {"false", false},      {"F", false},         {"n", false},
      {"1x", false},         {"x1", false},        {" 1", false},
      {"1 ", false},         {"-1", false},        {"+1", false},
      {"0x1", false},        {"on", false},        {"1", true},
      {"10", true},          {"007", true},        {"99999999999999999999", true},
      {"T", true},           {"t", true},          {"true", true},
      {"Yes", true},         {"y", true},          {"Y", true},
      {"tx-anything", true}, {"yes please", true},
  };
  for (const auto& [value, on] : cases) EXPECT_EQ(switch_is_on(value), on) << "«" << value << "»";
}

}  // namespace
}  // namespace diagnostics
