// Buffers for unit tests: lines appended to a buffer, a buffer loaded with
// given text, and the text read back, walked in both directions. Lines are
// made and read only through the text layer's functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/edef.h"

// Appends a new line holding `s` to `bp` and returns it (lappend: windows
// and dots are left alone, the change is not recorded in the edit history).
LineRef append_line(Buffer* bp, const std::string& s);
// Appends one new line per string.
void append_lines(Buffer* bp, const std::vector<std::string>& lines);
// Loads `bp` with `lines` (none: an empty buffer), as if read from a file:
// `bp` holds exactly them, unchanged, with an empty undo history; the
// buffer and every window on it get dot (and a window its top) on the first
// line, and no mark. Modes, file name and the windows' flags stay as they are.
void load_buffer(Buffer* bp, const std::vector<std::string>& lines);
// The lines of `text` cut at its newlines, for load_buffer: a last line
// without a newline is still a line, so "" is one empty line and "a\n" is
// "a" and an empty line.
std::vector<std::string> split_lines(std::string_view text);

// The k-th line of `bp`, 0 being the first (the header after the last).
LineRef nth_line(Buffer* bp, int k);

// The lines of `bp` (the current buffer when null), walked forward; when the
// backward walk disagrees the result is the single entry "<ring broken>".
std::vector<std::string> lines_of(Buffer* bp = nullptr);
// The syntax tree of `bp` and the faces of each of its lines, one letter a
// byte: two buffers colour their text alike when these are equal.
std::string faces_and_tree(Buffer* bp);
// The text of `bp` (the current buffer when null) as a file holds it: every
// line followed by a newline; "<ring broken>" when the two walks disagree.
std::string buffer_text(Buffer* bp = nullptr);
