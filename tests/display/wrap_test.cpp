// The one mapping between a window's rows and its text: rows of a line shown
// wrapped, the position under a screen row and column (what a mouse click
// needs), and the row a position is on, with and without the margin.
#include "fixture.h"
#include "screen/display.h"
#include "state/edef.h"
#include "state/lines.h"

namespace {

using WrapTest = DisplayTest;

// A window of 6 rows on "ab", a line of 200 characters and "cd" (made
// once), shown with `modes` after an update.
Window* shown(int modes) {
    if (wheadp == nullptr) {
        std::string line;
        for (int i = 0; i < 200; i++) line.push_back(static_cast<char>('a' + i % 26));
        mkwin(mkbuf("w", {"ab", line, "cd"}), 0, 6);
    }
    wheadp->buffer->modes = modes;
    wheadp->flags |= WIN_HARD;
    update(1);
    return wheadp;
}

int offset_at(const Window* wp, int row, int col, int* line) {
    const Buffer* bp = wp->buffer;
    LineRef lp = NOLINE;
    int off = -1;
    EXPECT_TRUE(windowpos(wp, row, col, &lp, &off));
    *line = 0;
    for (LineRef p = lfirst(bp); p != lp; p = lnext(bp, p)) ++*line;
    return off;
}

}  // namespace

TEST_F(WrapTest, ScreenPositionsMapToTheTextShownThere) {
    struct Case {
        int modes;
        int row, col;
        int line, offset;
    } cases[] = {
        // Wrapped: 79 characters a row (the last column holds the mark).
        {MODE_SWRAP, 0, 1, 0, 1},
        {MODE_SWRAP, 0, 40, 0, 2},  // past the end of a short line: its end
        {MODE_SWRAP, 1, 5, 1, 5},
        {MODE_SWRAP, 2, 0, 1, 79},
        {MODE_SWRAP, 2, 79, 1, 157},  // the mark's column: the row's last character
        {MODE_SWRAP, 3, 42, 1, 200},  // past the end of the last row: the line's end
        {MODE_SWRAP, 4, 1, 2, 1},
        {MODE_SWRAP, 5, 0, 3, 0},  // below the end of the buffer: its end
        // With numbers: a margin of two columns ("3" and a blank).
        {MODE_SWRAP | MODE_LINES, 1, 0, 1, 0},  // in the margin: the first text column
        {MODE_SWRAP | MODE_LINES, 1, 9, 1, 7},
        {MODE_SWRAP | MODE_LINES, 2, 2, 1, 77},
        // Not wrapped: one row a line.
        {0, 1, 100, 1, 100},
        {0, 2, 1, 2, 1},
        {MODE_LINES, 1, 12, 1, 10},
    };
    for (const Case& c : cases) {
        Window* wp = shown(c.modes);
        int line;
        int off = offset_at(wp, c.row, c.col, &line);
        EXPECT_EQ(line, c.line) << c.modes << " row " << c.row << " col " << c.col;
        EXPECT_EQ(off, c.offset) << c.modes << " row " << c.row << " col " << c.col;
        LineRef lp = NOLINE;
        int o;
        EXPECT_FALSE(windowpos(wp, 6, 0, &lp, &o));  // the mode line
    }
}

TEST_F(WrapTest, RowsOfALineAndTheRowOfAPosition) {
    Window* wp = shown(MODE_SWRAP);
    const Buffer* bp = wp->buffer;
    LineRef lp = lnext(bp, lfirst(bp));
    EXPECT_EQ(wraprows(wp, lp), 3);
    EXPECT_EQ(wraprows(wp, lprev(bp, lp)), 1);
    struct Case {
        int offset, row, col;
    } cases[] = {{0, 0, 0}, {78, 0, 78}, {79, 1, 0}, {158, 2, 0}, {200, 2, 42}};
    for (const Case& c : cases) {
        int col;
        EXPECT_EQ(wraprowof(wp, lp, c.offset, &col), c.row) << c.offset;
        EXPECT_EQ(col, c.col) << c.offset;
    }
    int col;
    EXPECT_EQ(wrapstart(wp, lp, 2, &col), 158);
    EXPECT_EQ(col, 158);
    // Moving by rows goes over the line's rows and stops at the buffer's ends.
    LineRef at = lp;
    int r = 0;
    EXPECT_EQ(wrapmove(wp, &at, &r, 4), 4);
    EXPECT_TRUE(lisheader(bp, at));  // the end of the buffer
    EXPECT_EQ(wrapmove(wp, &at, &r, -10), 5);
    EXPECT_TRUE(at == lfirst(bp));
}

// Faces from the line_faces seam land on the cells their bytes are drawn in:
// past the margin, and on a wrapped line's later rows.
TEST_F(WrapTest, FacesFollowTheTextPastTheMarginAndOverRows) {
    const Face red {1, COLOR_DEFAULT, 0};
    line_faces = [](Buffer* bp, LineRef lp, int from, int to, Face* faces) {
        // Every byte 'c' in red.
        const char* text = ltext(bp, lp);
        for (int i = from; i < to; i++)
            faces[i - from] = text[i] == 'c' ? Face {1, COLOR_DEFAULT, 0} : Face {};
        return true;
    };
    for (int modes : {int {MODE_LINES}, MODE_SWRAP | MODE_LINES, int {MODE_SWRAP}}) {
        Window* wp = shown(modes);
        wp->buffer->language = "stand-in";  // faces are asked only for a buffer with a language
        wp->flags |= WIN_HARD;
        update(1);
        int m = wp->margin;
        for (int row = 0; row < 4; row++) {
            LineRef lp;
            int off;
            ASSERT_TRUE(windowpos(wp, row, 0, &lp, &off));
            for (int col = m; col < 79; col++) {
                const Cell& cell = vscreen[row]->cells[col];
                bool isc = (cell.code & CELL_CHAR) == 'c';
                EXPECT_EQ(cell.face, isc ? red : Face {}) << modes << " row " << row << " col " << col;
            }
            for (int col = 0; col < m; col++) EXPECT_NE(vscreen[row]->cells[col].face, red) << modes;
        }
    }
    line_faces = nullptr;
}
