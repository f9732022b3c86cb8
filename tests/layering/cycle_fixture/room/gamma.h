// A header alone that closes the cycle back to the first unit, through the
// two units between them.
#pragma once

#include "room/alpha.h"
#include "room/delta.h"

inline int gamma_value() {
  return alpha() == 0 ? delta() : 1;
}
