#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int getregion(Region*) { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int lowerregion(int, int) { return notavail(); }
int upperregion(int, int) { return notavail(); }
int copyregion(int, int) { return notavail(); }
int killregion(int, int) { return notavail(); }
