#include "core/editor.h"

// PLACEHOLDER: the commands below are not built yet.
int setvar(int, int) { return notavail(); }
