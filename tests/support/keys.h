// Keys written the way the editor spells them, turned into the bytes a
// keyboard sends: "^X^F" -> 0x18 0x06, "M-F" -> ESC 'F', "^U" -> 0x15.
#pragma once

#include <string>

// `spellings` holds one or more key spellings separated by blanks. Each is
// a key spelling ("^A", "^X^F", "^XE", "M-^F", "M-X", "M-<", "^X(") or one
// of the names RET, LFD, TAB, ESC, DEL, SPC, BS. A lone "^" stands for the
// character itself. Anything else is an error (std::invalid_argument).
std::string keys(const std::string& spellings);
