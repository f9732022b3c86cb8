// examdraw: draws a distinct exam problem for every student of a group.
#include "ending/termination.h"
#include "run/run_driver.h"
#include "run/start_up.h"

int main() {
  // Nothing is written before the first prompt.
  run::start_up();
  run::run_assignment();
  ending::finish_run();
}
