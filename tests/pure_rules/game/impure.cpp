// A rule that reaches outside its world in every way the check knows.
#include "gfx/clock.h"
// clockNow() in a comment is fine.
double started() { return clockNow(); }
bool moving() { return options.enemyMovement; }
void said() { setMessage("x", killMessage); }
void printed() { std::cout << "x"; }
