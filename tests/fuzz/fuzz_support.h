// Shared by the fuzz targets: an editor on a terminal that draws nowhere,
// reset and started again before every input, so that one process can run
// millions of inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/edef.h"

// Thrown by the terminal when the editor releases it to leave or suspend
// itself: the target catches it instead of letting the process exit.
struct EditorLeft { };

// Prepares the process once: HOME and PATH a directory that cannot exist,
// TERM dumb. Safe to call for every input.
void fuzz_start();

// Puts the editor back to its start-up state through the one reset of the
// whole editor (editor_reset), then starts it as the editor does: 80x24 null
// terminal, one window on an empty "main", restricted mode, every save made
// to fail, no keys waiting.
void fuzz_reset();

// Keys the terminal hands out, in order; once they run out it returns ^G
// (abort) for ever, so every prompt and question ends.
void fuzz_keys(std::string_view keys);

// Replaces the text of the current buffer by `text` (split at newlines, a
// last line without one still a line) and puts dot at its start, the buffer
// unchanged.
void fuzz_load(std::string_view text);

// The current buffer's lines, read forward; aborts when the backward walk of
// the ring disagrees or a line's length is out of range.
std::vector<std::string> fuzz_lines();

// Checks every window and every buffer shown nowhere: a window's buffer is
// listed, and each top line, dot and mark lies in its buffer's ring with an
// offset within the line.
void fuzz_check_windows();

// Aborts with `what` on standard error: a broken invariant found by a target.
[[noreturn]] void fuzz_fail(const char* what);
