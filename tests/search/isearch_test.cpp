// Incremental search on the recording terminal: its keys come from the
// driver's input queue.
#include <gtest/gtest.h>

#include "editor/search/isearch.h"
#include "editor/search/search.h"
#include "search/fixture.h"
#include "state/edef.h"

namespace {

TEST(ISearchLimits, A128thByteEndsTheSearchKeepingTheFirst127) {
    start_editor();
    load_buffer(curbp, {std::string(200, 'a')});
    feed(std::string(128, 'a'));
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "? Search string too long");
    EXPECT_EQ(strlen(pat), 127u);
    EXPECT_EQ(dot(), (Pos {0, 127}));  // after the last match
    EXPECT_EQ(std::string(tap), std::string(127, 'a'));
    EXPECT_TRUE(rec().input.empty());
}

TEST(ISearchLimits, A256thKeyEndsTheSearchAsEscapeWould) {
    start_editor();
    load_buffer(curbp, {std::string(300, 'a')});
    // "a", then 254 ^S: 255 keys recorded; the next read gives up.
    feed("a" + std::string(254, '\x13') + "z");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "? command too long");
    EXPECT_EQ(dot(), (Pos {0, 255}));  // each ^S found the next a
    EXPECT_EQ(rec().input.size(), 1u);
    EXPECT_EQ(cmd_offset, 255);
}

TEST(ISearchKeys, TakingBackAFailedByteRestoresTheEarlierMatch) {
    start_editor();
    load_buffer(curbp, {"ab xab"});
    feed("abz\x7f");
    feed("\x1b");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 2}));
    EXPECT_STREQ(pat, "ab");
    EXPECT_STREQ(tap, "ba");
    EXPECT_EQ(count_ops("put \a"), 1);  // the z rang once
}

TEST(ISearchKeys, BytesAfterAFailureRingWithoutScanning) {
    start_editor();
    load_buffer(curbp, {"ab"});
    feed("xab\x1b");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 0}));  // "xab" never matched, dot stayed
    EXPECT_EQ(count_ops("put \a"), 3);
    EXPECT_STREQ(pat, "xab");
}

TEST(ISearchKeys, AControlKeyIsPushedBackForTheNextRead) {
    start_editor();
    load_buffer(curbp, {"xx ab"});
    feed("ab\x01");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 5}));
    EXPECT_EQ(eaten_char, 0x01);
    EXPECT_EQ(term.read_char(), 0x01);  // exactly the next raw read
    EXPECT_EQ(eaten_char, -1);
    feed("q");
    EXPECT_EQ(term.read_char(), 'q');  // the driver's own reader is back
}

TEST(ISearchKeys, ControlGPutsDotBackAndKeepsThePattern) {
    start_editor();
    load_buffer(curbp, {"x abc"});
    set_dot({0, 1});
    feed("abc\x07");
    EXPECT_EQ(fisearch(false, 1), STATUS_FALSE);
    EXPECT_EQ(dot(), (Pos {0, 1}));
    EXPECT_EQ(message_line(), "[search failed]");
    EXPECT_STREQ(pat, "abc");
}

TEST(ISearchKeys, ReverseSearchExtendsAtTheMatchStart) {
    // Backward, dot stays on the match's first byte while the longer
    // pattern still matches there, and goes further back when it does not.
    start_editor();
    load_buffer(curbp, {"abd abc ab"});
    set_dot({0, 10});
    feed("ab");
    feed("c");
    feed("\x1b");
    EXPECT_EQ(risearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 4}));
    load_buffer(curbp, {"abd abc ab"});
    set_dot({0, 10});
    feed("abd\x1b");
    EXPECT_EQ(risearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 0}));
}

TEST(ISearchKeys, ThePatternBuiltIsUsedByBothHunts) {
    start_editor();
    load_buffer(curbp, {"ab ab ab"});
    feed("ab\x1b");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(forwhunt(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 5}));
    EXPECT_EQ(backhunt(false, 1), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 3}));
}

TEST(ISearchKeys, ACompiledPatternIsDroppedWhenTheSearchChangesIt) {
    start_editor();
    load_buffer(curbp, {"a.c abc"});
    curbp->modes |= MODE_MAGIC;
    set_pattern("b.");
    ASSERT_EQ(mcstr(), STATUS_TRUE);
    feed("a.\x1b");
    EXPECT_EQ(fisearch(false, 1), STATUS_TRUE);
    EXPECT_EQ(mcpat[0].type, PAT_END);
    set_dot({0, 0});
    // The hunt compiles "a." afresh: "." is any byte in MAGIC mode.
    EXPECT_EQ(forwhunt(false, 2), STATUS_TRUE);
    EXPECT_EQ(dot(), (Pos {0, 6}));
}

}  // namespace
