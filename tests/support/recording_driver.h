// A terminal driver for unit tests: it keeps an in-memory screen (characters,
// reverse-video flags, faces, cursor) and logs every operation, so a test can
// check both what the screen shows and how much was sent.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "state/edef.h"

struct RecordingTerminal {
    int rows = 24;                       // screen height, message line included
    int cols = 80;                       // screen width
    std::vector<std::string> grid;       // characters shown
    std::vector<std::vector<bool>> rev;  // reverse video per cell
    std::vector<std::vector<Face>> faces;  // face per cell
    int cur_row = 0, cur_col = 0;        // cursor
    bool reverse_on = false;             // reverse video is on for put_char
    Face face_on {};                     // the face put_char shows characters in
    std::vector<std::string> ops;        // "move R C", "put X", "eeol", "eeop", "rev N", "face F B A", ...
    std::deque<int> input;               // keys returned by read_char
    long chars_sent = 0;                 // put_char calls
    int beeps = 0;                       // beep calls
    int opens = 0, closes = 0;           // open/close calls
};

// Installs the recording driver in `term` (every operation set, checked at
// compile time) with a screen of `rows` x `cols`; the editor sees it once `open` runs.
void install_recording_driver(int rows = 24, int cols = 80);
RecordingTerminal& rec();
// Gives the installed driver insert-text and delete-characters operations
// (logged as "insert TEXT" and "delete N"); without it the driver has
// neither, as a terminal lacking them.
void enable_insert_delete();
// Gives the installed driver next-row and scroll operations (logged as
// "next_row" and "scroll TOP BOTTOM N"); without it the driver has neither.
void enable_row_moves();
// Gives the installed driver mouse and clipboard operations (logged as
// "mouse 0|1" and "clipboard TEXT"); without it the driver has neither.
void enable_mouse_clipboard();

// Appends raw bytes to the driver's input queue.
void feed(const std::string& bytes);
// Row r of the recorded screen, trailing blanks kept.
std::string screen_row(int r);
// The message line without its trailing blanks: the row the editor writes
// it on (term.rows), the last row unless the editor's screen was made smaller.
std::string message_line();
// The message line full width, trailing blanks kept: for checks of how far
// it was written or erased.
std::string message_line_full();
// A face as the log spells it ("face " and this): the foreground and the
// background colour index, or "-" for the terminal's own, and the
// attributes: "b" bold, "u" underline, "-" none. The default face is "- - -".
std::string facename(Face f);
// Forgets the operation log (and the count of characters sent).
void clear_ops();
// Number of logged operations whose name starts with `prefix`.
int count_ops(const std::string& prefix);

// Brings up an editor on the recording driver: install the driver, vtinit,
// edinit("main"). The screen is not drawn until update() runs.
void start_editor(int rows = 24, int cols = 80);

// Thrown by read_char when the input queue is empty.
struct NoMoreInput { };
