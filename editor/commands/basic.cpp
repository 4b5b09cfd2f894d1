// Cursor movement: characters, lines with a goal column, the ends of the
// buffer, paragraphs, pages and the mark. These commands move the current
// window's dot (and for pages its top line) and never change text.
#include "editor/commands/basic.h"
#include "screen/colcache.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// True when line r of bp begins a paragraph boundary: empty, or indented.
bool boundary(const Buffer* bp, LineRef r) {
    if (llength(bp, r) == 0) return true;
    int c = lgetc(bp, r, 0);
    return c == '\t' || c == ' ';
}

}  // namespace

// getccol: display column of dot. With stop_at_text the walk ends at the
// first byte that is not a blank.
int getccol(int stop_at_text) {
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    if (stop_at_text) {
        // Up to the first byte that is not a blank, when that comes first.
        const char* t = ltext(curbp, lp);
        int n = std::min(off, llength(curbp, lp));
        int i = 0;
        while (i < n && (t[i] == ' ' || t[i] == '\t')) i++;
        off = i;
    }
    return colcache_col(curbp, lp, off);
}

// setccol: moves dot to the first offset whose column reaches `column`, or
// to the end of the line when it is too short.
int setccol(int column) {
    const char* text = ltext(curbp, curwp->dot_line);
    int used = llength(curbp, curwp->dot_line);
    int col = 0;
    int off = 0;
    while (off < used && col < column) {
        int len;
        col = chcol(col, text + off, used - off, &len);
        off += len;
    }
    curwp->dot_offset = off;
    return col >= column ? STATUS_TRUE : STATUS_FALSE;
}

// getcline: 1-based number of dot's line; the header counts as one past the
// last line.
int getcline() { return static_cast<int>(lnumber(curbp, curwp->dot_line)); }

// inword: true when dot stands on a word character of its line (never at
// the end of a line).
int inword() {
    int used = llength(curbp, curwp->dot_line);
    if (curwp->dot_offset >= used) return STATUS_FALSE;
    const char* text = ltext(curbp, curwp->dot_line);
    return chword(text + curwp->dot_offset, used - curwp->dot_offset) ? STATUS_TRUE : STATUS_FALSE;
}

int getgoal(LineRef lp) {
    const char* text = ltext(curbp, lp);
    int used = llength(curbp, lp);
    // From the nearest known column at or before the goal.
    int col;
    int dbo = colcache_before(curbp, lp, curgoal, &col);
    if (colcache_cut()) return dbo;
    while (dbo < used) {
        int len;
        int newcol = chcol(col, text + dbo, used - dbo, &len);
        if (newcol > curgoal) break;
        col = newcol;
        dbo += len;
    }
    return dbo;
}

int gotobol(int, int) {
    curwp->dot_offset = 0;
    return STATUS_TRUE;
}

int gotoeol(int, int) {
    curwp->dot_offset = llength(curbp, curwp->dot_line);
    return STATUS_TRUE;
}

int backchar(int has_arg, int count) {
    if (count < 0) return forwchar(has_arg, opposite(count));
    while (count-- > 0) {
        if (curwp->dot_offset > 0) {
            curwp->dot_offset = chback(ltext(curbp, curwp->dot_line), curwp->dot_offset);
            continue;
        }
        LineRef lp = lprev(curbp, curwp->dot_line);
        if (lisheader(curbp, lp)) return STATUS_FALSE;
        curwp->dot_line = lp;
        curwp->dot_offset = llength(curbp, lp);
        curwp->flags |= WIN_MOVE;
    }
    return STATUS_TRUE;
}

int forwchar(int has_arg, int count) {
    if (count < 0) return backchar(has_arg, opposite(count));
    while (count-- > 0) {
        int used = llength(curbp, curwp->dot_line);
        if (curwp->dot_offset < used) {
            const char* text = ltext(curbp, curwp->dot_line);
            curwp->dot_offset += chlen(text + curwp->dot_offset, used - curwp->dot_offset);
            continue;
        }
        if (lisheader(curbp, curwp->dot_line)) return STATUS_FALSE;
        curwp->dot_line = lnext(curbp, curwp->dot_line);
        curwp->dot_offset = 0;
        curwp->flags |= WIN_MOVE;
    }
    return STATUS_TRUE;
}

int gotobob(int, int) {
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    curwp->flags |= WIN_HARD;
    return STATUS_TRUE;
}

int gotoeob(int, int) {
    curwp->dot_line = lheader(curbp);
    curwp->dot_offset = 0;
    curwp->flags |= WIN_HARD;
    return STATUS_TRUE;
}

int forwline(int has_arg, int count) {
    if (count < 0) return backline(has_arg, opposite(count));
    if (lisheader(curbp, curwp->dot_line)) return STATUS_FALSE;
    if (!(lastflag & CMD_LINE_MOVE)) curgoal = getccol(false);
    thisflag |= CMD_LINE_MOVE;
    LineRef lp = curwp->dot_line;
    while (count > 0 && !lisheader(curbp, lp)) {
        lp = lnext(curbp, lp);
        --count;
    }
    curwp->dot_line = lp;
    curwp->dot_offset = getgoal(lp);
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int backline(int has_arg, int count) {
    if (count < 0) return forwline(has_arg, opposite(count));
    if (lisheader(curbp, lprev(curbp, curwp->dot_line))) return STATUS_FALSE;
    if (!(lastflag & CMD_LINE_MOVE)) curgoal = getccol(false);
    thisflag |= CMD_LINE_MOVE;
    LineRef lp = curwp->dot_line;
    while (count > 0 && !lisheader(curbp, lprev(curbp, lp))) {
        lp = lprev(curbp, lp);
        --count;
    }
    curwp->dot_line = lp;
    curwp->dot_offset = getgoal(lp);
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int forwrow(int has_arg, int count) {
    if (!wrapped(curwp)) return forwline(has_arg, count);
    LineRef lp = curwp->dot_line;
    int col;
    int r = wraprowof(curwp, lp, curwp->dot_offset, &col);
    if (!(lastflag & CMD_ROW_MOVE)) curgoal = col;
    thisflag |= CMD_ROW_MOVE;
    if (wrapmove(curwp, &lp, &r, count) == 0) return STATUS_FALSE;
    curwp->dot_line = lp;
    curwp->dot_offset = wrapoffset(curwp, lp, r, curgoal);
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int backrow(int has_arg, int count) { return forwrow(has_arg, opposite(count)); }

int matoi(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    if (*s == '+') ++s;
    unsigned value = 0;  // accumulated modulo 2^32, like the language's arithmetic
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return 0;
        value = value * 10u + static_cast<unsigned>(*s - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

int gotoline(int has_arg, int count) {
    if (!has_arg) {
        char arg[NSTRING];
        int status = mlreply("Line to GOTO: ", arg, NSTRING);
        if (status != STATUS_TRUE) {
            mlwrite("[Aborted]");
            return status;
        }
        count = matoi(arg);
    }
    if (count <= 0) return STATUS_FALSE;
    // As a line move from the top of the buffer: the goal column is 0, or
    // kept after another line move; the line comes from the line numbers
    // known, not from a walk down from the top.
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    if (lisheader(curbp, curwp->dot_line)) return STATUS_FALSE;
    if (!(lastflag & CMD_LINE_MOVE)) curgoal = 0;
    thisflag |= CMD_LINE_MOVE;
    LineRef lp = lline(curbp, count);
    curwp->dot_line = lp;
    curwp->dot_offset = getgoal(lp);
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

// Paragraphs are separated by empty lines and by lines that begin with a tab
// or a space. Going back, the first step always moves, so that a repeated
// command from the first word of a paragraph reaches the one before it; the
// steps that look for a word stop at once when dot is already in one, so
// that the first word of the buffer is found at its first character.
int gotobop(int has_arg, int count) {
    if (count < 0) return gotoeop(has_arg, opposite(count));
    while (count-- > 0) {
        LineRef fromline = curwp->dot_line;
        int fromoff = curwp->dot_offset;
        int moved = backchar(false, 1);
        while (moved && !inword()) moved = backchar(false, 1);
        curwp->dot_offset = 0;
        while (!lisheader(curbp, lprev(curbp, curwp->dot_line)) && !boundary(curbp, curwp->dot_line))
            curwp->dot_line = lprev(curbp, curwp->dot_line);
        while (!inword() && forwchar(false, 1))
            ;
        // A step that ends where it began has reached the first paragraph;
        // the steps left would only repeat it.
        if (curwp->dot_line == fromline && curwp->dot_offset == fromoff) break;
    }
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int gotoeop(int has_arg, int count) {
    if (count < 0) return gotobop(has_arg, opposite(count));
    while (count-- > 0) {
        LineRef fromline = curwp->dot_line;
        int fromoff = curwp->dot_offset;
        int moved = STATUS_TRUE;
        while (moved && !inword()) moved = forwchar(false, 1);
        curwp->dot_offset = 0;
        if (moved) curwp->dot_line = lnext(curbp, curwp->dot_line);
        while (!lisheader(curbp, curwp->dot_line) && !boundary(curbp, curwp->dot_line))
            curwp->dot_line = lnext(curbp, curwp->dot_line);
        while (!inword() && backchar(false, 1))
            ;
        curwp->dot_offset = llength(curbp, curwp->dot_line);
        // A step that ends where it began has reached the last paragraph;
        // the steps left would only repeat it.
        if (curwp->dot_line == fromline && curwp->dot_offset == fromoff) break;
    }
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int forwpage(int has_arg, int count) { return movepage(has_arg, count, true); }

int backpage(int has_arg, int count) { return movepage(has_arg, count, false); }

int setmark(int, int) {
    curwp->mark_line = curwp->dot_line;
    curwp->mark_offset = curwp->dot_offset;
    mlwrite("[Mark set]");
    return STATUS_TRUE;
}

int swapmark(int, int) {
    if (curwp->mark_line == NOLINE) {
        mlwrite("No mark in this window");
        return STATUS_FALSE;
    }
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    curwp->dot_line = curwp->mark_line;
    curwp->dot_offset = curwp->mark_offset;
    curwp->mark_line = lp;
    curwp->mark_offset = off;
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}
