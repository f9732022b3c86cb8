// Only the source of this unit goes on to the next one: the unit is the pair.
#include "room/alpha.h"

#include <vector>

#include "room/beta.h"
#include "room/delta.h"

int alpha() {
  return beta() + delta() + static_cast<int>(std::vector<int>(1).size());
}
