// Windows: horizontal bands of the screen, listed top to bottom from wheadp.
//
//   row 0         +-------------------+  wheadp: top_row 0
//                 | rows text rows    |
//   top_row+rows  |== mode line ======|
//                 +-------------------+  next: top_row = top_row + rows + 1
//                 | ...               |
//   term.rows - 1 |== mode line ======|  the last window's mode line
//   term.rows     message line
//
// Every command here keeps that tiling, keeps curbp == curwp->buffer, and
// keeps each buffer's `windows` count equal to the windows showing it.  A
// window leaving the last place its buffer is shown first saves its dot and
// mark into the buffer.
#include "text/window.h"
#include "screen/display.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

void savepos(Window* wp) {
    Buffer* bp = wp->buffer;
    bp->dot_line = wp->dot_line;
    bp->dot_offset = wp->dot_offset;
    bp->mark_line = wp->mark_line;
    bp->mark_offset = wp->mark_offset;
}

void unshow(Window* wp) {
    if (--wp->buffer->windows == 0) savepos(wp);
}

void setcur(Window* wp) {
    curwp = wp;
    curbp = wp->buffer;
}

void showbuffer(Window* wp, Buffer* bp) {
    unshow(wp);
    wp->buffer = bp;
    if (wp == curwp) curbp = bp;
    const Window* other = wheadp;
    while (other && (other == wp || other->buffer != bp)) other = other->next;
    ++bp->windows;
    if (other) {
        wp->dot_line = other->dot_line;
        wp->dot_offset = other->dot_offset;
        wp->mark_line = other->mark_line;
        wp->mark_offset = other->mark_offset;
    } else {
        wp->dot_line = bp->dot_line;
        wp->dot_offset = bp->dot_offset;
        wp->mark_line = bp->mark_line;
        wp->mark_offset = bp->mark_offset;
    }
    wp->top_line = lheader(bp);
    wp->flags |= WIN_FORCE | WIN_HARD | WIN_MODE;
}

namespace {

// The line numbered n of bp (the header past the last), and an offset in it
// no further than its end nor inside a character.
LineRef line_at(Buffer* bp, long n, int* offset) {
    LineRef lp = lline(bp, n);
    int used = llength(bp, lp);
    *offset = std::min(*offset, used);
    *offset = chsnap(ltext(bp, lp), used, *offset);
    return lp;
}

template <typename T>
bool listed(T* head, const T* item) {
    for (const T* p = head; p; p = p->next)
        if (p == item) return true;
    return false;
}

}  // namespace

WindowLoan lend_window(Buffer* bp) {
    Window* wp = curwp;
    Buffer* shown = wp->buffer;
    WindowLoan loan{wp, shown, 0, -1, wp->dot_offset, -1, wp->mark_offset};
    for (LineRef lp = wp->top_line; lp != wp->dot_line && loan.row < wp->rows; lp = lnext(shown, lp)) {
        if (lisheader(shown, lp)) break;
        loan.row++;
    }
    // The window's own point goes into the buffer when it is the last to
    // show it; another window on it keeps only its own, so this one's is
    // kept as line numbers.
    if (shown->windows > 1) {
        loan.dot_index = lnumber(shown, wp->dot_line);
        if (wp->mark_line != NOLINE) loan.mark_index = lnumber(shown, wp->mark_line);
    }
    showbuffer(wp, bp);
    return loan;
}

void return_window(const WindowLoan& loan) {
    if (!listed(wheadp, loan.wp) || !listed(bheadp, loan.bp)) return;
    Window* wp = loan.wp;
    setcur(wp);
    showbuffer(wp, loan.bp);
    if (loan.dot_index >= 0) {
        wp->dot_offset = loan.dot_offset;
        wp->dot_line = line_at(loan.bp, loan.dot_index, &wp->dot_offset);
        wp->mark_offset = loan.mark_offset;
        wp->mark_line = loan.mark_index < 0 ? NOLINE : line_at(loan.bp, loan.mark_index, &wp->mark_offset);
        if (wp->mark_line == NOLINE) wp->mark_offset = 0;
    }
    // The same frame as before: dot on the row it was on.
    LineRef top = wp->dot_line;
    for (int i = loan.row; i > 0 && !lisheader(loan.bp, lprev(loan.bp, top)); --i) top = lprev(loan.bp, top);
    wp->top_line = top;
    wp->flags &= ~WIN_FORCE;
}

namespace {

// Frees a window record that is already unlinked; a saved window that goes
// away is forgotten, so restore-window cannot pick up a stale pointer.
void wfree(Window* wp) {
    if (swindow == wp) swindow = nullptr;
    std::free(wp);
}

// Steps lp, a line of bp, back up to n lines, stopping at the first line.
LineRef stepback(const Buffer* bp, LineRef lp, int n) {
    while (n-- > 0 && !lisheader(bp, lprev(bp, lp))) lp = lprev(bp, lp);
    return lp;
}

// Steps lp, a line of bp, forward up to n lines, stopping at the header.
LineRef stepfwd(const Buffer* bp, LineRef lp, int n) {
    while (n-- > 0 && !lisheader(bp, lp)) lp = lnext(bp, lp);
    return lp;
}

// Largest value term.rows may take: within the terminal and the rows the
// screen images hold.
int maxrows() {
    int m = term.max_rows;
    if (vscreen && vscreen_rows > 0 && vscreen_rows < m) m = vscreen_rows;
    return m;
}

// Largest value term.cols may take: within the terminal and the screen rows.
int maxcols() {
    int m = term.max_cols;
    if (vscreen && vscreen_cols > 0 && vscreen_cols < m) m = vscreen_cols;
    return m;
}

}  // namespace

int refresh(int has_arg, int) {
    if (!has_arg) {
        sgarbf = 1;
    } else {
        curwp->force_row = 0;
        curwp->flags |= WIN_FORCE;
    }
    return STATUS_TRUE;
}

int reposition(int has_arg, int count) {
    curwp->force_row = has_arg ? count : 0;
    curwp->flags |= WIN_FORCE;
    return STATUS_TRUE;
}

int nextwind(int has_arg, int count) {
    Window* wp;
    if (has_arg) {
        int nwin = 0;
        for (wp = wheadp; wp; wp = wp->next) nwin++;
        if (count < 0) count = nwin + count + 1;
        if (count < 1 || count > nwin) {
            mlwrite("Window number out of range");
            return STATUS_FALSE;
        }
        wp = wheadp;
        while (--count > 0) wp = wp->next;
    } else {
        wp = curwp->next ? curwp->next : wheadp;
    }
    setcur(wp);
    upmode();
    return STATUS_TRUE;
}

int prevwind(int has_arg, int count) {
    if (has_arg) return nextwind(has_arg, opposite(count));
    Window* wp = wheadp;
    if (curwp == wheadp) {
        while (wp->next) wp = wp->next;
    } else {
        while (wp->next != curwp) wp = wp->next;
    }
    setcur(wp);
    upmode();
    return STATUS_TRUE;
}

int mvupwind(int, int count) {
    LineRef lp = curwp->top_line;
    if (count >= 0)
        lp = stepback(curbp, lp, count);
    else
        lp = stepfwd(curbp, lp, opposite(count));
    curwp->top_line = lp;
    curwp->flags |= WIN_HARD;

    for (int i = 0; i < curwp->rows; i++) {
        if (lp == curwp->dot_line) return STATUS_TRUE;
        if (lisheader(curbp, lp)) break;
        lp = lnext(curbp, lp);
    }
    curwp->dot_line = stepfwd(curbp, curwp->top_line, curwp->rows / 2);
    curwp->dot_offset = 0;
    return STATUS_TRUE;
}

int mvdnwind(int has_arg, int count) { return mvupwind(has_arg, opposite(count)); }

int onlywind(int, int) {
    while (wheadp != curwp) {
        Window* wp = wheadp;
        wheadp = wp->next;
        unshow(wp);
        wfree(wp);
    }
    while (curwp->next) {
        Window* wp = curwp->next;
        curwp->next = wp->next;
        unshow(wp);
        wfree(wp);
    }
    curwp->top_line = stepback(curbp, curwp->top_line, curwp->top_row);
    curwp->top_row = 0;
    curwp->rows = term.rows - 1;
    curwp->flags |= WIN_HARD | WIN_MODE;
    return STATUS_TRUE;
}

int delwind(int, int) {
    if (!wheadp->next) {
        mlwrite("Can not delete this window");
        return STATUS_FALSE;
    }
    Window* nb = nullptr;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp == curwp) continue;
        if (curwp->top_row == 0 ? wp->top_row == curwp->rows + 1
                                : wp->top_row + wp->rows == curwp->top_row - 1) {
            nb = wp;
            break;
        }
    }
    if (!nb) return STATUS_FALSE;
    if (curwp->top_row == 0) nb->top_row = 0;
    nb->rows += curwp->rows + 1;

    unshow(curwp);
    if (wheadp == curwp) {
        wheadp = curwp->next;
    } else {
        Window* pp = wheadp;
        while (pp->next != curwp) pp = pp->next;
        pp->next = curwp->next;
    }
    wfree(curwp);

    setcur(nb);
    nb->flags |= WIN_HARD;
    upmode();
    return STATUS_TRUE;
}

int splitwind(int has_arg, int count) {
    if (curwp->rows < 3) {
        mlwrite("Cannot split a %d line window", curwp->rows);
        return STATUS_FALSE;
    }
    auto* wp = static_cast<Window*>(std::calloc(1, sizeof(Window)));
    if (!wp) {
        mlwrite("[OUT OF MEMORY]");
        return STATUS_FALSE;
    }
    curbp->windows++;
    wp->buffer = curbp;
    wp->dot_line = curwp->dot_line;
    wp->dot_offset = curwp->dot_offset;
    wp->mark_line = curwp->mark_line;
    wp->mark_offset = curwp->mark_offset;
    wp->flags = 0;
    wp->force_row = 0;
    wp->fg_color = gfcolor;
    wp->bg_color = gbcolor;

    int upper = (curwp->rows - 1) / 2;
    int lower = curwp->rows - upper - 1;

    // d: lines from the top of the window down to dot, counted while the
    // walk stays within the window (a dot further down counts as below).
    LineRef tp = curwp->top_line;
    int d = 0;
    for (LineRef lp = tp; lp != curwp->dot_line && d <= upper; lp = lnext(curbp, lp)) d++;

    if ((!has_arg && d <= upper) || (has_arg && count == 1)) {
        if (d == upper) tp = lnext(curbp, tp);
        curwp->rows = upper;
        wp->next = curwp->next;
        curwp->next = wp;
        wp->top_row = curwp->top_row + upper + 1;
        wp->rows = lower;
    } else {
        if (wheadp == curwp) {
            wheadp = wp;
        } else {
            Window* pp = wheadp;
            while (pp->next != curwp) pp = pp->next;
            pp->next = wp;
        }
        wp->next = curwp;
        wp->top_row = curwp->top_row;
        wp->rows = upper;
        curwp->top_row += upper + 1;
        curwp->rows = lower;
        for (int i = 0; i <= upper; i++) tp = lnext(curbp, tp);
    }
    curwp->top_line = tp;
    wp->top_line = tp;
    curwp->flags |= WIN_HARD | WIN_MODE;
    wp->flags |= WIN_HARD | WIN_MODE;
    return STATUS_TRUE;
}

namespace {

// The window that gives or takes the rows curwp gains or loses: the one
// below it, or the one above for the bottom window.
Window* neighbour() {
    if (curwp->next) return curwp->next;
    Window* wp = wheadp;
    while (wp->next != curwp) wp = wp->next;
    return wp;
}

// Moves the border between the adjacent windows `from` and `to` so that n
// rows of `from` go to `to`; each keeps its text on the rows it still has.
void moverows(Window* from, Window* to, int n) {
    if (from == to->next) {
        from->top_row += n;
        from->top_line = stepfwd(from->buffer, from->top_line, n);
    } else {
        to->top_row -= n;
        to->top_line = stepback(to->buffer, to->top_line, n);
    }
    to->rows += n;
    from->rows -= n;
    from->flags |= WIN_HARD | WIN_MODE;
    to->flags |= WIN_HARD | WIN_MODE;
}

}  // namespace

int enlargewind(int has_arg, int count) {
    if (count < 0) return shrinkwind(has_arg, opposite(count));
    if (!wheadp->next) {
        mlwrite("Only one window");
        return STATUS_FALSE;
    }
    Window* adjwp = neighbour();
    if (adjwp->rows <= count) {
        mlwrite("Impossible change");
        return STATUS_FALSE;
    }
    moverows(adjwp, curwp, count);
    return STATUS_TRUE;
}

int shrinkwind(int has_arg, int count) {
    if (count < 0) return enlargewind(has_arg, opposite(count));
    if (!wheadp->next) {
        mlwrite("Only one window");
        return STATUS_FALSE;
    }
    Window* adjwp = neighbour();
    if (curwp->rows <= count) {
        mlwrite("Impossible change");
        return STATUS_FALSE;
    }
    moverows(curwp, adjwp, count);
    return STATUS_TRUE;
}

int resize(int has_arg, int count) {
    if (!has_arg) return STATUS_TRUE;
    if (count == curwp->rows) return STATUS_TRUE;
    // The change, kept within an int (any such change is impossible anyway).
    long long change = static_cast<long long>(count) - curwp->rows;
    if (change < -INT_MAX) change = -INT_MAX;
    if (change > INT_MAX) change = INT_MAX;
    return enlargewind(STATUS_TRUE, static_cast<int>(change));
}

Window* wpopup() {
    if (!wheadp->next && splitwind(0, 0) != STATUS_TRUE) return nullptr;
    Window* wp = wheadp;
    while (wp && wp == curwp) wp = wp->next;
    return wp;
}

int getwpos() {
    int n = 1;
    for (LineRef lp = curwp->top_line; lp != curwp->dot_line && lnext(curbp, lp) != curwp->top_line;
         lp = lnext(curbp, lp))
        n++;
    return n;
}

int scrnextup(int has_arg, int count) {
    nextwind(0, 1);
    movepage(has_arg, count, false);
    return prevwind(0, 1);
}

int scrnextdw(int has_arg, int count) {
    nextwind(0, 1);
    movepage(has_arg, count, true);
    return prevwind(0, 1);
}

namespace {

// Makes wp the current window, the mode lines redrawn to show it.
void mousecur(Window* wp) {
    if (wp == curwp) return;
    setcur(wp);
    upmode();
}

// Puts the current window's point at offset of lp.
void mousedot(LineRef lp, int offset) {
    curwp->dot_line = lp;
    curwp->dot_offset = offset;
    curwp->flags |= WIN_MOVE;
}

}  // namespace

int mouseevent(int, int) {
    // Reports that come while MOUSE is off (the terminal was left reporting
    // by another program) are dropped, as if none had come.
    if (!((curbp->modes | gmode) & MODE_MOUSE)) return STATUS_TRUE;
    const MouseEvent ev = mouseev;
    bool onmode;
    Window* wp = windowat(ev.row, &onmode);
    if (ev.press && (ev.button == MOUSE_WHEEL_UP || ev.button == MOUSE_WHEEL_DOWN)) {
        // The window under the pointer scrolls, as move-window-up and
        // move-window-down scroll the current one; it stays as it was.
        if (!wp) return STATUS_TRUE;
        Window* was = curwp;
        setcur(wp);
        mvupwind(true, ev.button == MOUSE_WHEEL_UP ? MOUSE_SCROLL : -MOUSE_SCROLL);
        setcur(was);
        return STATUS_TRUE;
    }
    if (ev.press && !ev.motion && ev.button == MOUSE_LEFT) {
        mousedrag.wp = nullptr;
        if (!wp) return STATUS_TRUE;  // the message line
        mousecur(wp);
        if (onmode) return STATUS_TRUE;
        LineRef lp;
        int offset;
        textat(wp, ev.row, ev.col, &lp, &offset);
        mousedot(lp, offset);
        mousedrag = {wp, wp->buffer, lp, offset, lrenumbered};
        return STATUS_TRUE;
    }
    if ((ev.motion && ev.button == MOUSE_LEFT) || !ev.press) {
        // A move with the button held, or its release: the mark goes where
        // the press was and the point where the pointer is, in the window
        // pressed in (a pointer above or below it counts as on its first or
        // last row), while that window still shows the same text.
        Window* from = mousedrag.wp;
        if (!ev.press) mousedrag.wp = nullptr;
        if (!from || from != curwp || from->buffer != mousedrag.bp || lrenumbered != mousedrag.released) {
            return STATUS_TRUE;
        }
        LineRef lp;
        int offset;
        textat(from, ev.row, ev.col, &lp, &offset);
        if (lp == from->dot_line && offset == from->dot_offset) return STATUS_TRUE;
        // No line came or went since the press (lrenumbered), so the line
        // pressed on is still the one mousedrag names; a change within it
        // may have shortened it.
        from->mark_line = mousedrag.line;
        from->mark_offset = std::min(mousedrag.offset, llength(from->buffer, mousedrag.line));
        mousedot(lp, offset);
    }
    return STATUS_TRUE;
}

int savewnd(int, int) {
    swindow = curwp;
    return STATUS_TRUE;
}

int restwnd(int, int) {
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp == swindow) {
            setcur(wp);
            upmode();
            return STATUS_TRUE;
        }
    }
    mlwrite("[No such window exists]");
    return STATUS_FALSE;
}

int newsize(int has_arg, int count) {
    int top = maxrows();
    if (!has_arg) count = top + 1;
    if (count < 3 || count > top + 1) {
        mlwrite("%%Screen size out of range");
        return STATUS_FALSE;
    }
    if (term.rows == count - 1) return STATUS_TRUE;

    if (count - 1 > term.rows) {
        Window* wp = wheadp;
        while (wp->next) wp = wp->next;
        wp->rows = count - wp->top_row - 2;
        wp->flags |= WIN_HARD | WIN_MODE;
    } else {
        Window* lastkept = nullptr;
        Window* wp = wheadp;
        while (wp) {
            Window* next = wp->next;
            if (wp->top_row > count - 2) {
                unshow(wp);
                if (wp == curwp) {
                    // The top window becomes current; its mode line must be
                    // redrawn as the current one.
                    setcur(wheadp);
                    upmode();
                }
                if (lastkept) lastkept->next = nullptr;
                wfree(wp);
            } else {
                lastkept = wp;
                if (wp->top_row + wp->rows - 1 >= count - 2) {
                    wp->rows = count - wp->top_row - 2;
                    wp->flags |= WIN_HARD | WIN_MODE;
                }
            }
            wp = next;
        }
    }
    term.rows = count - 1;
    sgarbf = 1;
    return STATUS_TRUE;
}

int newwidth(int has_arg, int count) {
    int top = maxcols();
    if (!has_arg) count = top;
    if (count < 10 || count > top) {
        mlwrite("%%Screen width out of range");
        return STATUS_FALSE;
    }
    term.cols = count;
    term.margin = count / 10;
    term.scroll_size = count - 2 * term.margin;
    for (Window* wp = wheadp; wp; wp = wp->next) wp->flags |= WIN_HARD | WIN_MODE | WIN_MOVE;
    sgarbf = 1;
    return STATUS_TRUE;
}

void show_from_top(Buffer* bp) {
    for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->top_line = wp->dot_line = lfirst(bp);
        wp->dot_offset = 0;
        wp->mark_line = NOLINE;
        wp->mark_offset = 0;
        wp->flags |= WIN_HARD | WIN_MODE;
    }
}

bool edinit(const char* bname) {
    Buffer* bp = bfind(bname, true, 0);
    blistp = bfind("[List]", true, BUF_INVISIBLE);
    auto* wp = static_cast<Window*>(std::calloc(1, sizeof(Window)));
    if (!bp || !blistp || !wp) {
        std::free(wp);
        return false;
    }

    wheadp = wp;
    wp->next = nullptr;
    wp->buffer = bp;
    bp->windows = 1;
    wp->top_line = lheader(bp);
    wp->dot_line = lheader(bp);
    wp->dot_offset = 0;
    wp->mark_line = NOLINE;
    wp->mark_offset = 0;
    wp->top_row = 0;
    wp->rows = term.rows - 1;  // all rows above the message line but the mode line
    wp->force_row = 0;
    wp->fg_color = gfcolor;
    wp->bg_color = gbcolor;
    wp->flags = WIN_MODE | WIN_HARD;
    setcur(wp);
    return true;
}

int opposite(int count) { return count == INT_MIN ? INT_MAX : -count; }

// Lines a page move covers: a window less two lines of overlap (at least
// one) without an argument, else `count` whole windows.
static long pagelines(int has_arg, int count) {
    if (!has_arg) {
        int n = curwp->rows - 2;
        return n > 0 ? n : 1;
    }
    return static_cast<long>(count) * curwp->rows;
}

int movepage(int has_arg, int count, bool forward) {
    if (has_arg && count < 0) {
        count = opposite(count);
        forward = !forward;
    }
    long n = pagelines(has_arg, count);
    LineRef lp = curwp->top_line;
    if (wrapped(curwp)) {
        // Rows, not lines: a line taller than the window pages through its
        // rows, and the point goes to the first character of the new top row.
        int r = wraptop(curwp);
        wrapmove(curwp, &lp, &r, forward ? n : -n);
        curwp->top_line = curwp->dot_line = lp;
        curwp->top_skip = r;
        curwp->skip_line = lp;
        curwp->dot_offset = wrapstart(curwp, lp, r, nullptr);
        curwp->flags |= WIN_HARD;
        return STATUS_TRUE;
    }
    if (forward)
        while (n-- > 0 && !lisheader(curbp, lp)) lp = lnext(curbp, lp);
    else
        while (n-- > 0 && !lisheader(curbp, lprev(curbp, lp))) lp = lprev(curbp, lp);
    curwp->top_line = lp;
    curwp->dot_line = lp;
    curwp->dot_offset = 0;
    curwp->flags |= WIN_HARD;
    return STATUS_TRUE;
}
