// Line numbers: after every kind of change to the lines, a line's number and
// the line of a number are what counting from the top finds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "state/lines.h"
#include "text/line_fixture.h"
#include "text/undo.h"

using namespace linefix;

namespace {

// Every line's number, and the line of every number, as counting finds them.
void numbers_true(const std::string& after) {
    int n = static_cast<int>(text().size());
    for (int i = -1; i < n; i++) {
        long counted = i < 0 ? n + 1 : i + 1;
        ASSERT_EQ(lnumber(curbp, line(i)), counted) << after;
        ASSERT_EQ(lline(curbp, counted), line(i)) << after;
    }
}

void loaded(const Lines& lines) { load(lines); }

}  // namespace

TEST(LineNumbers, LookupsCountAsTheRingDoes) {
    Lines lines;
    for (int i = 0; i < 500; i++) lines.push_back("line " + std::to_string(i + 1));
    loaded(lines);
    for (int i : {0, 499, 250, 251, 10, 490, -1, 0})
        EXPECT_EQ(lnumber(curbp, line(i)), i < 0 ? 501 : i + 1) << i;
    numbers_true("lookups");
    EXPECT_EQ(lline(curbp, 0), line(0));
    EXPECT_EQ(lline(curbp, 9999), lheader(curbp));
    loaded({});
    EXPECT_EQ(lnumber(curbp, lheader(curbp)), 1);
}

// Random edits at the point, the point moving anywhere between them and
// lookups made from time to time, as the ruler and the margin make them.
TEST(LineNumbers, StayTrueThroughEveryKindOfEdit) {
    std::mt19937 rng(7);
    Lines lines;
    for (int i = 0; i < 300; i++) lines.push_back(std::string(i % 7, 'a' + i % 26));
    loaded(lines);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; step++) {
        int count = static_cast<int>(text().size());
        int at = count == 0 ? -1 : pick(count + 1) - (pick(4) == 0 ? 1 : 0);
        if (at >= count) at = -1;
        curwp->dot_line = line(at);
        curwp->dot_offset = at < 0 ? 0 : pick(llength(curbp, curwp->dot_line) + 1);
        std::string what;
        switch (pick(7)) {
        case 0:
            what = "lnewline";
            lnewline();
            break;
        case 1:
            what = "ldelnewline";
            ldelnewline();
            break;
        case 2:
            what = "linsert";
            linsert(1 + pick(40), 'x');
            break;
        case 3:
            what = "ldelete";
            ldelete(pick(60), false);
            break;
        case 4:
            what = "linsert_bytes";
            linsert_bytes("a\nbb\n\nccc", 9);
            break;
        case 5:
            what = "linstr";
            linstr("\n\n");
            break;
        case 6:
            what = "lookup";
            if (count > 0) {
                EXPECT_GT(lnumber(curbp, line(pick(count))), 0);
            }
            break;
        }
        what += " at step " + std::to_string(step);
        if (step % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(numbers_true(what));
        }
        int n = static_cast<int>(text().size());
        int probe = n == 0 ? -1 : pick(n);
        ASSERT_EQ(lnumber(curbp, line(probe)), probe < 0 ? 1 : probe + 1) << what;
    }
}

TEST(LineNumbers, UndoAndAppendedLinesKeepThemTrue) {
    loaded({"a", "b", "c", "d"});
    undo_reset(curbp);
    EXPECT_EQ(lnumber(curbp, lheader(curbp)), 5);
    curwp->dot_line = line(1);
    curwp->dot_offset = 0;
    linsert_bytes("x\ny\nz\n", 6);
    EXPECT_EQ(lnumber(curbp, lheader(curbp)), 8);
    undo_boundary();
    EXPECT_EQ(lnumber(curbp, line(2)), 3);
    undo(false, 1);  // the three lines go again
    ASSERT_EQ(text(), (Lines {"a", "b", "c", "d"}));
    numbers_true("undo");
    EXPECT_EQ(lnumber(curbp, lheader(curbp)), 5);
    lappend(curbp, "e", 1);
    numbers_true("lappend");
    EXPECT_EQ(lnumber(curbp, lheader(curbp)), 6);
}
