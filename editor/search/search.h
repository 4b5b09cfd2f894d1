// The pattern engine and the search and replace commands.
#pragma once

#include "state/edef.h"

// Byte equality; ASCII letters compare without case unless the current
// buffer is in EXACT mode.
int eq(int a, int b);
// Next character: reads one byte at the cursor (line of curbp, offset) in
// `dir`, moving the cursor; a line end reads as '\n' and moves onto the next
// (or previous) line, the header included.
int nextch(LineRef* lp, int* off, int dir);
// Boundary: true at the end of curbp's text in `dir` (end of the last line
// forward, start of the first line backward).
int boundry(LineRef lp, int off, int dir);

// MAGIC compile of pat into mcpat/tapcm; STATUS_FALSE (with a message, both
// arrays empty) on a malformed class or no memory.
int mcstr();
// MAGIC clear: frees the class maps and empties mcpat and tapcm.
void mcclear();
// Replacement MAGIC compile of rpat into rmcpat.
void rmcstr();
// Replacement MAGIC clear.
void rmcclear();

// Scan with a compiled pattern (mcpat forward, tapcm reverse) from dot;
// true with dot moved and the match state set, false with dot unchanged.
int mcscanner(PatternElement* compiled, int direction, int placement);
// Plain scan with a pattern text (pat forward, tap reverse); same results.
int scanner(const char* text, int direction, int placement);

// Prompts for a pattern ("Search [foo]<META>: "); is_search also refreshes
// tap and matchlen and compiles for MAGIC. Returns a status.
int readpattern(const char* prompt, char* pattern_text, int is_search);
// Copies the text of the last match into patmatch.
void savematch();
// Reverse string copy: destination = source backwards.
void rvstrcpy(char* destination, const char* source);
// Replaces `length` bytes at dot by `text`, or by rmcpat when use_compiled
// and the buffer is in MAGIC mode with a compiled replacement.
int delins(long length, const char* text, int use_compiled);
// Expands a pattern into printable form within `budget` columns; false
// (with a final "$") when it had to be cut.
int expandp(const char* source, char* destination, int budget);
// Common body of replace-string (query false) and query-replace-string.
int replaces(int query, int has_arg, int count);

// Commands
int forwhunt(int has_arg, int count);    // "hunt-forward"
int backhunt(int has_arg, int count);    // "hunt-backward"
int qreplace(int has_arg, int count);    // "query-replace-string"
int sreplace(int has_arg, int count);    // "replace-string"
int forwsearch(int has_arg, int count);  // "search-forward"
int backsearch(int has_arg, int count);  // "search-reverse"
