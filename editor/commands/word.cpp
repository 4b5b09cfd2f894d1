#include "editor/commands/word.h"
#include "editor/commands/basic.h"
#include "editor/commands/random.h"
#include "editor/commands/region.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Word characters are the ASCII letters and digits, and in UTF-8 mode every
// other character the locale takes for a letter or digit (chword).
static bool iswordat(const char* text, int used, int off) { return chword(text + off, used - off); }

namespace {

// The byte at dot as an unsigned value; a line end reads as a newline.
int dotbyte() {
    LineRef lp = curwp->dot_line;
    return curwp->dot_offset >= llength(curbp, lp) ? '\n' : lgetc(curbp, lp, curwp->dot_offset);
}

// Changes the case of the character at dot in place (same length, so no
// window moves).
void casedot(bool up) {
    LineRef lp = curwp->dot_line;
    const char* text = ltext(curbp, lp);
    int off = curwp->dot_offset;
    int len = chlen(text + off, llength(curbp, lp) - off);
    char c[4];
    std::memcpy(c, text + off, static_cast<size_t>(len));
    if (chcase(c, len, up)) {
        lpatch(lp, off, c, len);
        lchange(WIN_HARD);
    }
}

// Moves dot one character forward (backward when !forward), adding the bytes
// passed over (a line end is one) to size.
int stepchar(bool forward, long& size) {
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    int s = forward ? forwchar(false, 1) : backchar(false, 1);
    if (s == STATUS_TRUE) size += curwp->dot_line != lp ? 1 : std::abs(curwp->dot_offset - off);
    return s;
}

bool isblank_byte(int c) { return c == ' ' || c == '\t'; }

bool viewmode() { return (curbp->modes & MODE_VIEW) != 0; }

// How a case command treats the bytes of one word.
enum CaseKind { CASE_UPPER, CASE_LOWER, CASE_CAPITAL };

// Changes the case of the next count words; dot ends after the last one.
int caseword(int count, CaseKind kind) {
    if (viewmode()) return rdonly();
    if (count < 0) return STATUS_FALSE;
    while (count-- > 0) {
        while (!inword())
            if (forwchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
        bool first = true;
        while (inword()) {
            casedot(kind == CASE_UPPER || (kind == CASE_CAPITAL && first));
            first = false;
            if (forwchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
        }
    }
    return STATUS_TRUE;
}

}  // namespace

// next-word: count times, over the rest of this word and the gap after it,
// so dot ends on the first character of a word.
int forwword(int has_arg, int count) {
    if (count < 0) return backword(has_arg, opposite(count));
    while (count-- > 0) {
        while (inword())
            if (forwchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
        while (!inword())
            if (forwchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

// previous-word: count times back to the first character of a word.
int backword(int has_arg, int count) {
    if (count < 0) return forwword(has_arg, opposite(count));
    if (backchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    while (count-- > 0) {
        while (!inword())
            if (backchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
        while (inword())
            if (backchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    }
    return forwchar(false, 1);
}

// case-word-upper
int upperword(int, int count) { return caseword(count, CASE_UPPER); }
// case-word-lower
int lowerword(int, int count) { return caseword(count, CASE_LOWER); }
// case-word-capitalize
int capword(int, int count) { return caseword(count, CASE_CAPITAL); }

// delete-next-word: kills up to and over count words and the blanks and line
// ends after the last; with count 0, only to the end of the next word.
int delfword(int, int count) {
    if (viewmode()) return rdonly();
    if (count < 0) return STATUS_FALSE;
    kstart();
    LineRef dotp = curwp->dot_line;  // only moves come before the kill: it stays true
    int doto = curwp->dot_offset;
    long size = 0;
    while (!inword())
        if (stepchar(true, size) != STATUS_TRUE) return STATUS_FALSE;
    if (count == 0) {
        while (inword())
            if (stepchar(true, size) != STATUS_TRUE) return STATUS_FALSE;
    } else {
        while (count-- > 0) {
            while (inword())
                if (stepchar(true, size) != STATUS_TRUE) return STATUS_FALSE;
            if (count != 0) {
                while (!inword())
                    if (stepchar(true, size) != STATUS_TRUE) return STATUS_FALSE;
            }
        }
        for (;;) {
            int c = dotbyte();
            if (!isblank_byte(c) && c != '\n') break;
            if (stepchar(true, size) != STATUS_TRUE) break;
        }
    }
    curwp->dot_line = dotp;
    curwp->dot_offset = doto;
    return ldelete(size, true);
}

// delete-previous-word: kills back to the first character of the count-th
// word before dot.
int delbword(int, int count) {
    if (viewmode()) return rdonly();
    if (count <= 0) return STATUS_FALSE;
    kstart();
    long size = 0;  // bytes between dot and where the command started
    if (stepchar(false, size) != STATUS_TRUE) return STATUS_FALSE;
    bool atstart = false;
    while (count-- > 0 && !atstart) {
        while (!inword())
            if (stepchar(false, size) != STATUS_TRUE) return STATUS_FALSE;
        while (inword()) {
            if (stepchar(false, size) != STATUS_TRUE) {
                atstart = true;
                break;
            }
        }
    }
    if (!atstart) {
        long back = 0;
        stepchar(true, back);
        size -= back;
    }
    return ldelete(size, true);
}

// wrap-word: moves the word before dot to a new line, dropping the blank
// in front of it; dot ends after the moved word.
int wrapword(int, int) {
    if (backchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    int cnt = 0;
    for (;;) {
        if (curwp->dot_offset == 0) {
            // No blank to break at: the line ends here.
            gotoeol(false, 1);
            return lnewline();
        }
        if (isblank_byte(dotbyte())) break;
        ++cnt;
        if (backchar(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    }
    if (forwdel(false, 1) != STATUS_TRUE) return STATUS_FALSE;
    if (lnewline() != STATUS_TRUE) return STATUS_FALSE;
    return forwchar(false, cnt) == STATUS_TRUE ? STATUS_TRUE : STATUS_FALSE;
}

namespace {

// Puts a gathered word back at dot; false when an insertion failed.
bool putword(const std::string& word) {
    for (char c : word)
        if (linsert(1, static_cast<unsigned char>(c)) != STATUS_TRUE) return false;
    return true;
}

}  // namespace

// fill-paragraph: rejoins the words of the paragraph around dot into lines
// no wider than the fill column, one blank between words and two after a
// period.
int fillpara(int, int) {
    if (viewmode()) return rdonly();
    if (fillcol == 0) {
        mlwrite("No fill column set");
        return STATUS_FALSE;
    }
    gotoeop(false, 1);
    LineRef eopline = lnext(curbp, curwp->dot_line);
    gotobop(false, 1);
    // The line after the paragraph (the header when the paragraph ends the
    // buffer) is known by how many lines below dot it is, which the loop
    // keeps as the lines change: deleting a line end at dot brings it one
    // nearer; the words put back and the line breaks go in before dot and
    // leave it as far. Dot's line ends the paragraph when it is one away.
    long eopdist = lnumber(curbp, eopline) - lnumber(curbp, curwp->dot_line);

    int clength = curwp->dot_offset;
    if (clength != 0 && llength(curbp, curwp->dot_line) > 0 && lgetc(curbp, curwp->dot_line, 0) == '\t')
        clength = 8;

    // Words are kept whole, however long, so no text is dropped.
    std::string word;
    bool firstflag = true;  // no word placed yet
    bool dotflag = false;   // the gathered word ends in a period
    bool eopflag = false;   // the last character of the paragraph was taken
    while (!eopflag) {
        if (work_stopped()) {
            // Stopped midway: the words placed so far stay; a blank keeps
            // the last of them apart from the gathered word, which goes
            // back in front of the rest.
            if (!firstflag) linsert(1, ' ');
            putword(word);
            return STATUS_ABORT;
        }
        int c;
        bool lineend = false;  // dot is at the end of a line of text
        if (lisheader(curbp, curwp->dot_line)) {
            c = ' ';
            eopflag = true;
        } else if (curwp->dot_offset < llength(curbp, curwp->dot_line)) {
            c = lgetc(curbp, curwp->dot_line, curwp->dot_offset);
        } else {
            c = ' ';
            lineend = true;
            if (eopdist == 1) eopflag = true;
        }
        if (!lisheader(curbp, curwp->dot_line)) {
            if (ldelete(1, false) != STATUS_TRUE) {
                // The character is still in place; give back the gathered word.
                putword(word);
                return STATUS_FALSE;
            }
            if (lineend) --eopdist;  // the next line joined dot's
        }
        if (!isblank_byte(c)) {
            dotflag = c == '.';
            word += static_cast<char>(c);
        } else if (!word.empty()) {
            int len = utf8mode ? strcols(word.data(), static_cast<int>(word.size()))
                               : static_cast<int>(word.size());
            if (clength + 1 + len <= fillcol) {
                if (!firstflag) {
                    linsert(1, ' ');
                    ++clength;
                }
            } else {
                lnewline();
                clength = 0;
            }
            firstflag = false;
            if (!putword(word)) return STATUS_FALSE;
            clength += len;
            if (dotflag) {
                linsert(1, ' ');
                ++clength;
            }
            word.clear();
        }
    }
    return lnewline();
}

namespace {

// True when a word character stands at or after dot.
bool wordahead() {
    int off = curwp->dot_offset;
    for (LineRef lp = curwp->dot_line; !lisheader(curbp, lp); lp = lnext(curbp, lp), off = 0) {
        const char* text = ltext(curbp, lp);
        int used = llength(curbp, lp);
        for (; off < used; off += chlen(text + off, used - off))
            if (iswordat(text, used, off)) return true;
    }
    return false;
}

}  // namespace

// kill-paragraph: kills count paragraphs with the empty line after each.
// The paragraphs of one command build one piece of killed text: after the
// first, each kill appends as if it followed a kill, so no killed paragraph
// is lost from the kill buffer.
int killpara(int, int count) {
    if (count <= 0) return STATUS_TRUE;  // nothing to kill
    int savedflag = lastflag;
    int status = STATUS_TRUE;
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        gotoeop(false, 1);
        curwp->mark_line = curwp->dot_line;
        curwp->mark_offset = curwp->dot_offset;
        gotobop(false, 1);
        curwp->dot_offset = 0;
        status = killregion(false, 1);
        if (status != STATUS_TRUE) break;
        if (ldelete(2, true) != STATUS_TRUE) break;  // the end of the buffer
        lastflag |= CMD_KILL;
        // With no word left after dot the next step would turn back and
        // kill the paragraph before it: the count ends here.
        if (!wordahead()) break;
    }
    lastflag = savedflag;
    return status;
}

// count-words: words, characters and lines of the region.
int wordcount(int, int) {
    Region region;
    int s = getregion(&region);
    if (s != STATUS_TRUE) return s;
    LineRef lp = region.line;
    const char* text = ltext(curbp, lp);
    int used = llength(curbp, lp);
    int off = region.offset;
    long size = region.size;
    long nchars = 0;
    long nwords = 0;
    int nlines = 0;
    bool lastword = false;
    while (size-- > 0 && !lisheader(curbp, lp)) {
        bool wordflag = false;
        if (off >= used) {
            lp = lnext(curbp, lp);
            text = ltext(curbp, lp);
            used = llength(curbp, lp);
            off = 0;
            ++nlines;
        } else {
            int len = chlen(text + off, used - off);
            wordflag = iswordat(text, used, off);
            off += len;
            size -= len - 1;  // a character of several bytes counts once
        }
        if (wordflag && !lastword) ++nwords;
        lastword = wordflag;
        ++nchars;
    }
    int avgch = nwords > 0 ? static_cast<int>(100 * nchars / nwords) : 0;
    mlwrite("Words %D Chars %D Lines %d Avg chars/word %f", nwords, nchars, nlines + 1, avgch);
    return STATUS_TRUE;
}
