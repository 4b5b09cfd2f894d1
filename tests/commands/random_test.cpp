// Character and line commands, column helpers, C-mode indentation, mode
// commands and fence matching, run on a real editor over the recording
// terminal. Text is built with the line primitives and read back by walking
// the line ring both ways.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "editor/commands/basic.h"
#include "editor/commands/random.h"
#include "screen/display.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/recording_driver.h"
#include "text/line.h"
#include "text/line_fixture.h"

namespace {

using namespace linefix;

// ---- columns ----

struct ColumnCase {
    const char* what;
    std::string text;
    int offset;
    // When true, getccol measures the leading blanks before dot and stops at the first other byte,
    // which gives the indentation instead of dot's own column.
    int stop_at_text;
    int column;
};

// The column is the width of the bytes before dot. In the first case the tab runs from 0 to 8 and
// the control byte takes two more, giving 10. With stop_at_text, "  \tab" gives 8 although dot is
// past the "a", because counting ends at the text.
TEST(Columns, FollowTheTabAndControlRule) {
    const ColumnCase cases[] = {
        {"tab then control byte", "\t\x01x", 2, false, 10},
        {"a high byte takes one column", "\xE9x", 1, false, 1},
        {"DEL takes two columns", "\x7Fx", 1, false, 2},
        {"tab after text goes to the next stop", "ab\tc", 3, false, 8},
        {"tab at column 7 goes to 8", "abcdefg\tx", 8, false, 8},
        {"stop at text: first non-blank", "  \tab", 4, true, 8},
        {"stop at text: dot before the text", "    ab", 2, true, 2},
        {"stop at text: no blanks", "ab", 2, true, 0},
    };
    for (const ColumnCase& c : cases) {
        load({c.text});
        dot(0, c.offset);
        EXPECT_EQ(getccol(c.stop_at_text), c.column) << c.what;
    }
}

struct SetColCase {
    const char* what;
    std::string text;
    int column;
    int status;
    int offset;
};

// setccol walks from the start of the line until the column is reached or passed. For column 4 in
// "\tab" the tab jumps from 0 to 8, so dot ends at offset 1; column 9 needs the "a" as well, hence
// 2. A line that is too short leaves dot at its end and reports failure.
TEST(Columns, SetccolStopsWhereTheColumnIsReached) {
    const SetColCase cases[] = {
        {"a tab spanning the column leaves dot after it", "\tab", 4, STATUS_TRUE, 1},
        {"column after the tab", "\tab", 9, STATUS_TRUE, 2},
        {"column 0", "abc", 0, STATUS_TRUE, 0},
        {"line too short", "ab", 5, STATUS_FALSE, 2},
        {"control byte spans the column", "\x01z", 1, STATUS_TRUE, 1},
    };
    for (const SetColCase& c : cases) {
        load({c.text});
        dot(0, 0);
        EXPECT_EQ(setccol(c.column), c.status) << c.what;
        EXPECT_EQ(curwp->dot_offset, c.offset) << c.what;
    }
}

TEST(Columns, GetclineCountsFromOne) {
    load({});
    EXPECT_EQ(getcline(), 1);  // empty buffer
    load({"a", "b", "c"});
    dot(1, 0);
    EXPECT_EQ(getcline(), 2);
    // Line -1 in the fixture means the header line, the position after the last line of text. It
    // counts as a line of its own, so three lines give 4.
    dot(-1, 0);
    EXPECT_EQ(getcline(), 4);
}

// ---- buffer-position ----

TEST(BufferPosition, EmptyBufferDividesByNothing) {
    load({});
    // The buffer holds no bytes, so the percentage has to come out as 0 without dividing by that
    // total.
    EXPECT_EQ(showcpos(false, 1), STATUS_TRUE);
    // rfind with position 0 works as a "starts with" test. The character value is left open, since
    // no byte stands at the end of the buffer.
    EXPECT_EQ(message_line().rfind("Line 1/1 Col 0/0 Char 0/0 (0%) char = 0x", 0), 0u) << message_line();
}

// Each line end counts as one byte, so the buffer is "ab\nc\n" with 5 bytes. Dot has 3 of them
// before it, which is 60%. The line total of 3 includes the position after the last line.
TEST(BufferPosition, SecondLineReport) {
    load({"ab", "c"});
    dot(1, 0);
    EXPECT_EQ(showcpos(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "Line 2/3 Col 0/1 Char 3/5 (60%) char = 0x63");
}

TEST(BufferPosition, EndOfLineShowsTheLineEnd) {
    load({"ab", "c"});
    dot(0, 2);
    showcpos(false, 1);
    EXPECT_EQ(message_line(), "Line 1/3 Col 2/2 Char 2/5 (40%) char = 0xA");
    EXPECT_EQ(curwp->dot_offset, 2);  // dot put back after measuring the end column
}

TEST(BufferPosition, EndOfBufferCountsEveryByte) {
    load({"ab", "c"});
    dot(-1, 0);
    showcpos(false, 1);
    EXPECT_EQ(message_line().rfind("Line 3/3 Col 0/0 Char 5/5 (100%) char = 0x", 0), 0u) << message_line();
}

TEST(SetFillColumn, TakesTheCountUnchanged) {
    load({});
    // The count is used even when no argument was given, so a bare call with the default of 1 sets
    // the fill column to 1.
    EXPECT_EQ(setfillcol(false, 1), STATUS_TRUE);
    EXPECT_EQ(fillcol, 1);
    EXPECT_EQ(message_line(), "[Fill column is 1]");
    setfillcol(true, 30);
    EXPECT_EQ(fillcol, 30);
}

// ---- handle-tab ----

TEST(HandleTab, SoftAndRealTabs) {
    load({"abcdef"});
    dot(0, 6);
    tabsize = 4;
    // With a soft width of 4, dot at column 6 needs 4 - 6 % 4 = 2 spaces to reach the next stop.
    EXPECT_EQ(tab(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"abcdef  "});  // column 6 -> 8

    // With an argument the command sets the width and inserts nothing; 0 selects real tab bytes.
    EXPECT_EQ(tab(true, 0), STATUS_TRUE);  // back to real tabs, nothing inserted
    EXPECT_EQ(tabsize, 0);
    EXPECT_EQ(text(), Lines {"abcdef  "});

    EXPECT_EQ(tab(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"abcdef  \t"});

    EXPECT_EQ(tab(true, 3), STATUS_TRUE);  // sets the width only
    EXPECT_EQ(tabsize, 3);
    EXPECT_EQ(text(), Lines {"abcdef  \t"});

    // A negative width is refused, and the width set before it stays in force.
    EXPECT_EQ(tab(true, -1), STATUS_FALSE);
    EXPECT_EQ(tabsize, 3);
}

// ---- transpose-characters ----

struct TwiddleCase {
    const char* what;
    std::string text;
    int offset;
    int status;
    std::string after;
};

// The two letters on either side of dot change places, so offset 1 in "abc" gives "bac". At the
// end of the line nothing stands after dot, so the last two letters are swapped instead, which is
// why offsets 2 and 3 both give "acb". Without a letter before dot, or a second one to swap it
// with, the command fails.
TEST(Twiddle, SwapsAroundDotWithoutMovingIt) {
    const TwiddleCase cases[] = {
        {"dot on the second letter", "abc", 1, STATUS_TRUE, "bac"},
        {"dot on the third letter", "abc", 2, STATUS_TRUE, "acb"},
        {"dot at the end", "abc", 3, STATUS_TRUE, "acb"},
        {"start of line", "abc", 0, STATUS_FALSE, "abc"},
        {"one letter, dot at its end", "a", 1, STATUS_FALSE, "a"},
        {"empty line", "", 0, STATUS_FALSE, ""},
    };
    for (const TwiddleCase& c : cases) {
        load({c.text});
        dot(0, c.offset);
        EXPECT_EQ(twiddle(false, 1), c.status) << c.what;
        EXPECT_EQ(text(), Lines {c.after}) << c.what;
        EXPECT_EQ(curwp->dot_offset, c.offset) << c.what;
    }
}

// ---- quote-character ----

TEST(Quote, LinefeedBreaksTheLine) {
    load({"ab"});
    dot(0, 1);
    feed("\n");
    // A quoted linefeed becomes real line breaks, one for each count: three breaks between "a" and
    // "b" make two empty lines, and dot follows on to "b".
    EXPECT_EQ(quote(true, 3), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"a", "", "", "b"}));
    EXPECT_EQ(dotline(), 3);
}

TEST(Quote, ReturnAndTabGoInAsBytes) {
    load({"ab"});
    dot(0, 1);
    // A soft tab width is set to show that quoting bypasses it: the tab arrives as one byte, not
    // as spaces, and the return does not split the line.
    tabsize = 4;
    feed("\r\t");
    EXPECT_EQ(quote(false, 1), STATUS_TRUE);
    EXPECT_EQ(quote(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"a\r\tb"});
}

TEST(Quote, CountsBelowOneInsertNothingButReadTheKey) {
    load({"ab"});
    feed("xy");
    EXPECT_EQ(quote(true, 0), STATUS_TRUE);
    EXPECT_EQ(quote(true, -1), STATUS_FALSE);
    // Both keys must be gone from the queue. A key left behind by the refused call would be taken
    // as the next command's input.
    EXPECT_TRUE(rec().input.empty());
    EXPECT_EQ(text(), Lines {"ab"});
}

// ---- open-line, newline, newline-and-indent ----

TEST(OpenLine, TwoBreaksLeaveDotBeforeThem) {
    load({"abcd"});
    dot(0, 2);
    // The breaks go in after dot in effect: dot keeps its line and offset, so typing would carry
    // on at the end of "ab".
    EXPECT_EQ(openline(true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"ab", "", "cd"}));
    EXPECT_EQ(dotline(), 0);
    EXPECT_EQ(curwp->dot_offset, 2);
    // A negative count is an error while zero succeeds, and neither of them adds a break.
    EXPECT_EQ(openline(true, -1), STATUS_FALSE);
    EXPECT_EQ(openline(true, 0), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"ab", "", "cd"}));
}

// Written by wrapprobe, because a plain command function has no other way to report back. The
// values outlive a test, so wrap_calls has to be zeroed before each newline that is measured.
int wrap_calls;
int wrap_column;
// Stands in for wrap-word on the wrap hook: notes when and where it ran.
int wrapprobe(int, int) {
    ++wrap_calls;
    // The column is read at the moment of the call, which shows whether the hook ran before or
    // after the line was broken.
    wrap_column = getccol(false);
    return STATUS_TRUE;
}

// Walks the key table up to the entry with a null function, which ends it, and points the wrap
// hook's entry at wrapprobe. It does not put the old function back.
void bindwrapprobe() {
    for (KeyBinding* kp = keytab; kp->fn != nullptr; ++kp)
        if (kp->code == HOOK_WRAP) {
            kp->fn = wrapprobe;
            return;
        }
    // FAIL returns from the current function, so this helper has to be void and must return early
    // on success. It ends only the helper; the calling test carries on.
    FAIL() << "no binding for the wrap hook";
}

// The test is strictly "greater than": column 10 with a fill column of 10 does not wrap, column 12
// does. The count does not matter, since newline calls the hook once and then makes its breaks.
TEST(Newline, WrapHookRunsOnlyPastTheFillColumn) {
    load({"abcdefghijkl"});
    bindwrapprobe();
    curbp->modes |= MODE_WRAP;
    fillcol = 10;

    dot(0, 10);  // column 10: not past the fill column
    wrap_calls = 0;
    EXPECT_EQ(newline(false, 1), STATUS_TRUE);
    EXPECT_EQ(wrap_calls, 0);
    EXPECT_EQ(text(), (Lines {"abcdefghij", "kl"}));

    load({"abcdefghijkl"});
    bindwrapprobe();
    curbp->modes |= MODE_WRAP;
    fillcol = 10;
    dot(0, 12);
    wrap_calls = 0;
    EXPECT_EQ(newline(true, 2), STATUS_TRUE);
    EXPECT_EQ(wrap_calls, 1);  // once, before any break
    // Column 12 is the end of the unbroken line. Had a break been made first, the probe would have
    // seen column 0.
    EXPECT_EQ(wrap_column, 12);
    EXPECT_EQ(text(), (Lines {"abcdefghijkl", "", ""}));
    EXPECT_EQ(newline(true, -1), STATUS_FALSE);
}

TEST(Newline, WrapsTheLastWordThroughTheHook) {
    load({"one two three"});
    curbp->modes |= MODE_WRAP;
    fillcol = 10;
    dot(0, 13);
    EXPECT_EQ(newline(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"one two", "three", ""}));
    EXPECT_EQ(dotline(), 2);
}

TEST(Newline, CModeAtTheEndOfTheBufferIsAPlainBreak) {
    load({"\tx {"});
    curbp->modes |= MODE_CMODE;
    // Dot is on the header line, which has no text of its own. The indentation and the brace of
    // the line above must therefore not carry over, and the new line stays empty.
    dot(-1, 0);
    EXPECT_EQ(newline(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"\tx {", ""}));
}

struct CinsertCase {
    const char* what;
    std::string line;
    int tabsize;
    std::string newline;
};

// The new line gets the indentation of the old one, plus one tab stop after a brace. For "\tfoo {"
// the copied tab reaches column 8; a real tab then adds "\t", while a soft width of 4 adds four
// spaces to reach 12. In "\t\t" dot stands right after the blanks and the last of them is left
// out, so one tab is copied.
TEST(Newline, CModeCopiesIndentation) {
    const CinsertCase cases[] = {
        {"after a brace one more tab", "\tfoo {", 0, "\t\t"},
        {"after a brace, soft tab to the next stop", "\tfoo {", 4, "\t    "},
        {"two tabs only: the blank before dot is not copied", "\t\t", 0, "\t"},
        {"plain line keeps its indentation", "  x = 1;", 0, "  "},
    };
    for (const CinsertCase& c : cases) {
        load({c.line});
        curbp->modes |= MODE_CMODE;
        // tabsize is a global, so each case sets it and does not depend on the one before.
        tabsize = c.tabsize;
        dot(0, static_cast<int>(c.line.size()));
        EXPECT_EQ(newline(false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), (Lines {c.line, c.newline})) << c.what;
        EXPECT_EQ(dotline(), 1) << c.what;
        EXPECT_EQ(curwp->dot_offset, static_cast<int>(c.newline.size())) << c.what;
    }
}

// The indentation is rebuilt from its column, not copied byte by byte. Three spaces and a tab
// reach 8, two more spaces make 10, and 10 is written as one tab and two spaces. The soft width of
// 4 has no part in this: real tabs still stand for eight columns.
TEST(Indent, RepeatsTheIndentationWithTabsAndSpaces) {
    load({"   \t  x"});  // indentation column 10
    dot(0, 7);
    tabsize = 4;
    EXPECT_EQ(indent(true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"   \t  x", "\t  ", "\t  "}));
    EXPECT_EQ(indent(true, -1), STATUS_FALSE);
}

// ---- C mode braces and pound ----

struct BraceCase {
    // The shape is text and dot before, text after, so the inspound and deblank tables use this
    // struct too.
    const char* what;
    Lines before;
    int dotline, dotoff;
    Lines after;
};

// The target is the indentation column of the line holding the matching opener, 8 for "\tif (x)
// {". Twelve blanks lose four, and four blanks gain four. For "\t  if {" the target is 10: from
// column 1 a tab reaches 8 and two spaces do the rest. This happens only when nothing but blanks
// stand before dot; otherwise, or with no opener, the brace goes in as typed.
TEST(Insbrace, LinesUpWithTheOpenersLine) {
    const BraceCase cases[] = {
        {"blanks right of the target are deleted", {"\tif (x) {", "            "}, 1, 12,
            {"\tif (x) {", "        }"}},
        {"blanks left of the target get spaces", {"\tif (x) {", "    "}, 1, 4, {"\tif (x) {", "        }"}},
        {"a tab already at the target", {"\tif (x) {", "\t"}, 1, 1, {"\tif (x) {", "\t}"}},
        {"far left of the target: a tab then spaces", {"\t  if {", " "}, 1, 1, {"\t  if {", " \t  }"}},
        {"no matching opener: inserted where typed", {"x", "   "}, 1, 3, {"x", "   }"}},
        {"after text: no reindenting", {"\tif {", "  x"}, 1, 3, {"\tif {", "  x}"}},
        {"opener is the first byte of the buffer", {"{", "    "}, 1, 4, {"{", "}"}},
        {"nested braces are skipped", {"  {", "{ }", "  "}, 2, 2, {"  {", "{ }", "  }"}},
        {"opener at offset 0 below text", {"x", "{ a", "\t"}, 2, 1, {"x", "{ a", "}"}},
    };
    for (const BraceCase& c : cases) {
        load(c.before);
        curbp->modes |= MODE_CMODE;
        dot(c.dotline, c.dotoff);
        EXPECT_EQ(insbrace(1, '}'), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
    }
}

// The lining up is done once and the count applies to the bracket alone: the three blanks go,
// since the opener's line starts at column 0, and two brackets follow. A character that is no
// closing bracket is refused without being inserted.
TEST(Insbrace, CountAndOtherBrackets) {
    load({"(a", "   "});
    dot(1, 3);
    EXPECT_EQ(insbrace(2, ')'), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"(a", "))"}));
    load({"x", ""});
    dot(1, 0);
    EXPECT_EQ(insbrace(1, 'x'), STATUS_FALSE);
    EXPECT_EQ(text(), (Lines {"x", ""}));
}

// Only the blanks before dot are deleted, and only if no text stands among them. In "  \t x" with
// dot at 3, three bytes go and the blank after dot remains, giving "# x".
TEST(Inspound, GoesToColumnZeroFromLeadingBlanks) {
    const BraceCase cases[] = {
        {"after leading blanks", {"  \t "}, 0, 4, {"#"}},
        {"blanks after dot stay", {"  \t x"}, 0, 3, {"# x"}},
        {"after text: in place", {"  ab"}, 0, 4, {"  ab#"}},
        {"at offset 0", {"ab"}, 0, 0, {"#ab"}},
    };
    for (const BraceCase& c : cases) {
        load(c.before);
        dot(c.dotline, c.dotoff);
        EXPECT_EQ(inspound(), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
    }
}

// ---- entab, detab, trim ----

struct LineCase {
    const char* what;
    std::string before;
    std::string after;
};

// A run of two or more spaces becomes a tab once it has reached a stop and another byte follows
// it. That is why "abcdef  " stays while "abcdef  x" changes. In "x" with eight spaces, seven of
// them reach column 8 and become the tab, and the eighth stays. A single space before a stop is
// kept, as a tab would save nothing.
TEST(Entab, RunsReachingATabStopBecomeTabs) {
    const LineCase cases[] = {
        {"eight spaces", "        x", "\tx"},
        {"nine spaces", "         x", "\t x"},
        {"one space before a stop stays", "abcdefg x", "abcdefg x"},
        {"spaces then a tab in one stop", "ab   \tc", "ab\tc"},
        {"trailing blanks are not converted", "abcdef  ", "abcdef  "},
        {"the same blanks before text are", "abcdef  x", "abcdef\tx"},
        {"a trailing run is converted only up to its last stop", "x        ", "x\t "},
        {"two runs", "a       b       c", "a\tb\tc"},
        {"a lone tab stays", "a\tb", "a\tb"},
    };
    for (const LineCase& c : cases) {
        load({c.before});
        EXPECT_EQ(entab(false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), Lines {c.after}) << c.what;
    }
}

// The number of spaces depends on where each tab starts. In "ab\t\tc" the first tab covers columns
// 2 to 8 with 6 spaces and the second a full 8, so 14 spaces stand before "c".
TEST(Detab, TabsBecomeSpacesToTheSameColumn) {
    const LineCase cases[] = {
        {"letter tab letter", "a\tb", "a       b"},
        {"leading tab", "\tx", "        x"},
        {"two tabs", "ab\t\tc", "ab              c"},
        {"no tabs", "abc", "abc"},
    };
    for (const LineCase& c : cases) {
        load({c.before});
        EXPECT_EQ(detab(false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), Lines {c.after}) << c.what;
    }
}

// A count of 2 converts dot's line and the one below, then leaves dot at offset 0 of the first
// line not converted.
TEST(Detab, CountWalksLinesAndLeavesDotAtTheStart) {
    load({"\ta", "\tb", "\tc"});
    dot(0, 1);
    EXPECT_EQ(detab(true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"        a", "        b", "\tc"}));
    EXPECT_EQ(dotline(), 2);
    EXPECT_EQ(curwp->dot_offset, 0);
    // The command walks down lines itself, but it must not pass for a line move to the command
    // that runs next.
    EXPECT_EQ(thisflag & CMD_LINE_MOVE, 0);

    dot(2, 0);  // upward
    EXPECT_EQ(entab(true, -2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"        a", "\tb", "\tc"}));
    EXPECT_EQ(dotline(), 0);
}

// A count far beyond the buffer converts every line up to the end (or the
// start) and stops there.
TEST(Detab, HugeCountsStopAtTheEndsOfTheBuffer) {
    load({"\ta", "b\t ", "\tc  "});
    dot(0, 0);
    EXPECT_EQ(detab(true, INT_MAX), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"        a", "b        ", "        c  "}));
    // Going down, the walk ends on the header line, past the last line of text.
    EXPECT_EQ(curwp->dot_line, lheader(curbp));
    dot(2, 0);
    EXPECT_EQ(trim(true, -INT_MAX), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"        a", "b", "        c"}));
    EXPECT_EQ(dotline(), 0);
    dot(2, 0);
    EXPECT_EQ(entab(true, INT_MIN), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"\ta", "b", "\tc"}));
}

// Trimming works back from the end of the line but does not cross dot. With dot at 3, the blank at
// offset 2 lies before it and stays, leaving "ab ".
TEST(Trim, RemovesTrailingBlanksAfterDot) {
    load({"ab  \t "});
    dot(0, 0);
    EXPECT_EQ(trim(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"ab"});

    load({"ab  \t "});
    dot(0, 3);  // inside the trailing blanks
    EXPECT_EQ(trim(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"ab "});
    EXPECT_EQ(thisflag & CMD_LINE_MOVE, 0);
}

TEST(Trim, MarksPastTheNewEndComeBack) {
    load({"ab   ", "c  "});
    curwp->mark_line = line(0);
    // The mark stands at the old end of "ab   ". The line shrinks to two bytes, so the mark has to
    // move back to 2 or it would point beyond the text.
    curwp->mark_offset = 5;
    dot(0, 0);
    EXPECT_EQ(trim(true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"ab", "c"}));
    EXPECT_EQ(curwp->mark_offset, 2);
    EXPECT_LE(curwp->dot_offset, llength(curbp, curwp->dot_line));
}

// ---- delete-blank-lines ----

TEST(Deblank, RemovesTheBlankLinesAroundDot) {
    // From a text line, the blank lines below it go. From a blank line, the search first goes up
    // to the nearest text line, so the whole run around dot is removed. When there is no text
    // above, the search stops at the first line of the buffer, and that line is kept.
    const BraceCase cases[] = {
        {"three after a text line", {"a", "", "", "", "b"}, 0, 0, {"a", "b"}},
        {"in the middle of five", {"a", "", "", "", "", "", "b"}, 3, 0, {"a", "b"}},
        {"top of the buffer keeps one", {"", "", "", "a"}, 1, 0, {"", "a"}},
        {"none to remove", {"a", "b"}, 0, 1, {"a", "b"}},
        {"blank lines ending the buffer", {"a", "", ""}, 2, 0, {"a"}},
    };
    for (const BraceCase& c : cases) {
        load(c.before);
        dot(c.dotline, c.dotoff);
        EXPECT_EQ(deblank(false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
    }
}

TEST(Deblank, EmptyBuffer) {
    // With no lines at all, dot is on the header line, and the search must end there in both
    // directions.
    load({});
    EXPECT_EQ(deblank(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {});
}

// ---- kill-to-end-of-line, delete characters ----

TEST(Killtext, TwoInARowFillOneKillBuffer) {
    load({"one", "two"});
    EXPECT_EQ(run(killtext), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"", "two"}));
    EXPECT_EQ(run(killtext), STATUS_TRUE);  // at the end of the line: joins
    EXPECT_EQ(text(), Lines {"two"});
    EXPECT_EQ(killed(), "one\n");
    // The flag of the finished command is handed on in lastflag. This is what lets the next kill
    // append instead of starting over.
    EXPECT_EQ(lastflag & CMD_KILL, CMD_KILL);
}

TEST(Killtext, AnyOtherCommandStartsAfresh) {
    load({"one", "two"});
    run(killtext);
    // Clearing the flag by hand stands for the other command, so the second kill drops "one" and
    // keeps only its own text.
    lastflag = 0;  // something else ran in between
    dot(1, 0);
    run(killtext);
    EXPECT_EQ(killed(), "two");
}

TEST(Killtext, Arguments) {
    load({"abc", "def", "ghi"});
    dot(0, 1);
    // A positive count kills through that many line ends: "bc" and its end, then "def" and its
    // end. The rest of the buffer, "ghi", joins the "a" that stood before dot.
    EXPECT_EQ(run(killtext, true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"aghi"}));
    EXPECT_EQ(killed(), "bc\ndef\n");

    load({"abc", "def"});
    dot(1, 2);
    // An argument of zero kills backward from dot to the start of the line.
    EXPECT_EQ(run(killtext, true, 0), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"abc", "f"}));
    EXPECT_EQ(killed(), "de");
    EXPECT_EQ(curwp->dot_offset, 0);
}

TEST(Killtext, PastTheEndDeletesNothing) {
    load({"abc", "def"});
    dot(0, 1);
    // Only two line ends follow dot, so a count of 3 fails as a whole and no partial kill is made.
    EXPECT_EQ(run(killtext, true, 3), STATUS_FALSE);
    EXPECT_EQ(text(), (Lines {"abc", "def"}));
}

TEST(Killtext, NegativeArgument) {
    load({"abc"});
    EXPECT_EQ(run(killtext, true, -1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "neg kill");
    EXPECT_EQ(text(), Lines {"abc"});
}

TEST(Forwdel, ArgumentAppendsToAKill) {
    load({"abc", "defg"});
    run(killtext);  // kills "abc"
    // Dot is moved directly and not through a command, so lastflag still says "kill" and the next
    // deletion appends.
    dot(1, 0);
    EXPECT_EQ(run(forwdel, true, 2), STATUS_TRUE);
    EXPECT_EQ(killed(), "abcde");
    EXPECT_EQ(text(), (Lines {"", "fg"}));
}

// Without an argument the deleted byte is not saved, and the run of kills ends here: a later kill
// would start a new piece.
TEST(Forwdel, WithoutArgumentKillBufferIsUntouched) {
    load({"abc", "defg"});
    run(killtext);
    dot(1, 0);
    EXPECT_EQ(run(forwdel, false, 1), STATUS_TRUE);
    EXPECT_EQ(killed(), "abc");
    EXPECT_EQ(lastflag & CMD_KILL, 0);
    EXPECT_EQ(text(), (Lines {"", "efg"}));
}

TEST(Forwdel, NegativeCountDeletesBackward) {
    load({"abcd"});
    dot(0, 3);
    // Deleting backward still stores the text in reading order, "bc" and not "cb".
    EXPECT_EQ(run(forwdel, true, -2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"ad"});
    EXPECT_EQ(killed(), "bc");
    EXPECT_EQ(curwp->dot_offset, 1);
}

TEST(Backdel, AcrossALineEnd) {
    load({"ab", "cd"});
    dot(1, 1);
    // The two bytes before dot are the "c" and the line end, so the lines join and dot lands where
    // "ab" ended.
    EXPECT_EQ(run(backdel, false, 2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"abd"});
    EXPECT_EQ(curwp->dot_offset, 2);
}

TEST(Backdel, ArgumentAppendsToAKillAndStartsOneAfterOtherCommands) {
    load({"abc", "defg"});
    run(killtext);  // kills "abc"
    dot(1, 3);
    EXPECT_EQ(run(backdel, true, 2), STATUS_TRUE);
    EXPECT_EQ(killed(), "abcef");
    EXPECT_EQ(lastflag & CMD_KILL, CMD_KILL) << "a following kill appends";
    // The newly killed text goes behind what is already there, even though it stood before it in
    // the line. Killing "ef" and then "d" therefore gives "abcefd".
    EXPECT_EQ(run(backdel, true, 1), STATUS_TRUE);
    EXPECT_EQ(killed(), "abcefd");
    EXPECT_EQ(text(), (Lines {"", "g"}));
    // after a command that is no kill, the next one starts afresh
    load({"xyz"});
    dot(0, 3);
    // Running a real command clears the kill flag and also moves dot to 2, so the next deletion
    // takes "xy".
    run(backchar, false, 1);
    EXPECT_EQ(run(backdel, true, 2), STATUS_TRUE);
    EXPECT_EQ(killed(), "xy");
    // without an argument the kill buffer is left alone
    dot(0, 1);
    EXPECT_EQ(run(backdel, false, 1), STATUS_TRUE);
    EXPECT_EQ(killed(), "xy");
    EXPECT_EQ(lastflag & CMD_KILL, 0);
}

TEST(Backdel, AtTheStartOfTheBufferDeletesNothing) {
    load({"ab"});
    dot(0, 1);
    // One byte stands before dot and three are asked for. The command fails as a whole and does
    // not delete the one it could.
    EXPECT_EQ(run(backdel, false, 3), STATUS_FALSE);
    EXPECT_EQ(text(), Lines {"ab"});
}

// ---- message-line commands and strings ----

TEST(WriteMessage, PercentShownOnce) {
    load({});
    // The return ends the reply. The percent sign must come out as typed, neither doubled nor
    // taken as the start of a format directive.
    feed("50% done\r");
    EXPECT_EQ(writemsg(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "50% done");
    EXPECT_EQ(clrmes(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "");
}

TEST(InsertString, NegativeCountInsertsTwice) {
    load({"xy"});
    dot(0, 1);
    feed("ab\x1b");
    // The sign of the count is dropped, so -2 inserts "ab" twice. Escape ends the string here,
    // because a return is part of it.
    EXPECT_EQ(istring(true, -2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"xababy"});
}

TEST(InsertString, ReturnBreaksTheLine) {
    load({"xy"});
    dot(0, 1);
    feed("a\rb\x1b");
    EXPECT_EQ(istring(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), (Lines {"xa", "by"}));
}

TEST(InsertString, EmptyOrAbortedChangesNothing) {
    load({"xy"});
    feed("\x1b");
    EXPECT_EQ(istring(false, 1), STATUS_FALSE);
    feed("ab\x07");
    EXPECT_EQ(istring(false, 1), STATUS_ABORT);
    EXPECT_EQ(text(), Lines {"xy"});
}

TEST(OverwriteString, WritesOverTheText) {
    load({"abcdef"});
    dot(0, 1);
    feed("XY\x1b");
    // Two rounds of "XY" replace "bcde" byte for byte, so the line keeps its length and "f" is not
    // pushed along.
    EXPECT_EQ(ovstring(true, 2), STATUS_TRUE);
    EXPECT_EQ(text(), Lines {"aXYXYf"});
}

// ---- modes and colours ----

struct ModeCase {
    // The keys typed at the prompt, including the return that ends the answer.
    const char* reply;
    CommandFn fn;
    int modes_before;
    int modes_after;
};

// Adding sets the named bit and deleting clears it. The cases that start with MODE_EXACT show that
// the other bits are left as they were.
TEST(Modes, NamesInAnyCase) {
    const ModeCase cases[] = {
        {"wrap\r", setmode, 0, MODE_WRAP},
        {"Wrap\r", setmode, 0, MODE_WRAP},
        {"WRAP\r", setmode, MODE_EXACT, MODE_WRAP | MODE_EXACT},
        {"wrap\r", delmode, MODE_WRAP | MODE_EXACT, MODE_EXACT},
        {"asave\r", setmode, 0, MODE_ASAVE},
    };
    for (const ModeCase& c : cases) {
        load({});
        curbp->modes = c.modes_before;
        // Window flags are cleared first, so WIN_MODE seen afterwards can only come from the
        // command.
        for (Window* wp = wheadp; wp != nullptr; wp = wp->next) wp->flags = 0;
        feed(c.reply);
        EXPECT_EQ(c.fn(false, 1), STATUS_TRUE) << c.reply;
        EXPECT_EQ(curbp->modes, c.modes_after) << c.reply;
        EXPECT_NE(curwp->flags & WIN_MODE, 0) << c.reply;
    }
}

TEST(Modes, GlobalModeLeavesTheBufferAlone) {
    load({});
    curwp->flags = 0;
    feed("cmode\r");
    EXPECT_EQ(setgmode(false, 1), STATUS_TRUE);
    EXPECT_EQ(gmode, MODE_CMODE);
    EXPECT_EQ(curbp->modes, 0);
    EXPECT_EQ(curwp->flags & WIN_MODE, 0);
    feed("CMODE\r");
    EXPECT_EQ(delgmode(false, 1), STATUS_TRUE);
    EXPECT_EQ(gmode, 0);
}

// For colours, unlike modes, case has a meaning: "Red" sets the foreground and "red" the
// background. The global command changes gfcolor and leaves the current window's colour at 4.
TEST(Modes, ColoursByName) {
    load({});
    feed("Red\r");
    EXPECT_EQ(setmode(false, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->fg_color, 1);
    EXPECT_NE(curwp->flags & WIN_COLOR, 0);
    feed("red\r");
    EXPECT_EQ(setmode(false, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->bg_color, 1);
    feed("Blue\r");
    EXPECT_EQ(delmode(false, 1), STATUS_TRUE);  // delete sets a colour too
    EXPECT_EQ(curwp->fg_color, 4);
    feed("Yellow\r");
    EXPECT_EQ(setgmode(false, 1), STATUS_TRUE);
    EXPECT_EQ(gfcolor, 3);
    EXPECT_EQ(curwp->fg_color, 4);
    EXPECT_EQ(curbp->modes, 0);
}

TEST(Modes, UnknownName) {
    load({});
    // The whole name has to match; starting with a known mode is not enough.
    feed("WRAPX\r");
    EXPECT_EQ(setmode(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No such mode!");
    EXPECT_EQ(curbp->modes, 0);
}

TEST(Modes, PromptsName) {
    load({});
    feed("\x07");
    EXPECT_EQ(delgmode(false, 1), STATUS_ABORT);
    feed("\r");
    EXPECT_EQ(setmode(false, 1), STATUS_FALSE);
    // The prompt was shown before the reply was read.
    bool asked = false;
    std::string shown;
    // Recorded "put " operations carry the drawn text after their first four characters. Joining
    // them finds a prompt even if it was drawn in pieces.
    for (const std::string& op : rec().ops)
        if (op.rfind("put ", 0) == 0) shown += op.substr(4);
    asked = shown.find("Global mode to delete: ") != std::string::npos
        && shown.find("Mode to add: ") != std::string::npos;
    EXPECT_TRUE(asked) << shown;
}

// ---- goto-matching-fence ----

struct FenceCase {
    const char* what;
    Lines text;
    // Where dot starts. In the cases that fail, toline and tooff repeat this position, because dot
    // must not move.
    int line, off;
    int status;
    int toline, tooff;
};

// The search counts nesting for its own kind of fence only. From offset 0 in "(a(b)c)" the inner
// pair at 2 and 4 cancels out, so the match is at 6. An opener scans forward and a closer
// backward, across line ends, until the buffer runs out.
TEST(Getfence, FindsTheMatchingFence) {
    const FenceCase cases[] = {
        {"open to close", {"(a(b)c)"}, 0, 0, STATUS_TRUE, 0, 6},
        {"close to open", {"(a(b)c)"}, 0, 6, STATUS_TRUE, 0, 0},
        {"inner pair", {"(a(b)c)"}, 0, 2, STATUS_TRUE, 0, 4},
        {"across lines", {"x{", "a[", "]", "}y"}, 0, 1, STATUS_TRUE, 3, 0},
        {"across lines backward", {"x{", "a[", "]", "}y"}, 3, 0, STATUS_TRUE, 0, 1},
        {"first byte of the buffer", {"(", "ab)"}, 1, 2, STATUS_TRUE, 0, 0},
        {"other pairs are ignored", {"( ] } )"}, 0, 0, STATUS_TRUE, 0, 6},
        {"last byte of the buffer", {"ab("}, 0, 2, STATUS_FALSE, 0, 2},
        {"close at the first byte", {")ab"}, 0, 0, STATUS_FALSE, 0, 0},
        {"no match", {"(ab", "cd"}, 0, 0, STATUS_FALSE, 0, 0},
        {"not a fence", {"ab"}, 0, 1, STATUS_FALSE, 0, 1},
        {"line end is not a fence", {"ab"}, 0, 2, STATUS_FALSE, 0, 2},
    };
    for (const FenceCase& c : cases) {
        load(c.text);
        dot(c.line, c.off);
        // The recorder's count is running, so the difference is checked: one beep for a failure,
        // none for a success.
        int beeps = rec().beeps;
        EXPECT_EQ(getfence(false, 1), c.status) << c.what;
        EXPECT_EQ(dotline(), c.toline) << c.what;
        EXPECT_EQ(curwp->dot_offset, c.tooff) << c.what;
        EXPECT_EQ(rec().beeps - beeps, c.status == STATUS_TRUE ? 0 : 1) << c.what;
    }
}

// ---- showing the matching open fence ----

TEST(Fmatch, RestsOnAVisibleOpener) {
    load({"(ab", "c"});
    curbp->modes |= MODE_CMODE;
    dot(1, 1);
    // Puts in the bracket that fmatch will look back from, and leaves dot just after it at offset
    // 2.
    ASSERT_EQ(linsert(1, ')'), STATUS_TRUE);
    term.pause = 3;
    // The screen is brought up to date and the record cleared, so the operations counted below
    // belong to fmatch alone.
    update(true);
    clear_ops();
    EXPECT_EQ(fmatch(')'), STATUS_TRUE);
    EXPECT_EQ(count_ops("flush"), 1 + 3);  // the fence drawn, then the pause
    EXPECT_GT(count_ops("move 0 0"), 0);   // the cursor went to the opener
    // The visit to the opener is only for show; dot has to be back behind the closing bracket.
    EXPECT_EQ(dotline(), 1);
    EXPECT_EQ(curwp->dot_offset, 2);
}

TEST(Fmatch, OpenerAboveTheWindowShowsNothing) {
    load({"(ab", "c"});
    curbp->modes |= MODE_CMODE;
    dot(1, 1);
    ASSERT_EQ(linsert(1, ')'), STATUS_TRUE);
    // The window now starts at the second line, so the opener exists but is not on screen. One
    // flush still draws the new bracket, and no pause follows.
    curwp->top_line = line(1);
    term.pause = 3;
    update(true);
    clear_ops();
    EXPECT_EQ(fmatch(')'), STATUS_TRUE);
    EXPECT_EQ(count_ops("flush"), 1);
    EXPECT_EQ(dotline(), 1);
    EXPECT_EQ(curwp->dot_offset, 2);
}

TEST(Fmatch, NestedPairsAndNoOpener) {
    load({"[(x)]"});
    // Dot is after the "]". The inner round pair does not disturb the search, so the "[" is found
    // and the pause of 2 adds two flushes.
    dot(0, 5);
    term.pause = 2;
    update(true);
    clear_ops();
    fmatch(']');
    EXPECT_EQ(count_ops("flush"), 1 + 2);
    load({"x)"});
    dot(0, 2);
    update(true);
    clear_ops();
    // A missing opener is not an error: the call succeeds, draws once and leaves dot in place.
    EXPECT_EQ(fmatch(')'), STATUS_TRUE);
    EXPECT_EQ(count_ops("flush"), 1);
    EXPECT_EQ(curwp->dot_offset, 2);
}

// ---- VIEW mode ----

TEST(ViewMode, RefusedCommandsChangeNothing) {
    const struct {
        const char* what;
        CommandFn fn;
    } refused[] = {
        {"twiddle", twiddle},
        {"quote", quote},
        {"detab", detab},
        {"entab", entab},
        {"trim", trim},
        {"openline", openline},
        {"newline", newline},
        {"indent", indent},
        {"deblank", deblank},
        {"forwdel", forwdel},
        {"backdel", backdel},
        {"killtext", killtext},
    };
    for (const auto& r : refused) {
        // The text gives the commands something to do: a tab for detab, trailing blanks for trim
        // and empty lines for deblank. Unchanged text then means a refusal and not just a lack of
        // work.
        load({"\tab  ", "", "", "c"});
        dot(0, 2);
        // Set only after the text is in place, as edits are refused from here on.
        curbp->modes |= MODE_VIEW;
        EXPECT_EQ(r.fn(false, 1), STATUS_FALSE) << r.what;  // quote would read: no input queued
        EXPECT_EQ(text(), (Lines {"\tab  ", "", "", "c"})) << r.what;
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]") << r.what;
    }
}

TEST(ViewMode, CModeBraceAndPoundGiveUpInsteadOfLooping) {
    // The self-insert path calls these in C mode without a VIEW test of its
    // own; every edit they try is refused, so they must stop, not spin.
    load({"\tif {", "  "});
    curbp->modes |= MODE_CMODE | MODE_VIEW;
    dot(1, 2);
    EXPECT_EQ(insbrace(1, '}'), STATUS_FALSE);  // column 2, target 8
    load({"{", "    "});
    curbp->modes |= MODE_CMODE | MODE_VIEW;
    dot(1, 4);
    EXPECT_EQ(insbrace(1, '}'), STATUS_FALSE);  // column 4, target 0
    // From the same spot inspound would have to delete the four leading blanks to reach column 0,
    // so it meets the same refusal and has to stop too.
    EXPECT_EQ(inspound(), STATUS_FALSE);
    EXPECT_EQ(text(), (Lines {"{", "    "}));
}

// Setting the width changes no text, so it is allowed in VIEW mode; only the call that would
// insert is refused.
TEST(ViewMode, HandleTabStillSetsTheWidth) {
    load({"ab"});
    curbp->modes |= MODE_VIEW;
    EXPECT_EQ(tab(true, 4), STATUS_TRUE);
    EXPECT_EQ(tabsize, 4);
    EXPECT_EQ(tab(false, 1), STATUS_FALSE);
    EXPECT_EQ(text(), Lines {"ab"});
}

}  // namespace
