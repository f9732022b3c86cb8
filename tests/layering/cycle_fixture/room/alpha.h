// The first unit of the planted cycle.
#pragma once

int alpha();
