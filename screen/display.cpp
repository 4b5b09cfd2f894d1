// The virtual screen and the redisplay, the mode lines and the message line.
//
// Commands never draw. They change text and set window flags; update() then
// renders the stale rows of each window into the virtual screen (vscreen),
// compares each changed row with the copy of what the terminal shows
// (pscreen) and sends only the difference. The message line is not part of
// either image: it is written straight to the terminal.
#include "screen/display.h"
#include "screen/colcache.h"
#include "screen/termio.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Columns of the screen images that may be used now.
int ncols() { return std::max(0, std::min(term.cols, vscreen_cols)); }
// Rows of the screen images that may be used now.
int nrows() { return std::max(0, std::min(term.rows, vscreen_rows)); }

// The virtual row at screen row r, or null when r is outside the images.
VideoRow* vrow(int r) { return r >= 0 && r < vscreen_rows ? vscreen[r] : nullptr; }

VideoRow* newrow(int cols) {
    VideoRow* vp = static_cast<VideoRow*>(malloc(sizeof(VideoRow) + cols * sizeof(Cell)));
    if (vp == nullptr) return nullptr;
    vp->flags = 0;
    vp->fg_color = gfcolor;
    vp->bg_color = gbcolor;
    vp->req_fg_color = 7;
    vp->req_bg_color = 0;
    std::fill_n(vp->cells, cols, Cell {' '});
    return vp;
}

void freeimage(VideoRow** img, int rows) {
    if (img == nullptr) return;
    for (int i = 0; i < rows; i++) free(img[i]);
    free(img);
}

// Replaces the screen images by images of nr rows of nc columns, keeping what
// the old rows held. False (the old images kept) when memory ran out.
bool growimages(int nr, int nc) {
    VideoRow** nv = static_cast<VideoRow**>(calloc(nr, sizeof(VideoRow*)));
    VideoRow** np = static_cast<VideoRow**>(calloc(nr, sizeof(VideoRow*)));
    bool ok = nv != nullptr && np != nullptr;
    for (int i = 0; ok && i < nr; i++) {
        nv[i] = newrow(nc);
        np[i] = newrow(nc);
        ok = nv[i] != nullptr && np[i] != nullptr;
        if (ok && i < vscreen_rows) {
            for (int k = 0; k < 2; k++) {
                VideoRow* from = k == 0 ? vscreen[i] : pscreen[i];
                VideoRow* to = k == 0 ? nv[i] : np[i];
                to->flags = from->flags;
                to->fg_color = from->fg_color;
                to->bg_color = from->bg_color;
                to->req_fg_color = from->req_fg_color;
                to->req_bg_color = from->req_bg_color;
                std::copy_n(from->cells, std::min(vscreen_cols, nc), to->cells);
            }
        }
    }
    if (!ok) {
        if (nv) freeimage(nv, nr);
        if (np) freeimage(np, nr);
        return false;
    }
    freeimage(vscreen, vscreen_rows);
    freeimage(pscreen, vscreen_rows);
    vscreen = nv;
    pscreen = np;
    vscreen_rows = nr;
    vscreen_cols = nc;
    return true;
}

// Keeps the driver's geometry within the allocated images.
void clampterm() {
    term.max_rows = std::min(term.max_rows, vscreen_rows);
    term.max_cols = std::min(term.max_cols, vscreen_cols);
    term.rows = std::min(term.rows, term.max_rows);
    term.cols = std::min(term.cols, term.max_cols);
}

// The cursor can go to the start of `row` the short way: from anywhere on
// the row above (past its last column too).
bool nextrow(int row) {
    return term.next_row && row == ttrow + 1 && ttrow >= 0 && row <= term.max_rows && ttcol >= 0
        && ttcol <= term.max_cols;
}

// Writes the n bytes of a line's text at the virtual write position. Once a
// character has fallen past the right edge the '$' is there and the rest
// cannot show, so a long line costs the width of the screen, not its length.
void vtputline(const char* text, int n) {
    int w = ncols();
    for (int i = 0; i < n && vtcol <= w;) i += vtputch(text + i, n - i);
}

// Stores a cell at column col of row vp (inside the screen), first undoing
// a wide character the cell cuts in half: its other half becomes a blank.
void setcell(VideoRow* vp, int col, Cell cell, int w) {
    // Every right half stands just after its left half before this store.
    if ((cell.code & CELL_CHAR) != CELL_WIDE && (vp->cells[col].code & CELL_CHAR) == CELL_WIDE && col > 0)
        vp->cells[col - 1] = Cell {' '};
    if (col + 1 < w && (vp->cells[col + 1].code & CELL_CHAR) == CELL_WIDE) vp->cells[col + 1] = Cell {' '};
    vp->cells[col] = cell;
}

// Puts the character `code` (in the default face) at the write position and
// moves it one column on; past the right edge the last column shows the
// continuation '$'.
void vtcell(std::uint64_t code) {
    VideoRow* vp = vrow(vtrow);
    int w = ncols();
    if (vtcol >= w) {
        if (vp && w > 0) setcell(vp, w - 1, Cell {'$'}, w);
        vtcol++;
        return;
    }
    if (vp && vtcol >= 0) setcell(vp, vtcol, Cell {code}, w);
    vtcol++;
}

// Joins a combining mark to the character in the column before the write
// position; a mark with nothing to join (the line's first column, past the
// edge, or a cell already holding two marks) is not drawn.
void vtmark(int cp) {
    VideoRow* vp = vrow(vtrow);
    int col = vtcol - 1;
    if (vp == nullptr || col < 0 || col >= ncols()) return;
    if ((vp->cells[col].code & CELL_CHAR) == CELL_WIDE && col > 0) col--;
    std::uint64_t& c = vp->cells[col].code;
    if ((c & CELL_CHAR) == CELL_WIDE || (c & CELL_CHAR) == CELL_SUBST) return;
    if ((c >> CELL_MARK_SHIFT & CELL_CHAR) == 0)
        c |= std::uint64_t(cp) << CELL_MARK_SHIFT;
    else if ((c >> 2 * CELL_MARK_SHIFT & CELL_CHAR) == 0)
        c |= std::uint64_t(cp) << 2 * CELL_MARK_SHIFT;
}

// Sends the character of one cell; row_reversed says whether the row is in
// reverse video, so a stand-out substitute can be shown the other way.
void putcell(const Cell& cell, bool row_reversed) {
    int c = static_cast<int>(cell.code & CELL_CHAR);
    if (c == CELL_WIDE) return;  // the terminal moved past it with the character before
    if (c == CELL_SUBST) {
        term.reverse(!row_reversed);
        term.put_char('?');
        term.reverse(row_reversed);
        return;
    }
    if (!utf8mode) {
        term.put_char(c);
        return;
    }
    for (int k = 0; k < 3 && c != 0; k++) {  // the character, then its marks
        char b[4];
        int n = utf8_put(c, b);
        for (int i = 0; i < n; i++) term.put_char(static_cast<unsigned char>(b[i]));
        c = static_cast<int>(cell.code >> (k + 1) * CELL_MARK_SHIFT & CELL_CHAR);
    }
}

// The face characters inserted by shiftrow left the terminal in: it stays
// on while the cursor stands after them, so that the next character typed
// there in the same face is inserted without setting the face again, and
// goes back to the default (plainface) before the cursor moves or anything
// else is sent.
Face insertface {};

// Puts the terminal back in the default face after an insert left another.
void plainface() {
    if (insertface == Face {}) return;
    insertface = Face {};
    if (term.set_face) term.set_face(Face {});
}

// Sends the cells [from, to) of row v from the cursor on, each in its face,
// copying them into p; row_reversed as for putcell. The terminal is in the
// default face before and after, so that the face is set only where it
// changes within the run and set back only when the run ends in another.
// The right half of a wide character sends nothing and changes no face.
void sendcells(const VideoRow* v, VideoRow* p, int from, int to, bool row_reversed) {
    plainface();
    Face shown {};
    for (int c = from; c < to; c++) {
        const Cell& cell = v->cells[c];
        if (term.set_face && cell.face != shown && (cell.code & CELL_CHAR) != CELL_WIDE) {
            term.set_face(cell.face);
            shown = cell.face;
        }
        putcell(cell, row_reversed);
        p->cells[c] = cell;
        ttcol++;
    }
    if (shown != Face {}) term.set_face(Face {});
}

// Sends one character on the message line, counting it in ttcol. The last
// column of the message line (the last screen row) is never written: on a
// terminal with automatic margins that would scroll the screen.
void mlsend(int c) {
    if (ttrow == term.rows && ttcol >= term.cols - 1) return;
    term.put_char(c);
    ttcol++;
}

// Sends a byte as \xHH on the message line.
void mlhex(int c) {
    char shown[5];
    hexform(c, shown);
    for (const char* p = shown; *p; ++p) mlsend(*p);
}

// Sends a byte of outside text on the message line in a form that cannot
// drive the terminal (caretform); in UTF-8 mode a lone byte 0xA0-0xFF is no
// character either and shows as \xHH.
void mlout(int c) {
    c &= 0xFF;
    if (utf8mode && c >= 0xA0) {
        mlhex(c);
        return;
    }
    char shown[5];
    int n = caretform(c, shown);
    for (int i = 0; i < n; i++) mlsend(static_cast<unsigned char>(shown[i]));
}

// Sends the character at s (NUL-terminated) on the message line and returns
// its bytes. In UTF-8 mode a printable character is sent whole and counted
// by its columns; one that would reach the last column is not sent.
int mlputch(const char* s) {
    int n = 1;
    while (n < 4 && s[n] != 0) n++;
    CharInfo ci = chinfo(s, n);
    if (!utf8mode || ci.len == 1 || ci.form != FORM_TEXT) {
        if (ci.form == FORM_HEX)
            for (int i = 0; i < ci.len; i++) mlhex(static_cast<unsigned char>(s[i]));
        else
            mlout(static_cast<unsigned char>(s[0]));
        return ci.len;
    }
    if (ttrow == term.rows && ttcol + ci.width > term.cols - 1) {
        ttcol += ci.width;
        return ci.len;
    }
    for (int i = 0; i < ci.len; i++) term.put_char(static_cast<unsigned char>(s[i]));
    ttcol += ci.width;
    return ci.len;
}

// Writes the magnitude of n in radix r, most significant digit first.
void mlputdigits(unsigned long long n, int r) {
    static const char digits[] = "0123456789ABCDEF";
    if (n >= static_cast<unsigned long long>(r)) mlputdigits(n / r, r);
    mlsend(digits[n % r]);
}

void mlputnum(long long n, int r) {
    if (r < 2 || r > 16) r = 10;
    unsigned long long u = static_cast<unsigned long long>(n);
    if (n < 0) {
        mlsend('-');
        u = 0 - u;
    }
    mlputdigits(u, r);
}

// Writes a message; ap null (mlforce) shows directives that take an argument
// as they are written.
void mlformat(const char* fmt, va_list* ap) {
    if (!discmd) {
        movecursor(term.rows, 0);
        return;
    }
    term.set_fg(7);
    term.set_bg(0);
    if (!eolexist) {
        mlerase();
        term.flush();
    }
    movecursor(term.rows, 0);
    for (const char* f = fmt ? fmt : ""; *f; f++) {
        int c = static_cast<unsigned char>(*f);
        if (c != '%') {
            f += mlputch(f) - 1;
            continue;
        }
        c = static_cast<unsigned char>(*++f);
        if (c == 0) break;
        if (ap == nullptr && strchr("doxDsf", c)) {
            mlsend('%');
            mlout(c);
            continue;
        }
        switch (c) {
        case 'd': mlputi(va_arg(*ap, int), 10); break;
        case 'o': mlputi(va_arg(*ap, int), 8); break;
        case 'x': mlputi(va_arg(*ap, int), 16); break;
        case 'D': mlputli(va_arg(*ap, long), 10); break;
        case 's': mlputs(va_arg(*ap, const char*)); break;
        case 'f': mlputf(va_arg(*ap, int)); break;
        default: mlout(c); break;
        }
    }
    if (eolexist) term.erase_eol();
    term.flush();
    mpresf = 1;
}

// Bytes a change of face costs, about (an SGR sequence), for weighing
// cells in faces against the cells of a plain row.
constexpr int FACE_BYTES = 5;

// When the row differs from what the terminal shows (p) by a few
// characters inserted or deleted at `first`, the terminal's own insert or
// delete moves the rest of the row, so that it need not be sent again; p is
// changed as the terminal changes, and the rest of the update sends what
// still differs. Only a row as wide as the terminal qualifies (anything
// moved past a narrower screen's edge would stay on the terminal), and only
// when it saves more bytes than the insert or delete costs at most. The
// terminal moves the cells with their faces, and shows the inserted ones in
// the face it is in: each run of them in one face is inserted in that face,
// and the last is left on (insertface). True when the terminal row was
// changed.
bool shiftrow(int row, VideoRow* v, VideoRow* p, int first, int w) {
    constexpr int MOST = 4;   // characters inserted or deleted at once
    constexpr int WORTH = 9;  // bytes a shift must save
    if (w != term.max_cols || (!term.insert_text && !term.delete_chars)) return false;
    const Cell* vt = v->cells;
    const Cell* pt = p->cells;
    // The terminal inserts characters of one byte only (a wide or encoded
    // one would move the row by other than its cells), in a face only when
    // it can be set, and a deletion must not cut a wide character in half.
    auto onebyte = [](const Cell& c) {
        return (c.face == Face {} || term.set_face) && (c.code < 0x80 || (!utf8mode && c.code < 0x100));
    };
    // Bytes of the face changes in sending the cells [from, to) of vt that
    // `right` says the shift makes right, from and back to `start`: what
    // the shift saves besides the cells themselves.
    auto facebytes = [&](int from, int to, Face start, auto right) {
        int n = 0;
        Face f = start;
        for (int j = from; j < to; j++) {
            if (!right(j) || (vt[j].code & CELL_CHAR) == CELL_WIDE) continue;
            if (vt[j].face != f) n += FACE_BYTES, f = vt[j].face;
        }
        return f != start ? n + FACE_BYTES : n;
    };
    int best = 0, shift = 0;                        // bytes saved; k > 0 inserts k, k < 0 deletes -k
    bool insertable = term.insert_text != nullptr;  // the k cells at first can be inserted
    for (int k = 1; k <= MOST && first + k < w; k++) {
        // Cells that would be sent and are right once the row moves.
        int saved = 0;
        insertable = insertable && onebyte(vt[first + k - 1]);
        if (insertable) {
            int j = first + k;
            for (; j < w && vt[j] == pt[j - k]; j++) saved += vt[j] != pt[j];
            // The faces of the cells inserted cost what they cost sent.
            auto moved = [&](int i) { return vt[i] != pt[i]; };
            auto all = [](int) { return true; };
            saved += facebytes(first + k, j, Face {}, moved) - facebytes(first, first + k, insertface, all);
            if (saved > best) best = saved, shift = k;
        }
        if (term.delete_chars && (pt[first + k].code & CELL_CHAR) != CELL_WIDE) {
            saved = 0;
            int j = first;
            for (; j + k < w && vt[j] == pt[j + k]; j++) saved += vt[j] != pt[j];
            saved += facebytes(first, j, Face {}, [&](int i) { return vt[i] != pt[i]; });
            if (saved > best) best = saved, shift = -k;
        }
    }
    if (best < WORTH) return false;
    movecursor(row, first);
    Cell* q = p->cells;
    if (shift > 0) {
        for (int i = 0; i < shift;) {
            char bytes[MOST];
            int n = 0;
            Face f = vt[first + i].face;
            for (; i < shift && vt[first + i].face == f; i++) bytes[n++] = static_cast<char>(vt[first + i].code);
            if (f != insertface) term.set_face(f);
            insertface = f;
            term.insert_text(bytes, n);
        }
        ttcol += shift;
        std::copy_backward(q + first, q + w - shift, q + w);
        std::copy_n(vt + first, shift, q + first);
    } else {
        int k = -shift;
        plainface();  // blanks come in at the right edge in the face the terminal is in
        term.delete_chars(k);
        std::copy(q + first + k, q + w, q + first);
        std::fill_n(q + w - k, k, Cell {' '});
    }
    return true;
}

// Bytes updateline would send to turn the terminal's row `was` into `want`
// (roughly: the stretch from the first to the last differing column).
int rowcost(const Cell* want, const Cell* was, int w) {
    int first = 0;
    while (first < w && want[first] == was[first]) first++;
    if (first == w) return 0;
    int last = w;
    while (want[last - 1] == was[last - 1]) last--;
    return last - first;
}

// When the text rows of a window are mostly the terminal's rows moved up or
// down (paging, scrolling by lines), has the terminal move them, so that
// only the rows coming in are sent. The window's rows must all be shown in
// normal video and agree in colour, and the move must save more bytes than
// it costs at most.
void scrollwindow(const Window* wp) {
    constexpr int WORTH = 40;  // bytes the move must save
    int w = ncols();
    int top = wp->top_row;
    int h = std::min(wp->rows, nrows() - top);
    if (h < 2 || w != term.max_cols) return;
    int differing = 0;
    for (int r = top; r < top + h; r++) {
        const VideoRow* v = vscreen[r];
        if (v->flags & (ROW_REVERSE | ROW_REQ_REVERSE)) return;
        if (v->fg_color != v->req_fg_color || v->bg_color != v->req_bg_color) return;
        if (!std::equal(v->cells, v->cells + w, pscreen[r]->cells)) differing++;
    }
    if (differing < 3) return;
    int now = 0;
    for (int r = top; r < top + h; r++) now += rowcost(vscreen[r]->cells, pscreen[r]->cells, w);
    std::vector<Cell> blanks(w, Cell {' '});
    int best = 0, shift = 0;
    for (int k = 1 - h; k < h; k++) {
        if (k == 0) continue;
        // After moving up by k (down by -k), row r shows what row r + k shows now.
        int after = 0;
        for (int r = top; r < top + h && after < now; r++) {
            int from = r + k;
            const Cell* was = from >= top && from < top + h ? pscreen[from]->cells : blanks.data();
            after += rowcost(vscreen[r]->cells, was, w);
        }
        if (now - after > best) best = now - after, shift = k;
    }
    if (best < WORTH) return;
    plainface();
    term.scroll(top, top + h - 1, shift);
    ttrow = ttcol = 1000;  // anywhere
    // The physical image follows: the rows move, blank ones come in.
    std::vector<VideoRow*> moved(h);
    for (int r = top; r < top + h; r++) moved[r - top] = pscreen[r];
    for (int r = top; r < top + h; r++) {
        int from = r + shift;
        bool kept = from >= top && from < top + h;
        pscreen[r] = moved[kept ? from - top : (from - top + 2 * h) % h];
        if (!kept) std::fill_n(pscreen[r]->cells, vscreen_cols, Cell {' '});
        vscreen[r]->flags |= ROW_CHANGED;
    }
}

// --- a window's text rows ---
//
// A text row of a window is built in passes over its cells, each with one
// job, each working on what the passes before it left: first the line's
// characters, then the mark of a row scrolled sideways, then the margin of
// line numbers. A pass that gives the cells faces takes its place in the
// table after the characters. Until a pass sets a face every cell is in the
// default face, as the text pass leaves it.

// How the default theme shows line numbers: grey where the terminal has
// that colour, plain elsewhere.
constexpr Face FACE_LINENUM {8, COLOR_DEFAULT, 0};

// Columns of the line-number margin wp needs now: the digits of its last
// line's number and a blank, none without LINES or on a screen too narrow.
int marginwidth(const Window* wp) {
    Buffer* bp = wp->buffer;
    if (!(bp->modes & MODE_LINES)) return 0;
    long last = std::max(lnumber(bp, lheader(bp)) - 1, 1L);
    int m = 2;
    for (; last >= 10; last /= 10) m++;
    return m + 2 <= ncols() ? m : 0;
}

// Columns of wp's rows that show text: those right of its margin.
int textcols(const Window* wp) { return ncols() - (wp ? wp->margin : 0); }

// The decimal digits of n >= 0 into out (24 bytes at least), terminated;
// returns how many. For the ruler and the margin, which write numbers on
// every key and so keep to this rather than a formatted print.
int decimal(long n, char* out) {
    char rev[24];
    int k = 0;
    do {
        rev[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && k < 23);
    for (int i = 0; i < k; i++) out[i] = rev[k - 1 - i];
    out[k] = 0;
    return k;
}

// The ruler's text for (line, col) in bp, " L<line> C<col> ", after the name
// of the language bp is coloured as when it has one (" c L3 C0 "), into out
// (72 bytes at least); returns its length.
int rulertext(const Buffer* bp, long line, int col, char* out) {
    int n = 0;
    if (bp->language) {
        out[n++] = ' ';
        for (const char* p = bp->language; *p && n < 16; ++p) out[n++] = *p;
    }
    out[n++] = ' ';
    out[n++] = 'L';
    n += decimal(line, out + n);
    out[n++] = ' ';
    out[n++] = 'C';
    n += decimal(std::max(col, 0), out + n);
    out[n++] = ' ';
    out[n] = 0;
    return n;
}

// The column of the mode line where a ruler of `len` characters starts:
// two fill characters are left after it.
int rulerstart(int len) { return std::max(ncols() - 2 - len, 0); }

// What the ruler of wp shows: the point's line number and its display
// column (as ^X= counts them).
void rulerof(const Window* wp, long* line, int* col) {
    *line = lnumber(wp->buffer, wp->dot_line);
    *col = colcache_col(wp->buffer, wp->dot_line, wp->dot_offset);
}

// The ruler of wp is to show (line, col). When the mode line is not being
// drawn anyway and the ruler keeps its length, only its own cells are
// written again: moving the point costs a few cells, not the mode line.
void rulerchange(Window* wp, long line, int col) {
    int row = wp->top_row + wp->rows;
    VideoRow* vp = vrow(row);
    char was[72], now[72];
    int len = rulertext(wp->buffer, line, col, now);
    if ((wp->flags & WIN_MODE) || vp == nullptr || wp->ruler_line == 0
        || rulertext(wp->buffer, wp->ruler_line, wp->ruler_col, was) != len) {
        wp->flags |= WIN_MODE;
        return;
    }
    vp->flags |= ROW_CHANGED;
    vtmove(row, rulerstart(len));
    for (int i = 0; i < len; i++) vtputc(now[i]);
    wp->ruler_line = line;
    wp->ruler_col = col;
}

// The text row being built: the window, its screen row, the line of wp's
// buffer shown there (NOLINE below the end of the buffer) with its text and
// length, taken once for the row's passes (none, 0 for NOLINE), and how many
// columns of that line are scrolled off to the left (lbound on the cursor
// line scrolled sideways, else 0). A row scrolled sideways is drawn from
// byte `start` of its line, a character start at display column `col` at or
// left of the first column shown, so that what is scrolled off is not walked.
struct RowBuild {
    const Window* wp;
    int row;
    LineRef line;
    const char* text;
    int used;
    int left;
    // A row of a line shown wrapped (SWRAP) shows its bytes [start, end),
    // the first of them at the line's display column `col`; `more` when the
    // line goes on in the next row, `first` for its first row. (Unwrapped:
    // end is the line's length.)
    bool wrap;
    int start, end, col;
    bool more, first;
};
using RowPass = void (*)(const RowBuild& rb);

// The line's characters from the row's first column (the continuation '$'
// at the right edge when it is longer), the rest of the row blank.
void rowtext(const RowBuild& rb) {
    if (rb.wrap) {
        // The row's part of the line from the first text column; tab stops
        // count from the line's start.
        taboff = rb.col - rb.wp->margin;
        vtmove(rb.row, rb.wp->margin);
        for (int i = rb.start; i < rb.end;) i += vtputch(rb.text + i, rb.used - i);
        vteeol();
        taboff = 0;
        return;
    }
    // Text column 0 is at screen column `margin`; tab stops count from it.
    taboff = rb.left - rb.wp->margin;
    vtmove(rb.row, rb.wp->margin - rb.left + rb.col);
    vtputline(rb.text + rb.start, rb.used - rb.start);
    vteeol();
    taboff = 0;
}

// A row scrolled sideways shows '$' in its first text column.
void rowleftmark(const RowBuild& rb) {
    VideoRow* vp = vrow(rb.row);
    int w = ncols();
    int m = rb.wp->margin;
    if (rb.left > 0 && vp && w > m) setcell(vp, m, Cell {'$'}, w);
}

// The faces of the line's characters, from the line_faces seam (syntax
// colour): each character's cells take the face of its first byte; the
// continuation '$' stays in the default face.
void rowfaces(const RowBuild& rb) {
    // Only a buffer coloured as a language has faces to ask for.
    if (rb.used == 0 || !line_faces || !term.set_face || !rb.wp->buffer->language) return;
    VideoRow* vp = vrow(rb.row);
    int w = ncols();
    if (!vp || w <= 0) return;
    const char* t = rb.text;
    int n = rb.end;
    int col = rb.col;
    // The screen column of the line's display column 0.
    int at = rb.wrap ? rb.wp->margin - rb.col : rb.wp->margin - rb.left;
    // The bytes on the screen: from the first character that reaches it to
    // the one just past its right edge (where the cut mark goes). Only their
    // faces are asked for, so a long line costs what the row shows.
    int first = rb.start;
    int from = -1, to = first;
    for (int i = first, c = col; i < n && c + at <= w;) {
        int len;
        int next = chcol(c, t + i, n - i, &len);
        if (from < 0 && next + at > 0) from = i;
        c = next;
        i += len;
        to = i;
    }
    if (from < 0) return;
    std::vector<Face> faces(static_cast<size_t>(to - from));
    if (!line_faces(rb.wp->buffer, rb.line, from, to, faces.data())) return;
    for (int i = first; i < to;) {
        int len;
        int next = chcol(col, t + i, n - i, &len);
        if (i >= from)
            for (int c = std::max(col + at, 0); c < next + at && c < w; ++c)
                vp->cells[c].face = faces[static_cast<size_t>(i - from)];
        if (next + at > w) {
            vp->cells[w - 1].face = Face {};
            break;
        }
        col = next;
        i += len;
    }
}

// A wrapped row whose line goes on shows a backslash in the last column.
void rowwrapmark(const RowBuild& rb) {
    VideoRow* vp = vrow(rb.row);
    int w = ncols();
    if (rb.wrap && rb.more && vp && w > 0) setcell(vp, w - 1, Cell {'\\'}, w);
}

// The margin: the line's number right-aligned in the margin's face, then a
// blank; blank on rows that show no line (the end of the buffer and below).
// Characters the text pass put under it are covered.
void rowmargin(const RowBuild& rb) {
    int m = rb.wp->margin;
    VideoRow* vp = vrow(rb.row);
    int w = ncols();
    if (m == 0 || vp == nullptr || m > w) return;
    char digits[24];
    Buffer* bp = rb.wp->buffer;
    bool numbered = rb.line != NOLINE && !lisheader(bp, rb.line) && (!rb.wrap || rb.first);
    int n = numbered ? decimal(lnumber(bp, rb.line), digits) : 0;
    vp->flags |= ROW_MARGIN;
    for (int col = 0; col < m; col++) {
        int k = col - (m - 1 - n);  // digit shown in this column, when 0 <= k < n
        if (k >= 0 && k < n)
            setcell(vp, col, Cell {static_cast<unsigned char>(digits[k]), FACE_LINENUM}, w);
        else
            setcell(vp, col, Cell {' '}, w);
    }
}

constexpr RowPass rowpasses[] = {rowtext, rowfaces, rowleftmark, rowwrapmark, rowmargin};

// Builds text row `row` of wp in the virtual screen, showing lp (NOLINE:
// none) scrolled `left` columns sideways. When the walk to the columns shown
// was cut short by the abort key, the row shows none of the line's text.
void buildrow(const Window* wp, int row, LineRef lp, int left) {
    if (VideoRow* vp = vrow(row)) vp->flags &= ~ROW_MARGIN;
    Buffer* bp = wp->buffer;
    int used = 0;
    const char* text = lp != NOLINE ? lview(bp, lp, &used) : nullptr;
    int start = 0, col = 0;
    if (left > 0 && used > 0) {
        start = colcache_before(bp, lp, left, &col);
        if (colcache_cut()) start = used = col = 0;
    }
    const RowBuild rb {wp, row, lp, text, used, left, false, start, used, col, false, true};
    for (RowPass pass : rowpasses) pass(rb);
}

// Builds text row `row` of wp showing the bytes [start, end) of lp (NOLINE:
// none), whose text is `text`, `used` bytes, wrapped from the line's display
// column col; more: the line goes on.
void buildwrap(const Window* wp, int row, LineRef lp, const char* text, int used, int start, int end, int col,
    bool more) {
    if (VideoRow* vp = vrow(row)) vp->flags &= ~ROW_MARGIN;
    const RowBuild rb {wp, row, lp, text, used, 0, true, start, end, col, more, start == 0};
    for (RowPass pass : rowpasses) pass(rb);
}

// --- soft wrap ---
//
// A line shown wrapped takes as many rows as it needs. A row holds the
// characters that fit in the window's text columns less the last one (the
// cursor at the end of a full row stands there; on a row whose line goes on
// it shows the mark); the character that does not fit, a wide one or a tab
// included, begins the next row, so none is ever split. A row takes one
// character however wide, so every row moves the line on.

// Columns a wrapped row of wp holds.
int wrapcap(const Window* wp) { return std::max(textcols(wp) - 1, 1); }

// The end of the row of a line (its text `t`, n bytes) that begins at byte
// `start`, display column `col`: the offset of the first character that
// does not fit (the line's length when the rest fits), its display column
// in *endcol.
int rowend(const char* t, int n, int start, int col, int cap, int* endcol) {
    int i = start;
    int c = col;
    while (i < n) {
        int len;
        int next = chcol(c, t + i, n - i, &len);
        if (next - col > cap && i > start) break;
        c = next;
        i += len;
    }
    *endcol = c;
    return i;
}

// Rows of top_line above wp's first row (none once top_line changed), kept
// within the line. skip_line is one of the window's lines that the line
// primitives keep naming the same line, as they keep top_line, so the skip
// outlives edits elsewhere and lapses only when top_line moves to another
// line.
int topskip(const Window* wp) {
    if (!wrapped(wp) || wp->skip_line != wp->top_line || wp->top_skip <= 0) return 0;
    return std::min(wp->top_skip, wraprows(wp, wp->top_line) - 1);
}

// Shows wp's buffer wrapped: every row from the top line's first row shown.
void updwrap(Window* wp) {
    const Buffer* bp = wp->buffer;
    LineRef lp = wp->top_line;
    int cap = wrapcap(wp);
    int col;
    int start = wrapstart(wp, lp, topskip(wp), &col);
    // The text of lp, taken once for all of its rows.
    int used;
    const char* text = lview(bp, lp, &used);
    for (int row = wp->top_row; row < wp->top_row + wp->rows; row++) {
        VideoRow* vp = vrow(row);
        if (vp == nullptr) break;
        vp->flags |= ROW_CHANGED;
        vp->flags &= ~(ROW_REQ_REVERSE | ROW_EXTENDED);
        vp->req_fg_color = wp->fg_color;
        vp->req_bg_color = wp->bg_color;
        if (lp == NOLINE || lisheader(bp, lp)) {
            buildwrap(wp, row, NOLINE, nullptr, 0, 0, 0, 0, false);
            lp = NOLINE;
            continue;
        }
        int endcol;
        int end = rowend(text, used, start, col, cap, &endcol);
        bool more = end < used;
        buildwrap(wp, row, lp, text, used, start, end, col, more);
        if (more) {
            start = end;
            col = endcol;
        } else {
            lp = lnext(bp, lp);
            text = lview(bp, lp, &used);
            start = col = 0;
        }
    }
}

// The row of wp a reframe puts the point on: the row a reposition asked for
// (force_row, counted from the top when positive, from the bottom when
// negative), else the middle.
int framerow(const Window* wp) {
    if (wp->force_row > 0) return std::min(wp->force_row - 1, wp->rows - 1);
    if (wp->force_row < 0) return std::max(wp->rows + wp->force_row, 0);
    return wp->rows / 2;
}

// Keeps the point's row within wp, which shows its buffer wrapped: as
// reframe does for whole lines, counting rows.
void wrapreframe(Window* wp) {
    const Buffer* bp = wp->buffer;
    int dcol;
    int drow = wraprowof(wp, wp->dot_line, wp->dot_offset, &dcol);
    if (!(wp->flags & WIN_FORCE)) {
        LineRef lp = wp->top_line;
        int skip = topskip(wp);
        int used = 0;
        while (used < wp->rows) {
            int n = wraprows(wp, lp) - skip;
            if (lp == wp->dot_line) {
                if (drow >= skip && drow - skip < wp->rows - used) {
                    wp->top_skip = skip;
                    wp->skip_line = wp->top_line;
                    return;
                }
                break;
            }
            if (lisheader(bp, lp)) break;
            used += n;
            skip = 0;
            lp = lnext(bp, lp);
        }
    }
    int i = framerow(wp);
    LineRef lp = wp->dot_line;
    int r = drow;
    wrapmove(wp, &lp, &r, -i);
    wp->top_line = lp;
    wp->top_skip = r;
    wp->skip_line = lp;
    wp->flags |= WIN_HARD;
    wp->flags &= ~WIN_FORCE;
}

}  // namespace

bool wrapped(const Window* wp) { return (wp->buffer->modes & MODE_SWRAP) != 0; }

int wraprows(const Window* wp, LineRef lp) {
    if (!wrapped(wp)) return 1;
    int used;
    const char* text = lview(wp->buffer, lp, &used);
    int cap = wrapcap(wp);
    int n = 1;
    int start = 0, col = 0;
    for (;;) {
        int endcol;
        int end = rowend(text, used, start, col, cap, &endcol);
        if (end >= used) return n;
        n++;
        start = end;
        col = endcol;
    }
}

int wraprowof(const Window* wp, LineRef lp, int offset, int* col) {
    if (!wrapped(wp)) {
        *col = colcache_col(wp->buffer, lp, offset);
        return 0;
    }
    int used;
    const char* text = lview(wp->buffer, lp, &used);
    offset = std::min(std::max(offset, 0), used);
    int cap = wrapcap(wp);
    int r = 0;
    int start = 0, startcol = 0;
    if (wrapped(wp)) {
        for (;;) {
            int endcol;
            int end = rowend(text, used, start, startcol, cap, &endcol);
            if (end >= used || offset < end) break;
            r++;
            start = end;
            startcol = endcol;
        }
    }
    int c = startcol;
    for (int i = start; i < offset;) {
        int len;
        c = chcol(c, text + i, used - i, &len);
        i += len;
    }
    *col = c - startcol;
    return r;
}

int wrapstart(const Window* wp, LineRef lp, int r, int* col) {
    int start = 0, startcol = 0;
    if (wrapped(wp)) {
        int used;
        const char* text = lview(wp->buffer, lp, &used);
        int cap = wrapcap(wp);
        for (; r > 0; r--) {
            int endcol;
            int end = rowend(text, used, start, startcol, cap, &endcol);
            if (end >= used) break;
            start = end;
            startcol = endcol;
        }
    }
    if (col) *col = startcol;
    return start;
}

int wraptop(const Window* wp) { return topskip(wp); }

long wrapmove(const Window* wp, LineRef* lp, int* r, long n) {
    const Buffer* bp = wp->buffer;
    long moved = 0;
    int rows = wraprows(wp, *lp);
    *r = std::min(std::max(*r, 0), rows - 1);
    for (; n > 0; n--, moved++) {
        if (*r + 1 < rows) {
            ++*r;
        } else if (!lisheader(bp, *lp)) {
            *lp = lnext(bp, *lp);
            *r = 0;
            rows = wraprows(wp, *lp);
        } else {
            break;
        }
    }
    for (; n < 0; n++, moved++) {
        if (*r > 0) {
            --*r;
        } else if (!lisheader(bp, lprev(bp, *lp))) {
            *lp = lprev(bp, *lp);
            *r = wraprows(wp, *lp) - 1;
        } else {
            break;
        }
    }
    return moved;
}

int wrapoffset(const Window* wp, LineRef lp, int r, int col) {
    int used;
    const char* text = lview(wp->buffer, lp, &used);
    int startcol;
    int start = wrapstart(wp, lp, r, &startcol);
    int endcol;
    int end = wrapped(wp) ? rowend(text, used, start, startcol, wrapcap(wp), &endcol) : used;
    int want = startcol + std::max(col, 0);
    int c = startcol;
    int i = start;
    if (!wrapped(wp)) {
        // From the nearest known column at or before the one wanted.
        i = colcache_before(wp->buffer, lp, want, &c);
        if (colcache_cut()) return i;
    }
    while (i < end) {
        int len;
        int next = chcol(c, text + i, used - i, &len);
        if (next > want) break;
        c = next;
        i += len;
    }
    // On a row whose line goes on, its end is the next row's start.
    if (i == end && end < used && i > start) i = chback(text, i);
    return i;
}

bool windowpos(const Window* wp, int row, int col, LineRef* lpp, int* offset) {
    if (row < wp->top_row || row >= wp->top_row + wp->rows) return false;
    LineRef lp = wp->top_line;
    int r = topskip(wp);
    wrapmove(wp, &lp, &r, row - wp->top_row);  // below the end of the buffer: its end
    col -= wp->margin;
    // The cursor line shown scrolled sideways (its first column shows '$'
    // and stands for the character drawn under it).
    const VideoRow* vp = vrow(row);
    if (!wrapped(wp) && wp == curwp && lp == wp->dot_line && vp && (vp->flags & ROW_EXTENDED)) col += lbound;
    *lpp = lp;
    *offset = wrapoffset(wp, lp, r, col);
    return true;
}

int hexform(int b, char* out) {
    static const char hex[] = "0123456789ABCDEF";
    out[0] = '\\';
    out[1] = 'x';
    out[2] = hex[(b >> 4) & 15];
    out[3] = hex[b & 15];
    out[4] = 0;
    return 4;
}

int caretform(int c, char* out) {
    c &= 0xFF;
    int n = 0;
    if (c < 0x20 || c == 0x7F) {
        out[n++] = '^';
        out[n++] = static_cast<char>(c ^ 0x40);
    } else if (c >= 0x80 && c <= 0x9F) {
        return hexform(c, out);
    } else {
        out[n++] = static_cast<char>(c);
    }
    out[n] = 0;
    return n;
}

int shownchar(const char* s, int n, char* out) {
    int c = static_cast<unsigned char>(s[0]);
    if (!utf8mode || c < 0x80) {
        caretform(c, out);
        return 1;
    }
    int code;
    int len = utf8_seq(s, n, &code);
    if (len > 0 && code >= 0xA0) {
        std::memcpy(out, s, static_cast<size_t>(len));
        out[len] = 0;
        return len;
    }
    hexform(c, out);
    return 1;
}

std::string shownform(const char* s) {
    std::string out;
    int n = static_cast<int>(std::strlen(s));
    for (int i = 0; i < n;) {
        char shown[5];
        i += shownchar(s + i, n - i, shown);
        out += shown;
    }
    return out;
}

int nextcol(int col, int c) {
    char b = static_cast<char>(c);
    int len;
    return chcol(col, &b, 1, &len);
}

// --- screen images ---

void vtinit() {
    term.open();
    term.key_open();
    term.reverse(0);
    if (vscreen != nullptr) {  // opened before: keep the images, grow them if needed
        vtresize();
        return;
    }
    if (!growimages(std::max(term.max_rows, 1), std::max(term.max_cols, 1))) {
        term.close();  // opened above, nothing drawn yet
        fatal_exit(1);
    }
}

void vtsizechanged() { sizechanged = true; }

// Fits the windows, laid out for the size the terminal had, to the rows it
// has now (as change-screen-size does), and redraws every window at the new
// width.
static void refit() {
    sizechanged = false;
    sgarbf = 1;
    if (wheadp == nullptr) return;
    Window* last = wheadp;
    while (last->next) last = last->next;
    int now = term.rows;
    int laidout = last->top_row + last->rows + 1;  // the rows the layout fills
    if (laidout != now && now >= 2) {
        term.rows = laidout;
        if (fit_windows(true, now + 1) != STATUS_TRUE) term.rows = now;
    }
    for (Window* wp = wheadp; wp; wp = wp->next) wp->flags |= WIN_HARD | WIN_MODE;
}

void vtresize() {
    int nr = std::max(term.max_rows, vscreen_rows);
    int nc = std::max(term.max_cols, vscreen_cols);
    if ((nr != vscreen_rows || nc != vscreen_cols) && growimages(nr, nc)) sgarbf = 1;
    clampterm();
    if (sizechanged) refit();
}

void vttidy() {
    plainface();
    mlerase();
    movecursor(term.rows, 0);
    term.flush();
    term.close();
    term.key_close();
}

void fatal_exit(int status, const char* msg) {
    // Before the screen images exist nothing has been drawn and the terminal
    // may not even be open (an unusable description): nothing to tidy then.
    if (vscreen != nullptr) vttidy();
    if (msg != nullptr) {
        // The message keeps its own line breaks; every other byte is shown in
        // caret form, so a name quoted in it cannot drive the terminal.
        std::string shown;
        for (const char* p = msg; *p; ++p) {
            const char* end = std::strchr(p, '\n');
            std::string part(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
            shown += shownform(part.c_str());
            if (!end) break;
            shown += '\n';
            p = end;
        }
        std::puts(shown.c_str());
    }
    std::exit(status);
}

void vtmove(int row, int col) {
    vtrow = row;
    vtcol = col;
}

void vtputc(int c) {
    char b = static_cast<char>(c);
    vtputch(&b, 1);
}

int vtputch(const char* s, int n) {
    int c = static_cast<unsigned char>(s[0]);
    if (c >= 0x20 && c < 0x7F) {  // the common case first
        vtcell(c);
        return 1;
    }
    CharInfo ci = chinfo(s, n);
    switch (ci.form) {
    case FORM_TAB:
        do vtcell(' ');
        while (((vtcol + taboff) & 7) != 0);
        break;
    case FORM_CARET: {
        char shown[5];
        caretform(c, shown);
        vtcell(static_cast<unsigned char>(shown[0]));
        vtcell(static_cast<unsigned char>(shown[1]));
        break;
    }
    case FORM_SUBST: vtcell(CELL_SUBST); break;
    case FORM_HEX:
        for (int i = 0; i < ci.len; i++) {
            char shown[5];
            hexform(static_cast<unsigned char>(s[i]), shown);
            for (const char* p = shown; *p; ++p) vtcell(*p);
        }
        break;
    default:
        if (ci.width == 0) {
            vtmark(ci.code);
        } else if (ci.width == 1 || vtcol >= ncols()) {
            vtcell(ci.code);
        } else if (vtcol == ncols() - 1) {
            // A wide character is never split at the right edge: the row
            // ends there with the continuation '$'.
            vtcol++;
            vtcell('$');
        } else if (vtcol == -1) {
            vtcol++;
            vtcell(' ');  // only its right half would show, left of a sideways-scrolled row
        } else {
            vtcell(ci.code);
            vtcell(CELL_WIDE);
        }
        break;
    }
    return ci.len;
}

void vteeol() {
    VideoRow* vp = vrow(vtrow);
    int w = ncols();
    for (int col = std::max(vtcol, 0); col < w; col++)
        if (vp) setcell(vp, col, Cell {' '}, w);
    vtcol = std::max(vtcol, w);
}

// --- redisplay ---

int update(int force) {
    if (ttresume()) {
        // Continued after a stop: the terminal's contents are unknown.
        sgarbf = 1;
        if (curwp) curwp->flags |= WIN_HARD;
    }
    if (!force && (typahead() || kbdmode == KBD_PLAY)) return STATUS_TRUE;
    vtresize();

    // Colours first: a change may recolour rows other than its own.
    if (recolor) {
        for (Window* wp = wheadp; wp; wp = wp->next) {
            if (wp->flags) recolor(wp->buffer);
        }
    }
    for (Window* wp = wheadp; wp; wp = wp->next) {
        // A margin of another width moves every row's text; a ruler showing
        // another place is drawn again.
        int m = marginwidth(wp);
        bool wrap = wrapped(wp);
        if (m != wp->margin || wrap != wp->wrapping) {
            wp->margin = m;
            wp->wrapping = wrap;
            wp->flags |= WIN_HARD;
        }
        if (wp->buffer->modes & MODE_RULER) {
            long line;
            int col;
            rulerof(wp, &line, &col);
            if (line != wp->ruler_line || col != wp->ruler_col) rulerchange(wp, line, col);
        }
        if (wp->flags == 0) continue;
        reframe(wp);
        int f = wp->flags & ~WIN_MODE;
        if (f == WIN_EDIT && !wrap)
            updone(wp);
        else if (f & ~WIN_MOVE)
            updall(wp);
        if (wp->flags & WIN_MODE) modeline(wp);
        wp->flags = 0;
        wp->force_row = 0;
    }
    if (curwp) updpos();
    upddex();
    if (sgarbf) updgar();
    if (term.scroll)
        for (Window* wp = wheadp; wp; wp = wp->next) scrollwindow(wp);
    updupd(force);
    movecursor(currow, curcol - lbound + (curwp ? curwp->margin : 0));
    term.flush();
    return STATUS_TRUE;
}

void reframe(Window* wp) {
    if (wrapped(wp)) {
        wrapreframe(wp);
        return;
    }
    const Buffer* bp = wp->buffer;
    if (!(wp->flags & WIN_FORCE)) {
        LineRef lp = wp->top_line;
        for (int i = 0; i < wp->rows; i++) {
            if (lp == wp->dot_line) return;
            if (lisheader(bp, lp)) break;
            lp = lnext(bp, lp);
        }
    }
    int i = framerow(wp);
    LineRef lp = wp->dot_line;
    for (; i > 0 && !lisheader(bp, lprev(bp, lp)); i--) lp = lprev(bp, lp);
    wp->top_line = lp;
    wp->flags |= WIN_HARD;
    wp->flags &= ~WIN_FORCE;
}

void updone(Window* wp) {
    const Buffer* bp = wp->buffer;
    LineRef lp = wp->top_line;
    int row = wp->top_row;
    while (lp != wp->dot_line) {
        if (lisheader(bp, lp) || row >= wp->top_row + wp->rows) return;  // not shown
        lp = lnext(bp, lp);
        row++;
    }
    if (row >= wp->top_row + wp->rows) return;
    VideoRow* vp = vrow(row);
    if (vp == nullptr) return;
    vp->flags |= ROW_CHANGED;
    vp->flags &= ~ROW_REQ_REVERSE;
    vp->req_fg_color = wp->fg_color;
    vp->req_bg_color = wp->bg_color;
    buildrow(wp, row, lp, 0);
}

void updall(Window* wp) {
    if (wrapped(wp)) {
        updwrap(wp);
        return;
    }
    const Buffer* bp = wp->buffer;
    LineRef lp = wp->top_line;
    for (int row = wp->top_row; row < wp->top_row + wp->rows; row++) {
        VideoRow* vp = vrow(row);
        if (vp == nullptr) break;
        vp->flags |= ROW_CHANGED;
        vp->flags &= ~ROW_REQ_REVERSE;
        vp->req_fg_color = wp->fg_color;
        vp->req_bg_color = wp->bg_color;
        bool end = lisheader(bp, lp);
        buildrow(wp, row, end ? NOLINE : lp, 0);
        if (!end) lp = lnext(bp, lp);
    }
}

void updpos() {
    const Buffer* bp = curwp->buffer;
    LineRef lp = curwp->top_line;
    currow = curwp->top_row;
    if (wrapped(curwp)) {
        // Rows down to the point's row; its column within that row.
        int r = topskip(curwp);
        int drow = wraprowof(curwp, curwp->dot_line, curwp->dot_offset, &curcol);
        while (lp != curwp->dot_line && !lisheader(bp, lp) && currow < curwp->top_row + curwp->rows) {
            currow += wraprows(curwp, lp) - r;
            r = 0;
            lp = lnext(bp, lp);
        }
        if (lp == curwp->dot_line) currow += drow - r;
        currow = std::min(currow, curwp->top_row + curwp->rows - 1);
        lbound = 0;
        return;
    }
    while (lp != curwp->dot_line && !lisheader(bp, lp) && currow < curwp->top_row + curwp->rows) {
        lp = lnext(bp, lp);
        currow++;
    }
    curcol = colcache_col(curwp->buffer, curwp->dot_line, curwp->dot_offset);
    if (curcol >= textcols(curwp) - 1) {
        if (VideoRow* vp = vrow(currow)) vp->flags |= ROW_CHANGED | ROW_EXTENDED;
        updext();
    } else {
        lbound = 0;
    }
}

void updext() {
    int w = textcols(curwp);
    int m = term.margin;
    int ss = term.scroll_size;
    // The cursor must land inside the screen: on a screen narrower than the
    // scroll step and its margins, use the steps a screen of this width gets.
    if (ss < 1 || m < 0 || ss + 2 * m > w) {
        m = std::max(w / 10, 2);
        ss = std::max(w - 2 * m, 1);
    }
    int r = ((curcol - w) % ss) + m;
    if (r < 1) r = 1;
    lbound = curcol - r + 1;
    buildrow(curwp, currow, curwp->dot_line, lbound);
}

void upddex() {
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wrapped(wp)) continue;  // never scrolled sideways
        int w = textcols(wp);
        const Buffer* bp = wp->buffer;
        LineRef lp = wp->top_line;
        for (int row = wp->top_row; row < wp->top_row + wp->rows; row++) {
            VideoRow* vp = vrow(row);
            if (vp == nullptr) break;
            bool end = lisheader(bp, lp);
            if ((vp->flags & ROW_EXTENDED) && !(wp == curwp && row == currow && curcol >= w - 1)) {
                buildrow(wp, row, end ? NOLINE : lp, 0);
                vp->flags &= ~ROW_EXTENDED;
                vp->flags |= ROW_CHANGED;
            }
            if (!end) lp = lnext(bp, lp);
        }
    }
}

void updgar() {
    int n = nrows();
    for (int i = 0; i < n; i++) {
        vscreen[i]->flags |= ROW_CHANGED;
        vscreen[i]->flags &= ~ROW_REVERSE;
        vscreen[i]->fg_color = gfcolor;
        vscreen[i]->bg_color = gbcolor;
        std::fill_n(pscreen[i]->cells, vscreen_cols, Cell {' '});
    }
    movecursor(0, 0);
    plainface();
    term.erase_page();
    sgarbf = 0;
    mpresf = 0;
    mlerase();
}

void updupd(int force) {
    int n = nrows();
    for (int i = 0; i < n; i++) {
        if (!(vscreen[i]->flags & ROW_CHANGED)) continue;
        if (!force && typahead()) return;
        updateline(i, vscreen[i], pscreen[i]);
    }
}

void updateline(int row, VideoRow* v, VideoRow* p) {
    int w = ncols();
    term.set_fg(v->req_fg_color);
    term.set_bg(v->req_bg_color);
    bool rev = (v->flags & ROW_REVERSE) != 0;
    bool req = (v->flags & ROW_REQ_REVERSE) != 0;

    // The terminal is in normal video between rows, so reverse video is
    // switched on only for a row shown in reverse, and off after it.
    if (rev != req || v->fg_color != v->req_fg_color || v->bg_color != v->req_bg_color) {
        movecursor(row, 0);
        plainface();
        if (req) term.reverse(1);
        sendcells(v, p, 0, w, req);
        if (req) term.reverse(0);
        v->flags &= ~ROW_CHANGED;
        if (req)
            v->flags |= ROW_REVERSE;
        else
            v->flags &= ~ROW_REVERSE;
        v->fg_color = v->req_fg_color;
        v->bg_color = v->req_bg_color;
        return;
    }

    int first = 0;
    while (first < w && v->cells[first] == p->cells[first]) first++;
    if (first == w) {
        v->flags &= ~ROW_CHANGED;
        return;
    }
    if (!rev && shiftrow(row, v, p, first, w)) {
        first = 0;
        while (first < w && v->cells[first] == p->cells[first]) first++;
        if (first == w) {
            v->flags &= ~ROW_CHANGED;
            return;
        }
    }

    // The changed stretch ends at `end`; the agreeing tail after it may let
    // erase-to-end-of-line stand in for a run of trailing blanks (in the
    // default face: the terminal erases in the face it is in, the default).
    const Cell blank {' '};
    int end = w;
    bool nonblank = false;
    while (v->cells[end - 1] == p->cells[end - 1]) {
        if (v->cells[end - 1] != blank) nonblank = true;
        end--;
    }
    int stop = end;
    if (!nonblank && eolexist && !req) {
        while (stop > first && v->cells[stop - 1] == blank) stop--;
        if (end - stop <= 3) stop = end;
    }

    // Rows that begin with line numbers differ mostly in a number's last
    // digits: from the row above, sending the few agreeing cells before them
    // (blanks, then digits in the face of the first differing one, so no
    // face change is added) costs less than a cursor motion into the row.
    if (first > 0 && first <= 5 && (v->flags & ROW_MARGIN) && !rev && nextrow(row)) {
        bool plain = true;
        Face f {};
        for (int c = 0; c < first && plain; c++) {
            const Cell& cell = v->cells[c];
            if (cell.face != f && f == Face {}) f = cell.face;
            plain = cell.code < 0x80 && cell.face == f && (f == Face {} || f == v->cells[first].face);
        }
        if (plain) first = 0;
    }
    movecursor(row, first);
    plainface();
    if (rev) term.reverse(1);
    sendcells(v, p, first, stop, rev);
    if (stop != end) {
        term.erase_eol();
        std::copy_n(v->cells + stop, end - stop, p->cells + stop);
    }
    if (rev) term.reverse(0);
    v->flags &= ~ROW_CHANGED;
}

int upscreen(int, int) {
    update(1);
    return STATUS_TRUE;
}

// --- mode line ---

void modeline(Window* wp) {
    int row = wp->top_row + wp->rows;
    VideoRow* vp = vrow(row);
    if (vp == nullptr) return;
    vp->flags |= ROW_CHANGED | ROW_REQ_REVERSE;
    vp->flags &= ~ROW_MARGIN;
    vp->req_fg_color = 0;
    vp->req_bg_color = 7;

    Buffer* bp = wp->buffer;
    int c = wp == curwp ? '=' : revexist ? ' ' : '-';
    auto puts = [](const char* s) {
        for (int n = static_cast<int>(strlen(s)); n > 0;) {
            int len = vtputch(s, n);
            s += len;
            n -= len;
        }
    };
    vtmove(row, 0);
    vtputc(bp->flags & BUF_TRUNCATED ? '#' : c);
    vtputc(bp->flags & BUF_CHANGED ? '*' : c);
    vtputc(' ');
    puts(PROGNAME);
    vtputc(' ');
    puts(VERSION);
    puts(" (");
    bool firstmode = true;
    for (int i = 0; i < NUMMODES; i++) {
        if (!(bp->modes & (1 << i))) continue;
        if (!firstmode) vtputc(' ');
        puts(modename[i]);
        firstmode = false;
    }
    puts(") ");
    vtputc(c);
    vtputc(c);
    vtputc(' ');
    puts(bp->buf_name);
    vtputc(' ');
    vtputc(c);
    vtputc(c);
    if (bp->file_name[0]) {
        puts(" File: ");
        puts(bp->file_name);
        vtputc(' ');
    }
    // Fill by screen column, so names drawn as ^X pairs still end at the edge.
    while (vtcol < ncols()) vtputc(c);

    // The ruler: the point's line and column near the right end, over what
    // a long name left there.
    wp->ruler_line = 0;
    if (bp->modes & MODE_RULER) {
        rulerof(wp, &wp->ruler_line, &wp->ruler_col);
        char ruler[72];
        vtmove(row, rulerstart(rulertext(bp, wp->ruler_line, wp->ruler_col, ruler)));
        puts(ruler);
    }
}

void upmode() {
    for (Window* wp = wheadp; wp; wp = wp->next) wp->flags |= WIN_MODE;
}

// --- message line ---

void movecursor(int row, int col) {
    if (row == ttrow && col == ttcol) return;
    plainface();
    bool next = col == 0 && nextrow(row);
    ttrow = row;
    ttcol = col;
    if (next)
        term.next_row();
    else
        term.move(row, col);
}

void mlerase() {
    movecursor(term.rows, 0);
    if (!discmd) return;
    term.set_fg(7);
    term.set_bg(0);
    if (eolexist) {
        term.erase_eol();
    } else {
        for (int i = 0; i < term.cols - 1; i++) term.put_char(' ');
        movecursor(term.rows, 1);
        movecursor(term.rows, 0);
    }
    term.flush();
    mpresf = 0;
}

void mlwrite(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    mlformat(fmt, &ap);
    va_end(ap);
}

namespace {
bool mlfree() { return !mpresf && prompt_shown.prompt == nullptr; }
}  // namespace

void mlnotice(const char* text) {
    std::snprintf(notice, NSTRING, "%s", text);
    mlnotice_show();
}

void mlnotice_show() {
    if (!notice[0] || !mlfree()) return;
    int row = ttrow, col = ttcol;
    mlwrite("%s", notice);
    notice[0] = '\0';
    movecursor(row, col);
    term.flush();
}

void mlforce(const char* msg) {
    int saved = discmd;
    discmd = 1;
    mlformat(msg, nullptr);
    discmd = saved;
}

void mlputs(const char* s) {
    if (s == nullptr) return;
    while (*s) s += mlputch(s);
}

void mlputi(int i, int r) { mlputnum(i, r); }

void mlputli(long l, int r) { mlputnum(l, r); }

void mlputf(int s) {
    long long n = s;
    if (n < 0) {
        mlsend('-');
        n = -n;
    }
    mlputnum(n / 100, 10);
    mlsend('.');
    mlsend('0' + static_cast<int>(n % 100 / 10));
    mlsend('0' + static_cast<int>(n % 10));
}

int rdonly() {
    term.beep();
    mlwrite("[Key illegal in VIEW mode]");
    return STATUS_FALSE;
}

int resterr() {
    term.beep();
    mlwrite("[That command is RESTRICTED]");
    return STATUS_FALSE;
}

// --- screen positions ---

Window* windowat(int row, bool* onmode) {
    *onmode = false;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (row < wp->top_row || row > wp->top_row + wp->rows) continue;
        *onmode = row == wp->top_row + wp->rows;
        return wp;
    }
    return nullptr;
}

// A cell back into a text position: the row mapping (windowpos) as the
// last redisplay drew the rows, a row above or below the text rows taken as
// the first or the last of them.
void textat(const Window* wp, int row, int col, LineRef* lpp, int* offset) {
    row = std::clamp(row, wp->top_row, wp->top_row + std::max(wp->rows - 1, 0));
    if (!windowpos(wp, row, col, lpp, offset)) {
        *lpp = lheader(wp->buffer);
        *offset = 0;
    }
}
