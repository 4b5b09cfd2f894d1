// The line primitives: insertion, splitting, deletion, joining, overwriting,
// and how each keeps every window's dot, mark and top line. (How the lines'
// blocks are sized, kept and replaced is in line_blocks_test.)
#include <climits>
#include <cstring>
#include <string>

#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

// Lines put in as text is read in (lput_after) behave like any other line
// when edited, joined and freed.
TEST(LputAfter, ReadInLinesEditJoinAndFreeLikeOthers) {
    load({});
    // The three texts give a short line, an empty one and one longer than 16 bytes, so the edits
    // below meet both an insert that grows a line and a join with an empty one.
    for (const char* t : {"alpha", "", "a line longer than sixteen bytes"}) {
        int n = static_cast<int>(std::strlen(t));
        // Passing the current last line as the place to insert after makes each call append, so
        // the lines end up in the order of the list.
        ASSERT_NE(lput_after(curbp, llast(curbp), t, n), NOLINE);
    }
    EXPECT_EQ(text(), (Lines {"alpha", "", "a line longer than sixteen bytes"}));
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 5;
    EXPECT_EQ(linsert(20, '!'), STATUS_TRUE);
    // Dot has to sit at the very end, after 5 + 20 = 25 bytes, so that the one unit deleted next
    // is the line end and not a '!'.
    curwp->dot_offset = llength(curbp, curwp->dot_line);
    EXPECT_EQ(ldelete(1, 0), STATUS_TRUE);  // joins the empty line
    EXPECT_EQ(text(), (Lines {"alpha!!!!!!!!!!!!!!!!!!!!", "a line longer than sixteen bytes"}));
    while (!lempty(curbp)) lfree(curbp, lfirst(curbp));
    // text() also walks the ring backward and checks the header, so this shows the links closed up
    // properly after the last line was freed.
    EXPECT_EQ(text(), Lines {});
}

// With no lines, dot can only be on the header, which holds no text. The insert must therefore
// make a line in front of the header and move dot onto it, to offset 1 after the single byte. With
// one window on the buffer, WIN_EDIT is enough for the redraw, and WIN_MODE comes with the first
// change.
TEST(Linsert, TypingIntoAnEmptyBufferMakesItsFirstLine) {
    load({});
    ASSERT_EQ(curwp->dot_line, lheader(curbp));
    EXPECT_EQ(linsert(1, 'a'), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"a"}));
    EXPECT_NE(curwp->dot_line, lheader(curbp));
    EXPECT_EQ(dotpos(), Pos(0, 1));
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(curwp->flags, WIN_EDIT | WIN_MODE);
}

// Both dots start at offset 2. The window that types moves past its own text, 2 + 3 = 5, while the
// other window's dot is not carried along and stays at 2.
TEST(Linsert, AnotherWindowsDotAtTheSameOffsetStaysBeforeTheText) {
    load({"abcd"});
    Window* other = second_window();
    dot(0, 2);
    other->dot_line = line(0);
    other->dot_offset = 2;
    EXPECT_EQ(linsert(3, 'x'), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abxxxcd"}));
    EXPECT_EQ(dotpos(), Pos(0, 5));
    EXPECT_EQ(dotpos(other), Pos(0, 2));
    // Two windows on the buffer: both are redrawn whole.
    EXPECT_EQ(curwp->flags, WIN_HARD | WIN_MODE);
    EXPECT_EQ(other->flags, WIN_HARD | WIN_MODE);
}

// Positions are compared with dot at offset 4: the other window's dot at 9 becomes 9 + 2 = 11, its
// mark at 3 stays, and the current mark, exactly at 4, stays too. Since the line outgrows its
// block (15 + 2 = 17 bytes against 16), positions that keep their offset, and the top line, must
// still refer to the line afterwards.
TEST(Linsert, MovesPositionsAfterDotAndKeepsThoseAtOrBefore) {
    load({"abcdefghijklmno", "z"});  // 15 bytes: the next 2 outgrow the line's block
    Window* other = second_window();
    dot(0, 4);
    mark(0, 4);  // the current window's mark at dot stays before
    other->dot_line = line(0);
    other->dot_offset = 9;
    other->mark_line = line(0);
    other->mark_offset = 3;
    other->top_line = line(0);
    EXPECT_EQ(linsert(2, '-'), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abcd--efghijklmno", "z"}));
    EXPECT_EQ(dotpos(), Pos(0, 6));
    EXPECT_EQ(markpos(), Pos(0, 4));
    EXPECT_EQ(dotpos(other), Pos(0, 11));
    EXPECT_EQ(markpos(other), Pos(0, 3));
    EXPECT_EQ(other->top_line, line(0));
}

// 1 + INT_MAX does not fit in an int, so the length has to be checked before anything is touched:
// the text, the changed flag and the window flags all stay as load left them.
TEST(Linsert, RefusesToGrowALinePastAnInt) {
    load({"a"});
    EXPECT_EQ(linsert(INT_MAX, 'x'), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Line too long");
    EXPECT_EQ(text(), Lines({"a"}));
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(curwp->flags, 0);
}

// The header has no bytes, so offset 0 is its one valid position, the one from which an insert
// makes a new line. An offset of 1 there means dot is corrupt, and linsert must report it and
// leave the text alone.
TEST(Linsert, ADotOnTheHeaderWithAnOffsetIsReported) {
    load({"a"});
    dot(-1, 1);
    EXPECT_EQ(linsert(1, 'x'), STATUS_FALSE);
    EXPECT_EQ(message_line(), "bug: linsert");
    EXPECT_EQ(text(), Lines({"a"}));
}

TEST(Lnewline, SplitsAtDot) {
    struct {
        const char* what;
        int off;
        Lines after;
        Pos dot;
    } cases[] = {
        {"at the start: an empty line above", 0, {"", "abc", "z"}, {1, 0}},
        {"in the middle", 1, {"a", "bc", "z"}, {1, 0}},
        {"at the end: an empty line below, dot on it", 3, {"abc", "", "z"}, {1, 0}},
    };
    for (auto& c : cases) {
        load({"abc", "z"});
        dot(0, c.off);
        EXPECT_EQ(lnewline(), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_EQ(dotpos(), c.dot) << c.what;
        // One window is enough to get WIN_HARD here, unlike a plain insert, because a split shifts
        // the lines below it.
        EXPECT_EQ(curwp->flags, WIN_HARD | WIN_MODE) << c.what;
    }
}

// The new empty line goes in before the header, so it becomes the last line, and dot stays on the
// header and not on the new line.
TEST(Lnewline, OnTheHeaderAddsAnEmptyLastLine) {
    load({"a"});
    dot(-1, 0);
    EXPECT_EQ(lnewline(), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"a", ""}));
    EXPECT_EQ(dotpos(), Pos(-1, 0));
}

TEST(Lnewline, PositionsBeforeDotGoUpAndTheRestStay) {
    load({"abcdef"});
    Window* other = second_window();
    dot(0, 3);
    mark(0, 3);
    other->top_line = line(0);
    other->dot_line = line(0);
    other->dot_offset = 2;
    other->mark_line = line(0);
    other->mark_offset = 5;
    EXPECT_EQ(lnewline(), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abc", "def"}));
    EXPECT_EQ(dotpos(), Pos(1, 0));
    EXPECT_EQ(markpos(), Pos(1, 0));
    EXPECT_EQ(dotpos(other), Pos(0, 2));
    EXPECT_EQ(markpos(other), Pos(1, 2));
    // The top line must be the first half; if it went with the second, the window would start at
    // "def" and hide "abc".
    EXPECT_EQ(other->top_line, line(0));
}

// A line end counts as one unit of the count. At the end of the last line two things can happen:
// an empty line is removed and dot lands on the header, while a non-empty one stays and the delete
// stops with success. That is why 5 from inside "abc" succeeds, but 9 from its start fails: three
// bytes go, the emptied line goes, and the rest of the count meets the header.
TEST(Ldelete, DeletesAcrossLineEnds) {
    struct {
        const char* what;
        Lines before;
        Pos from;
        long n;
        // STATUS_FALSE does not mean nothing was deleted: what came before the header is gone all
        // the same.
        int status;
        Lines after;
        Pos dot;
    } cases[] = {
        {"within a line", {"abcdef"}, {0, 1}, 2, STATUS_TRUE, {"adef"}, {0, 1}},
        {"a line end counts one", {"ab", "cd"}, {0, 1}, 2, STATUS_TRUE, {"acd"}, {0, 1}},
        {"two line ends", {"ab", "", "cd"}, {0, 2}, 2, STATUS_TRUE, {"abcd"}, {0, 2}},
        {"nothing", {"ab"}, {0, 1}, 0, STATUS_TRUE, {"ab"}, {0, 1}},
        {"past the end, empty last line goes", {"ab", ""}, {1, 0}, 3, STATUS_FALSE, {"ab"}, {-1, 0}},
        {"past the end from inside the last line", {"abc"}, {0, 1}, 5, STATUS_TRUE, {"a"}, {0, 1}},
        {"past the end from the start of the last line", {"x", "abc"}, {1, 0}, 9, STATUS_FALSE, {"x"},
            {-1, 0}},
        {"at the end of an empty last line", {"ab", ""}, {1, 0}, 1, STATUS_TRUE, {"ab"}, {-1, 0}},
        {"at the end of a non-empty last line", {"ab"}, {0, 2}, 1, STATUS_TRUE, {"ab"}, {0, 2}},
        {"on the header", {"ab"}, {-1, 0}, 1, STATUS_FALSE, {"ab"}, {-1, 0}},
    };
    for (auto& c : cases) {
        load(c.before);
        dot(c.from.first, c.from.second);
        EXPECT_EQ(ldelete(c.n, 0), c.status) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_EQ(dotpos(), c.dot) << c.what;
        // A second argument of 0 means the deleted text is not saved, so the kill buffer stays as
        // empty as load left it.
        EXPECT_EQ(kbufh, nullptr) << c.what;
    }
}

// The piece covers offsets 2 to 4. A position inside it has lost its byte and falls back to 2; one
// after it moves down by the length, 7 - 3 = 4; one before it, the mark at 1, is untouched.
TEST(Ldelete, PullsPositionsInsideThePieceToItsStart) {
    load({"abcdefgh"});
    Window* other = second_window();
    dot(0, 2);
    mark(0, 1);
    other->dot_line = line(0);
    other->dot_offset = 4;  // inside the deleted piece
    other->mark_line = line(0);
    other->mark_offset = 7;  // after it
    EXPECT_EQ(ldelete(3, 0), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abfgh"}));
    EXPECT_EQ(dotpos(), Pos(0, 2));
    EXPECT_EQ(markpos(), Pos(0, 1));
    EXPECT_EQ(dotpos(other), Pos(0, 2));
    EXPECT_EQ(markpos(other), Pos(0, 4));
}

TEST(Ldelete, SavesWhatItDeletesWithLineEndsAsNewlines) {
    load({"ab", "cd", "ef"});
    dot(0, 1);
    // The six units are "b", a line end, "cd", a line end and "e", which leaves "a" and "f" joined
    // on one line.
    EXPECT_EQ(ldelete(6, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"af"}));
    EXPECT_EQ(killed(), "b\ncd\ne");
}

// The line end of a non-empty last line cannot be deleted. It is saved once;
// the rest of a huge count does not pile up line ends that were never there.
TEST(Ldelete, HugeCountAtTheLastLineEndSavesOneLineEnd) {
    load({"x", "abc"});
    dot(1, 1);
    kdelete();
    // Two bytes remain after dot, then the line end that cannot go, so the kill buffer gets three
    // bytes and the call still reports success.
    EXPECT_EQ(ldelete(INT_MAX, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"x", "a"}));
    EXPECT_EQ(killed(), "bc\n");
    EXPECT_EQ(dotpos(), Pos(1, 1));
}

// Joins that fit in the first line's block and joins that do not (the
// blocks themselves are checked in line_blocks_test) keep every position alike.
TEST(Ldelnewline, JoinsWhenTheSecondLineFitsTheFirstsBlock) {
    // Positions on the second line move to the first with its length of 3 added: the other dot 1
    // becomes 4 and the mark 2 becomes 5. Dot, already on the first line, stays at 3.
    load({"abc", "de", "z"});
    Window* other = second_window();
    other->top_line = line(1);
    other->dot_line = line(1);
    other->dot_offset = 1;
    dot(0, 3);
    mark(1, 2);
    EXPECT_EQ(ldelnewline(), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abcde", "z"}));
    EXPECT_EQ(other->top_line, line(0)) << "a window whose top was the second line shows the joined line";
    EXPECT_EQ(dotpos(other), Pos(0, 4));
    EXPECT_EQ(markpos(), Pos(0, 5));
    EXPECT_EQ(dotpos(), Pos(0, 3));
}

TEST(Ldelnewline, JoinsWhenTheSecondLineDoesNotFitTheFirstsBlock) {
    // Here the joined text needs a new block, so positions on the first line have to be moved over
    // as well: the other mark keeps offset 5 but must refer to the new line. The dot from the
    // second line becomes 14 + 3 = 17.
    load({"abcdefghijklmn", "xyz", "z"});  // 14 + 3 bytes do not fit in 16
    Window* other = second_window();
    other->top_line = line(1);
    other->dot_line = line(1);
    other->dot_offset = 3;
    other->mark_line = line(0);
    other->mark_offset = 5;
    dot(0, 14);
    EXPECT_EQ(ldelnewline(), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abcdefghijklmnxyz", "z"}));
    EXPECT_EQ(other->top_line, line(0));
    EXPECT_EQ(dotpos(other), Pos(0, 17));
    EXPECT_EQ(markpos(other), Pos(0, 5));
    EXPECT_EQ(dotpos(), Pos(0, 14));
}

// A position on a freed line goes to offset 0 of the line after it, whatever its offset was; left
// alone, it would refer to a line that no longer exists.
TEST(Lfree, MovesPositionsOfWindowsAndOfUndisplayedBuffers) {
    load({"ab", "cd"});
    Buffer* hidden = bfind("hidden", true, 0);
    ASSERT_NE(hidden, nullptr);
    // With no window showing it, this buffer's dot and mark live in the Buffer itself, so lfree
    // must correct those fields and not only the ones in windows.
    ASSERT_EQ(hidden->windows, 0);
    append_lines(hidden, {"gh", "ij"});
    hidden->dot_line = lfirst(hidden);
    hidden->dot_offset = 1;
    hidden->mark_line = lfirst(hidden);
    hidden->mark_offset = 2;
    dot(0, 2);
    mark(0, 1);
    curwp->top_line = line(0);
    lfree(curbp, line(0));
    EXPECT_EQ(text(), Lines({"cd"}));
    EXPECT_EQ(dotpos(), Pos(0, 0));
    EXPECT_EQ(markpos(), Pos(0, 0));
    EXPECT_EQ(curwp->top_line, line(0));
    lfree(hidden, lfirst(hidden));
    EXPECT_EQ(lines_of(hidden), Lines({"ij"}));
    EXPECT_EQ(hidden->dot_line, lfirst(hidden));
    EXPECT_EQ(hidden->dot_offset, 0);
    EXPECT_EQ(hidden->mark_line, lfirst(hidden));
    EXPECT_EQ(hidden->mark_offset, 0);
}

TEST(Lchange, FlagsEveryWindowOfTheBufferAndTheModeLineOnce) {
    load({"ab"});
    Window* other = second_window();
    // WIN_EDIT asks for a redraw of one line, which is too little when two windows show the
    // buffer, so lchange raises it to WIN_HARD in both.
    lchange(WIN_EDIT);
    EXPECT_EQ(curwp->flags, WIN_HARD | WIN_MODE);
    EXPECT_EQ(other->flags, WIN_HARD | WIN_MODE);
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    // The flags are cleared so that the second call's bits can be seen alone. BUF_CHANGED stays
    // set, which is what keeps WIN_MODE out this time.
    curwp->flags = other->flags = 0;
    lchange(WIN_EDIT);
    EXPECT_EQ(curwp->flags, WIN_HARD) << "the mode line only on the first change";
}

// A tab at offset 3 reaches to column 8, so replacing it by one byte would pull the rest of the
// line left; the byte goes in before it and the tab shrinks instead. At offset 7 the tab is one
// column wide and can be replaced. The rule looks at the byte offset, not at the column on screen.
TEST(Lowrite, OverwritesButKeepsATabUnlessAtSevenModuloEight) {
    struct {
        const char* what;
        std::string line;
        int off;
        std::string after;
    } cases[] = {
        {"a plain byte is replaced", "abc", 1, "aXc"},
        {"at the end the byte is added", "abc", 3, "abcX"},
        {"a tab at offset 3 stays", "abc\tz", 3, "abcX\tz"},
        {"a tab at offset 7 is replaced", "abcdefg\tz", 7, "abcdefgXz"},
        {"a tab at offset 0 stays", "\tz", 0, "X\tz"},
    };
    // A line follows each, so an overwrite at the end that took the line
    // end for a byte would join it.
    for (auto& c : cases) {
        load({c.line, "next"});
        dot(0, c.off);
        EXPECT_EQ(lowrite('X'), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), Lines({c.after, "next"})) << c.what;
        EXPECT_EQ(dotpos(), Pos(0, c.off + 1)) << c.what;
    }
}

TEST(Lover, OverwritesAndSplitsAtNewlines) {
    load({"abcdef"});
    dot(0, 1);
    // X and Y replace "bc", the newline splits the line there without using up a byte, and Z then
    // replaces the "d" that starts the second line.
    EXPECT_EQ(lover("XY\nZ"), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"aXY", "Zef"}));
    EXPECT_EQ(dotpos(), Pos(1, 1));
    EXPECT_EQ(lover(nullptr), STATUS_TRUE);
}

TEST(Linstr, InsertsAndSplitsAtNewlines) {
    load({"abc"});
    dot(0, 1);
    // The two newlines in a row make an empty line between the pieces. The old tail "bc" ends up
    // after "34", with dot between them at offset 2.
    EXPECT_EQ(linstr("12\n\n34"), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"a12", "", "34bc"}));
    EXPECT_EQ(dotpos(), Pos(2, 2));
    // A null pointer and an empty string both count as success and insert nothing, which the
    // unchanged text below confirms.
    EXPECT_EQ(linstr(nullptr), STATUS_TRUE);
    EXPECT_EQ(linstr(""), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"a12", "", "34bc"}));
}

TEST(ViewMode, EveryEditIsRefused) {
    struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and calls with
        // different arguments fit one table.
        int (*edit)();
        const char* message;
    } cases[] = {
        {"linsert", [] { return linsert(2, 'x'); }, "[Key illegal in VIEW mode]"},
        {"linsertn", [] { return linsertn("xy", 2); }, "[Key illegal in VIEW mode]"},
        {"lnewline", [] { return lnewline(); }, "[Key illegal in VIEW mode]"},
        {"ldelete", [] { return ldelete(2, 1); }, "[Key illegal in VIEW mode]"},
        {"ldelnewline", [] { return ldelnewline(); }, "[Key illegal in VIEW mode]"},
        {"lowrite", [] { return lowrite('x'); }, "[Key illegal in VIEW mode]"},
        {"yank", [] { return yank(false, 1); }, "[Key illegal in VIEW mode]"},
        // The string routines add their own message after any failure.
        {"linstr", [] { return linstr("x\ny"); }, "%Out of memory while inserting"},
        {"lover", [] { return lover("x\ny"); }, "%Out of memory while overwriting"},
    };
    for (auto& c : cases) {
        load({"ab", "cd"});
        // This must follow load, which empties the kill buffer. It gives yank something to insert,
        // and it lets the last check show that a refused ldelete saved nothing.
        ASSERT_EQ(kinsert('k'), STATUS_TRUE);
        dot(0, 1);
        // View mode goes on only after the lines are in; load clears the modes again for the next
        // case.
        curbp->modes |= MODE_VIEW;
        // The beep count is compared with its value just before the edit, so only beeps from the
        // edit itself count.
        int beeps = rec().beeps;
        EXPECT_EQ(c.edit(), STATUS_FALSE) << c.what;
        EXPECT_EQ(text(), Lines({"ab", "cd"})) << c.what;
        EXPECT_EQ(dotpos(), Pos(0, 1)) << c.what;
        EXPECT_GT(rec().beeps, beeps) << c.what;
        EXPECT_EQ(message_line(), c.message) << c.what;
        EXPECT_FALSE(curbp->flags & BUF_CHANGED) << c.what;
        EXPECT_EQ(killed(), "k") << c.what;
    }
}

}  // namespace
