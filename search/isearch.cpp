#include "core/editor.h"

// PLACEHOLDER: the commands below are not built yet.
int fisearch(int, int) { return notavail(); }
int risearch(int, int) { return notavail(); }
