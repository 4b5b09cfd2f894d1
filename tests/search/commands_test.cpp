// The search and replace commands on the recording terminal: prompts read
// their answers from its input queue.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "editor/search/search.h"
#include "search/fixture.h"
#include "state/edef.h"

namespace {

TEST(Commands, SearchForwardWithACountStopsAfterTheLastMatch) {
    start_editor();
    load_buffer(curbp, {"ab x ab y"});
    feed("ab\x1b");
    EXPECT_EQ(forwsearch(true, 3), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Not found");
    EXPECT_EQ(dot(), (Pos {0, 7}));
}

TEST(Commands, ANegativeCountSearchesTheOtherWay) {
    start_editor();
    load_buffer(curbp, {"ab ab"});
    set_dot({0, 5});
    feed("ab\x1b");
    EXPECT_EQ(forwsearch(true, -1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 3}));
}

TEST(Commands, TheMostNegativeCountSearchesTheOtherWayOnce) {
    // Negating it gave itself again: the two directions called each other
    // until the stack ran out.
    start_editor();
    load_buffer(curbp, {"ab ab"});
    set_dot({0, 5});
    feed("ab\x1b");
    EXPECT_EQ(forwsearch(true, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(dot(), (Pos {0, 0}));
    EXPECT_EQ(forwhunt(true, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(backhunt(true, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(dot(), (Pos {0, 5}));
}

TEST(Commands, SearchReverseSavesTheMatchedTextItself) {
    start_editor();
    load_buffer(curbp, {"xABC", "y"});
    set_dot({1, 1});
    feed("abc\x1b");
    EXPECT_EQ(backsearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 1}));
    ASSERT_NE(patmatch, nullptr);
    EXPECT_STREQ(patmatch, "ABC");
    EXPECT_STREQ(tap, "cba");
}

TEST(Commands, AMatchAcrossALineEndIsSavedWithItsNewline) {
    start_editor();
    load_buffer(curbp, {"ab", "cd"});
    feed("b\rc\x1b");  // Return at a search prompt is a newline
    EXPECT_EQ(forwsearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {1, 1}));
    EXPECT_STREQ(patmatch, "b\nc");
}

TEST(Commands, AnEmptyAnswerInMagicModeCompilesAPatternSetWithoutIt) {
    start_editor();
    load_buffer(curbp, {"a.c abc"});
    set_pattern("b.");  // set while MAGIC was off: nothing compiled
    curbp->modes |= MODE_MAGIC;
    feed("\x1b");
    EXPECT_EQ(forwsearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 7}));  // "." took the c after the b
}

TEST(Commands, HuntsCompileInMagicModeAndReportNoPattern) {
    start_editor();
    load_buffer(curbp, {"xyz"});
    EXPECT_EQ(forwhunt(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No pattern set");
    curbp->modes |= MODE_MAGIC;
    set_pattern("[xy]*z");
    EXPECT_EQ(forwhunt(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 3}));
    EXPECT_EQ(backhunt(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 0}));
    set_pattern("[x");
    EXPECT_EQ(forwhunt(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Character class not ended");
}

TEST(Commands, AReplacementSetDirectlyIsCompiledWhenAcceptedEmpty) {
    start_editor();
    load_buffer(curbp, {"ab"});
    curbp->modes |= MODE_MAGIC;
    strcpy(rpat, "<&>");
    feed("b\x1b\x1b");
    EXPECT_EQ(sreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "a<b>\n");
}

TEST(Commands, ReplacingAMatchThatRanRoundTheBufferEndDeletesNothing) {
    // "b", the last line's newline and a newline after it: the second one is
    // not in the text. Such a match was found by reading on into the first
    // line, and replacing it deleted a part and then failed.
    start_editor();
    load_buffer(curbp, {"xab", "b"});
    feed("b\r\r\x1bX\x1b");
    EXPECT_EQ(sreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "xab\nb\n");
    EXPECT_EQ(message_line(), "0 substitutions");
}

TEST(Commands, ReplaceRefusesInViewMode) {
    start_editor();
    load_buffer(curbp, {"ab"});
    curbp->modes |= MODE_VIEW;
    EXPECT_EQ(sreplace(false, 1), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), "ab\n");
}

TEST(Commands, ReplacingEmptyMatchesEnds) {
    // "x*" matches the empty text everywhere; an empty replacement must not
    // keep matching at the same place.
    start_editor();
    load_buffer(curbp, {"ab", "cd"});
    curbp->modes |= MODE_MAGIC;
    feed("x*\x1b\x1b");
    EXPECT_EQ(sreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ab\ncd\n");
    load_buffer(curbp, {"ab"});
    feed("x*\x1b-\x1b");
    EXPECT_EQ(sreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "-a-b\n");
}

struct AbortBackCase {
    const char* what;
    std::vector<std::string> lines;
    Pos start;
    std::string keys;  // pattern, replacement, answers ending in "."
    std::string text;  // the text after the abort
    Pos dot;           // the start in that text
};

void PrintTo(const AbortBackCase& c, std::ostream* os) { *os << c.what; }

const std::string longer(40, 'b');

const AbortBackCase abort_back_cases[] = {
    // The replacement grows the starting line past its block, so the line
    // record is replaced.
    {"after its line was replaced", {"x a a", "z"}, {0, 1}, "a\x1b" + longer + "\x1by.",
        "x " + longer + " a\nz\n", {0, 1}},
    // Lines are added on the starting line and after it.
    {"after lines were added", {"x a", "a", "a"}, {0, 1},
        "a\x1b"
        "1\r2\x1byy.",
        "x 1\n2\n1\n2\na\n", {0, 1}},
    // Lines after it are joined.
    {"after lines were joined", {"x a", "", "a", "", "a", "z"}, {0, 1}, "a\r\x1b-\x1byy.", "x -\n-\na\nz\n",
        {0, 1}},
    // From the end of the text the scan starts again at the top.
    {"at the end of the text", {"a", "a"}, {2, 0},
        "a\x1b"
        "1\r2\x1by.",
        "1\n2\na\n", {3, 0}},
};

class AbortBack : public testing::TestWithParam<AbortBackCase> { };

TEST_P(AbortBack, FindsTheStart) {
    const AbortBackCase& c = GetParam();
    start_editor();
    load_buffer(curbp, c.lines);
    set_dot(c.start);
    feed(c.keys);
    EXPECT_EQ(qreplace(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Aborted!");
    EXPECT_EQ(buffer_text(), c.text);
    EXPECT_EQ(dot(), c.dot);
}

INSTANTIATE_TEST_SUITE_P(Commands, AbortBack, testing::ValuesIn(abort_back_cases));

TEST(Commands, UndoRestoresAMatchThatSpannedALineEnd) {
    start_editor();
    load_buffer(curbp, {"ab", "cd ab", "cd"});
    feed("b\rc\x1bX\x1b"
         "yu");
    feed("\x07");
    EXPECT_EQ(qreplace(false, 1), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), "ab\ncd ab\ncd\n");
    EXPECT_EQ(dot(), (Pos {0, 1}));
}

TEST(Commands, QueryReplacePromptShowsBothTexts) {
    start_editor();
    load_buffer(curbp, {"a%"});
    feed("%\x1b\n\x1b");  // ^J at a prompt ended by escape is a newline
    feed("n");
    EXPECT_EQ(qreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "0 substitutions");
}

TEST(Commands, MatchesHoldingNulBytesAreCopiedAndRestoredWhole) {
    // MAGIC "." matches a NUL byte; "&" and undo must put all of the
    // matched bytes back, not stop at the NUL.
    start_editor();
    load_buffer(curbp, {std::string("xa\0b a\0b", 8)});
    curbp->modes |= MODE_MAGIC;
    feed("a.b\x1b<&>\x1b"
         "yu");
    feed("\x07");
    EXPECT_EQ(qreplace(false, 1), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), std::string("xa\0b a\0b\n", 9));
    EXPECT_EQ(dot(), (Pos {0, 1}));  // back on the restored match
    EXPECT_EQ(matchlen, 3);
    set_dot({0, 0});
    feed("a.b\x1b\x1b");
    EXPECT_EQ(sreplace(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), std::string("x<a\0b> <a\0b>\n", 13));
}

TEST(Commands, UndoWithACountKeepsTheCountOfMatchesFound) {
    // Count 3 handles the first three matches: after y, n and an undo at
    // the third, the first is asked again and the second and third follow.
    start_editor();
    load_buffer(curbp, {"a a a a"});
    feed("a\x1b"
         "b\x1b"
         "ynu"
         "ynyz");
    EXPECT_EQ(qreplace(true, 3), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "b a b a\n");
    EXPECT_EQ(message_line(), "2 substitutions");
    EXPECT_EQ(rec().input.size(), 1u);  // the z was never read
}

TEST(Commands, UndoOfAReplacementThatBrokeALine) {
    start_editor();
    load_buffer(curbp, {"xay a"});
    feed("a\x1b"
         "1\r2\x1b"
         "yu");
    feed("\x07");
    EXPECT_EQ(qreplace(false, 1), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), "xay a\n");
    EXPECT_EQ(dot(), (Pos {0, 1}));
}

}  // namespace

TEST(Commands, ReplacingAMatchThatEndsWithTheLastLineEndStopsThere) {
    // Two newlines: the second match runs through the last line's end, so
    // dot lands after all the text. A further scan from there started again
    // at the top and replaced the first match again, for ever without a count.
    start_editor();
    load_buffer(curbp, {"ab", "", "", ""});
    feed("\r\r\x1b\r\r\x1b");
    EXPECT_EQ(sreplace(true, 3), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ab\n\n\n\n");
    EXPECT_EQ(message_line(), "2 substitutions");
}
