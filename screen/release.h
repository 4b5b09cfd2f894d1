#pragma once

#include "state/edef.h"

// Gives back everything the screen layer holds on the heap: the screen
// images and the texts of pastes (the last one, a keyboard macro's, those
// kept with held keys). The globals that pointed at them are left for
// state_reset; the terminal is not touched.
void screen_release();
