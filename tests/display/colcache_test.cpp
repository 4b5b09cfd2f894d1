// The display columns of long lines (screen/colcache) against the plain walk
// from each line's start: random lines of letters, blanks, tabs, control
// bytes and UTF-8 (whole, cut and stray bytes), random edits through the
// line primitives and the edit history, and after every edit the column of
// many offsets and the start for many columns, in both character modes.
#include "fixture.h"
#include "screen/colcache.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/undo.h"

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace {

// The column of every offset of lp by the plain walk (an offset inside a
// character has the column after it, as a walk up to that offset gives),
// and which offsets the walk steps on (character starts, and the end).
struct Walk {
    std::vector<int> cols;
    std::vector<bool> starts;
};
Walk plain_walk(const Buffer* bp, LineRef lp) {
    const char* t = ltext(bp, lp);
    int n = llength(bp, lp);
    Walk w {std::vector<int>(static_cast<size_t>(n) + 1, 0),
        std::vector<bool>(static_cast<size_t>(n) + 1, false)};
    w.starts[0] = true;
    int col = 0;
    for (int i = 0; i < n;) {
        int len;
        col = chcol(col, t + i, n - i, &len);
        for (int k = 1; k <= len; k++) w.cols[static_cast<size_t>(i + k)] = col;
        i += len;
        w.starts[static_cast<size_t>(i)] = true;
    }
    return w;
}

const char* const pieces[] = {"a", "b", "c", "d", " ", "xyz", "\t", "\x01", "\x1b", "\x7f", "\xc3\xa9",
    "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xcc\x81", "\x80", "\xe4", "\xa0", "\xe4\xb8"};

std::string random_text(std::mt19937& rng, int bytes) {
    std::string s;
    while (static_cast<int>(s.size()) < bytes) s += pieces[rng() % std::size(pieces)];
    return s;
}

std::vector<LineRef> lines(Buffer* bp) {
    std::vector<LineRef> v;
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r)) v.push_back(r);
    return v;
}

// One random edit at a random place of curbp, as one step of the history.
void random_edit(std::mt19937& rng) {
    std::vector<LineRef> ls = lines(curbp);
    LineRef lp = ls[rng() % ls.size()];
    int n = llength(curbp, lp);
    int off = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
    curwp->dot_line = lp;
    curwp->dot_offset = off;
    undo_boundary();
    switch (rng() % 10) {
    case 0:
    case 1: {
        std::string s = random_text(rng, 1 + static_cast<int>(rng() % 40));
        linsertn(s.data(), static_cast<int>(s.size()));
        break;
    }
    case 2: {
        std::string s = random_text(rng, 5000);
        linsertn(s.data(), static_cast<int>(s.size()));
        break;
    }
    case 3: ldelete(1 + static_cast<long>(rng() % 8), false); break;
    case 4: ldelete(1 + static_cast<long>(rng() % 6000), false); break;  // across line ends too
    case 5: {
        std::string s = random_text(rng, 1 + static_cast<int>(rng() % 20));
        int k = std::min(static_cast<int>(s.size()), n - off);
        if (k > 0) lpatch(lp, off, s.data(), k);
        break;
    }
    case 6:
        if (ls.size() < 6)
            lnewline();
        else if (off == n)
            ldelnewline();
        break;
    case 7:
        if (n > 100000) lcut(lp, off);
        break;
    case 8: undo(false, 1); break;
    default: redo(false, 1); break;
    }
}

struct ColCacheTest : DisplayTest {
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_TRUE(undo_listen({colcache_changed, true}));
    }
};

}  // namespace

TEST_F(ColCacheTest, AlwaysTheColumnsOfThePlainWalkThroughRandomEdits) {
    std::string saved = setlocale(LC_CTYPE, nullptr);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "UTF-8 mode" : "byte mode");
        if (mode) {
            ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        }
        utf8mode = mode;
        if (mode) chwidths();
        std::mt19937 rng(17 + mode);
        Buffer* bp = mkbuf(mode ? "u" : "b",
            {random_text(rng, 70000), "short\tline", random_text(rng, 50000), random_text(rng, 200000)});
        curwp = nullptr;
        mkwin(bp, 0, 20);
        bp->modes &= ~MODE_VIEW;
        int kept = 0;
        for (int step = 0; step < 200; ++step) {
            random_edit(rng);
            for (LineRef lp : lines(bp)) {
                Walk w = plain_walk(bp, lp);
                const std::vector<int>& cols = w.cols;
                int n = llength(bp, lp);
                std::vector<int> offs
                    = {0, n, n - 1, n - COLSTEP, curwp->dot_offset - 2, curwp->dot_offset + 3};
                for (int k = 0; k < 12; ++k)
                    offs.push_back(static_cast<int>(rng() % static_cast<unsigned>(n + 1)));
                for (int off : offs) {
                    if (off < 0 || off > n) continue;
                    ASSERT_EQ(colcache_col(bp, lp, off), cols[static_cast<size_t>(off)])
                        << "step " << step << ", offset " << off << " of " << n;
                }
                // A start for a column: a character start at or left of it,
                // less than a step's walk away on a long line.
                for (int k = 0; k < 4; ++k) {
                    int col = static_cast<int>(rng() % static_cast<unsigned>(cols.back() + 10));
                    int startcol = -1;
                    int at = colcache_before(bp, lp, col, &startcol);
                    ASSERT_FALSE(colcache_cut());
                    ASSERT_GE(at, 0);
                    ASSERT_LE(at, n);
                    ASSERT_EQ(startcol, cols[static_cast<size_t>(at)]) << "step " << step;
                    ASSERT_LE(startcol, col);
                    ASSERT_TRUE(w.starts[static_cast<size_t>(at)]) << "step " << step << ", offset " << at;
                    // (A short line is walked from its start.)
                    int beyond = n < COLLONG ? n : std::min(n, at + COLSTEP + 4);
                    ASSERT_TRUE(cols[static_cast<size_t>(beyond)] > col || beyond == n) << "step " << step;
                }
            }
            for (const ColLine& e : colcache.lines) kept += e.bp == bp && e.marks.size() > 1;
        }
        EXPECT_GT(kept, 200);  // the long lines had their marks kept
    }
    utf8mode = 0;
    setlocale(LC_CTYPE, saved.c_str());
}

// A buffer whose text is rebuilt (read again) keeps no mark of the old text.
TEST_F(ColCacheTest, ATextBuiltAgainKeepsNoOldColumns) {
    std::string tabs(40000, '\t'), plain(40000, 'a');
    Buffer* bp = mkbuf("r", {tabs});
    mkwin(bp, 0, 20);
    ASSERT_EQ(colcache_col(bp, lfirst(bp), 40000), 320000);
    load_buffer(bp, {plain});
    EXPECT_EQ(colcache_col(bp, lfirst(bp), 40000), 40000);
}

// Bytes put in just after a character can make it longer (a UTF-8 lead byte
// alone, then its continuation): the column after it changes, and so does
// every one of its marks from there.
TEST_F(ColCacheTest, BytesThatCompleteTheCharacterBeforeAMarkMoveIt) {
    std::string saved = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    utf8mode = 1;
    chwidths();
    std::string line = std::string(COLSTEP - 1, 'a') + "\xe4" + std::string(COLLONG, 'a');
    Buffer* bp = mkbuf("m", {line});
    mkwin(bp, 0, 20);
    int n = static_cast<int>(line.size());
    ASSERT_EQ(colcache_col(bp, lfirst(bp), n), n + 3);  // the lone byte shows as \xE4
    curwp->dot_offset = COLSTEP;
    linsertn("\xb8\xad", 2);  // now U+4E2D, two columns
    EXPECT_EQ(colcache_col(bp, lfirst(bp), n + 2), n - 1 + 2);
    utf8mode = 0;
    setlocale(LC_CTYPE, saved.c_str());
}

// A first walk of a long line cut short by the abort key gives an estimate
// and draws the sideways row without the line's text; the next question goes
// on from where it stopped and is exact.
TEST_F(ColCacheTest, AWalkCutShortByTheAbortKeyGoesOnLater) {
    std::string line;
    while (line.size() < 3000000) line += "ab\tc";  // 8 columns every 4 bytes, one more at the end
    const int n = static_cast<int>(line.size());
    Buffer* bp = mkbuf("c", {line});
    mkwin(bp, 0, 20);
    curwp->dot_offset = n;
    work_aborted = true;  // as the abort key leaves it
    int estimate = colcache_col(bp, lfirst(bp), n);
    EXPECT_TRUE(colcache_cut());
    EXPECT_LT(estimate, 2 * n + 1);
    update(1);
    EXPECT_EQ(screen_row(0).find_first_not_of(" $"), std::string::npos) << screen_row(0);
    work_aborted = false;
    EXPECT_EQ(colcache_col(bp, lfirst(bp), n), 2 * n + 1);
    EXPECT_FALSE(colcache_cut());
    curwp->flags |= WIN_HARD;
    update(1);
    std::string row = screen_row(0);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row.substr(row.size() - 9), "cab     c") << row;
}
