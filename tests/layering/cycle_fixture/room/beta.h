// The second unit of the planted cycle.
#pragma once

int beta();
