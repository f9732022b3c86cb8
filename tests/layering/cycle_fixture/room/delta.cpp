/*
 * Includes only its own header, so this unit joins no cycle.
 */
#include "room/delta.h"

int delta() {
  return 2;
}
