#pragma once

#include "state/edef.h"

// Copies a window's dot and mark into its buffer, which keeps them while no
// window shows it.
void savepos(Window* wp);
// Takes a window off its buffer: drops the buffer's window count and, when
// it was the last window on it, hands its position over to the buffer.
void unshow(Window* wp);
// Makes wp the current window and the buffer it shows the current buffer.
// With showbuffer it is the one way curwp and curbp change, so that curbp
// is always curwp->buffer, also while a hook or a prompt runs.
void setcur(Window* wp);
// Gives the window wp to the buffer bp: takes it off the buffer it showed,
// puts its dot and mark where bp's are (another window's on bp, else the
// ones bp kept) and its frame to be made around dot; when wp is the
// current window, bp becomes the current buffer.
void showbuffer(Window* wp, Buffer* bp);
// A buffer shown in the current window for a moment, such as a command file
// being read (its read hook runs on it) or a buffer saved on the way out:
// lend_window shows bp there, and return_window shows again what the window
// showed before, at the same point and row, when that window and buffer
// still exist; otherwise the windows stay as the moment left them.
struct WindowLoan {
    Window* wp;       // the window lent
    Buffer* bp;       // the buffer it showed
    int row;          // dot's row in it, from its top line
    long dot_index;   // dot's line number when another window also showed bp, else -1
    int dot_offset;
    long mark_index;  // the same for the mark; -1 for none
    int mark_offset;
};
WindowLoan lend_window(Buffer* bp);
void return_window(const WindowLoan& loan);
// Window popup: a window other than the current one, splitting the screen
// first when there is only one; null when the split fails.
Window* wpopup();
// Window position: the 1-based row of dot in the current window (1 plus the
// number of lines from top_line down to dot_line).
int getwpos();
// opposite: the count of the opposite command for a negative count; INT_MIN
// has no opposite of its own and becomes INT_MAX.
int opposite(int count);
// Pages the current window: forward (or back) one window less two lines
// without an argument, else `count` windows (the other way when negative);
// dot goes to the new top line.
int movepage(int has_arg, int count, bool forward);
// Points every window on bp at the buffer's first line, with no mark, to be
// redrawn: the buffer has just been given new text.
void show_from_top(Buffer* bp);
// Creates the first buffer `bname`, the list buffer and the first window.
// Returns false when an allocation failed.
bool edinit(const char* bname);

// Lines a turn of the mouse wheel scrolls.
constexpr int MOUSE_SCROLL = 3;

// Commands
int newsize(int has_arg, int count);      // "change-screen-size"
int newwidth(int has_arg, int count);     // "change-screen-width"
int refresh(int has_arg, int count);      // "clear-and-redraw"
int onlywind(int has_arg, int count);     // "delete-other-windows"
int delwind(int has_arg, int count);      // "delete-window"
int enlargewind(int has_arg, int count);  // "grow-window"
int mvdnwind(int has_arg, int count);     // "move-window-down"
int mvupwind(int has_arg, int count);     // "move-window-up"
// The mouse event of the last KEY_MOUSE (mouseev): a press of the first
// button moves the point to the character under the pointer in any window
// and makes that window current (on a mode line it only makes the window
// current); a move with the button held and its release set the mark where
// the press was and the point under the pointer; the wheel scrolls the
// window under the pointer by MOUSE_SCROLL lines. Other buttons do nothing,
// and nothing does while neither the current buffer nor the global modes
// have MOUSE.
int mouseevent(int has_arg, int count);   // "mouse-event"
int nextwind(int has_arg, int count);     // "next-window"
int prevwind(int has_arg, int count);     // "previous-window"
int reposition(int has_arg, int count);   // "redraw-display"
int resize(int has_arg, int count);       // "resize-window"
int restwnd(int has_arg, int count);      // "restore-window"
int savewnd(int has_arg, int count);      // "save-window"
int scrnextup(int has_arg, int count);    // "scroll-next-up"
int scrnextdw(int has_arg, int count);    // "scroll-next-down"
int shrinkwind(int has_arg, int count);   // "shrink-window"
int splitwind(int has_arg, int count);    // "split-current-window"
