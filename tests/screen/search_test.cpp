// Searching, replacing and incremental search typed at the real editor in a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/keys.h"
#include "support/screen.h"

namespace {

// Types `text` (with "\n" as Return) and goes back to the start.
void fill(Screen& s, const std::string& text) {
    for (char c : text) {
        if (c == '\n')
            s.key("RET");
        else
            s.type(std::string(1, c));
    }
    // Forward searches start at dot, so without this step dot would sit after the last byte typed
    // and nothing would be found.
    s.key("M-<");
}

// `mark` is the size of the output taken earlier, so a bell that rang before it does not count.
bool beeped_since(const Screen& s, size_t mark) {
    return s.output_since(mark).find('\a') != std::string::npos;
}

}  // namespace

// Forward search leaves dot after the match: in "foo bar foo" the matches end at columns 3 and 11.
// The third search does not wrap round to the first match; it fails and leaves dot at 11.
TEST(Search, PromptShowsTheLastPatternAndAnEmptyAnswerRepeatsIt) {
    Screen s(fresh());
    fill(s, "foo bar foo");
    s.key("^S");
    EXPECT_EQ(s.message_line(), "Search []<META>:");
    s.type("foo");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);
    s.key("^S");
    EXPECT_EQ(s.message_line(), "Search [foo]<META>:");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 11);
    s.key("^S ESC");
    EXPECT_EQ(s.message_line(), "Not found");
    EXPECT_EQ(s.cursor_col(), 11);
}

// The match for a, newline, b begins at row 0 column 1 and ends at row 1 column 1. Forward search
// stops at its end and reverse search at its start, which is why the two checks differ only in the
// row.
TEST(Search, ReturnEntersANewlineShownAsNL) {
    Screen s(fresh());
    fill(s, "xa\nb");
    s.key("^S");
    s.type("a");
    s.key("RET");
    s.type("b");
    EXPECT_EQ(s.message_line(), "Search []<META>: a<NL>b");
    s.key("ESC");
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
    // Both directions share one stored pattern, so the reverse prompt offers what was typed at the
    // forward one.
    s.key("^R");
    EXPECT_EQ(s.message_line(), "Reverse search [a<NL>b]<META>:");
    s.key("ESC");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 1);
}

// The count asks for three matches and the text has two. Dot stays after the second, at column 5,
// instead of going back to where the command began.
TEST(Search, ACountStopsAtTheLastMatchFound) {
    Screen s(fresh());
    fill(s, "ab ab x");
    s.key("^U 3 ^S");
    s.type("ab");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Not found");
    EXPECT_EQ(s.cursor_col(), 5);
}

// The text is typed without fill, so dot is at column 5, right where the second "ab" ends. A match
// that touches dot counts, giving column 3 first and then 0.
TEST(Search, ReverseSearchFindsTheMatchJustBeforeDot) {
    Screen s(fresh());
    s.type("ab ab");
    s.key("^R");
    s.type("ab");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);
    s.key("^R ESC");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^R ESC");
    EXPECT_EQ(s.message_line(), "Not found");
}

// $match holds the buffer's own bytes, not the pattern. Case is folded here, so the pattern "abc"
// stops first at column 6 and then at the capitals at column 1, and the variable reads "ABC".
TEST(Search, MatchHoldsTheTextFoundByAReverseSearch) {
    Screen s(fresh());
    fill(s, "xABC yabc");
    s.key("M->");
    s.key("^R");
    s.type("abc");
    s.key("ESC");
    s.key("^R ESC");  // the first one, in capitals
    EXPECT_EQ(s.cursor_col(), 1);
    s.key("M-X");
    s.type("execute-command-line\r");
    s.type("write-message $match\r");
    EXPECT_EQ(s.message_line(), "ABC");
}

// The hunt commands ask for nothing and rely on an earlier search, which a fresh editor has not
// had.
TEST(Search, HuntWithoutAPattern) {
    Screen s(fresh());
    s.key("M-X");
    s.type("hunt-forward\r");
    EXPECT_EQ(s.message_line(), "No pattern set");
}

TEST(Search, ThePromptCutsALongPatternAndShowsOnePercent) {
    Screen s(fresh());
    fill(s, "50% off");
    s.key("^S");
    s.type("50%");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);
    s.key("^S");
    EXPECT_EQ(s.message_line(), "Search [50%]<META>:");
    s.key("^G");
    s.key("^XS");
    EXPECT_EQ(s.message_line(), "ISearch:  [50%]<META>:");
    s.key("^G");
    // The empty answer to the first prompt takes the stored "50%", so only the replacement has to
    // be typed.
    s.key("M-< M-^R ESC");
    s.type("5%");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Replace '50%' with '5%'?");
    s.key("^G");
    s.key("^S");
    // A search that fails still stores its pattern; the next prompt shows these bytes, shortened.
    s.type(std::string(70, 'x'));
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Not found");
    s.key("^S");  // cut after 61 of the budget of 64, with a final "$"
    EXPECT_EQ(s.message_line(), "Search [" + std::string(61, 'x') + "$]<META>:");
}

TEST(Search, ExactModeDecidesCase) {
    Screen s(fresh());
    fill(s, "FOO foo");
    s.key("^S");
    s.type("foo");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);  // folded: FOO matches
    s.key("M-<");
    s.key("^XM");
    s.type("exact\r");
    s.key("^S ESC");
    EXPECT_EQ(s.cursor_col(), 7);  // only foo matches
    // Reverse search obeys the mode too: from column 7 it finds foo at 4, and the next try passes
    // over FOO and fails.
    s.key("^R ESC");
    EXPECT_EQ(s.cursor_col(), 4);
    s.key("^R ESC");
    EXPECT_EQ(s.message_line(), "Not found");
}

TEST(Search, MagicPatternsTakeEffectAfterAddMode) {
    Screen s(fresh());
    fill(s, "a.c abc");
    s.key("^S");
    s.type("b.");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Not found");  // a literal dot without MAGIC
    s.key("^XM");
    s.type("magic\r");
    // Now the dot stands for any byte, so "b." matches the "bc" of "abc", which ends at column 7.
    s.key("^S ESC");  // the kept pattern is compiled now
    EXPECT_EQ(s.cursor_col(), 7);
    s.key("M-<");
    s.key("^S");
    s.type("^a\\.[a-c]$");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Not found");  // the line does not end after a.c
    s.key("^S");
    s.type("^a\\.[a-c]");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);
    // A class that is empty or not closed is reported as an error in the pattern, and dot stays at
    // column 3 through both attempts.
    s.key("^S");
    s.type("[]");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "%No characters in character class");
    s.key("^S");
    s.type("x[ab");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "%Character class not ended");
    EXPECT_EQ(s.cursor_col(), 3);
}

TEST(Replace, ReplaceStringTable) {
    struct Case {
        const char* what;
        const char* text;         // typed first, then the point goes to the start
        bool magic;               // MAGIC mode on first
        const char* count;        // keys before M-R giving a count
        const char* pattern;      // typed at the first prompt
        const char* pattern_end;  // keys after it, before the ending ESC
        const char* with;         // typed at the second prompt
        std::vector<std::string> rows;
        const char* message;
    };
    const Case cases[] = {
        // each scan starts after the replacement, which holds the pattern
        {"replacement holds the pattern", "a a\na", false, "", "a", "", "aa", {"aa aa", "aa"},
            "3 substitutions"},
        {"a count limits the matches", "a a a", false, "^U 2", "a", "", "b", {"b b a"}, "2 substitutions"},
        {"a pattern ending in a newline stops on the last line", "ab\nab", false, "", "b", "RET", "X",
            {"aXaX"}, "2 substitutions"},
        {"magic: & is the match", "x 12 y 3 &", true, "", "[0-9][0-9]*", "", "<&>", {"x <12> y <3> &"},
            "2 substitutions"},
        {"magic: \\& is an ampersand", "x y &", true, "", "y", "", "\\&", {"x & &"}, "1 substitutions"},
        {"without magic & is literal", "a.b", false, "", ".", "", "<&>", {"a<&>b"}, "1 substitutions"},
    };
    // Each row gets an editor of its own, because a stored pattern or replacement from the row
    // before would show up between the brackets of the prompts.
    for (const Case& c : cases) {
        Screen s(fresh());
        fill(s, c.text);
        if (c.magic) {
            s.key("^XM");
            s.type("magic\r");
        }
        if (*c.count) s.key(c.count);
        s.key("M-R");
        EXPECT_EQ(s.message_line(), "Replace []<META>:") << c.what;
        // In the row whose pattern is b and a newline, the first match joins the lines into
        // "aXab". The b that ends the buffer then matches as well, though no further line was
        // typed after it, giving "aXaX" and a count of 2.
        s.type(c.pattern);
        if (*c.pattern_end) s.key(c.pattern_end);
        s.key("ESC");
        EXPECT_EQ(s.message_line(), "with []<META>:") << c.what;
        s.type(c.with);
        s.key("ESC");
        for (size_t r = 0; r < c.rows.size(); r++) EXPECT_EQ(s.row(static_cast<int>(r)), c.rows[r]) << c.what;
        EXPECT_EQ(s.message_line(), c.message) << c.what;
    }
}

TEST(QueryReplace, YesUndoAndUndoWithNothingToUndo) {
    Screen s(fresh());
    fill(s, "a a a a");
    s.key("M-^R");
    EXPECT_EQ(s.message_line(), "Query replace []<META>:");
    s.type("a");
    s.key("ESC");
    s.type("b");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "Replace 'a' with 'b'?");
    // While the question is open dot stands at the start of the match asked about, so after the
    // first replacement it is at column 2.
    s.type("y");
    EXPECT_EQ(s.row(0), "b a a a");
    EXPECT_EQ(s.cursor_col(), 2);
    s.type("u");  // the first match comes back and is asked about again
    EXPECT_EQ(s.row(0), "a a a a");
    EXPECT_EQ(s.cursor_col(), 0);
    EXPECT_EQ(s.message_line(), "Replace 'a' with 'b'?");
    size_t mark = s.output().size();
    s.type("u");
    EXPECT_TRUE(beeped_since(s, mark));
    EXPECT_EQ(s.row(0), "a a a a");
    s.type("n");
    EXPECT_EQ(s.cursor_col(), 2);
    // The replacement taken back with "u" is not counted: the first match was refused in the end,
    // and "!" changes the other three.
    s.type("!");
    EXPECT_EQ(s.row(0), "a b b b");
    EXPECT_EQ(s.message_line(), "3 substitutions");
}

// The replacements "!" makes are one step of undo together, as
// replace-string's are; each one confirmed before it is a step of its own.
TEST(QueryReplace, TheRestDoneByBangIsOneStepOfUndo) {
    Screen s(fresh());
    fill(s, "a a a a a a");
    s.key("M-^R");
    s.type("a");
    s.key("ESC");
    s.type("b");
    s.key("ESC");
    // One replacement confirmed and five made by "!" give the count of 6. The first undo therefore
    // restores five matches and the second restores the one confirmed by hand.
    s.type("y!");
    EXPECT_EQ(s.row(0), "b b b b b b");
    EXPECT_EQ(s.message_line(), "6 substitutions");
    s.key("^_");
    EXPECT_EQ(s.row(0), "b a a a a a");
    s.key("^_");
    EXPECT_EQ(s.row(0), "a a a a a a");
    EXPECT_EQ(s.message_line(), "[Undo]");
}

TEST(QueryReplace, NoToEveryMatchChangesNothing) {
    Screen s(fresh());
    fill(s, "a a");
    s.key("M-^R");
    s.type("a");
    s.key("ESC");
    s.type("b");
    s.key("ESC");
    // Refusing the last match ends the command by itself, with no key needed to leave it.
    s.type("nn");
    EXPECT_EQ(s.row(0), "a a");
    EXPECT_EQ(s.message_line(), "0 substitutions");
}

TEST(QueryReplace, DotAbortsBackAndControlGAbortsHere) {
    Screen s(fresh());
    fill(s, "x a a a");
    s.key("^F");
    s.key("M-^R");
    s.type("a");
    s.key("ESC");
    s.type("b");
    s.key("ESC");
    s.type("y");
    // The full stop keeps the replacement already made and only moves dot back to column 1, where
    // the command was started.
    s.type(".");
    EXPECT_EQ(s.message_line(), "Aborted!");
    EXPECT_EQ(s.row(0), "x b a a");
    EXPECT_EQ(s.cursor_col(), 1);

    s.key("M-^R ESC ESC");  // the same pattern and replacement again
    // The matches left in "x b a a" are at columns 4 and 6. The first is refused, so ^G stops at
    // the second and leaves dot there.
    s.type("n");
    s.key("^G");
    EXPECT_EQ(s.message_line(), "Aborted!");
    EXPECT_EQ(s.cursor_col(), 6);
}

TEST(QueryReplace, HelpAndUnknownKeys) {
    Screen s(fresh());
    fill(s, "a");
    s.key("M-^R");
    s.type("a");
    s.key("ESC");
    s.type("b");
    s.key("ESC");
    // Neither help nor an unknown key answers the question: the same match is still waiting when
    // the blank, which means yes, replaces it.
    s.type("?");
    EXPECT_EQ(s.message_line(), "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help:");
    size_t mark = s.output().size();
    s.type("z");
    EXPECT_TRUE(beeped_since(s, mark));
    s.type(" ");
    EXPECT_EQ(s.row(0), "b");
    EXPECT_EQ(s.message_line(), "1 substitutions");
}

TEST(ISearch, EachByteMovesDotAndEscapeEnds) {
    Screen s(fresh());
    fill(s, "xabc");
    s.key("^XS");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>:");
    s.type("a");
    EXPECT_EQ(s.cursor_col(), 2);  // dot after the a
    s.type("b");
    s.type("c");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>: abc");
    s.key("ESC");
    EXPECT_EQ(s.message_line(), "");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 4);
}

// A failing byte still joins the pattern, so it takes one backspace to get from "abz" to "ab". At
// the end ^S moves from the first "ab" to the one at columns 4 to 6.
TEST(ISearch, AFailingByteRingsAndBackspaceTakesItBack) {
    Screen s(fresh());
    fill(s, "ab xab");
    s.key("^XS");
    s.type("ab");
    size_t mark = s.output().size();
    s.type("z");
    EXPECT_TRUE(beeped_since(s, mark));
    EXPECT_EQ(s.cursor_col(), 2);  // no "abz": dot stays after the ab
    s.key("BS");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>: ab");
    EXPECT_EQ(s.cursor_col(), 2);
    s.type("x");     // no "abx": the search rings
    s.key("BS ^S");  // back to "ab", then the next match
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 6);
}

// The "a" first matches in "ab", with dot at column 1. The "c" does not fit there, so the search
// moves on to "ac", which ends at column 5.
TEST(ISearch, ABytePastTheTextAtDotFindsTheNextOccurrence) {
    Screen s(fresh());
    fill(s, "ab ac");
    s.key("^XS");
    s.type("ac");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 5);
}

TEST(ISearch, ControlGPutsDotBack) {
    Screen s(fresh());
    fill(s, "abc abc");
    // Starting at column 1 skips the first "abc", so the search moves dot to the second one and ^G
    // has a real move to take back.
    s.key("^F");
    s.key("^XS");
    s.type("abc");
    s.key("^G");
    EXPECT_EQ(s.message_line(), "[search failed]");
    EXPECT_EQ(s.cursor_col(), 1);
    s.key("^XS");  // the pattern typed stays
    EXPECT_EQ(s.message_line(), "ISearch:  [abc]<META>:");
}

TEST(ISearch, BackspaceFirstEndsWithoutMoving) {
    Screen s(fresh());
    fill(s, "abc");
    s.key("^F ^XS BS");
    EXPECT_EQ(s.message_line(), "");
    EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ISearch, ControlSFirstReusesThePreviousPattern) {
    Screen s(fresh());
    fill(s, "ab ab abc");
    s.key("^S");
    s.type("ab");
    s.key("ESC");
    s.key("^XS");
    EXPECT_EQ(s.message_line(), "ISearch:  [ab]<META>:");
    // As the first key, ^S brings in the stored "ab" and searches from column 2, reaching the
    // match that ends at 5. The "c" then extends it to "abc", found at columns 6 to 9.
    s.key("^S");
    EXPECT_EQ(s.message_line(), "ISearch:  [ab]<META>: ab");
    EXPECT_EQ(s.cursor_col(), 5);
    s.type("c");
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 9);
}

TEST(ISearch, ControlRTurnsBackward) {
    Screen s(fresh());
    fill(s, "ab ab ab");
    s.key("^XS");
    s.type("ab");
    s.key("^S");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>: ab");
    s.key("^R");  // to the start of the current match
    s.key("ESC");
    EXPECT_EQ(s.cursor_col(), 3);
    // From column 3, ^S goes to the end of the same match at 5, the first ^R returns to its start
    // at 3, and the second reaches the match at 0.
    s.key("^XS ^S ^R ^R ESC");
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(ISearch, AnotherControlKeyEndsTheSearchAndRuns) {
    Screen s(fresh());
    fill(s, "xx abc");
    s.key("^XS");
    s.type("abc");
    // The search had moved dot to column 6, so column 0 shows that ^A was carried out as a command
    // and not merely used to end the search.
    s.key("^A");
    EXPECT_EQ(s.cursor_col(), 0);
    EXPECT_EQ(s.message_line(), "");
}

TEST(ISearch, ReturnMatchesALineEnd) {
    Screen s(fresh());
    fill(s, "ab\ncd");
    s.key("^XS");
    s.type("b");
    // Return does not end an incremental search; it adds a newline to the pattern, and the match
    // runs on into the next line.
    s.key("RET");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>: b<NL>");
    s.type("c");
    s.key("ESC");
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ISearch, QuotedControlGGoesIntoThePattern) {
    Screen s(fresh());
    fill(s, "a");
    // Without ^Q before it, ^G would abort the search. Quoted, it becomes a byte of the pattern,
    // and it is stored although the text does not contain it.
    s.key("^XS ^Q ^G");
    EXPECT_EQ(s.message_line(), "ISearch:  []<META>: ^G");
    s.key("ESC");
    s.key("^S");
    EXPECT_EQ(s.message_line(), "Search [^G]<META>:");
}

TEST(ISearch, ReverseThenEscapeMovesOneLeft) {
    Screen s(fresh());
    s.type("abc");
    // No pattern byte is typed, yet dot goes from column 3 to 2.
    s.key("^XR ESC");
    EXPECT_EQ(s.cursor_col(), 2);
}

TEST(ISearch, HuntBackwardUsesThePatternBuiltHere) {
    Screen s(fresh());
    fill(s, "ab ab ab");
    s.key("^XS");
    s.type("ab");
    // The two ^S keys take dot from 2 to 5 and then to 8. The backward hunt finds the match that
    // ends right there and stops at its start, column 6.
    s.key("^S ^S ESC");
    EXPECT_EQ(s.cursor_col(), 8);
    s.key("M-X");
    s.type("hunt-backward\r");
    EXPECT_EQ(s.cursor_col(), 6);
}
