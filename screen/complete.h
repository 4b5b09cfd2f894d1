#pragma once

#include <string>
#include <vector>

// The ways the reply `text` (len bytes) of a file name or buffer name prompt
// (kind PROMPT_FILE or PROMPT_BUFFER) can go on, each a whole reply, sorted.
// A file name's candidates are the entries of the directory the text names
// (up to its last "/", the working directory when it has none) that begin
// with the rest of the text; a directory's ends in "/". Names that begin
// with "." are candidates only when the rest begins with "." too, and "."
// and ".." never are. A buffer name's candidates are the names of the
// buffers in the list, internal ones left out. *shown is set to the bytes
// at the start of each candidate that a list of them leaves out (the
// directory part).
std::vector<std::string> candidates(int kind, const char* text, int len, int* shown);
// The length of the longest text every one of `list` begins with (list not
// empty); in UTF-8 mode never one that ends inside a character.
int common_length(const std::vector<std::string>& list);
