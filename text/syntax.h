#pragma once

#include "state/edef.h"

#include <string>

// Syntax colour from parse trees. A buffer in a known language keeps a
// tree-sitter parser and the tree of its whole text (bp->syntax). Every
// change reaches the tree through the edit history's change records (this
// file follows them with undo_listen), so a parse after an edit is
// incremental. Parses run in slices: a short one when the display asks for
// faces, the rest between keys (syntax_idle); the display uses the last tree,
// edited to follow the changes, until a new one is done. The display asks
// only for the lines it shows (syntax_line_faces): a query of the language's
// highlights over their bytes, its captures mapped to the SF_* faces.
//
// Without the tree-sitter packages at build time (BRINDLE_SYNTAX unset) the
// languages are still chosen, and nothing is coloured.

// The name of language `lang` ("c", "python", ...), or "" for none (-1).
const char* syntax_name(int lang);
// The language of bp (-1: none).
int syntax_language(const Buffer* bp);
// The language a file gets from its name (a known file name, else its
// extension) or else from its first line ("#!" and a known program); -1 for
// none. `first` is the first line's `n` bytes.
int syntax_detect(const char* file_name, const char* first, int n);
// Gives bp the language its file name and first line say.
void syntax_choose(Buffer* bp);
// Gives bp the language named `name` ("" for none); false when no language
// has that name.
bool syntax_set(Buffer* bp, const char* name);
// True when syntax colour is shown: wanted ($color), the terminal has
// colours, and the editor was built with the grammars.
bool syntax_shown();

// Starts following the changes of every buffer's text.
void syntax_start();
// bp's text was replaced as a whole: its tree goes, a parse starts afresh.
void syntax_reset(Buffer* bp);
// bp goes away, with its tree and parser.
void syntax_free(Buffer* bp);
// A slice of the parses under way (called while waiting for a key); a buffer
// on screen whose parse ends is shown again. Returns 0 while parses remain
// (on at once unless a key comes), else -1.
int syntax_idle();
// The recolor seam, before a redisplay of bp: a short parse of what changed
// (the rest is left to syntax_idle); when the new tree differs from the old
// the windows showing bp are drawn again.
void syntax_recolor(Buffer* bp);
// The line_faces seam: fills faces[0 .. to - from) with the faces of bytes
// from to to of lp, a line of bp (the part of it on the screen); false when
// every one is the default face.
bool syntax_faces_of(Buffer* bp, LineRef lp, int from, int to, Face* faces);
// The same for every byte of lp: faces[0 .. llength(bp, lp)).
bool syntax_line_faces(Buffer* bp, LineRef lp, Face* faces);
// Parses bp to the end now, however long it takes; true when it has a tree
// of its text (tests compare trees with it).
bool syntax_parse_now(Buffer* bp);
// The tree of bp as an S-expression ("" when none).
std::string syntax_tree_text(Buffer* bp);

// $faces: every face as "NAME=COLOR[,bold][,underline]", separated by
// blanks, COLOR a colour number (0-254) or "default" (short enough to be a
// value of the macro language).
std::string syntax_faces_text();
// Sets the faces named in `spec` (the form of syntax_faces_text, a colour
// also by name: black, red, green, yellow, blue, magenta, cyan, white);
// false and nothing changed when a part is not understood.
bool syntax_set_faces(const char* spec);
