// The edit history of the buffers, and the undo and redo commands.
//
// Each buffer's history is two stacks of steps, `done` (undoable, oldest
// first) and `undone` (redoable, the next to redo last). A step is a list of
// changes in the order they were made; a change is
//
//   (pos, out, in_len)   at byte `pos`, the text `out` was replaced by the
//                        in_len bytes that follow pos in the buffer now
//
// so undoing a change takes the in_len bytes at pos out (keeping them) and
// puts `out` back; the kept bytes become `out` and the change is ready to be
// redone the same way. A record thus holds only bytes that are not in the
// buffer: typing costs a count, a kill costs the killed bytes.
//
// Each text state a history can reach has a number: the state before any
// step (`base_id`) and the state after each step (its `id`). The state the
// file was last read or written in is `saved_id`; reaching it again clears
// the changed flag, leaving it sets the flag.
#include "text/undo.h"
#include "screen/colcache.h"
#include "screen/display.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/store.h"
#include "text/syntax.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr long long NO_MARK = -1;  // the buffer had no mark
constexpr long long UNKNOWN = -2;  // not known: leave the point or mark alone

struct Change {
    long long pos;    // where the change is
    std::string out;  // the bytes that are not in the buffer now
    size_t in_len;    // the bytes at pos that replaced them
};

struct Step {
    unsigned long id;   // number of the text state after the step
    unsigned long seq;  // the boundary count it was made under (undo_seq)
    long long dot0;     // point before the step
    long long mark0;    // mark before the step (NO_MARK, UNKNOWN)
    long long dot1;     // point after the step
    long long mark1;    // mark after the step
    bool closed;        // a boundary has ended it
    size_t bytes;       // memory it holds, as counted for the limit
    std::vector<Change> changes;
};

}  // namespace

struct UndoHistory {
    std::deque<Step> done;     // steps that can be undone, the newest last
    std::vector<Step> undone;  // steps that can be redone, the next one last
    unsigned long base_id;     // number of the state before the oldest step
    unsigned long saved_id;    // number of the state last read or written; 0: none reachable
    size_t bytes;              // memory held by all the steps
};

namespace {

constexpr size_t CHANGE_COST = sizeof(Change);
constexpr size_t STEP_COST = sizeof(Step);

UndoHistory* new_history(unsigned long saved) {
    auto* h = new UndoHistory;
    h->base_id = ++undo_ids;
    h->saved_id = saved ? h->base_id : 0;
    h->bytes = 0;
    return h;
}

unsigned long state_id(const UndoHistory* h) { return h->done.empty() ? h->base_id : h->done.back().id; }


// Where bp's point and mark are: the current window's when bp is current,
// else the first window showing it, else the buffer's saved ones.
void view_of(Buffer* bp, LineRef* dl, int* doff, LineRef* ml, int* moff) {
    Window* wp = bp == curbp ? curwp : nullptr;
    for (Window* w = wheadp; !wp && w; w = w->next)
        if (w->buffer == bp) wp = w;
    if (wp) {
        *dl = wp->dot_line, *doff = wp->dot_offset, *ml = wp->mark_line, *moff = wp->mark_offset;
    } else {
        *dl = bp->dot_line, *doff = bp->dot_offset, *ml = bp->mark_line, *moff = bp->mark_offset;
    }
}

long long position(Buffer* bp, LineRef lp, int off) { return lp != NOLINE ? lbyte(bp, lp, off) : NO_MARK; }

Step* open_step(UndoHistory* h) {
    if (h->done.empty()) return nullptr;
    Step& st = h->done.back();
    return !st.closed && st.seq == undo_seq ? &st : nullptr;
}

// Ends the step under way in every buffer, noting where point and mark are.
void close_steps() {
    for (Buffer* bp = bheadp; bp; bp = bp->next) {
        if (!bp->undo) continue;
        Step* st = open_step(bp->undo);
        if (!st) continue;
        LineRef dl, ml;
        int doff, moff;
        view_of(bp, &dl, &doff, &ml, &moff);
        st->dot1 = position(bp, dl, doff);
        st->mark1 = position(bp, ml, moff);
        st->closed = true;
    }
}

// Drops the oldest steps past the limits; the newest step always stays.
void trim(UndoHistory* h) {
    while (h->done.size() > 1
        && (static_cast<long>(h->done.size() + h->undone.size()) > undo_max_steps
            || h->bytes > undo_max_bytes)) {
        h->base_id = h->done.front().id;
        h->bytes -= h->done.front().bytes;
        h->done.pop_front();
    }
}

void drop_redo(UndoHistory* h) {
    for (const Step& st : h->undone) h->bytes -= st.bytes;
    h->undone.clear();
}

// Adds `n` bytes to what step st (of h) holds; `n` may be negative.
void count(UndoHistory* h, Step* st, long long n) {
    h->bytes = static_cast<size_t>(static_cast<long long>(h->bytes) + n);
    st->bytes = static_cast<size_t>(static_cast<long long>(st->bytes) + n);
}

// Folds a change into the last change of the step when the two touch, so a
// run of typing, a kill or a repeated deletion is one change.
bool merge(UndoHistory* h, Step* st, long long pos, const char* del, size_t ndel, size_t nins) {
    if (st->changes.empty()) return false;
    Change& c = st->changes.back();
    long long end = c.pos + static_cast<long long>(c.in_len);
    if (ndel == 0 && pos >= c.pos && pos <= end) {  // into what the change put in
        c.in_len += nins;
        return true;
    }
    if (nins == 0 && pos >= c.pos && pos + static_cast<long long>(ndel) <= end) {  // out of it again
        c.in_len -= ndel;
        return true;
    }
    if (pos == end) {  // right after it
        c.out.append(del, ndel);
        c.in_len += nins;
        count(h, st, static_cast<long long>(ndel));
        return true;
    }
    if (nins == 0 && pos + static_cast<long long>(ndel) == c.pos) {  // right before it
        c.out.insert(0, del, ndel);
        c.pos = pos;
        count(h, st, static_cast<long long>(ndel));
        return true;
    }
    return false;
}

// Sets or clears bp's changed flag by whether its text is in the saved state.
void mark_changed(Buffer* bp) {
    int was = bp->flags & BUF_CHANGED;
    if (state_id(bp->undo) == bp->undo->saved_id)
        bp->flags &= ~BUF_CHANGED;
    else
        bp->flags |= BUF_CHANGED;
    if ((bp->flags & BUF_CHANGED) != was)
        for (Window* wp = wheadp; wp; wp = wp->next)
            if (wp->buffer == bp) wp->flags |= WIN_MODE;
}

}  // namespace

void undo_goto(long long pos) {
    lat_byte(curbp, pos, &curwp->dot_line, &curwp->dot_offset);
    curwp->flags |= WIN_MOVE;
}

namespace {

// Takes the n bytes at pos out of curbp into *got. False when the text is
// shorter than the history says.
bool take(long long pos, size_t n, std::string* got) {
    got->clear();
    if (n == 0) return true;
    if (pos < 0 || static_cast<long long>(n) > curbp->text.nbytes - pos) return false;
    undo_goto(pos);
    got->resize(n);
    store_copy(&curbp->text, pos, pos + static_cast<long long>(n), got->data());
    return ldelete(static_cast<long>(n), false) == STATUS_TRUE;
}

}  // namespace

bool undo_put(long long pos, const std::string& s) {
    if (s.empty()) return true;
    undo_goto(pos);
    if (lisheader(curbp, curwp->dot_line)) {
        if (s.back() != '\n') return false;
        if (linsertn("", 0) != STATUS_TRUE) return false;
        return linsert_bytes(s.data(), s.size() - 1) == STATUS_TRUE;
    }
    return linsert_bytes(s.data(), s.size()) == STATUS_TRUE;
}

namespace {

// Undoes or redoes one change.
bool flip(UndoHistory* h, Step* st, Change& c) {
    std::string got;
    ++undo_applying;
    bool ok = take(c.pos, c.in_len, &got) && undo_put(c.pos, c.out);
    --undo_applying;
    if (!ok) return false;
    size_t n = c.out.size();
    count(h, st, static_cast<long long>(got.size()) - static_cast<long long>(n));
    c.out.swap(got);
    c.in_len = n;
    return true;
}

void set_mark(long long pos) {
    if (pos == UNKNOWN) return;
    if (pos == NO_MARK) {
        curwp->mark_line = NOLINE;
        curwp->mark_offset = 0;
        return;
    }
    lat_byte(curbp, pos, &curwp->mark_line, &curwp->mark_offset);
}

// Undoes (back) or redoes up to `n` steps of the current buffer.
int travel(int n, bool back) {
    if (n < 0) return travel(-n, !back);
    if (curbp->modes & MODE_VIEW) return rdonly();
    close_steps();
    ++undo_seq;
    undo_snapshot.bp = nullptr;
    UndoHistory* h = curbp->undo;
    int moved = 0;
    for (; moved < n; ++moved) {
        if (!h || (back ? h->done.empty() : h->undone.empty())) break;
        Step st = back ? std::move(h->done.back()) : std::move(h->undone.back());
        if (back)
            h->done.pop_back();
        else
            h->undone.pop_back();
        bool ok = true;
        if (back) {
            for (auto it = st.changes.rbegin(); ok && it != st.changes.rend(); ++it) ok = flip(h, &st, *it);
        } else {
            for (auto it = st.changes.begin(); ok && it != st.changes.end(); ++it) ok = flip(h, &st, *it);
        }
        if (!ok) {
            // The text is not what the history describes: it can no longer
            // be trusted to take anything back.
            undo_reset(curbp);
            curbp->flags |= BUF_CHANGED;
            curbp->undo->saved_id = 0;
            mlwrite("[Undo history lost]");
            return STATUS_FALSE;
        }
        undo_goto(back ? st.dot0 : st.dot1);
        if (st.mark0 != st.mark1 && st.mark0 != UNKNOWN && st.mark1 != UNKNOWN)
            set_mark(back ? st.mark0 : st.mark1);
        if (back)
            h->undone.push_back(std::move(st));
        else
            h->done.push_back(std::move(st));
    }
    // A window left showing only the end of the text (its lines were all
    // deleted) is framed again around its point now that they are back.
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer == curbp && lisheader(curbp, wp->top_line) && !lempty(curbp)) {
            wp->force_row = 0;
            wp->flags |= WIN_FORCE;
        }
    }
    if (h) {
        if (moved > 0) mark_changed(curbp);
        // Undoing a large insertion brings its bytes into the history.
        trim(h);
    }
    if (moved < n) {
        term.beep();
        mlwrite(back ? "[Nothing to undo]" : "[Nothing to redo]");
        return moved > 0 ? STATUS_TRUE : STATUS_FALSE;
    }
    mlwrite(back ? "[Undo]" : "[Redo]");
    return STATUS_TRUE;
}

}  // namespace

long long undo_pos(LineRef lp, int off) {
    Buffer* bp = curbp;
    if (undo_max_steps <= 0 && !undo_followed(bp)) return -1;  // nothing is kept
    if (undo_snapshot.bp == bp && !undo_snapshot.have_pos && !undo_applying) {
        undo_snapshot.have_pos = true;
        undo_snapshot.dot_pos = position(bp, undo_snapshot.dot_line, undo_snapshot.dot_offset);
        undo_snapshot.mark_pos = position(bp, undo_snapshot.mark_line, undo_snapshot.mark_offset);
    }
    return lbyte(bp, lp, off);
}

bool undo_wanted() { return undo_followed(curbp) || (!undo_applying && undo_max_steps > 0); }

void undo_record(long long pos, const char* del, size_t ndel, const char* ins, size_t nins) {
    Buffer* bp = curbp;
    if (pos < 0 || (ndel == 0 && nins == 0)) return;
    for (const UndoListener& l : undo_listeners) {
        if (l.changed && (l.crypt || !(bp->modes & MODE_CRYPT))) l.changed(bp, pos, del, ndel, ins, nins);
    }
    if (undo_applying || undo_max_steps <= 0) return;
    if (!bp->undo) bp->undo = new_history(false);
    UndoHistory* h = bp->undo;
    if (!h->undone.empty()) drop_redo(h);
    Step* st = open_step(h);
    if (!st) {
        Step fresh {++undo_ids, undo_seq, pos, UNKNOWN, UNKNOWN, UNKNOWN, false, STEP_COST, {}};
        if (undo_snapshot.bp == bp && undo_snapshot.have_pos) {
            fresh.dot0 = undo_snapshot.dot_pos;
            fresh.mark0 = undo_snapshot.mark_pos;
        }
        undo_snapshot.bp = nullptr;
        h->done.push_back(std::move(fresh));
        h->bytes += STEP_COST;
        st = &h->done.back();
    }
    if (!merge(h, st, pos, del, ndel, nins)) {
        Change c {pos, std::string(), nins};
        c.out.append(del, ndel);
        st->changes.push_back(std::move(c));
        count(h, st, static_cast<long long>(CHANGE_COST + ndel));
    }
    st->dot1 = pos + static_cast<long long>(nins);
    trim(h);
}

bool undo_listen(UndoListener l) {
    for (UndoListener& s : undo_listeners) {
        if (s.changed == l.changed) {
            s = l;
            return true;
        }
    }
    for (UndoListener& s : undo_listeners) {
        if (!s.changed) {
            s = l;
            return true;
        }
    }
    return false;
}

void undo_unlisten(UndoChanged changed) {
    for (UndoListener& s : undo_listeners) {
        if (s.changed == changed) s = UndoListener {};
    }
}

bool undo_listening(UndoChanged changed) {
    for (const UndoListener& s : undo_listeners) {
        if (s.changed == changed) return true;
    }
    return false;
}

bool undo_followed(const Buffer* bp) {
    for (const UndoListener& s : undo_listeners) {
        if (s.changed && (s.crypt || !(bp->modes & MODE_CRYPT))) return true;
    }
    return false;
}


std::string undo_text(Buffer* bp, LineRef from, LineRef to) {
    long long a = lbyte(bp, from, 0), b = lbyte(bp, to, 0);
    std::string s;
    if (b <= a) return s;
    s.resize(static_cast<size_t>(b - a));
    store_copy(&bp->text, a, b, s.data());
    return s;
}

void undo_reset(Buffer* bp) {
    syntax_reset(bp);
    colcache_forget(bp);
    delete bp->undo;
    bp->undo = new_history(true);
    if (undo_snapshot.bp == bp && !undo_snapshot.have_pos) undo_snapshot.bp = nullptr;
    if (undo_typed_buffer == bp) undo_typed = 0;
}

void undo_free(Buffer* bp) {
    if (history_freed) history_freed(bp);
    colcache_forget(bp);
    delete bp->undo;
    bp->undo = nullptr;
    if (undo_snapshot.bp == bp) undo_snapshot.bp = nullptr;
    if (undo_typed_buffer == bp) {
        undo_typed = 0;
        undo_typed_buffer = nullptr;
    }
}

void undo_saved(Buffer* bp) {
    if (bp->undo) bp->undo->saved_id = state_id(bp->undo);
}

UndoHistory* undo_take(Buffer* bp) {
    UndoHistory* h = bp->undo;
    bp->undo = nullptr;
    return h;
}

void undo_give(Buffer* bp, UndoHistory* h) {
    delete bp->undo;
    bp->undo = h;
}

size_t undo_bytes(const Buffer* bp) { return bp->undo ? bp->undo->bytes : 0; }

long undo_steps(const Buffer* bp, bool redo) {
    if (!bp->undo) return 0;
    return static_cast<long>(redo ? bp->undo->undone.size() : bp->undo->done.size());
}

void undo_boundary() {
    if (undo_hold > 0) return;
    close_steps();
    ++undo_seq;
    if (curwp)
        undo_snapshot
            = {curbp, curwp->dot_line, curwp->dot_offset, curwp->mark_line, curwp->mark_offset, false, 0, 0};
}

// Self-inserted keys one step of the edit history holds at most.
constexpr int UNDO_TYPED_RUN = 20;

static bool wordbyte(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void undo_key(Buffer* bp, int c, bool typed) {
    if (typed && undo_typed > 0 && undo_typed < UNDO_TYPED_RUN && undo_typed_buffer == bp
        && !(wordbyte(c) && !wordbyte(undo_typed_last))) {
        // Typing goes on: the key joins the run, up to a word start.
        ++undo_typed;
        undo_typed_last = c;
        return;
    }
    undo_boundary();
    undo_typed = typed ? 1 : 0;
    undo_typed_last = c;
    undo_typed_buffer = typed ? bp : nullptr;
}

void undo_group_begin() {
    if (undo_hold == 0) undo_boundary();
    ++undo_hold;
}

void undo_group_end() {
    if (undo_hold > 0) --undo_hold;
}

int undo(int has_arg, int count) { return travel(has_arg ? count : 1, true); }

int redo(int has_arg, int count) { return travel(has_arg ? count : 1, false); }
