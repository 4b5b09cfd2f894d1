#pragma once

#include "core/edef.h"

// Display column of dot (stop at the first non-blank when stop_at_text).
int getccol(int stop_at_text);
// Moves dot to a display column; STATUS_FALSE when the line is too short.
int setccol(int column);
// 1-based line number of dot.
int getcline();
// CMODE helpers.
int cinsert();
int insbrace(int count, int brace);
int inspound();
// Shows the matching open fence after a closing one is typed.
int fmatch(int fence);
// Changes a mode or a colour by name.
int adjustmode(int kind, int global);

// Commands
int setmode(int has_arg, int count);  // "add-mode"
int setgmode(int has_arg, int count);  // "add-global-mode"
int showcpos(int has_arg, int count);  // "buffer-position"
int clrmes(int has_arg, int count);  // "clear-message-line"
int deblank(int has_arg, int count);  // "delete-blank-lines"
int delmode(int has_arg, int count);  // "delete-mode"
int delgmode(int has_arg, int count);  // "delete-global-mode"
int forwdel(int has_arg, int count);  // "delete-next-character"
int backdel(int has_arg, int count);  // "delete-previous-character"
int detab(int has_arg, int count);  // "detab-line"
int entab(int has_arg, int count);  // "entab-line"
int getfence(int has_arg, int count);  // "goto-matching-fence"
int tab(int has_arg, int count);  // "handle-tab"
int istring(int has_arg, int count);  // "insert-string"
int killtext(int has_arg, int count);  // "kill-to-end-of-line"
int newline(int has_arg, int count);  // "newline"
int indent(int has_arg, int count);  // "newline-and-indent"
int openline(int has_arg, int count);  // "open-line"
int ovstring(int has_arg, int count);  // "overwrite-string"
int quote(int has_arg, int count);  // "quote-character"
int setfillcol(int has_arg, int count);  // "set-fill-column"
int twiddle(int has_arg, int count);  // "transpose-characters"
int trim(int has_arg, int count);  // "trim-line"
int writemsg(int has_arg, int count);  // "write-message"
