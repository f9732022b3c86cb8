/*
 * beta comes from gamma.h, whose includes lead back to alpha.
 */
#include "room/beta.h"

#include "room/gamma.h"

int beta() {
  return gamma_value() + 1;
}
