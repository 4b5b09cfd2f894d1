#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
void myencrypt(char*, unsigned) {}

// PLACEHOLDER: the commands below are not built yet.
int setkey(int, int) { return notavail(); }
