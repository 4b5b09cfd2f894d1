#pragma once

#include "state/edef.h"

// C-mode insert: Return that copies the indentation (one more stop after "{").
int cinsert();
// Inserts a closing brace, first lining up leading blanks with its opener's line.
int insbrace(int count, int brace);
// Inserts a "#", in column 0 when only blanks precede dot.
int inspound();
// Fence match: rests the cursor on the visible opener of a typed closing fence.
int fmatch(int fence);
// Adjusts a mode (kind 1 add, 0 delete) or sets a colour by name; global
// works on the defaults for new buffers and windows.
int adjustmode(int kind, int global);

// Commands
int setmode(int has_arg, int count);     // "add-mode"
int setgmode(int has_arg, int count);    // "add-global-mode"
int showcpos(int has_arg, int count);    // "buffer-position"
int clrmes(int has_arg, int count);      // "clear-message-line"
int deblank(int has_arg, int count);     // "delete-blank-lines"
int delmode(int has_arg, int count);     // "delete-mode"
int delgmode(int has_arg, int count);    // "delete-global-mode"
int forwdel(int has_arg, int count);     // "delete-next-character"
int backdel(int has_arg, int count);     // "delete-previous-character"
int detab(int has_arg, int count);       // "detab-line"
int entab(int has_arg, int count);       // "entab-line"
int getfence(int has_arg, int count);    // "goto-matching-fence"
int tab(int has_arg, int count);         // "handle-tab"
int insspace(int has_arg, int count);    // "insert-space"
int istring(int has_arg, int count);     // "insert-string"
int killtext(int has_arg, int count);    // "kill-to-end-of-line"
int newline(int has_arg, int count);     // "newline"
int indent(int has_arg, int count);      // "newline-and-indent"
int openline(int has_arg, int count);    // "open-line"
int ovstring(int has_arg, int count);    // "overwrite-string"
int quote(int has_arg, int count);       // "quote-character"
int setfillcol(int has_arg, int count);  // "set-fill-column"
int twiddle(int has_arg, int count);     // "transpose-characters"
int trim(int has_arg, int count);        // "trim-line"
int writemsg(int has_arg, int count);    // "write-message"
