// Incremental search.
#pragma once

#include "state/edef.h"

// Runs one incremental search; the sign of `direction` says forward
// (positive or 0) or backward. STATUS_TRUE when it ends normally (meta key,
// a command key pushed back, or one of its length limits), STATUS_FALSE
// when aborted with ^G.
int isearch(int has_arg, int direction);
// The key reader of incremental search: replays recorded keys, otherwise
// redraws, reads a key and records it.
int get_char();
// Writes the prompt with the current pattern; returns the column after it.
int promptpattern(const char* prompt);
// Echoes one pattern byte on the message line at `column`; returns the
// column after it.
int echochar(int character, int column);
// Tries to extend the current match by `character` (forward), or tests that
// the whole pattern still matches at dot (backward).
int checknext(int character, const char* pattern, int direction);
// True when `pattern` matches forward from dot, line ends as '\n'.
int match_pat(const char* pattern);
// Scans for `pattern` from dot in `direction`; rings the bell on failure.
int scanmore(const char* pattern, int direction);

// Commands
int fisearch(int has_arg, int count);  // "incremental-search"
int risearch(int has_arg, int count);  // "reverse-incremental-search"
