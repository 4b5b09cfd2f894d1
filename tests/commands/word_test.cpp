// Word and paragraph commands on a real editor over the recording terminal.
// Text is built with the line primitives and read back by walking the line
// ring both ways.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "editor/commands/word.h"
#include "editor/commands/basic.h"
#include "editor/loop/main.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/recording_driver.h"
#include "text/line_fixture.h"

namespace {

using namespace linefix;

// ---- the word predicate ----

TEST(Inword, LettersAndDigitsOnly) {
    load({"aZ09_-\xE9 "});
    const int expect[] = {1, 1, 1, 1, 0, 0, 0, 0, 0};  // the last is the line end
    for (int off = 0; off <= 8; ++off) {
        dot(0, off);
        EXPECT_EQ(inword(), expect[off]) << "offset " << off;
    }
    dot(-1, 0);
    EXPECT_EQ(inword(), STATUS_FALSE);  // the header line
}

// ---- moving by words ----

TEST(WordMoves, ForwardAndBack) {
    load({"foo bar", "baz"});
    dot(0, 1);
    EXPECT_EQ(forwword(false, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 4);  // on the b
    EXPECT_EQ(forwword(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotline(), 1);  // across the line end onto baz
    EXPECT_EQ(curwp->dot_offset, 0);
    EXPECT_EQ(forwword(false, 0), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 0);

    dot(0, 6);  // on the r
    EXPECT_EQ(backword(false, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 4);
    dot(1, 2);
    EXPECT_EQ(backword(false, 2), STATUS_TRUE);
    EXPECT_EQ(dotline(), 0);
    EXPECT_EQ(curwp->dot_offset, 4);
}

TEST(WordMoves, NegativeCountsTurnAround) {
    load({"foo bar baz qux"});
    dot(0, 9);
    EXPECT_EQ(forwword(true, -1), STATUS_TRUE);  // back to the b of baz
    EXPECT_EQ(curwp->dot_offset, 8);
    EXPECT_EQ(backword(true, -1), STATUS_TRUE);  // on to the q of qux
    EXPECT_EQ(curwp->dot_offset, 12);
}

// The most negative count has no opposite int; it turns around as the
// largest count does instead of recursing without end.
TEST(WordMoves, MostNegativeCountTurnsAroundOnce) {
    load({"foo bar", "baz"});
    dot(0, 5);
    EXPECT_EQ(forwword(true, INT_MIN), STATUS_FALSE);  // back past the first word
    EXPECT_EQ(dotpos(), Pos(0, 0));
    dot(0, 5);
    EXPECT_EQ(backword(true, INT_MIN), STATUS_FALSE);  // on to the end of the buffer
    EXPECT_EQ(dotpos(), Pos(-1, 0));
}

TEST(WordMoves, EndsOfTheBufferFail) {
    load({"foo bar"});
    dot(0, 5);
    EXPECT_EQ(forwword(false, 1), STATUS_FALSE);  // no word after bar
    EXPECT_EQ(curwp->dot_line, lheader(curbp));
    dot(0, 0);
    EXPECT_EQ(backword(false, 1), STATUS_FALSE);
}

// ---- case changes ----

struct CaseCase {
    const char* what;
    CommandFn fn;
    int count;
    std::string before;
    int offset;
    std::string after;
    int endoff;
};

TEST(CaseWords, ChangeLettersOnly) {
    const CaseCase cases[] = {
        {"capitalize two words", capword, 2, "hELLO wORLD", 0, "Hello World", 11},
        {"upper skips to the next word", upperword, 1, "  ab1c d", 0, "  AB1C d", 6},
        {"lower from the middle of a word", lowerword, 1, "ABC DEF", 1, "Abc DEF", 3},
        {"count 0 changes nothing", upperword, 0, "abc", 0, "abc", 0},
        {"high bytes end a word", upperword, 1,
            "ab\xE9"
            "cd",
            0,
            "AB\xE9"
            "cd",
            2},
    };
    for (const CaseCase& c : cases) {
        load({c.before});
        dot(0, c.offset);
        EXPECT_EQ(c.fn(false, c.count), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), Lines {c.after}) << c.what;
        EXPECT_EQ(curwp->dot_offset, c.endoff) << c.what;
    }
    load({"abc"});
    EXPECT_EQ(upperword(true, -1), STATUS_FALSE);
    EXPECT_EQ(text(), Lines {"abc"});
}

// ---- deleting words ----

TEST(DeleteNextWord, TakesTheBlanksAfterTheWord) {
    load({"  foo   bar"});
    EXPECT_EQ(run(delfword), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"bar"});
    EXPECT_EQ(killed(), "  foo   ");
    EXPECT_EQ(curwp->dot_offset, 0);

    load({"  foo   bar"});
    EXPECT_EQ(run(delfword, true, 0), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"   bar"});
    EXPECT_EQ(killed(), "  foo");
}

TEST(DeleteNextWord, LineEndsAfterTheLastWordGoToo) {
    load({"one two", "  three"});
    dot(0, 4);
    EXPECT_EQ(run(delfword, true, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"one three"});
    EXPECT_EQ(killed(), "two\n  ");

    load({"a b c d"});
    EXPECT_EQ(run(delfword, true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"c d"});
}

TEST(DeleteNextWord, NoWordLeftDeletesNothing) {
    load({"ab  "});
    dot(0, 2);
    EXPECT_EQ(run(delfword), STATUS_FALSE);
    EXPECT_EQ(text(), Lines {"ab  "});
}

TEST(DeletePreviousWord, TwoInARowKeepBothWords) {
    load({"one two"});
    dot(0, 7);
    EXPECT_EQ(run(delbword), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"one "});
    EXPECT_EQ(run(delbword), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {""});
    EXPECT_EQ(killed(), "twoone ");
}

TEST(DeletePreviousWord, Edges) {
    load({"x ab", "cd"});
    dot(1, 1);  // inside cd: back over the line end to ab
    EXPECT_EQ(run(delbword, true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"x d"});
    EXPECT_EQ(killed(), "ab\nc");

    load({"ab"});
    dot(0, 2);  // the first word of the buffer runs into its start
    EXPECT_EQ(run(delbword), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {""});

    load({"  ab"});
    dot(0, 2);  // only blanks before dot
    EXPECT_EQ(run(delbword), STATUS_FALSE);
    EXPECT_EQ(text(), Lines {"  ab"});
    EXPECT_EQ(run(delbword, true, 0), STATUS_FALSE);
}

// ---- word wrap ----

TEST(WrapWord, MovesTheLastWordDown) {
    load({"one two three"});
    dot(0, 13);
    EXPECT_EQ(wrapword(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"one two", "three"}));
    EXPECT_EQ(dotline(), 1);
    EXPECT_EQ(curwp->dot_offset, 5);
}

TEST(WrapWord, NoBlankBreaksAtTheEnd) {
    load({"abcdefghijkl"});
    dot(0, 12);
    EXPECT_EQ(wrapword(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"abcdefghijkl", ""}));
    EXPECT_EQ(dotline(), 1);
}

TEST(WrapWord, TypingABlankPastTheFillColumn) {
    load({"one two three"});
    curbp->modes |= MODE_WRAP;
    fillcol = 10;
    dot(0, 13);
    EXPECT_EQ(execute(' ', false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"one two", "three "}));
    EXPECT_EQ(curwp->dot_offset, 6);
}

// ---- fill-paragraph ----

TEST(FillParagraph, Table) {
    std::string big(200, 'w');
    const struct {
        const char* what;
        Lines before;
        int fill;       // the fill column
        int line, off;  // dot
        int status;
        Lines after;
        const char* shown;  // the message line
    } cases[] = {
        {"two blanks after a period", {"aaa bbb. ccc ddd eee fff", "", "next"}, 20, 0, 5, STATUS_TRUE,
            {"aaa bbb.  ccc ddd", "eee fff", "", "next"}, ""},
        {"joins lines and squeezes blanks", {"x", "", "  one\ttwo", "three   four", "five", "", "y"}, 14, 3,
            2, STATUS_TRUE, {"x", "", "  one two", "three four", "five", "", "y"}, ""},
        {"a long first word goes to the next line", {"abcdefgh ij kl", "", "z"}, 5, 0, 0, STATUS_TRUE,
            {"", "abcdefgh", "ij kl", "", "z"}, ""},
        {"words longer than the word buffer stay whole", {"a " + big + " b", "", "z"}, 72, 0, 0, STATUS_TRUE,
            {"a", big, "b", "", "z"}, ""},
        {"the last paragraph of the buffer", {"x", "", "one two", "three"}, 72, 3, 1, STATUS_TRUE,
            {"x", "", "one two three", ""}, ""},
        {"lines broken and joined on the way end where the paragraph did",
            {"aa bb cc dd", "ee", "ff gg hh", "\tnext one", "z"}, 5, 1, 0, STATUS_TRUE,
            {"aa bb", "cc dd", "ee ff", "gg hh", "\tnext one", "z"}, ""},
        {"needs a fill column", {"a b"}, 0, 0, 0, STATUS_FALSE, {"a b"}, "No fill column set"},
    };
    for (const auto& c : cases) {
        load(c.before);
        fillcol = c.fill;
        dot(c.line, c.off);
        EXPECT_EQ(fillpara(false, 1), c.status) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_EQ(message_line(), c.shown) << c.what;
    }
}

// ---- kill-paragraph ----

TEST(KillParagraph, TakesTheParagraphAndItsBlankLine) {
    load({"a b", "c", "", "d e", "", "f"});
    dot(0, 1);
    EXPECT_EQ(run(killpara, true, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"d e", "", "f"}));
    EXPECT_EQ(killed(), "a b\nc\n\n");
    EXPECT_EQ(run(killpara, true, 0), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"d e", "", "f"}));
}

// Several paragraphs killed by one command all stay in the kill buffer, in
// order, and a following kill appends to them.
TEST(KillParagraph, ACountKeepsEveryParagraphKilled) {
    load({"a b", "c", "", "d e", "", "f g", "", "h"});
    dot(0, 1);
    EXPECT_EQ(run(killpara, true, 3), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"h"}));
    EXPECT_EQ(killed(), "a b\nc\n\nd e\n\nf g\n\n");
    EXPECT_NE(lastflag & CMD_KILL, 0);
    EXPECT_EQ(run(killpara, true, 1), STATUS_TRUE);
    EXPECT_EQ(killed(), "a b\nc\n\nd e\n\nf g\n\nh\n");
}

// A count of 0 or less kills nothing; the most negative one is no exception
// (counting it down would overflow).
TEST(KillParagraph, MostNegativeCountKillsNothing) {
    for (int count : {0, -1, INT_MIN}) {
        load({"a b", "", "c"});
        dot(0, 1);
        EXPECT_EQ(run(killpara, true, count), STATUS_TRUE) << count;
        EXPECT_EQ(text(), (Lines {"a b", "", "c"})) << count;
        EXPECT_EQ(killed(), "") << count;
    }
}

// A count larger than the paragraphs after dot kills those and stops where
// no word is left; the paragraphs before dot stay.
TEST(KillParagraph, CountPastTheLastParagraphKeepsTheOnesBefore) {
    const struct {
        Lines before;
        Lines after;
        const char* killed;
    } cases[] = {
        {{"one", "", "two", "", "three"}, {"one", ""}, "two\n\nthree\n"},
        {{"one", "", "two", "", ""}, {"one", "", ""}, "two\n\n"},
        {{"one", "", "two", "", "", "", ""}, {"one", "", "", "", ""}, "two\n\n"},
    };
    for (const auto& c : cases) {
        for (int count : {2, INT_MAX}) {
            load(c.before);
            dot(2, 1);
            EXPECT_EQ(run(killpara, true, count), STATUS_TRUE) << count;
            EXPECT_EQ(text(), c.after) << count;
            EXPECT_EQ(killed(), c.killed) << count;
        }
    }
}

// ---- count-words ----

TEST(CountWords, Table) {
    const struct {
        const char* what;
        Lines text;
        bool marked;    // the mark at the start of the buffer
        int line, off;  // dot
        int status;
        const char* shown;
    } cases[] = {
        {"reports the region", {"ab cd", "x"}, true, 1, 0, STATUS_TRUE,
            "Words 2 Chars 6 Lines 2 Avg chars/word 3.00"},
        {"no words, no division", {"  ", "x"}, true, 0, 2, STATUS_TRUE,
            "Words 0 Chars 2 Lines 1 Avg chars/word 0.00"},
        {"needs a mark", {"ab"}, false, 0, 0, STATUS_FALSE, "No mark set in this window"},
    };
    for (const auto& c : cases) {
        load(c.text);
        if (c.marked) mark(0, 0);
        dot(c.line, c.off);
        EXPECT_EQ(wordcount(false, 1), c.status) << c.what;
        EXPECT_EQ(message_line(), c.shown) << c.what;
    }
}

// ---- VIEW mode ----

TEST(ViewMode, ChangingWordCommandsRefuse) {
    const struct {
        const char* what;
        CommandFn fn;
    } refused[] = {
        {"upperword", upperword},
        {"lowerword", lowerword},
        {"capword", capword},
        {"delfword", delfword},
        {"delbword", delbword},
        {"fillpara", fillpara},
    };
    for (const auto& r : refused) {
        load({"ab cd", "ef"});
        dot(0, 3);
        curbp->modes |= MODE_VIEW;
        EXPECT_EQ(r.fn(false, 1), STATUS_FALSE) << r.what;
        EXPECT_EQ(text(), (Lines {"ab cd", "ef"})) << r.what;
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]") << r.what;
    }
}

}  // namespace
