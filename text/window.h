#pragma once

#include "core/edef.h"


// Commands
int newsize(int has_arg, int count);  // "change-screen-size"
int newwidth(int has_arg, int count);  // "change-screen-width"
int refresh(int has_arg, int count);  // "clear-and-redraw"
int onlywind(int has_arg, int count);  // "delete-other-windows"
int delwind(int has_arg, int count);  // "delete-window"
int enlargewind(int has_arg, int count);  // "grow-window"
int mvdnwind(int has_arg, int count);  // "move-window-down"
int mvupwind(int has_arg, int count);  // "move-window-up"
int nextwind(int has_arg, int count);  // "next-window"
int prevwind(int has_arg, int count);  // "previous-window"
int reposition(int has_arg, int count);  // "redraw-display"
int resize(int has_arg, int count);  // "resize-window"
int restwnd(int has_arg, int count);  // "restore-window"
int savewnd(int has_arg, int count);  // "save-window"
int scrnextup(int has_arg, int count);  // "scroll-next-up"
int scrnextdw(int has_arg, int count);  // "scroll-next-down"
int shrinkwind(int has_arg, int count);  // "shrink-window"
int splitwind(int has_arg, int count);  // "split-current-window"
