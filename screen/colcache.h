// Display columns of the lines of a buffer: the column of a byte offset of a
// line, and a place to start from for the offset of a column, at a cost that
// does not grow with the line.
//
// Columns are those chcol (state/chars) gives, walking a line from its start.
// For a line of COLLONG bytes or more the walk's column is kept at marks about
// every COLSTEP bytes (state/estruct.h ColCache), so an answer is a walk of
// less than COLSTEP bytes from the nearest mark; shorter lines are walked
// from their start. The marks follow every change to the text through the
// edit history's followers (colcache_changed, installed by install_seams);
// without it no marks are kept and every line is walked from its start.
//
// Taking the marks of a line for the first time walks it; that walk gives way
// to the abort key, a hang-up and a terminate signal (work_stopped). When it
// is cut short the answer is an estimate (each byte not walked counted as one
// column) and colcache_cut() says so; the marks taken so far are kept, so the
// next question goes on from there.
#pragma once

#include "state/edef.h"

#include <cstddef>

// The display column of offset off of lp, a line of bp (off is clamped to
// the line): the columns its characters before off take.
int colcache_col(Buffer* bp, LineRef lp, int off);
// A character start of lp at or before every character that reaches past
// column col, and its column (<= col) in *startcol: walking on from there
// finds what lies at col in less than COLSTEP bytes. 0 for a short line.
int colcache_before(Buffer* bp, LineRef lp, int col, int* startcol);
// True when the last answer of the two above is an estimate: the walk that
// would give it was cut short by the abort key.
bool colcache_cut();
// The follower of every change (an UndoChanged): moves or drops the marks of
// the lines the change touches.
void colcache_changed(Buffer* bp, long long pos, const char* del, size_t ndel, const char* ins, size_t nins);
// Drops every mark of bp: its text was rebuilt without the changes being
// followed, or bp goes away.
void colcache_forget(const Buffer* bp);
// Frees every mark (for screen_release).
void colcache_release();
