// Buffers: the name-ordered list, switching windows between buffers, the
// refusals of deleting, and the exact lines of the buffer list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/window.h"

namespace {

// The text of line lp of bp.
std::string text_of(Buffer* bp, LineRef lp) {
    // The pointer from ltext is paired with llength, so the text is taken by count and need not
    // end in a NUL.
    return std::string(ltext(bp, lp), static_cast<size_t>(llength(bp, lp)));
}

// Names of the buffers in list order.
std::vector<std::string> buffer_names() {
    // Follows the next links from bheadp, so the result shows the real list order and includes
    // invisible buffers such as "[List]".
    std::vector<std::string> v;
    for (Buffer* bp = bheadp; bp; bp = bp->next) v.push_back(bp->buf_name);
    return v;
}

// Fixture for tests that need a running editor state. There is no TearDown, so the tests rely on
// start_editor to undo what an earlier one left behind: a changed gmode, extra buffers, split
// windows.
class Buffers : public ::testing::Test {
protected:
    // The tests count on what this leaves: one window showing "main", plus the list buffer
    // "[List]". That is why a test that adds one buffer expects three names.
    void SetUp() override { start_editor(); }
};

// The names are created out of order, so each insertion lands somewhere different: before, after
// or between the existing entries. The first bytes are B = 66, [ = 91 and a = 97, which gives the
// expected order.
TEST_F(Buffers, NewBuffersAreKeptInNameOrder) {
    bfind("b", 1, 0);
    bfind("a", 1, 0);
    bfind("c", 1, 0);
    bfind("B", 1, 0);
    // Byte order: upper case and "[" sort before lower case.
    EXPECT_EQ(buffer_names(), (std::vector<std::string> {"B", "[List]", "a", "b", "c", "main"}));
}

// The flags argument matters when a buffer is created; a lookup that finds one leaves its flags as
// they were. With 0 as the second argument a missing name gives nullptr and adds nothing, so the
// count stays at three: "[List]", "a" and "main".
TEST_F(Buffers, FindReturnsTheExistingBufferWhateverTheFlags) {
    Buffer* a = bfind("a", 1, 0);
    EXPECT_EQ(bfind("a", 1, BUF_INVISIBLE), a);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(bfind("nosuch", 0, 0), nullptr);
    EXPECT_EQ(buffer_names().size(), 3u);
}

TEST_F(Buffers, NewBufferStartsEmptyWithTheGlobalModes) {
    // Has to be set before bfind, since a new buffer takes its modes from gmode at the moment it
    // is made.
    gmode = MODE_EXACT | MODE_MAGIC;
    Buffer* bp = bfind("fresh", 1, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    EXPECT_TRUE(lempty(bp));
    // In an empty buffer the header stands in for both the first and the last line, and dot rests
    // on it. An unset mark is NOLINE instead, so the two cases can be told apart.
    EXPECT_EQ(lfirst(bp), lheader(bp));
    EXPECT_EQ(llast(bp), lheader(bp));
    EXPECT_EQ(bp->dot_line, lheader(bp));
    EXPECT_EQ(bp->mark_line, NOLINE);
    // A new buffer counts as already read. A test that wants the activation step must therefore
    // clear this field by hand.
    EXPECT_EQ(bp->active, 1);
    EXPECT_EQ(bp->windows, 0);
    EXPECT_EQ(bp->flags, BUF_INVISIBLE);
    EXPECT_EQ(bp->modes, MODE_EXACT | MODE_MAGIC);
    EXPECT_STREQ(bp->file_name, "");
    EXPECT_STREQ(bp->crypt_key, "");
}

TEST_F(Buffers, NamesHoldFifteenCharacters) {
    Buffer* bp = bfind("abcdefghijklmno", 1, 0);
    EXPECT_STREQ(bp->buf_name, "abcdefghijklmno");
    // The sixteenth character, "p", is dropped, so this asks for the same stored name as the call
    // above.
    Buffer* longer = bfind("abcdefghijklmnop", 1, 0);
    EXPECT_STREQ(longer->buf_name, "abcdefghijklmno");
}

// The 19-character name is stored as "0123456789abcde". The lookup must compare the shortened form
// too: comparing the full name would never match the stored one, and the second call would add a
// duplicate.
TEST_F(Buffers, FindingAnOverlongNameTwiceDoesNotMakeTwoBuffers) {
    Buffer* first = bfind("0123456789abcdefXYZ", 1, 0);
    Buffer* again = bfind("0123456789abcdefXYZ", 1, 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(buffer_names().size(), 3u);
}

// A buffer keeps one saved dot and mark for the time when no window shows it. The test follows
// that rule through both directions: the last window to leave writes the saved position, and the
// first to arrive reads it.
TEST_F(Buffers, SwitchingHandsDotAndMarkOverOnlyAtTheFirstAndLastWindow) {
    Buffer* mainb = curbp;
    append_lines(mainb, {"one", "two", "three", "four"});
    Buffer* other = bfind("other", 1, 0);
    append_lines(other, {"x", "y"});
    // No window shows "other" yet, so this is its saved position, which the first window to show
    // it must take over.
    other->dot_line = nth_line(other, 1);
    other->dot_offset = 1;

    // Two windows on "main" with different positions.
    curwp->dot_line = nth_line(mainb, 0);
    curwp->dot_offset = 0;
    ASSERT_EQ(splitwind(0, 1), STATUS_TRUE);
    Window* upper = wheadp;
    Window* lower = wheadp->next;
    // The two windows get different dots and marks, so the later checks can tell whose position
    // was written into the buffer.
    upper->dot_line = nth_line(mainb, 1);
    upper->dot_offset = 2;
    upper->mark_line = nth_line(mainb, 0);
    upper->mark_offset = 1;
    lower->dot_line = nth_line(mainb, 3);
    lower->dot_offset = 3;
    lower->mark_line = NOLINE;
    LineRef saved = mainb->dot_line;

    // The upper window leaves: main is still shown once, its saved position stays.
    ASSERT_EQ(curwp, upper);
    ASSERT_EQ(swbuffer(other), STATUS_TRUE);
    EXPECT_EQ(mainb->windows, 1);
    EXPECT_EQ(mainb->dot_line, saved);
    EXPECT_EQ(other->windows, 1);
    EXPECT_EQ(upper->dot_line, nth_line(other, 1));
    EXPECT_EQ(upper->dot_offset, 1);
    // swbuffer does not work out a top line here: it leaves the header in top_line and sets
    // WIN_FORCE on the window.
    EXPECT_EQ(upper->top_line, lheader(other));
    EXPECT_TRUE(upper->flags & WIN_FORCE);

    // The lower window leaves too: its position goes into main.
    curwp = lower;
    // swbuffer acts on the current window and the current buffer, so both globals have to be moved
    // together; changing curwp alone would leave them disagreeing.
    curbp = mainb;
    ASSERT_EQ(swbuffer(other), STATUS_TRUE);
    EXPECT_EQ(mainb->windows, 0);
    EXPECT_EQ(mainb->dot_line, nth_line(mainb, 3));
    EXPECT_EQ(mainb->dot_offset, 3);
    // The absence of a mark is handed over as well: the lower window had none, so the buffer ends
    // with NOLINE.
    EXPECT_EQ(mainb->mark_line, NOLINE);
    // A buffer already shown elsewhere starts at that window's dot.
    EXPECT_EQ(other->windows, 2);
    EXPECT_EQ(lower->dot_line, upper->dot_line);
    EXPECT_EQ(lower->dot_offset, upper->dot_offset);

    // Coming back to main restores the saved position.
    ASSERT_EQ(swbuffer(mainb), STATUS_TRUE);
    EXPECT_EQ(lower->dot_line, nth_line(mainb, 3));
    EXPECT_EQ(lower->dot_offset, 3);
    EXPECT_EQ(curbp, mainb);
    EXPECT_EQ(curwp->buffer, mainb);
}

// Leaving and entering the same buffer must cancel out, with the window count still 1. Dot and
// mark sit on different lines, so mixing them up would show.
TEST_F(Buffers, SwitchingToTheCurrentBufferKeepsThePosition) {
    append_lines(curbp, {"a", "b", "c"});
    curwp->dot_line = nth_line(curbp, 2);
    curwp->dot_offset = 1;
    curwp->mark_line = nth_line(curbp, 0);
    ASSERT_EQ(swbuffer(curbp), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_line, nth_line(curbp, 2));
    EXPECT_EQ(curwp->dot_offset, 1);
    EXPECT_EQ(curwp->mark_line, nth_line(curbp, 0));
    EXPECT_EQ(curbp->windows, 1);
}

// The file itself is read above this layer, through the activation seam (a
// stand-in here; tests/files reads a real file).
TEST_F(Buffers, ABufferNotYetReadIsReadWhenFirstShown) {
    // The lambda captures nothing, so it can reach this variable only because it is static.
    static Buffer* activated = nullptr;
    activate = [](Buffer* bp) -> int {
        activated = bp;
        // The switch must already have happened when the activation runs, so that reading code can
        // work on curbp.
        EXPECT_EQ(curbp, bp);
        append_lines(bp, {"first", "second"});
        return STATUS_TRUE;
    };

    Buffer* bp = bfind("later", 1, 0);
    bp->active = 0;
    ASSERT_EQ(swbuffer(bp), STATUS_TRUE);
    EXPECT_EQ(activated, bp);
    EXPECT_EQ(bp->active, 1);
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {"first", "second"}));
    // The buffer was empty when it was made, with dot on the header. Once the lines have arrived
    // the window must start on the first of them.
    EXPECT_EQ(curwp->dot_line, lfirst(bp));
    EXPECT_EQ(curwp->dot_offset, 0);
}

TEST_F(Buffers, DeletingADisplayedBufferIsRefused) {
    // No reply is fed, because the refusal comes before any question.
    EXPECT_EQ(zotbuf(curbp), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Buffer is being displayed");
    EXPECT_EQ(bfind("main", 0, 0), curbp);
}

// The three replies give three results: "n" is STATUS_FALSE, the abort key STATUS_ABORT and "y"
// STATUS_TRUE. The "y" comes last because it destroys the buffer; from then on bp must not be
// used, and the check goes by name.
TEST_F(Buffers, DeletingAChangedBufferAsksFirst) {
    Buffer* bp = bfind("changed", 1, 0);
    append_lines(bp, {"keep me"});
    bp->flags |= BUF_CHANGED;

    feed("n");
    EXPECT_EQ(zotbuf(bp), STATUS_FALSE);
    EXPECT_EQ(bfind("changed", 0, 0), bp);
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {"keep me"}));
    // A refusal must leave the changed flag set, or the next attempt would delete the text without
    // asking.
    EXPECT_TRUE(bp->flags & BUF_CHANGED);

    feed("\x07");  // the abort key
    EXPECT_EQ(zotbuf(bp), STATUS_ABORT);
    EXPECT_EQ(bfind("changed", 0, 0), bp);

    feed("y");
    EXPECT_EQ(zotbuf(bp), STATUS_TRUE);
    EXPECT_EQ(bfind("changed", 0, 0), nullptr);
    EXPECT_EQ(buffer_names(), (std::vector<std::string> {"[List]", "main"}));
}

TEST_F(Buffers, DeleteBufferCommand) {
    feed("main\r");
    EXPECT_EQ(killbuffer(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Buffer is being displayed");

    // Unknown and invisible buffers: silent success, nothing deleted.
    feed("nosuch\r");
    EXPECT_EQ(killbuffer(0, 1), STATUS_TRUE);
    feed("[List]\r");
    EXPECT_EQ(killbuffer(0, 1), STATUS_TRUE);
    // The success status alone does not show whether the buffer survived, so the lookup is
    // compared with blistp.
    EXPECT_EQ(bfind("[List]", 0, 0), blistp);

    bfind("gone", 1, 0);
    feed("gone\r");
    EXPECT_EQ(killbuffer(0, 1), STATUS_TRUE);
    EXPECT_EQ(bfind("gone", 0, 0), nullptr);

    // An empty reply ends the command with the prompt's status.
    feed("\r");
    EXPECT_EQ(killbuffer(0, 1), STATUS_FALSE);
}

TEST_F(Buffers, ClearingEmptiesTheBufferAndMovesEveryWindowToTheHeader) {
    append_lines(curbp, {"a", "b"});
    // Dot and top are put on a line that is about to disappear. If bclear left them alone, the
    // window would refer to a line that no longer exists.
    curwp->dot_line = curwp->top_line = nth_line(curbp, 1);
    curwp->mark_line = nth_line(curbp, 0);
    curbp->flags |= BUF_CHANGED;
    std::strcpy(curbp->file_name, "f.txt");
    // Answers the question asked because BUF_CHANGED is set. Clearing removes the text and that
    // flag but keeps the file name.
    feed("y");
    ASSERT_EQ(bclear(curbp), STATUS_TRUE);
    EXPECT_TRUE(lempty(curbp));
    EXPECT_EQ(lfirst(curbp), lheader(curbp));
    EXPECT_EQ(llast(curbp), lheader(curbp));
    EXPECT_EQ(curwp->dot_line, lheader(curbp));
    EXPECT_EQ(curwp->top_line, lheader(curbp));
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    EXPECT_STREQ(curbp->file_name, "f.txt");
}

TEST_F(Buffers, NextBuffer) {
    // Only one visible buffer: refused, nothing changes.
    EXPECT_EQ(nextbuffer(0, 1), STATUS_FALSE);
    EXPECT_STREQ(curbp->buf_name, "main");

    // With these three the list reads "[List]", a, b, c, main. Starting from a, two steps lead
    // through b to c.
    Buffer* a = bfind("a", 1, 0);
    bfind("b", 1, 0);
    bfind("c", 1, 0);
    ASSERT_EQ(swbuffer(a), STATUS_TRUE);
    EXPECT_EQ(nextbuffer(1, 2), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "c");
    // c -> main -> (skips [List]) a.
    EXPECT_EQ(nextbuffer(1, 2), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "a");
    EXPECT_EQ(nextbuffer(0, 7), STATUS_TRUE);  // no argument: one step
    EXPECT_STREQ(curbp->buf_name, "b");
    // An explicit count below one is refused and the current buffer stays, whereas without an
    // argument the count is ignored, as the 7 above shows.
    EXPECT_EQ(nextbuffer(1, 0), STATUS_FALSE);
    EXPECT_EQ(nextbuffer(1, -1), STATUS_FALSE);
    EXPECT_STREQ(curbp->buf_name, "b");
}

TEST_F(Buffers, SelectBufferCreatesWhenNeeded) {
    feed("newbuf\r");
    EXPECT_EQ(usebuffer(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "newbuf");
    EXPECT_EQ(curwp->buffer, curbp);
    // "main" was shown in one window, which has now moved to the new buffer, so its count falls to
    // 0.
    EXPECT_EQ(bfind("main", 0, 0)->windows, 0);
    feed("\x07");
    EXPECT_EQ(usebuffer(0, 1), STATUS_ABORT);
    EXPECT_STREQ(curbp->buf_name, "newbuf");
}

TEST_F(Buffers, NameBufferPromptsAgainForATakenName) {
    bfind("a", 1, 0);
    bfind("z", 1, 0);
    // Both replies are used up by a single namebuffer call: "a" belongs to another buffer, so it
    // asks again and takes "renamed".
    feed("a\rrenamed\r");
    EXPECT_EQ(namebuffer(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "renamed");
    EXPECT_TRUE(curwp->flags & WIN_MODE);
    // The buffer keeps its place: the list is no longer sorted.
    EXPECT_EQ(buffer_names(), (std::vector<std::string> {"[List]", "a", "renamed", "z"}));

    feed("renamed\r");  // its own name is accepted
    EXPECT_EQ(namebuffer(0, 1), STATUS_TRUE);
    feed("\r");
    EXPECT_EQ(namebuffer(0, 1), STATUS_FALSE);
    EXPECT_STREQ(curbp->buf_name, "renamed");
}

TEST_F(Buffers, AnyChangedIgnoresInvisibleBuffersAndUnmarkClears) {
    EXPECT_EQ(anycb(), 0);
    blistp->flags |= BUF_CHANGED;
    EXPECT_EQ(anycb(), 0);
    bfind("x", 1, 0)->flags |= BUF_CHANGED;
    EXPECT_EQ(anycb(), 1);
    curbp->flags |= BUF_CHANGED;
    // Cleared so that the exact comparison below proves unmark sets WIN_MODE and no other flag.
    curwp->flags = 0;
    EXPECT_EQ(unmark(0, 1), STATUS_TRUE);
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(curwp->flags, WIN_MODE);
}

// Numbers are written right-aligned with leading blanks, and a number that is too wide loses its
// high digits: 12345 in width 3 gives "345".
TEST(Ltoa, RightAlignsInTheWidth) {
    struct Case {
        int width, number;
        const char* want;
    } cases[] = {
        {7, 0, "      0"}, {7, 4, "      4"}, {7, 1234567, "1234567"}, {1, 9, "9"},
        {3, 12345, "345"},  // too wide: stays within the area
    };
    for (const auto& c : cases) {
        char buf[16];
        // The fill leaves no NUL in the buffer, so the string comparison works only if ltoa writes
        // its own terminator. The byte just before the area must stay 'x', which catches digits
        // running out on the left.
        std::memset(buf, 'x', sizeof buf);
        ltoa(buf + 2, c.width, c.number);
        EXPECT_STREQ(buf + 2, c.want) << c.number;
        EXPECT_EQ(buf[1], 'x') << c.number;
    }
}

// Counting from 0, the modes start at column 4, the size ends at column 20, the buffer name starts
// at 22 and the file name at 36. The name column is thus 14 wide.
const char* const HEAD1 = "ACT MODES        Size Buffer        File";
const char* const HEAD2 = "--- -----        ---- ------        ----";

// Buffers for the list: a changed, truncated file buffer; a 15- and a
// 14-character name with files (they run into the file name); an unread
// buffer; an invisible one.
void make_list_fixture() {
    // Set before the buffers are made, so they inherit these modes. "main" existed earlier and
    // keeps its own, which is why its row shows dots only.
    gmode = MODE_EXACT | MODE_MAGIC;
    Buffer* f = bfind("file", 1, 0);
    append_lines(f, {"abc"});
    std::strcpy(f->file_name, "/tmp/f.txt");
    // These two flags appear as "*" and "#" in the second and third columns; the "@" in the first
    // comes from active.
    f->flags |= BUF_CHANGED | BUF_TRUNCATED;
    f->modes = MODE_WRAP | MODE_ASAVE;

    Buffer* fifteen = bfind("fifteen-charact", 1, 0);
    std::strcpy(fifteen->file_name, "x.c");
    // Not active, so its row has no "@", yet its text is still counted: 1 byte for the empty line
    // and 11 for the other make 12.
    fifteen->active = 0;
    append_lines(fifteen, {"", "0123456789"});

    Buffer* fourteen = bfind("fourteen-chars", 1, 0);
    std::strcpy(fourteen->file_name, "y");

    bfind("hidden", 1, BUF_INVISIBLE);
}

TEST_F(Buffers, ListLinesHaveTheirColumns) {
    make_list_fixture();
    ASSERT_EQ(makelist(0), STATUS_TRUE);
    std::vector<std::string> want = {
        HEAD1,
        HEAD2,
        "    ...E..M..         Global Modes",
        "    ...E..M..      12 fifteen-charactx.c",
        "@*# W.......A       4 file          /tmp/f.txt",
        "@   ...E..M..       0 fourteen-charsy",
        "@   .........       0 main",
    };
    EXPECT_EQ(lines_of(blistp), want);
    // Columns checked another way: name at 22, file name at 36.
    EXPECT_EQ(want[4].find("file"), 22u);
    EXPECT_EQ(want[4].find("/tmp"), 36u);
    EXPECT_EQ(blistp->dot_line, lfirst(blistp));
}

TEST_F(Buffers, ListWithAnArgumentShowsInvisibleBuffers) {
    make_list_fixture();
    ASSERT_EQ(makelist(1), STATUS_TRUE);
    std::vector<std::string> got = lines_of(blistp);
    // Nine rows: the two headings, the global modes, and the buffers "[List]", fifteen-charact,
    // file, fourteen-chars, hidden and main. Fatal on a mismatch, because the checks below index
    // into the vector.
    ASSERT_EQ(got.size(), 9u);
    // "[List]" counts the three lines already in it when its own line is built.
    EXPECT_EQ(got[3], "@   .........     117 [List]");
    EXPECT_EQ(got[7], "@   ...E..M..       0 hidden");
    // Recomputes the figure from the rows themselves, one newline added to each: 41 + 41 + 35 =
    // 117.
    long bytes = 0;
    for (int i = 0; i < 3; i++) bytes += static_cast<long>(got[i].size()) + 1;
    EXPECT_EQ(bytes, 117);
}

TEST_F(Buffers, ListShowsAHugeSizeInKilobytes) {
    Buffer* big = bfind("big", 1, 0);
    std::vector<std::string> lines(1000, std::string(10000, 'x'));
    append_lines(big, lines);  // 10,001,000 bytes with the newlines
    ASSERT_EQ(makelist(0), STATUS_TRUE);
    // 10,001,000 / 1024 is about 9766.6, so 9767 shows that the size is rounded rather than cut
    // off. The "K" takes the last column of the size field, which keeps the name at column 22.
    EXPECT_EQ(text_of(blistp, nth_line(blistp, 3)), "@   .........   9767K big");
}

TEST_F(Buffers, ListBuffersShowsTheListInAnotherWindow) {
    append_lines(curbp, {"a", "b", "c"});
    curwp->dot_line = nth_line(curbp, 2);
    Window* cur = curwp;
    ASSERT_EQ(listbuffers(0, 1), STATUS_TRUE);
    EXPECT_EQ(curwp, cur);
    EXPECT_EQ(curbp->buf_name, std::string("main"));
    // The list may open above or below the current window, so the other one is found without
    // assuming which.
    Window* other = wheadp == curwp ? curwp->next : wheadp;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->buffer, blistp);
    EXPECT_EQ(blistp->windows, 1);
    // The new window must count for the list buffer alone; "main" is still shown once.
    EXPECT_EQ(curbp->windows, 1);
    EXPECT_EQ(other->top_line, lfirst(blistp));
    EXPECT_EQ(other->dot_line, lfirst(blistp));
    EXPECT_EQ(text_of(blistp, other->dot_line), HEAD1);

    // Listing again rebuilds in place and puts that window back at the top.
    other->dot_line = other->top_line = nth_line(blistp, 3);
    ASSERT_EQ(listbuffers(0, 1), STATUS_TRUE);
    int nwin = 0;
    for (Window* wp = wheadp; wp; wp = wp->next) nwin++;
    // Still two windows, so the second listing reused the one already showing the list.
    EXPECT_EQ(nwin, 2);
    EXPECT_EQ(other->top_line, lfirst(blistp));
    EXPECT_EQ(other->dot_line, lfirst(blistp));
    // The two headings, the global modes and "main". Eight lines here would mean the old list was
    // not cleared first.
    EXPECT_EQ(lines_of(blistp).size(), 4u);
}

}  // namespace
