// Included from two units of the cycle, and part of none: it includes nothing
// of the tree but itself, from its own source, which is no cycle.
#pragma once

// A name that is no file of the tree is passed over.
#include "generated_elsewhere.h"

int delta();
