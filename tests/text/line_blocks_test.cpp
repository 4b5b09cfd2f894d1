// The store of lines as it is now: every line a block of its own (Line),
// sized in steps of 16 bytes, lines read from files packed into shared
// slabs, and blocks kept or replaced as lines grow, split and join. These
// tests look at the blocks themselves, which nothing outside the store
// does; they go with this store (the behaviour the line primitives show
// through the text layer's functions is tested in line_test).
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/line_fixture.h"
#include "text/linenum.h"

using namespace linefix;

namespace {

// The block of line i of the current buffer.
Line* block(int i) { return line(i).lp; }

// True when every line of the current buffer has a block of a multiple of
// 16 bytes, at least 16, that holds its text.
bool sizes_kept() {
    for (LineRef r = lfirst(curbp); !lisheader(curbp, r); r = lnext(curbp, r)) {
        const Line* lp = r.lp;
        if (lp->size < 16 || lp->size % 16 != 0 || lp->size < lp->used) return false;
    }
    return true;
}

TEST(Lalloc, RoundsUpToSixteenBytes) {
    struct {
        int used, size;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {1000, 1008}};
    load({});
    for (auto c : cases) {
        Line* lp = lalloc(c.used);
        ASSERT_NE(lp, nullptr);
        EXPECT_EQ(lp->size, c.size) << c.used;
        EXPECT_EQ(lp->used, c.used);
        std::free(lp);
    }
}

TEST(Lalloc, RefusesASizeNoIntHolds) {
    load({});
    for (int used : {-1, INT_MAX, INT_MAX - 14}) {
        rec().grid.back().assign(rec().cols, ' ');
        EXPECT_EQ(lalloc(used), nullptr) << used;
        EXPECT_EQ(message_line(), "Line too long");
    }
}

// Lines read in (lput_after) are packed into shared slabs, each block just
// big enough for its text; one that grows moves to an ordinary block, and
// once every packed line is gone their slab is reused from the start.
TEST(LallocPacked, BlocksFitTheirTextGrowIntoOrdinaryOnesAndTheSlabIsReused) {
    load({});
    for (const char* t : {"alpha", "", "a line longer than sixteen bytes"}) {
        int n = static_cast<int>(std::strlen(t));
        Line* lp = lput_after(curbp, llast(curbp), t, n).lp;
        ASSERT_NE(lp, nullptr);
        EXPECT_GE(lp->size, n);
        EXPECT_LT(lp->size, n + 8);
    }
    dot(0, 5);
    EXPECT_EQ(linsert(20, '!'), STATUS_TRUE);  // grows out of its packed block
    EXPECT_EQ(block(0)->size, 32);
    dot(0, 25);
    EXPECT_EQ(ldelete(1, 0), STATUS_TRUE);  // joins the empty line
    EXPECT_EQ(text(), (Lines {"alpha!!!!!!!!!!!!!!!!!!!!", "a line longer than sixteen bytes"}));
    lnum_forget(curbp);
    while (!lempty(curbp)) lfree(lfirst(curbp));

    Line* first = lalloc_packed(3);
    lrelease(first);
    Line* again = lalloc_packed(3);
    EXPECT_EQ(first, again);
    lrelease(again);
}

// Which blocks an edit keeps: a full line moves to a bigger block, a split
// leaves the second half in the line's block, a join reuses the first
// line's block when the second line fits in it and replaces both when not.
TEST(LineBlocks, KeptOrReplacedAsLinesGrowSplitAndJoin) {
    struct {
        const char* what;
        Lines before;
        Pos at;
        int (*edit)();
        Lines after;
        int kept_from;  // the line whose block line `kept_at` has now; -1: a new block
        int kept_at;
        int size;  // the size of that block
    } cases[] = {
        {"a full line grows", {"abcdefghijklmno", "z"}, {0, 4}, [] { return linsert(2, '-'); },
            {"abcd--efghijklmno", "z"}, -1, 0, 32},
        {"a split at the start", {"abc", "z"}, {0, 0}, lnewline, {"", "abc", "z"}, 0, 1, 16},
        {"a split in the middle", {"abc", "z"}, {0, 1}, lnewline, {"a", "bc", "z"}, 0, 1, 16},
        {"a split at the end", {"abc", "z"}, {0, 3}, lnewline, {"abc", "", "z"}, 0, 1, 16},
        {"a join that fits", {"abc", "de", "z"}, {0, 3}, ldelnewline, {"abcde", "z"}, 0, 0, 16},
        {"a join that does not fit", {"abcdefghijklmn", "xyz", "z"}, {0, 14}, ldelnewline,
            {"abcdefghijklmnxyz", "z"}, -1, 0, 32},
    };
    for (auto& c : cases) {
        load(c.before);
        Line* before[3] = {block(0), block(1), nullptr};
        dot(c.at.first, c.at.second);
        EXPECT_EQ(c.edit(), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        Line* now = block(c.kept_at);
        if (c.kept_from >= 0) {
            EXPECT_EQ(now, before[c.kept_from]) << c.what;
        } else {
            EXPECT_NE(now, before[0]) << c.what;
            EXPECT_NE(now, before[1]) << c.what;
        }
        EXPECT_EQ(now->size, c.size) << c.what;
        EXPECT_TRUE(sizes_kept()) << c.what;
    }
}

// Every edit leaves every line in a block of the size rule.
TEST(LineBlocks, EveryEditKeepsTheSizeRule) {
    struct {
        const char* what;
        Pos at;
        int (*edit)();
    } cases[] = {
        {"linsert", {0, 2}, [] { return linsert(40, 'x'); }},
        {"linsertn", {1, 0}, [] { return linsertn("0123456789abcdefg", 17); }},
        {"lnewline", {0, 7}, lnewline},
        {"ldelete across lines", {0, 3}, [] { return ldelete(12, 0); }},
        {"ldelnewline", {0, 15}, ldelnewline},
        {"lowrite at the end", {1, 4}, [] { return lowrite('X'); }},
        {"lover", {0, 1}, [] { return lover("overwritten past\nthe end of the line"); }},
        {"linstr", {2, 1}, [] { return linstr("one\ntwo\n\nthree, a longer one"); }},
        {"linsert_bytes", {0, 0},
            [] {
                std::string s(300, 'b');
                s[100] = s[200] = '\n';
                return linsert_bytes(s.data(), s.size());
            }},
        {"lcut", {0, 3}, [] { return lcut(curwp->dot_line, 3); }},
        {"lpatch", {1, 0}, [] { return lpatch(curwp->dot_line, 0, "PQ", 2); }},
    };
    for (auto& c : cases) {
        load({"abcdefghijklmno", "pqrs", "tu", "a line longer than sixteen bytes"});
        dot(c.at.first, c.at.second);
        EXPECT_EQ(c.edit(), STATUS_TRUE) << c.what;
        EXPECT_TRUE(sizes_kept()) << c.what;
    }
}

TEST(Ldelnewline, RefusesAJoinLongerThanAnInt) {
    load({"ab", "cd"});
    dot(0, 2);
    // Lengths no real line reaches; the refusal comes before any byte moves.
    Line* a = block(0);
    Line* b = block(1);
    a->used = INT_MAX - 5;
    b->used = 10;
    int status = ldelnewline();
    a->used = 2;
    b->used = 2;
    EXPECT_EQ(status, STATUS_FALSE);
    EXPECT_EQ(message_line(), "Line too long");
    EXPECT_EQ(text(), Lines({"ab", "cd"}));
}

}  // namespace
