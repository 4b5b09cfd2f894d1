// Character and line commands, the column helpers, the C-mode indentation
// routines, the mode and colour commands, and fence matching.
//
// Columns follow one rule everywhere in this file, the display's (chcol in
// state/chars): a tab moves to the next multiple of 8, a control byte or DEL
// takes two columns (caret form); outside UTF-8 mode every other byte,
// 0x80-0xFF included, takes one, and in UTF-8 mode a character takes its
// display width.
//
// Fence scans walk a private cursor (a line and an offset) over curbp:
//
//   forward:  bytes after the fence, up to the last byte of the last line
//   backward: bytes before the fence, down to the first byte of the buffer
//
// A position at a line's length stands for its line end, read as 0x0A. The
// scans change nothing, so the cursor keeps its line's text at hand.
#include "editor/commands/random.h"
#include "editor/commands/basic.h"
#include "editor/files/file.h"
#include "editor/macro/exec.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/window.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isblank_byte(int c) { return c == ' ' || c == '\t'; }

// Byte at (lp, off) of bp as an unsigned value; a line end reads as a newline.
int byteat(const Buffer* bp, LineRef lp, int off) {
    return off >= llength(bp, lp) ? '\n' : lgetc(bp, lp, off);
}

// Character at (lp, off) of bp as a code point (a byte outside UTF-8 mode or
// where no well-formed sequence starts); a line end reads as a newline.
int charat(const Buffer* bp, LineRef lp, int off) {
    int used = llength(bp, lp);
    if (off >= used) return '\n';
    return chinfo(ltext(bp, lp) + off, used - off).code;
}

bool viewmode() { return (curbp->modes & MODE_VIEW) != 0; }

// Column of the first byte that is neither a space nor a tab on lp of bp.
int indentcol(const Buffer* bp, LineRef lp) {
    const char* text = ltext(bp, lp);
    int used = llength(bp, lp);
    int col = 0;
    for (int i = 0; i < used; ++i) {
        int c = static_cast<unsigned char>(text[i]);
        if (!isblank_byte(c)) break;
        col = nextcol(col, c);
    }
    return col;
}

// True when every byte of the dot line before dot is a space or a tab.
bool onlyblanksbefore() {
    const char* text = ltext(curbp, curwp->dot_line);
    for (int i = 0; i < curwp->dot_offset; ++i)
        if (!isblank_byte(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A cursor for the fence and brace scans over curbp, with its line's text
// and length taken once per line.
struct Cursor {
    LineRef line;
    int off;
    const char* text;
    int used;
};

// A cursor at (lp, off) of curbp.
Cursor cursorat(LineRef lp, int off) { return Cursor {lp, off, ltext(curbp, lp), llength(curbp, lp)}; }

// Byte at the cursor; a line end reads as a newline.
int cursorbyte(const Cursor& c) { return c.off >= c.used ? '\n' : static_cast<unsigned char>(c.text[c.off]); }

// Puts the cursor on line lp.
void cursorline(Cursor& c, LineRef lp) {
    c.line = lp;
    c.text = ltext(curbp, lp);
    c.used = llength(curbp, lp);
}

// Steps the cursor back one byte; false at the first byte of the buffer.
bool cursorback(Cursor& c) {
    if (c.off > 0) {
        --c.off;
        return true;
    }
    LineRef prev = lprev(curbp, c.line);
    if (lisheader(curbp, prev)) return false;
    cursorline(c, prev);
    c.off = c.used;
    return true;
}

// Steps the cursor forward one byte; false when it stands on the header.
bool cursorforw(Cursor& c) {
    if (lisheader(curbp, c.line)) return false;
    if (c.off < c.used) {
        ++c.off;
        return true;
    }
    cursorline(c, lnext(curbp, c.line));
    c.off = 0;
    return true;
}

// True at the end of the last line, or on the header (nothing after it).
bool atbufend(const Cursor& c) {
    return lisheader(curbp, c.line) || (c.off >= c.used && lisheader(curbp, lnext(curbp, c.line)));
}

}  // namespace

// set-fill-column: the count becomes the fill column.
int setfillcol(int, int count) {
    fillcol = count;
    mlwrite("[Fill column is %d]", count);
    return STATUS_TRUE;
}

// buffer-position: line, column, byte position and the byte under dot.
int showcpos(int, int) {
    LineRef dotp = curwp->dot_line;
    long numchars = 0;
    int numlines = 0;
    long predchars = 0;
    int predlines = 0;
    int curchar = '\n';  // what the report shows at the end of the buffer
    bool found = false;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) {
        if (lp == dotp) {
            found = true;
            predlines = numlines;
            predchars = numchars + curwp->dot_offset;
            curchar = charat(curbp, lp, curwp->dot_offset);
        }
        ++numlines;
        numchars += llength(curbp, lp) + 1;
    }
    if (!found) {
        predlines = numlines;
        predchars = numchars;
    }
    int col = getccol(false);
    int saved = curwp->dot_offset;
    curwp->dot_offset = llength(curbp, dotp);
    int ecol = getccol(false);
    curwp->dot_offset = saved;
    int ratio = numchars > 0 ? static_cast<int>(100L * predchars / numchars) : 0;
    mlwrite("Line %d/%d Col %d/%d Char %D/%D (%d%%) char = 0x%x", predlines + 1, numlines + 1, col, ecol,
        predchars, numchars, ratio, curchar);
    return STATUS_TRUE;
}

// transpose-characters: swaps the character before dot with the character
// at dot, or the last two characters when dot is at the end of the line.
// Dot stays after the first of the two as they now stand.
int twiddle(int, int) {
    if (viewmode()) return rdonly();
    LineRef lp = curwp->dot_line;
    const char* text = ltext(curbp, lp);
    int used = llength(curbp, lp);
    int d = curwp->dot_offset;
    bool ateol = d == used;
    if (ateol && d > 0) d = chback(text, d);
    if (d <= 0 || d >= used) return STATUS_FALSE;
    int a = chback(text, d);
    int blen = chlen(text + d, used - d);
    int alen = d - a;
    char swapped[8];
    memcpy(swapped, text + d, blen);
    memcpy(swapped + blen, text + a, alen);
    int status = lpatch(lp, a, swapped, alen + blen);
    if (status == STATUS_TRUE && !ateol) curwp->dot_offset = a + blen;
    return status;
}

// quote-character: inserts the next raw byte count times; a newline byte
// breaks the line instead.
int quote(int, int count) {
    if (viewmode()) return rdonly();
    char seq[4];
    int left;
    int c = tgetc();
    if (c > 0xFF) {  // a decoded key has no byte to insert
        term.beep();
        return STATUS_FALSE;
    }
    int len = tgetseq(c, seq, &left);
    if (count < 0) return STATUS_FALSE;
    if (count == 0) return STATUS_TRUE;
    if (len > 1 || left >= 0) {  // a character of several bytes, or bytes that began one
        while (count-- > 0) {
            int s = linsertn(seq, len);
            if (s != STATUS_TRUE) return s;
        }
        // A decoded key that broke off the character has no byte to insert.
        return left >= 0 && left <= 0xFF ? linsert(1, left) : STATUS_TRUE;
    }
    if (c == '\n') {
        if (!lroom(count, 0, 1)) return STATUS_FALSE;
        while (count-- > 0) {
            if (work_stopped()) return STATUS_ABORT;
            int s = lnewline();
            if (s != STATUS_TRUE) return s;
        }
        return STATUS_TRUE;
    }
    return linsert(count, c);
}

// handle-tab: with count 1 inserts a tab (or spaces to the next soft tab
// stop); any other non-negative count sets the soft tab width.
int tab(int, int count) {
    if (count < 0) return STATUS_FALSE;
    if (count != 1) {
        tabsize = count;
        return STATUS_TRUE;
    }
    if (tabsize == 0) return linsert(1, '\t');
    return linsert(tabsize - getccol(false) % tabsize, ' ');
}

namespace {

// Replaces every tab of the dot line by spaces up to the same column.
void detabline() {
    while (curwp->dot_offset < llength(curbp, curwp->dot_line)) {
        if (lgetc(curbp, curwp->dot_line, curwp->dot_offset) == '\t') {
            int col = utf8mode ? getccol(false) : curwp->dot_offset;
            ldelete(1, false);
            insspace(true, 8 - col % 8);
        }
        if (forwchar(false, 1) != STATUS_TRUE) break;
    }
}

// Replaces runs of blanks that reach a tab stop by one tab each; blanks at
// the end of the line are left alone.
void entabline() {
    int col = 0;
    bool open = false;  // a run of blanks is open
    int runcol = 0;     // column where the open run began
    int runoff = 0;     // byte offset where the open run began
    while (curwp->dot_offset < llength(curbp, curwp->dot_line)) {
        if (open && (runcol & ~7) + 8 <= col) {
            open = false;
            if (col - runcol >= 2) {
                int n = curwp->dot_offset - runoff;
                curwp->dot_offset = runoff;
                ldelete(n, false);
                linsert(1, '\t');
            }
        }
        int c = lgetc(curbp, curwp->dot_line, curwp->dot_offset);
        if (c == '\t') {
            col = (col | 7) + 1;
        } else if (c == ' ') {
            if (!open) {
                open = true;
                runcol = col;
                runoff = curwp->dot_offset;
            }
            ++col;
        } else {
            int len;
            const char* text = ltext(curbp, curwp->dot_line);
            int used = llength(curbp, curwp->dot_line);
            col = utf8mode ? chcol(col, text + curwp->dot_offset, used - curwp->dot_offset, &len) : col + 1;
            open = false;
        }
        if (forwchar(false, 1) != STATUS_TRUE) break;
    }
}

// Runs `convert` on count lines from dot (upward for a negative count),
// then leaves dot at the start of the line it reached. Once the line move
// fails at an end of the buffer the remaining count would only convert the
// same line again, so a huge count stops there.
int eachline(int count, void (*convert)()) {
    int step = count > 0 ? 1 : -1;
    while (count != 0) {
        curwp->dot_offset = 0;
        convert();
        if (forwline(true, step) != STATUS_TRUE) break;
        count -= step;
    }
    curwp->dot_offset = 0;
    thisflag &= ~CMD_LINE_MOVE;
    lchange(WIN_EDIT);
    return STATUS_TRUE;
}

}  // namespace

// detab-line: tabs become spaces on count lines.
int detab(int has_arg, int count) {
    if (viewmode()) return rdonly();
    return eachline(has_arg ? count : 1, detabline);
}

// entab-line: runs of spaces become tabs on count lines.
int entab(int has_arg, int count) {
    if (viewmode()) return rdonly();
    return eachline(has_arg ? count : 1, entabline);
}

// trim-line: removes the blanks at the end of count lines, none before dot.
int trim(int has_arg, int count) {
    if (viewmode()) return rdonly();
    if (!has_arg) count = 1;
    int step = count > 0 ? 1 : -1;
    while (count != 0) {
        LineRef lp = curwp->dot_line;
        const char* text = ltext(curbp, lp);
        int length = llength(curbp, lp);
        while (length > curwp->dot_offset && isblank_byte(static_cast<unsigned char>(text[length - 1])))
            --length;
        lcut(lp, length);                                // positions past the new end come back to it
        if (forwline(true, step) != STATUS_TRUE) break;  // an end of the buffer: nothing more to trim
        count -= step;
    }
    lchange(WIN_EDIT);
    thisflag &= ~CMD_LINE_MOVE;
    return STATUS_TRUE;
}

// open-line: count line breaks at dot, dot staying before them.
int openline(int, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return STATUS_FALSE;
    if (count == 0) return STATUS_TRUE;
    if (!lroom(count, 0, 1)) return STATUS_FALSE;
    for (int i = 0; i < count; ++i) {
        if (work_stopped()) return STATUS_ABORT;
        int s = lnewline();
        if (s != STATUS_TRUE) return s;
    }
    return backchar(false, count);
}

// newline: count line breaks; in C mode one Return indents; past the fill
// column in wrap mode the wrap hook runs first.
int newline(int, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return STATUS_FALSE;
    if (count == 1 && (curbp->modes & MODE_CMODE) != 0 && !lisheader(curbp, curwp->dot_line))
        return cinsert();
    if ((curbp->modes & MODE_WRAP) != 0 && fillcol > 0 && getccol(false) > fillcol) run_hook(HOOK_WRAP);
    if (!lroom(count, 0, 1)) return STATUS_FALSE;
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        int s = lnewline();
        if (s != STATUS_TRUE) return s;
    }
    return STATUS_TRUE;
}

// cinsert: Return in C mode. The new line takes the indentation of this one
// (the blank just before dot excluded) and one more tab stop after a "{".
int cinsert() {
    const char* text = ltext(curbp, curwp->dot_line);
    int off = curwp->dot_offset;
    bool bracef = off > 0 && text[off - 1] == '{';
    char ichar[NSTRING];
    int n = 0;
    while (n < off - 1 && n < NSTRING - 1 && isblank_byte(static_cast<unsigned char>(text[n]))) {
        ichar[n] = text[n];
        ++n;
    }
    ichar[n] = '\0';
    if (lnewline() == STATUS_FALSE) return STATUS_FALSE;
    linstr(ichar);
    if (bracef) tab(false, 1);
    return STATUS_TRUE;
}

// insbrace: a closing brace typed into leading blanks lines up with the
// first non-blank of the line holding its opener.
int insbrace(int count, int brace) {
    if (!onlyblanksbefore()) return linsert(count, brace);
    int opener;
    switch (brace) {
    case '}': opener = '{'; break;
    case ']': opener = '['; break;
    case ')': opener = '('; break;
    default: return STATUS_FALSE;
    }
    Cursor c = cursorat(curwp->dot_line, curwp->dot_offset);
    int depth = 1;
    if (cursorback(c)) {
        for (;;) {
            int b = cursorbyte(c);
            if (b == brace)
                ++depth;
            else if (b == opener)
                --depth;
            if (depth == 0 || !cursorback(c)) break;
        }
    }
    if (depth != 0) return linsert(count, brace);
    int target = indentcol(curbp, c.line);
    // Only blanks precede dot, so each deletion lowers the column; a failed
    // primitive ends the adjustment rather than looping.
    for (;;) {
        int col = getccol(false);
        if (col == target) break;
        int s;
        if (col > target) {
            s = backdel(false, 1);
        } else if (target - col >= 8) {
            s = linsert(1, '\t');
        } else {
            s = linsert(target - col, ' ');
        }
        if (s != STATUS_TRUE) break;
    }
    return linsert(count, brace);
}

// inspound: a "#" typed into leading blanks goes to column 0.
int inspound() {
    if (curwp->dot_offset == 0 || !onlyblanksbefore()) return linsert(1, '#');
    while (getccol(false) > 0)
        if (backdel(false, 1) != STATUS_TRUE) break;
    return linsert(1, '#');
}

// delete-blank-lines: removes the empty lines around dot, below the nearest
// non-empty line at or above it.
int deblank(int, int) {
    if (viewmode()) return rdonly();
    LineRef lp1 = curwp->dot_line;
    while (llength(curbp, lp1) == 0 && !lisheader(curbp, lprev(curbp, lp1))) lp1 = lprev(curbp, lp1);
    long nld = 0;
    for (LineRef lp2 = lnext(curbp, lp1); !lisheader(curbp, lp2) && llength(curbp, lp2) == 0;
         lp2 = lnext(curbp, lp2))
        ++nld;
    if (nld == 0) return STATUS_TRUE;
    curwp->dot_line = lnext(curbp, lp1);
    curwp->dot_offset = 0;
    return ldelete(nld, false);
}

// newline-and-indent: breaks the line and repeats its indentation with
// tabs and spaces.
int indent(int, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return STATUS_FALSE;
    if (!lroom(count, indentcol(curbp, curwp->dot_line), 1)) return STATUS_FALSE;
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        int col = indentcol(curbp, curwp->dot_line);
        if (lnewline() == STATUS_FALSE) return STATUS_FALSE;
        if (col / 8 > 0 && linsert(col / 8, '\t') == STATUS_FALSE) return STATUS_FALSE;
        if (col % 8 > 0 && linsert(col % 8, ' ') == STATUS_FALSE) return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

// delete-next-character: deletes count bytes; with an argument they go to
// the kill buffer.
int forwdel(int has_arg, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return backdel(has_arg, opposite(count));
    if (has_arg) kstart();
    return ldelete(charbytes(count), has_arg);
}

// delete-previous-character: deletes the count bytes before dot; nothing is
// deleted when dot cannot move back that far.
int backdel(int has_arg, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return forwdel(has_arg, opposite(count));
    if (has_arg) kstart();
    int s = backchar(has_arg, count);
    if (s == STATUS_TRUE) s = ldelete(charbytes(count), has_arg);
    return s;
}

// kill-to-end-of-line: without an argument the rest of the line (or its line
// end), with 0 the text before dot, with n the rest of the line and n - 1
// more lines, line ends included.
int killtext(int has_arg, int count) {
    if (viewmode()) return rdonly();
    kstart();
    LineRef lp = curwp->dot_line;
    long chunk;
    if (!has_arg) {
        chunk = llength(curbp, lp) - curwp->dot_offset;
        if (chunk == 0) chunk = 1;
    } else if (count == 0) {
        chunk = curwp->dot_offset;
        curwp->dot_offset = 0;
    } else if (count > 0) {
        chunk = llength(curbp, lp) - curwp->dot_offset + 1;
        LineRef nextp = lnext(curbp, lp);
        while (--count > 0) {
            if (lisheader(curbp, nextp)) return STATUS_FALSE;
            chunk += llength(curbp, nextp) + 1;
            nextp = lnext(curbp, nextp);
        }
    } else {
        mlwrite("neg kill");
        return STATUS_FALSE;
    }
    return ldelete(chunk, true);
}

// clear-message-line
int clrmes(int, int) {
    mlforce("");
    return STATUS_TRUE;
}

// write-message: shows the typed text literally.
int writemsg(int, int) {
    char buf[NSTRING];
    int s = mlreply("Message to write: ", buf, NSTRING - 1);
    if (s != STATUS_TRUE) return s;
    char nbuf[NSTRING * 2];
    char* sp = nbuf;
    for (const char* cp = buf; *cp != '\0'; ++cp) {
        if (*cp == '%') *sp++ = '%';
        *sp++ = *cp;
    }
    *sp = '\0';
    mlforce(nbuf);
    return STATUS_TRUE;
}

namespace {

// Asks for a string ended by the meta key and puts it in count times with
// `put` (insert or overwrite).
int putstring(const char* prompt, int has_arg, int count, int (*put)(const char*)) {
    char tstring[NSTRING + 1];
    int s = mlreplyt(prompt, tstring, NSTRING, metac);
    if (s != STATUS_TRUE) return s;
    if (!has_arg) count = 1;
    if (count < 0) count = opposite(count);
    long len = static_cast<long>(std::strlen(tstring));
    long breaks = 0;
    for (const char* p = tstring; *p; ++p) breaks += *p == '\n';
    if (!lroom(count, len, breaks)) return STATUS_FALSE;
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        if (put(tstring) != STATUS_TRUE) return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

}  // namespace

// insert-string
int istring(int has_arg, int count) { return putstring("String to insert<META>: ", has_arg, count, linstr); }

// overwrite-string
int ovstring(int has_arg, int count) {
    return putstring("String to overwrite<META>: ", has_arg, count, lover);
}

// adjustmode: kind 1 adds a mode, 0 deletes it; global works on the
// defaults for new buffers. A colour name sets a colour instead: the
// foreground when typed with a capital, else the background.
int adjustmode(int kind, int global) {
    char prompt[32];
    std::strcpy(prompt, global ? "Global mode to " : "Mode to ");
    std::strcat(prompt, kind == 1 ? "add: " : "delete: ");
    char cbuf[NSTRING];
    int s = mlreply(prompt, cbuf, NSTRING - 1);
    if (s != STATUS_TRUE) return s;
    bool uflag = cbuf[0] >= 'A' && cbuf[0] <= 'Z';
    for (char* cp = cbuf; *cp != '\0'; ++cp)
        if (*cp >= 'a' && *cp <= 'z') *cp = static_cast<char>(*cp - 'a' + 'A');
    for (int i = 0; i < NCOLORS; ++i) {
        if (std::strcmp(cbuf, cname[i]) == 0) {
            if (global) {
                if (uflag)
                    gfcolor = i;
                else
                    gbcolor = i;
            } else if (uflag) {
                curwp->fg_color = i;
            } else {
                curwp->bg_color = i;
            }
            curwp->flags |= WIN_COLOR;
            mlerase();
            return STATUS_TRUE;
        }
    }
    for (int i = 0; i < NUMMODES; ++i) {
        if (std::strcmp(cbuf, modename[i]) == 0) {
            int bit = 1 << i;
            if (global) {
                if (kind == 1)
                    gmode |= bit;
                else
                    gmode &= ~bit;
            } else {
                // In restricted mode a file not named on the command line
                // stays read-only.
                if (kind == 0 && bit == MODE_VIEW && (curbp->modes & MODE_VIEW) && foreignfile(curbp))
                    return resterr();
                int before = curbp->modes;
                if (kind == 1)
                    curbp->modes |= bit;
                else
                    curbp->modes &= ~bit;
                // The line ends a save writes are part of the file's text.
                if ((before ^ curbp->modes) & MODE_DOS) curbp->flags |= BUF_CHANGED;
                upmode();
            }
            mlerase();
            return STATUS_TRUE;
        }
    }
    mlwrite("No such mode!");
    return STATUS_FALSE;
}

// add-mode
int setmode(int, int) { return adjustmode(1, false); }
// delete-mode
int delmode(int, int) { return adjustmode(0, false); }
// add-global-mode
int setgmode(int, int) { return adjustmode(1, true); }
// delete-global-mode
int delgmode(int, int) { return adjustmode(0, true); }

// goto-matching-fence: moves dot to the fence that matches the one under it.
int getfence(int, int) {
    Cursor c = cursorat(curwp->dot_line, curwp->dot_offset);
    int ch = cursorbyte(c);
    int ofence;
    bool forward;
    switch (ch) {
    case '(':
        ofence = ')';
        forward = true;
        break;
    case '{':
        ofence = '}';
        forward = true;
        break;
    case '[':
        ofence = ']';
        forward = true;
        break;
    case ')':
        ofence = '(';
        forward = false;
        break;
    case '}':
        ofence = '{';
        forward = false;
        break;
    case ']':
        ofence = '[';
        forward = false;
        break;
    default: term.beep(); return STATUS_FALSE;
    }
    int depth = 1;
    if (forward) {
        cursorforw(c);
        while (!atbufend(c)) {
            int b = cursorbyte(c);
            if (b == ch)
                ++depth;
            else if (b == ofence)
                --depth;
            if (depth == 0) break;
            cursorforw(c);
        }
    } else if (cursorback(c)) {
        for (;;) {
            int b = cursorbyte(c);
            if (b == ch)
                ++depth;
            else if (b == ofence)
                --depth;
            if (depth == 0 || !cursorback(c)) break;
        }
    }
    if (depth != 0) {
        term.beep();
        return STATUS_FALSE;
    }
    curwp->dot_line = c.line;
    curwp->dot_offset = c.off;
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

// fmatch: after a closing fence is typed, rests the cursor on its opener for
// a moment when the opener is in the window. Only the display runs between
// taking dot and putting it back, and the display changes no text, so the
// line kept names the same line throughout.
int fmatch(int fence) {
    update(false);
    LineRef oldlp = curwp->dot_line;
    int oldoff = curwp->dot_offset;
    int opener = fence == ')' ? '(' : fence == '}' ? '{' : '[';
    backchar(false, 2);
    LineRef toplp = lprev(curbp, curwp->top_line);
    int depth = 1;
    for (;;) {
        if (curwp->dot_line == toplp) break;
        int b = byteat(curbp, curwp->dot_line, curwp->dot_offset);
        if (b == fence)
            ++depth;
        else if (b == opener)
            --depth;
        if (depth == 0) break;
        if (curwp->dot_offset == 0 && lisheader(curbp, lprev(curbp, curwp->dot_line))) break;
        backchar(false, 1);
    }
    if (depth == 0)  // the pause ($tpause) may be any number: the abort key ends it
        for (int i = 0; i < term.pause && !work_stopped(); ++i) update(false);
    curwp->dot_line = oldlp;
    curwp->dot_offset = oldoff;
    curwp->flags |= WIN_MOVE;
    return STATUS_TRUE;
}

int insspace(int has_arg, int count) {
    if (count < 0) return STATUS_FALSE;
    // A refused or failed insertion leaves dot where it was.
    int status = linsert(count, ' ');
    if (status != STATUS_TRUE) return status;
    return backchar(has_arg, count);
}
