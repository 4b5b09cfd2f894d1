#pragma once

#include "state/edef.h"

// Gives back everything the text layer holds on the heap: every window, every
// buffer of the list with its lines and edit history (history_freed is told
// of each, as when a buffer is killed), the kill buffer, and the line slabs
// left empty. The globals that pointed at them are left for state_reset;
// nothing asks or writes a file.
void text_release();
