#pragma once

#include "state/edef.h"

#include <cstddef>
#include <string>

// The edit history: every change to a buffer's text, kept per buffer as
// records (position, deleted bytes, inserted bytes) grouped into steps, so
// that undo and redo can take whole steps back and forth.
//
// A position is a byte offset into the buffer's text as a file holds it:
// every line followed by its newline. The line primitives (text/line) report
// each change they make; the few places that build lines directly report
// theirs too, or start the history afresh.
//
// Steps. The command loop calls undo_boundary() before each command it runs
// from a key; every change up to the next boundary is one step. A command
// that must be one step while it runs several commands (a paste, a macro
// run) brackets them with undo_group_begin()/undo_group_end(): boundaries in
// between are ignored. A command that wants several steps (one per
// replacement) calls undo_boundary() itself.
//
// Size. A buffer keeps its last undo_max_steps steps and, past that,
// undo_max_bytes of saved text; the oldest steps go first, never the newest.
// A record holds only the bytes that are not in the buffer: the deleted ones
// while the step can be undone, the inserted ones while it can be redone.

// --- recording (the line primitives and the code that builds lines) ---

// The byte position of offset `off` of line `lp` of curbp (the header at
// offset 0 is the end of the text). Call it before changing the text; it
// also takes the byte positions of the point and mark at the last step
// boundary; -1 when nothing is recorded or followed.
long long undo_pos(LineRef lp, int off);
// Records a change of curbp's text at `pos`: the `ndel` bytes at `del` were
// taken out and `nins` bytes put in. `ins` may be null when the inserted
// bytes are not at hand and no follower is told of them (undo_followed).
void undo_record(long long pos, const char* del, size_t ndel, const char* ins, size_t nins);
// True when the changes of curbp are recorded or listened to: the caller
// must then gather the bytes it reports.
bool undo_wanted();
// The text of the lines from `from` up to (not including) `to`, each line
// followed by a newline.
std::string undo_text(Buffer* bp, LineRef from, LineRef to);
// Puts curwp's point at byte `pos` of curbp's text (each line counting its
// newline).
void undo_goto(long long pos);
// Puts the bytes s in at byte `pos` of curbp's text, so that the text, as
// the history counts it, holds them there. At the end of the text they end
// with a newline, which the last line they form already stands for: false
// when they do not.
bool undo_put(long long pos, const std::string& s);

// --- followers of every change (the journal, the syntax colouring) ---

// Puts l among undo_listeners, in place of the same function if it is there
// already; false when every slot is taken.
bool undo_listen(UndoListener l);
// Takes the follower `changed` out.
void undo_unlisten(UndoChanged changed);
// True when `changed` follows the changes.
bool undo_listening(UndoChanged changed);
// True when some follower is told of bp's changes: the callers must then
// gather the bytes they report.
bool undo_followed(const Buffer* bp);

// --- a buffer's history ---

// Starts bp's history afresh (its file was read, its text rebuilt): no step
// to undo or redo, and the text as it is now counts as the saved state.
void undo_reset(Buffer* bp);
// Frees bp's history (the buffer is going away).
void undo_free(Buffer* bp);
// The text of bp was written to its file: this state is the saved one.
void undo_saved(Buffer* bp);
// Takes bp's history out of the buffer and gives it back: for a caller that
// empties the buffer with bclear (which starts the history afresh) and
// records the replacement of the text itself.
UndoHistory* undo_take(Buffer* bp);
void undo_give(Buffer* bp, UndoHistory* h);
// Bytes bp's history holds (saved text and record overhead), and its steps.
size_t undo_bytes(const Buffer* bp);
long undo_steps(const Buffer* bp, bool redo);

// --- steps ---

// Ends the step under way in every buffer: the next change opens a new one.
// Ignored inside undo_group_begin/undo_group_end.
void undo_boundary();
// Before command key `c` runs in bp: ends the step, unless the key is typed
// text (typed: a self-inserted key without an argument) going on with the
// typing run in the same buffer, which groups up to the start of a new word
// or 20 keys.
void undo_key(Buffer* bp, int c, bool typed);
// Everything up to the matching undo_group_end is one step.
void undo_group_begin();
void undo_group_end();

// Commands
int undo(int has_arg, int count);  // "undo"
int redo(int has_arg, int count);  // "redo"
