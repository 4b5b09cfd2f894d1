// User and environment variables: reading, "set" from command lines and at
// the keyboard, indirection, the table limits and the debug trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <utility>

#include "editor/loop/main.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "macro_support.h"
#include "state/edef.h"
#include "text/line.h"
#include "text/syntax.h"
#include "text/window.h"

namespace {

// Exercises the macro variables by running "set" command lines through docmd, reading results back
// with value_of, and checking the editor's globals, the buffer text or the message line. The
// fixture gives each test a freshly started editor and variable table, since the code under test
// works on shared globals such as curbp, curwp, uv and fillcol. Within a test, state carries over
// from one command to the next, so the order of the calls matters. One test feeds keys to setvar
// directly, and the last one throws extreme numbers at commands that use them.
class Variables : public ::testing::Test {
protected:
    void SetUp() override {
        start_editor();
        varinit();
    }
};

std::string dot_text() { return line_text(curbp, curwp->dot_line); }

TEST_F(Variables, UserVariables) {
    EXPECT_EQ(docmd("set %a hello"), STATUS_TRUE);
    EXPECT_EQ(value_of("%a"), "hello");
    // A name that was not set reads as the text "ERROR", not as an empty string.
    EXPECT_EQ(value_of("%b"), "ERROR");
    EXPECT_EQ(docmd("set %a \"two words\""), STATUS_TRUE);
    EXPECT_EQ(value_of("%a"), "two words");
    // With a numeric argument in front and no value after the name, the argument itself is stored.
    EXPECT_EQ(docmd("3 set %count"), STATUS_TRUE);
    EXPECT_EQ(value_of("%count"), "3");
    EXPECT_EQ(docmd("set %A upper"), STATUS_TRUE);
    EXPECT_EQ(value_of("%a"), "two words") << "names keep their case";
    // The right-hand side is evaluated before it is stored: %count holds "3", so &add gives 3 + 4
    // = 7.
    EXPECT_EQ(docmd("set %sum &add %count 4"), STATUS_TRUE);
    EXPECT_EQ(value_of("%sum"), "7");
}

TEST_F(Variables, LongNamesAreCutWhenSetOnly) {
    EXPECT_EQ(docmd("set %abcdefghijkl 1"), STATUS_TRUE);
    // The twelve letters after the % are cut to nine when stored. A lookup does not cut, so the
    // full name finds nothing while the nine-letter one matches.
    EXPECT_EQ(std::string(uv[0].name), "abcdefghi");
    EXPECT_EQ(value_of("%abcdefghijkl"), "ERROR");
    EXPECT_EQ(value_of("%abcdefghi"), "1");
}

TEST_F(Variables, TheTableHolds255) {
    // The names stay within four characters ("v254"), well below the nine kept, so no two of them
    // fall together and each takes a slot of its own.
    for (int i = 0; i < MAXVARS; i++)
        ASSERT_EQ(docmd(("set %v" + std::to_string(i) + " " + std::to_string(i * 2)).c_str()), STATUS_TRUE);
    EXPECT_EQ(value_of("%v254"), "508");
    EXPECT_EQ(docmd("set %v3 again"), STATUS_TRUE) << "an existing one still takes a value";
    // A new name needs a free slot. With none left the assignment fails and is reported like an
    // unknown variable.
    EXPECT_EQ(docmd("set %extra 1"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%No such variable as '%extra'");
}

TEST_F(Variables, RefusedNames) {
    // Four ways to be refused: an environment name in the wrong case, one that does not exist, a
    // name without a prefix, and a function that does not yield a variable name.
    for (const char* line : {"set $FILLCOL 10", "set $nosuch 1", "set plain 1", "set &add 1"}) {
        // Set again for each line, so that a "$FILLCOL 10" wrongly taken as $fillcol would show up
        // as 10 instead of 72.
        fillcol = 72;
        EXPECT_EQ(docmd(line), STATUS_FALSE) << line;
        EXPECT_EQ(message_line().substr(0, 20), "%No such variable as") << line;
        EXPECT_EQ(fillcol, 72);
    }
    EXPECT_EQ(docmd("set % 1"), STATUS_FALSE) << "an empty user name";
    // The first slot is still free, so the refused set did not claim one.
    EXPECT_EQ(uv[0].name[0], 0);
}

TEST_F(Variables, IndirectAssignment) {
    // The opening quote makes the rest of the line a literal string, so %which holds the name
    // "%target" and not that variable's value. &ind then evaluates %which and assigns to the
    // variable it names.
    docmd("set %which \"%target");
    EXPECT_EQ(docmd("set &ind %which 7"), STATUS_TRUE);
    EXPECT_EQ(value_of("%target"), "7");
    docmd("set %which \"$fillcol");
    EXPECT_EQ(docmd("set &indirect %which 33"), STATUS_TRUE);
    EXPECT_EQ(fillcol, 33);
}

TEST_F(Variables, SetAtTheKeyboard) {
    // The first return ends the name and the second the value. At the keyboard the space needs no
    // quotes.
    feed("%k\rvalue one\r");
    EXPECT_EQ(setvar(false, 1), STATUS_TRUE);
    EXPECT_EQ(value_of("%k"), "value one");
    // The abort key is pressed at the value prompt, after the name was accepted, and the old value
    // must survive.
    feed("%k\r\x07");
    EXPECT_EQ(setvar(false, 1), STATUS_ABORT);
    EXPECT_EQ(value_of("%k"), "value one");
    // Only the name is fed, because the argument 5 serves as the value and no second prompt
    // appears.
    feed("$gmode\r");
    EXPECT_EQ(setvar(true, 5), STATUS_TRUE);
    EXPECT_EQ(gmode, 5);
}

// One environment variable: how to prepare the state, the value read, the
// value set, and a check of the state afterwards.
struct EnvCase {
    // Without the leading $; it has to equal the entry of envars at the same position.
    const char* name;
    std::function<void()> prepare;
    const char* read;
    // Pasted unquoted into the "set" line, so a value with a space has to bring its own opening
    // quote, as the "line" case does.
    const char* set;
    // Besides checking, several of these put a global back with std::exchange, so that later cases
    // start from the usual value.
    std::function<bool()> after;
};

// All cases share one editor and run in table order, so an early set shapes later reads. For
// example, $pagelen 20 leaves term.rows at 19, and the single window, less its mode line, then
// reads 18 for $wline.
TEST_F(Variables, EnvironmentTable) {
    auto nothing = [] {};
    auto text3 = [] {
        // The current name is used, not "main", because the cbufname case has renamed the buffer
        // to "other" by the time later cases get here.
        make_buffer(curbp->buf_name, {"ab\tcd", "second", "third"});
        curwp->dot_line = lfirst(curbp);
        curwp->dot_offset = 1;
        curwp->top_line = lfirst(curbp);
    };
    const EnvCase cases[] = {
        {"fillcol", nothing, "72", "40", [] { return fillcol == 40; }},
        {"pagelen", nothing, "24", "20", [] { return term.rows == 19; }},
        {"curcol",
            [&] {
                text3();
                // Just past the tab: a and b fill columns 0 and 1, and the tab runs on to column
                // 8. $lwidth, by contrast, counts the tab as one byte and gives 5.
                curwp->dot_offset = 3;
            },
            "8", "1", [] { return curwp->dot_offset == 1; }},
        {"curline", text3, "1", "3", [] { return dot_text() == "third"; }},
        {"ram", nothing, "0", "5", [] { return envram == 0; }},
        {"flicker", nothing, "FALSE", "TRUE", [] { return flickcode == 1; }},
        {"curwidth", nothing, "80", "60", [] { return term.cols == 60; }},
        {"cbufname", nothing, "main", "other", [] { return !std::strcmp(curbp->buf_name, "other"); }},
        {"cfname", nothing, "", "f.txt", [] { return !std::strcmp(curbp->file_name, "f.txt"); }},
        {"sres", nothing, "NORMAL", "EGA", [] { return true; }},
        {"debug", nothing, "FALSE", "FALSE", [] { return macbug == 0; }},
        // the line's own status, TRUE, is what docmd leaves in cmdstatus
        {"status", [] { cmdstatus = STATUS_FALSE; }, "FALSE", "FALSE",
            [] { return cmdstatus == STATUS_TRUE; }},
        {"palette", nothing, "", "0123", [] { return !std::strcmp(palstr, "0123"); }},
        {"asave", nothing, "256", "100", [] { return gasave == 100; }},
        {"acount", nothing, "256", "9", [] { return gacount == 9; }},
        {"lastkey", [] { lastkey = 'q'; }, "113", "65", [] { return lastkey == 65; }},
        {"curchar", text3, "98", "65", [] { return dot_text() == "aA\tcd" && curwp->dot_offset == 1; }},
        {"discmd", nothing, "TRUE", "FALSE", [] { return discmd == 0; }},
        {"version", nothing, "3.9e", "9", [] { return true; }},
        {"progname", nothing, "Brindlepad", "x", [] { return true; }},
        {"seed", nothing, "0", "77", [] { return seed == 77; }},
        {"disinp", nothing, "TRUE", "FALSE", [] { return disinp == 0; }},
        {"wline", nothing, "18", "18", [] { return curwp->rows == 18; }},
        {"cwline",
            [&] {
                text3();
                // top_line stays on the first line, so the point is on the window's second row and
                // $cwline reads 2.
                curwp->dot_line = lnext(curbp, lfirst(curbp));
            },
            "2", "3", [] { return dot_text() == "third"; }},
        {"target",
            [] {
                curgoal = 6;
                // The check expects this flag in thisflag after the set, so assigning the goal
                // column still counts as a line move.
                lastflag = CMD_LINE_MOVE;
            },
            "6", "9", [] { return curgoal == 9 && thisflag == CMD_LINE_MOVE; }},
        {"search", [] { std::strcpy(pat, "abc"); }, "abc", "xyz",
            [] { return !std::strcmp(pat, "xyz") && !std::strcmp(tap, "zyx"); }},
        {"replace", [] { std::strcpy(rpat, "r"); }, "r", "new", [] { return !std::strcmp(rpat, "new"); }},
        {"match", nothing, "", "x", [] { return patmatch == nullptr; }},
        {"kill", nothing, "", "x", [] { return kbufh == nullptr; }},
        {"cmode", [] { curbp->modes = MODE_WRAP; }, "1", "8", [] { return curbp->modes == MODE_EXACT; }},
        {"gmode", nothing, "0", "64", [] { return gmode == MODE_MAGIC; }},
        {"tpause", nothing, "10", "3", [] { return term.pause == 3; }},
        {"pending", nothing, "FALSE", "TRUE", [] { return value_of("$pending") == "FALSE"; }},
        {"lwidth", text3, "5", "1", [] { return llength(curbp, curwp->dot_line) == 5; }},
        {"line", text3, "ab\tcd", "\"new text", [] { return dot_text() == "new text"; }},
        {"gflags", nothing, "1", "0", [] { return gflags == 0; }},
        {"rval", nothing, "0", "5", [] { return true; }},
        {"history", nothing, "FALSE", "TRUE", [] { return std::exchange(histflag, 0) == 1; }},
        {"complete", nothing, "FALSE", "TRUE", [] { return std::exchange(compflag, 0) == 1; }},
        {"clipboard", nothing, "FALSE", "TRUE", [] { return clipsent == kchanges && std::exchange(clipboard, 0) == 1; }},
        {"syntax", nothing, "", "c", [] { return !std::strcmp(syntax_name(syntax_language(curbp)), "c"); }},
        {"color", nothing, "TRUE", "FALSE", [] { return std::exchange(syncolor, 1) == 0; }},
        {"faces", nothing,
            "comment=6 string=2 escape=1 number=1 constant=1 keyword=5,bold type=4,bold "
            "function=default,bold "
            "title=default,bold",
            "comment=blue,underline",
            [] {
                // Takes the face the set produced and restores the default in one step, before the
                // comparison.
                Face was = std::exchange(syntax_faces[SF_COMMENT], Face {6, COLOR_DEFAULT, 0});
                return was == Face {4, COLOR_DEFAULT, FACE_UNDERLINE};
            }},
    };
    // The loop indexes cases up to NEVARS, so a new environment variable needs an entry here, at
    // its place in envars. A mismatch stops the test before anything is read.
    ASSERT_EQ(sizeof cases / sizeof cases[0], static_cast<size_t>(NEVARS));
    for (int i = 0; i < NEVARS; i++) {
        const EnvCase& c = cases[i];
        ASSERT_STREQ(c.name, envars[i]) << "table order";
        c.prepare();
        std::string ref = std::string("$") + c.name;
        EXPECT_EQ(value_of(ref), c.read) << c.name;
        std::string line = "set " + ref + " " + c.set;
        EXPECT_EQ(docmd(line.c_str()), STATUS_TRUE) << c.name;
        EXPECT_TRUE(c.after()) << c.name;
        // read-only ones keep reading what they read
        if (!std::strcmp(c.name, "version") || !std::strcmp(c.name, "progname") || !std::strcmp(c.name, "ram")
            || !std::strcmp(c.name, "rval") || !std::strcmp(c.name, "pending")) {
            // Setting one of these still returns STATUS_TRUE, so only a second read shows that the
            // value was ignored.
            EXPECT_EQ(value_of(ref), c.read) << c.name;
        }
        discmd = disinp = 1;
    }
}

TEST_F(Variables, PendingIsTrueWhileKeysWaitOnTheTerminal) {
    // The terminal is stood in for by a pipe on standard input holding one
    // unread byte; standard input is put back afterwards.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Keeps the real standard input, which the dup2 below replaces at descriptor 0.
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    EXPECT_EQ(value_of("$pending"), "FALSE");
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(value_of("$pending"), "TRUE");
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(Variables, WlineResizesTheWindowOfASplitScreen) {
    splitwind(false, 1);
    int before = curwp->rows;
    EXPECT_EQ(docmd("set $wline 5"), STATUS_TRUE);
    EXPECT_EQ(curwp->rows, 5);
    EXPECT_EQ(value_of("$wline"), "5");
    // Guards against a split that happened to give five rows already, where the set would prove
    // nothing.
    EXPECT_NE(before, 5);
}

TEST_F(Variables, CurcharAtTheEndOfALineJoinsAndNewlineSplits) {
    make_buffer("main", {"ab", "cd"});
    curwp->dot_line = lfirst(curbp);
    // Offset 2 is the end of "ab", where the character under the point is the line break, 10.
    // Replacing it with 88 (X) joins the lines; replacing that X with 10 splits them again at the
    // same place.
    curwp->dot_offset = 2;
    EXPECT_EQ(value_of("$curchar"), "10");
    EXPECT_EQ(docmd("set $curchar 88"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "abXcd\n");
    EXPECT_EQ(curwp->dot_offset, 2);
    EXPECT_EQ(docmd("set $curchar 10"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ab\ncd\n");
    EXPECT_EQ(value_of("$curchar"), "10");
}

TEST_F(Variables, LineChangesOnlyThePointsLine) {
    make_buffer("main", {"one", "two", "three"});
    // The middle line is used so that a change spilling over either neighbour would be seen.
    curwp->dot_line = lnext(curbp, lfirst(curbp));
    gflags = 1;
    EXPECT_EQ(docmd("set $line \"TWO 2\""), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "one\nTWO 2\nthree\n");
    EXPECT_EQ(gflags, 1);
    EXPECT_EQ(dot_text(), "TWO 2");
}

TEST_F(Variables, KillShowsTheFirst127Bytes) {
    std::string text;
    // Byte 126 is 'a' + 126 % 26 = 'w', so the expected 127 bytes end in w.
    for (int i = 0; i < 300; i++) text += static_cast<char>('a' + i % 26);
    for (char c : text) kinsert(c);
    EXPECT_EQ(value_of("$kill"), text.substr(0, 127));
}

TEST_F(Variables, MatchAfterASearch) {
    make_buffer("main", {"find the needle here"});
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    ASSERT_EQ(docmd("search-forward needle"), STATUS_TRUE);
    EXPECT_EQ(value_of("$match"), "needle");
    EXPECT_EQ(value_of("$search"), "needle");
}

TEST_F(Variables, SearchSetFromAMacroIsUsedByTheNextSearch) {
    make_buffer("main", {"alpha beta", "gamma beta"});
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    // In magic mode the dot matches any character, which lets "b.ta" find "beta". The hunts take
    // no pattern of their own and rely on what the set left behind, in both directions.
    curbp->modes |= MODE_MAGIC;
    ASSERT_EQ(docmd("set $search b.ta"), STATUS_TRUE);
    ASSERT_EQ(docmd("hunt-forward"), STATUS_TRUE);
    // "beta" covers offsets 6 to 9. The forward hunt stops just after it, at 10, and the backward
    // one at its start, 6.
    EXPECT_EQ(curwp->dot_offset, 10);
    ASSERT_EQ(docmd("hunt-backward"), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 6);
}

TEST_F(Variables, DebugTraceOfAnAssignment) {
    macbug = true;
    // The trace waits for a key after showing status, name and value; any key but the abort key
    // lets the line go on. The % in the value must come through as plain text.
    feed("x");
    EXPECT_EQ(docmd("set %p 50%"), STATUS_TRUE);
    EXPECT_EQ(message_line(), "(((TRUE:%p:50%)))");
    EXPECT_EQ(value_of("%p"), "50%");
    feed("\x07");
    EXPECT_EQ(docmd("set %q 1"), STATUS_FALSE) << "the abort key stops, after assigning";
    EXPECT_EQ(message_line(), "[Macro aborted]");
    EXPECT_EQ(value_of("%q"), "1");
}

}  // namespace

// Every number a macro can put into a variable is taken safely: the
// extremes of an int, set and then used by the commands that read them,
// overflow nothing (the sanitizer build checks) and leave a working editor.
TEST_F(Variables, ExtremeNumbersAreSafeEverywhere) {
    const char* const vars[] = {"fillcol", "pagelen", "curcol", "curline", "curwidth", "sres", "asave",
        "acount", "lastkey", "curchar", "seed", "wline", "cwline", "target", "cmode", "gmode", "gflags"};
    const char* const values[] = {"-2147483648", "2147483647", "-1", "0"};
    // Run after every set, so that the stored number reaches movement, filling, the random
    // function and the reads that compute from it.
    const char* const uses[] = {"next-line", "previous-line", "forward-character", "fill-paragraph",
        "set %r &rnd 100", "set %v $curcol", "set %v $curline", "set %v $cwline", "set %v $acount",
        "set %v $lwidth", "newline", "wrap-word", "next-word"};
    for (const char* var : vars) {
        for (const char* value : values) {
            SCOPED_TRACE(std::string(var) + " " + value);
            // Rebuilt each round because the commands below edit the text. The empty line is there
            // as an edge case for them.
            make_buffer("main", {"some text here", "and a second line of it", "", "third"}, 0);
            curwp->dot_line = lfirst(curbp);
            curwp->dot_offset = 0;
            // Autosave and wrapping are on so that the characters typed through execute put
            // gacount and fillcol to use.
            curbp->modes = MODE_ASAVE | MODE_WRAP;
            // The status is ignored, as a refused value is acceptable here; what counts is that
            // the editor carries on.
            docmd((std::string("set $") + var + " " + value).c_str());
            for (const char* use : uses) docmd(use);
            execute('x', false, 1);
            execute(' ', false, 1);
            // put back what a later case relies on
            fillcol = 72;
            gasave = gacount = 256;
            curbp->modes = 0;
            gmode = 0;
            gflags = 1;
            docmd("set $pagelen 24");
            docmd("set $curwidth 80");
        }
    }
    // After all the rounds the editor must still accept an ordinary command.
    EXPECT_EQ(docmd("insert-string ok"), STATUS_TRUE);
}
