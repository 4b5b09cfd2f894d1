// Region commands: the region between dot and mark, killing and copying it
// into the kill buffer under the append rule, and folding its case.
#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "editor/commands/basic.h"
#include "editor/commands/region.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

// Every position of the current buffer in text order, the header last.
std::vector<Pos> positions() {
    // A line of n bytes gives n + 1 positions, because the place at its line end counts as one.
    // The header stands for the end of the buffer and is written as line -1. For the lines "ab",
    // "", "cde" and "f" that makes 3 + 1 + 4 + 2 + 1 = 11 positions, so an index in the vector
    // equals the byte distance from the start of the text.
    std::vector<Pos> v;
    int i = 0;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp), ++i)
        for (int o = 0; o <= llength(curbp, lp); ++o) v.push_back({i, o});
    v.push_back({-1, 0});
    return v;
}

TEST(Getregion, CoversTheBytesBetweenDotAndMarkEitherWayRound) {
    load({"ab", "", "cde", "f"});
    // The k-th position is k bytes from the start, a line end counting one.
    std::vector<Pos> all = positions();
    // Goes through all 121 pairs, so dot before mark, mark before dot and the two together (size
    // 0) are covered, as are regions that end at the header.
    for (size_t d = 0; d < all.size(); ++d) {
        for (size_t m = 0; m < all.size(); ++m) {
            dot(all[d].first, all[d].second);
            mark(all[m].first, all[m].second);
            Region r;
            ASSERT_EQ(getregion(&r), STATUS_TRUE);
            size_t first = d < m ? d : m;
            EXPECT_EQ(Pos(index_of(r.line), r.offset), all[first]) << d << ' ' << m;
            EXPECT_EQ(r.size, static_cast<long>(d < m ? m - d : d - m)) << d << ' ' << m;
        }
    }
}

TEST(Getregion, ThreeTwoLetterLines) {
    load({"ab", "cd", "ef"});
    dot(0, 1);
    mark(2, 1);
    Region r;
    ASSERT_EQ(getregion(&r), STATUS_TRUE);
    EXPECT_EQ(r.line, line(0));
    EXPECT_EQ(r.offset, 1);
    // "b", a line end, "cd", a line end, "e".
    EXPECT_EQ(r.size, 6);
}

TEST(Getregion, RefusesWithoutAMarkOrWithALostOne) {
    load({"ab"});
    Region r;
    // Relies on load() leaving the window without a mark.
    EXPECT_EQ(getregion(&r), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No mark set in this window");

    // A mark on a line the buffer does not have: the end of a longer one.
    Buffer* other = bfind("other", true, 0);
    ASSERT_NE(other, nullptr);
    for (const char* t : {"1", "2", "3"}) lappend(other, t, 1);
    curwp->mark_line = lheader(other);
    curwp->mark_offset = 0;
    EXPECT_EQ(getregion(&r), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Bug: lost mark");
}

TEST(Killregion, DeletesTheRegionIntoTheKillBuffer) {
    load({"ab", "cd", "ef"});
    dot(2, 1);
    mark(0, 1);
    EXPECT_EQ(run(killregion), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"af"}));
    // Dot was behind the mark, yet it ends at the region's start, where "a" and "f" were joined.
    EXPECT_EQ(dotpos(), Pos(0, 1));
    EXPECT_EQ(killed(), "b\ncd\ne");
    // This flag is what a following kill or copy looks at to decide between appending and starting
    // afresh.
    EXPECT_TRUE(lastflag & CMD_KILL);
}

TEST(Killregion, UpToTheEndOfTheBuffer) {
    load({"ab", "cd"});
    dot(0, 1);
    // Line -1 is the header, so the region takes the line end of "cd" as well: "b", a line end,
    // "cd" and a line end, five bytes.
    mark(-1, 0);
    EXPECT_EQ(run(copyregion), STATUS_TRUE);
    EXPECT_EQ(killed(), "b\ncd\n") << "the last line end is in the region";
    // Cuts the link to the copy just made. With the flag still set, the kill would append and the
    // buffer would hold the five bytes twice.
    lastflag = 0;
    EXPECT_EQ(run(killregion), STATUS_TRUE);
    EXPECT_EQ(killed(), "b\ncd\n");
    EXPECT_EQ(text(), Lines({"a"}));
}

TEST(Regions, KillsAndCopiesAppendOnlyWhenTheyFollowEachOther) {
    // Buffer "abcdef"; each step sets the region, runs a command and, for a
    // kill or copy, the region is [from, to) of the text at that moment.
    struct Step {
        CommandFn fn;
        // Dot goes to `from` and the mark to `to`. Equal values give an empty region; for forwchar
        // they only place dot, as it uses no region.
        int from, to;
    };
    // Offsets count in the text that the earlier steps left. In "kill then copy", killing [0, 2)
    // takes "ab" and leaves "cdef", so copying [0, 1) adds "c" and gives "abc". An empty copy or
    // kill keeps the chain going, but an empty kill that starts a new chain still clears the old
    // contents.
    struct {
        const char* what;
        std::vector<Step> steps;
        std::string killed;
        std::string text;
    } cases[] = {
        {"kill after kill appends", {{killregion, 0, 1}, {killregion, 0, 1}}, "ab", "cdef"},
        {"copy then kill appends the killed text", {{copyregion, 4, 6}, {killregion, 0, 2}}, "efab", "cdef"},
        {"kill then copy appends", {{killregion, 0, 2}, {copyregion, 0, 1}}, "abc", "cdef"},
        {"a move between starts afresh", {{killregion, 0, 2}, {forwchar, 0, 0}, {killregion, 0, 1}}, "c",
            "def"},
        {"an empty kill after a kill appends nothing", {{killregion, 0, 1}, {killregion, 2, 2}}, "a",
            "bcdef"},
        {"an empty kill after a move empties it", {{killregion, 0, 1}, {forwchar, 0, 0}, {killregion, 2, 2}},
            "", "bcdef"},
        {"copy, empty copy, kill", {{copyregion, 0, 1}, {copyregion, 3, 3}, {killregion, 5, 6}}, "af",
            "abcde"},
    };
    for (auto& c : cases) {
        load({"abcdef"});
        for (auto& s : c.steps) {
            // Dot and mark are placed through the fixture and not by running commands, so the
            // flags of the previous step survive and only a forwchar step breaks the chain.
            dot(0, s.from);
            mark(0, s.to);
            run(s.fn);
        }
        EXPECT_EQ(killed(), c.killed) << c.what;
        EXPECT_EQ(text(), Lines({c.text})) << c.what;
    }
}

TEST(Copyregion, LeavesTheBufferAlone) {
    load({"ab", "cd"});
    dot(1, 1);
    mark(0, 0);
    EXPECT_EQ(run(copyregion), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[region copied]");
    EXPECT_EQ(killed(), "ab\nc");
    EXPECT_EQ(text(), Lines({"ab", "cd"}));
    // The region starts at the mark, but dot must stay behind it: copying may not leave dot at the
    // region's start.
    EXPECT_EQ(dotpos(), Pos(1, 1));
    EXPECT_EQ(markpos(), Pos(0, 0));
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);

    // With dot and mark at the same place there are no bytes to copy, and the command still
    // succeeds and reports.
    dot(1, 1);
    mark(1, 1);
    EXPECT_EQ(run(copyregion), STATUS_TRUE) << "an empty region";
    EXPECT_EQ(message_line(), "[region copied]");
}

TEST(Caseregion, FoldsOnlyAsciiLettersAndKeepsLineEnds) {
    // Seven bytes: letters of both cases, a digit, a blank and two bytes above 0x7f that are
    // letters in Latin-1. Those two must come through unchanged, since only ASCII letters are
    // folded here.
    const std::string mixed = "aZ9 \xe9\xc9z";
    load({"xx" + mixed, mixed + "yy"});
    dot(0, 2);
    // The region runs from behind "xx" to before "yy", 7 + 1 + 7 = 15 bytes. The x and y letters
    // lie outside it and show that neither end is overrun.
    mark(1, static_cast<int>(mixed.size()));
    EXPECT_EQ(run(upperregion), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"xxAZ9 \xe9\xc9Z", "AZ9 \xe9\xc9Zyy"}));
    EXPECT_EQ(dotpos(), Pos(0, 2));
    EXPECT_EQ(markpos(), Pos(1, static_cast<int>(mixed.size())));
    EXPECT_TRUE(curwp->flags & WIN_HARD);
    // Uses the same region again, which works only because the first command left dot and mark in
    // place.
    EXPECT_EQ(run(lowerregion), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"xxaz9 \xe9\xc9z", "az9 \xe9\xc9zyy"}));
    // Folding case saves nothing in the kill buffer and sets no kill flag.
    EXPECT_EQ(kbufh, nullptr);
    EXPECT_EQ(thisflag, 0);
}

TEST(Caseregion, InUtf8ModeFoldsWholeCharactersAcrossLines) {
    // UTF-8 mode under the C.UTF-8 locale for this test only.
    struct Utf8 {
        // Copied into a string because a later setlocale call may overwrite the storage that the
        // returned pointer refers to. As a member initializer it runs before the constructor body
        // changes the locale.
        std::string saved = setlocale(LC_CTYPE, nullptr);
        Utf8() {
            setlocale(LC_CTYPE, "C.UTF-8");
            utf8mode = 1;
            chwidths();
        }
        // Puts back the mode, the width table and the locale when the test's scope ends, so that
        // later tests in the same process see byte mode again.
        ~Utf8() {
            utf8mode = 0;
            std::fill(std::begin(widthblocks), std::end(widthblocks), 0);
            setlocale(LC_CTYPE, saved.c_str());
        }
    } utf8;
    // "xéy" and "дz": the mark stands inside the д, which still changes whole.
    load({"x\xc3\xa9y", "\xd0\xb4z"});
    // Dot is before the two bytes of é, and the mark lies between 0xd0 and 0xb4. The leading "x"
    // is outside and stays small; é becomes 0xc3 0x89 and д becomes 0xd0 0x94, its second byte
    // changing although it lies past the mark.
    dot(0, 1);
    mark(1, 1);
    EXPECT_EQ(run(upperregion), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"x\xc3\x89Y", "\xd0\x94z"}));
    EXPECT_EQ(dotpos(), Pos(0, 1));
    dot(0, 0);
    mark(-1, 0);
    EXPECT_EQ(run(lowerregion), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"x\xc3\xa9y", "\xd0\xb4z"}));
}

TEST(Regions, ViewModeRefusesAllButCopy) {
    struct {
        const char* what;
        CommandFn fn;
        int status;
    } cases[] = {
        {"kill-region", killregion, STATUS_FALSE},
        {"case-region-lower", lowerregion, STATUS_FALSE},
        {"case-region-upper", upperregion, STATUS_FALSE},
        {"copy-region", copyregion, STATUS_TRUE},
    };
    for (auto& c : cases) {
        load({"ab", "Cd"});
        // Set after load(), so that the text can be built before the buffer becomes read-only.
        curbp->modes |= MODE_VIEW;
        dot(0, 0);
        mark(1, 2);
        int beeps = rec().beeps;
        EXPECT_EQ(run(c.fn), c.status) << c.what;
        EXPECT_EQ(text(), Lines({"ab", "Cd"})) << c.what;
        // The comparison adds 1 for a refused command and 0 for the copy, so a refusal must beep
        // exactly once.
        EXPECT_EQ(rec().beeps, beeps + (c.status == STATUS_FALSE)) << c.what;
        EXPECT_EQ(killed(), c.status == STATUS_TRUE ? "ab\nCd" : "") << c.what;
    }
}

TEST(Regions, WithoutAMarkNothingChanges) {
    for (CommandFn fn : {killregion, copyregion, lowerregion, upperregion}) {
        load({"ab"});
        // Puts one byte in the kill buffer beforehand. With lastflag cleared, a kill or copy that
        // got under way would start afresh and lose the "k", so its survival shows that the
        // missing mark is noticed first.
        ASSERT_EQ(kinsert('k'), STATUS_TRUE);
        lastflag = 0;
        EXPECT_EQ(run(fn), STATUS_FALSE);
        EXPECT_EQ(message_line(), "No mark set in this window");
        EXPECT_EQ(killed(), "k") << "the kill buffer is not emptied";
        EXPECT_EQ(text(), Lines({"ab"}));
        EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    }
}

}  // namespace
