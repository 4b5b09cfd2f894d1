#pragma once

#include "state/edef.h"

// Puts the whole editor back to its state before start-up, in one process:
// every journal this editor wrote is removed, every buffer, window, edit
// history, screen image, paste text, kill chunk, macro variable value and
// compiled pattern is freed, a file left open is closed and a pipe's
// temporary files are removed; then every global is given its initial value
// (state_reset) and keytab the default bindings. Nothing is asked, written or
// drawn; the terminal is not touched. The seams are null afterwards, as
// before install_seams. The test programs run it before every test and the
// fuzz targets before every input.
void editor_reset();
