// The directive interpreter: !if/!else/!endif, !while/!break/!endwhile,
// !goto and labels, !return, !force, failures and their messages, storing
// and running macros, procedures, buffers and command files.
#include <gtest/gtest.h>

#include "editor/loop/bind.h"
#include "editor/loop/startup.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "macro_support.h"
#include "screen/display.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/window.h"

namespace {

// Feeds short scripts to the macro interpreter and compares the status returned, the text
// inserted, the message line and the interpreter's globals. Many tests use run_macro, which loads
// a script into a buffer named [test] and runs it with dobuf, while the inserted text lands in the
// current buffer, where buffer_text reads it. Others go through docmd for one command line, the
// cbuf functions for a numbered macro, or dofile for a command file. The storing and tracing flags
// and the % variables are globals that outlive a run, so later steps in a test build on earlier
// ones.
class Directives : public ::testing::Test {
protected:
    void SetUp() override {
        start_editor();
        varinit();
    }
};

// Macros run once on an emptied buffer, with the text they leave. No two
// cases use the same variable, so none sees another's.
TEST_F(Directives, SmallMacrosTable) {
    // The !goto case, traced: an unset %x reads as ERROR, so the first pass inserts x, sets %x and
    // jumps back below *first; the second pass inserts x again, finds %x is 1, skips to !endif and
    // goes on past *second to insert y, giving xxy.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* text;
    } cases[] = {
        {"!if true", {"!if &equ 1 1", "insert-string a", "!else", "insert-string b", "!endif"}, "a\n"},
        {"!if false", {"!if &equ 1 2", "insert-string a", "!else", "insert-string b", "!endif"}, "b\n"},
        {"a false !while skips past its end",
            {"!while FALSE", "insert-string never", "!while TRUE", "!endwhile", "!endwhile",
                "insert-string after"},
            "after\n"},
        {"!goto without a label goes after the first label",
            {"*first", "insert-string x", "!if &seq %x ERROR", "  set %x 1", "  !goto", "!endif", "*second",
                "insert-string y"},
            "xxy\n"},
        {"!return",
            {"insert-string a", "!if FALSE", "!return", "!endif", "insert-string b", "!return",
                "insert-string c"},
            "ab\n"},
        {"longer directive words match by prefix",
            {"set %i 0", "!whilex &les %i 2", "insert-string w", "set %i &add %i 1", "!endwhile2",
                "!ifdef FALSE", "insert-string no", "!endifx"},
            "ww\n"},
        {"comments and blank lines", {"; a comment", "", "   ", "\t; indented comment", "insert-string ok"},
            "ok\n"},
        {"macros running macros",
            {"2 store-macro", "insert-string <", "!if TRUE", "execute-macro-3", "!endif", "insert-string >",
                "!endm", "3 store-macro", "!while FALSE", "!endwhile", "insert-string 3", "!endm",
                "execute-macro-2"},
            "<3>\n"},
    };
    for (const auto& c : cases) {
        make_buffer("main", {});
        // The emptied buffer has no text line, so the window is put on the header line at offset
        // 0. Without this the insertions of one case could follow on from where the last case left
        // the point.
        curwp->dot_line = curwp->top_line = lheader(curbp);
        curwp->dot_offset = 0;
        EXPECT_EQ(run_macro(c.lines), STATUS_TRUE) << c.what;
        EXPECT_EQ(buffer_text(), c.text) << c.what;
        // Skipped and nested directives, and a run cut short by !return, must leave the level at
        // 0. It is a global, so a remainder would carry into the next case.
        EXPECT_EQ(execlevel, 0) << c.what;
    }
}

// The inner !else and !endif inside the false branch must be paired with the inner !if. If the
// skipper took that inner !else for the outer one, 2 would be inserted. As it is, the outer !else
// runs 4, the true &les 1 2 gives 5 and skips 6, and 7 follows the last !endif.
TEST_F(Directives, NestedIfInsideAFalseIfIsSkippedWhole) {
    EXPECT_EQ(run_macro({
                  "!if FALSE",
                  "  !if TRUE",
                  "    insert-string 1",
                  "  !else",
                  "    insert-string 2",
                  "  !endif",
                  "  insert-string 3",
                  "!else",
                  "  insert-string 4",
                  "  !if &les 1 2",
                  "    insert-string 5",
                  "  !else",
                  "    insert-string 6",
                  "  !endif",
                  "!endif",
                  "insert-string 7",
              }),
        STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "457\n");
}

// For %i of 1, 2 and 3 the inner loop writes two dots and breaks once %j is 2. The inner condition
// is constantly TRUE, so !break is its one way out. Had !break left both loops, the text would be
// "1..end".
TEST_F(Directives, WhileCountsAndBreakLeavesOnlyTheInnerLoop) {
    EXPECT_EQ(run_macro({
                  "set %i 1",
                  "!while &les %i 4",
                  "  insert-string %i",
                  "  set %j 0",
                  "  !while TRUE",
                  "    !if &equ %j 2",
                  "      !break",
                  "    !endif",
                  "    insert-string .",
                  "    set %j &add %j 1",
                  "  !endwhile",
                  "  set %i &add %i 1",
                  "!endwhile",
                  "insert-string end",
              }),
        STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "1..2..3..end\n");
}

// The indented *start is not taken as a label, or "wrong" would be inserted. The search goes on to
// *startagain, which matches because it begins with the name sought. The jump repeats while %n is
// below 3, so the body runs three times and inserts 1, 2 and 3.
TEST_F(Directives, GotoFindsALabelByPrefixAtTheLineStartOnly) {
    EXPECT_EQ(run_macro({
                  "set %n 0",
                  "!goto start",
                  "  *start",
                  "insert-string wrong",
                  "*startagain",
                  "set %n &add %n 1",
                  "insert-string %n",
                  "!if &les %n 3",
                  "  !goto start",
                  "!endif",
              }),
        STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "123\n");
}

TEST_F(Directives, ForceCarriesOnAndFailureStopsAtTheFailingLine) {
    make_buffer("main", {"ab"});
    // With the point at the very start of the text, backward-character has nowhere to go and
    // fails, which is the failure !force has to swallow.
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    Buffer* bp = make_buffer("[test]", {"!force backward-character", "set %s $status", "insert-string x"});
    // The forced command's failure does not end the run, yet $status on the next line still
    // reports it as FALSE. That line must come directly after the forced one, before another
    // command sets a new status.
    EXPECT_EQ(dobuf(bp), STATUS_TRUE);
    EXPECT_EQ(value_of("%s"), "FALSE");
    EXPECT_EQ(buffer_text(), "xab\n");

    bp = make_buffer("[test]", {"insert-string y", "9 backward-character", "insert-string z"});
    // Without !force the same kind of failure ends the run: the point stands at offset 2 after y,
    // too near the start for a move of 9, so z is not inserted.
    EXPECT_EQ(dobuf(bp), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), "xyab\n") << "the point went back to the start";
    // The macro buffer's own dot is left at the start of the line that failed, here the second of
    // three, so the place can be found afterwards.
    EXPECT_EQ(lnumber(bp, bp->dot_line), 2) << "the failing line";
    EXPECT_EQ(bp->dot_offset, 0);
    EXPECT_EQ(cmdstatus, STATUS_FALSE);
}

TEST_F(Directives, FailureInAShownBufferMovesItsWindows) {
    // Flags of 0 make this a visible buffer, unlike the helper's invisible default, because the
    // test needs it shown in a window.
    Buffer* bp = make_buffer("macro", {"insert-string ok", "no-such-command", "insert-string no"}, 0);
    splitwind(false, 1);
    // The split may put the new window after or before the current one. If there is none after,
    // the head of the window list is the other one.
    Window* other = curwp->next ? curwp->next : wheadp;
    Window* here = curwp;
    // swbuffer acts on the current window, so the other window is made current just for that call.
    // curwp and curbp are changed and restored as a pair; otherwise the macro would insert its
    // text into its own buffer instead of main.
    curwp = other;
    curbp = other->buffer;
    swbuffer(bp);
    curwp = here;
    curbp = here->buffer;
    EXPECT_EQ(dobuf(bp), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such Function]");
    // A window keeps a dot of its own, apart from the buffer's, so the failing line has to be set
    // in the window as well. WIN_HARD then marks that window for redrawing.
    EXPECT_EQ(lnumber(bp, other->dot_line), 2);
    EXPECT_TRUE(other->flags & WIN_HARD);
}

// A script and the exact message it should end with. The two tests using this type differ in how
// much text the script may leave: none when loops are checked beforehand, "a" when the fault shows
// up during the run.
struct ErrorCase {
    std::vector<std::string> lines;
    std::string message;
};

// Loops are paired up in a scan of the whole script before execution begins, so even the harmless
// first line must not run. In the third case one !endwhile closes the inner !while and the outer
// one stays open. The buffer needs no reset between cases, as nothing gets inserted.
TEST_F(Directives, ErrorMessagesStopBeforeAnyLineRuns) {
    const ErrorCase cases[] = {
        {{"insert-string a", "!break"}, "%!BREAK outside of any !WHILE loop"},
        {{"insert-string a", "!endwhile"}, "%!ENDWHILE with no preceding !WHILE in '[test]'"},
        {{"insert-string a", "!while TRUE", "!while TRUE", "!endwhile"},
            "%!WHILE with no matching !ENDWHILE in '[test]'"},
        // counted even where it would be skipped
        {{"insert-string a", "!if FALSE", "  !while TRUE", "!endif"},
            "%!WHILE with no matching !ENDWHILE in '[test]'"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(run_macro(c.lines), STATUS_FALSE);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(buffer_text(), "") << c.message;
    }
}

// These scripts pass the loop scan and fail only when the line is reached, so "a" is inserted but
// "b" is not. The first case shows that directive words are case-sensitive: !IF is not !if. The
// last shows that an indented label cannot be a !goto target.
TEST_F(Directives, ErrorMessagesWhileRunning) {
    const ErrorCase cases[] = {
        {{"insert-string a", "!IF TRUE", "insert-string b"}, "%Unknown Directive"},
        // the while scan counts "!wh" as a loop; running, it is no directive
        {{"insert-string a", "!wh", "!endwhile"}, "%Unknown Directive"},
        {{"insert-string a", "!goto nowhere", "insert-string b"}, "%No such label"},
        {{"insert-string a", "  *nowhere", "!goto nowhere"}, "%No such label"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(run_macro(c.lines), STATUS_FALSE);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(buffer_text(), "a\n") << c.message;
        // The failed script has left its "a" behind, so the buffer is emptied and the point put
        // back before the next case expects exactly one "a".
        make_buffer("main", {});
        curwp->dot_line = curwp->top_line = lheader(curbp);
        curwp->dot_offset = 0;
    }
}

// Lines between store-macro and !endm are copied instead of executed, without their leading blanks
// and without comments or empty lines. Directives such as !if are copied too, to take effect when
// the macro runs. After !endm the script executes normally again.
TEST_F(Directives, StoreMacroFromACommandFileAndRunIt) {
    EXPECT_EQ(run_macro({"1 store-macro", "   insert-string m", "\t!if TRUE", "; not stored", "",
                  "insert-string n", "!endm", "insert-string after"}),
        STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "after\n") << "the stored lines did not run";
    // !endm has to switch storing off, or "after" would have gone into the macro.
    EXPECT_EQ(mstore, false);
    Buffer* mp = bfind("[Macro 01]", false, 0);
    ASSERT_NE(mp, nullptr);
    EXPECT_TRUE(mp->flags & BUF_INVISIBLE);
    // Filling a macro buffer must not leave it marked as modified.
    EXPECT_FALSE(mp->flags & BUF_CHANGED);
    std::vector<std::string> want = {"insert-string m", "!if TRUE", "insert-string n"};
    EXPECT_EQ(lines_of(mp), want);

    // An unbalanced stored !if is fine: run it and the !if is still open
    // only for the run.
    EXPECT_EQ(cbuf1(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "aftermn\n");
    // An argument repeats the macro: 2 adds "mn" twice. An argument of 0, below, runs it no times
    // and still counts as success.
    EXPECT_EQ(docmd("2 execute-macro-1"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "aftermnmnmn\n");
    EXPECT_EQ(docmd("0 execute-macro-1"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "aftermnmnmn\n");
}

// Storing under a number in use starts from an empty buffer; if lines were added to the old ones,
// running it would insert "oldnew". 40 is also the highest macro number accepted.
TEST_F(Directives, StoreReplacesTheOldText) {
    run_macro({"40 store-macro", "insert-string old", "!endm"});
    run_macro({"40 store-macro", "insert-string new", "!endm"});
    EXPECT_EQ(lines_of(bfind("[Macro 40]", false, 0)), std::vector<std::string> {"insert-string new"});
    EXPECT_EQ(cbuf40(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "new\n");
}

TEST_F(Directives, StoreMacroRefusals) {
    // The first argument tells whether a number was given. When it is false the 1 is not used as a
    // macro number, and the call is refused.
    EXPECT_EQ(storemac(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No macro specified");
    // 0 and 41 lie just outside the accepted range of 1 to 40.
    EXPECT_EQ(storemac(true, 0), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Macro number out of range");
    EXPECT_EQ(storemac(true, 41), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Macro number out of range");
    // A refused call must not turn storing on, or the next script would be stored instead of run.
    EXPECT_EQ(mstore, false);
    EXPECT_EQ(cbuf5(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Macro not defined");
}

// The macro counts its runs in %n. Runs one to three leave the !if false; in the fourth %n is 4,
// so the unknown command is reached and fails. A fifth run would have raised %n to 5.
TEST_F(Directives, RepeatedRunStopsAtTheFirstFailure) {
    run_macro({"7 store-macro", "set %n &add %n 1", "!if &gre %n 3", "no-such-command", "!endif", "!endm"});
    docmd("set %n 0");
    EXPECT_EQ(docmd("5 execute-macro-7"), STATUS_FALSE);
    EXPECT_EQ(value_of("%n"), "4") << "the fourth run failed";
}

// A procedure is a buffer whose name is the given name in brackets, so greet is stored in [greet].
// execute-procedure and run find it the same way: two runs by argument and one by run insert "hi"
// three times.
TEST_F(Directives, Procedures) {
    EXPECT_EQ(run_macro({"store-procedure greet", "insert-string hi", "!endm"}), STATUS_TRUE);
    Buffer* pp = bfind("[greet]", false, 0);
    ASSERT_NE(pp, nullptr);
    EXPECT_TRUE(pp->flags & BUF_INVISIBLE);
    EXPECT_EQ(docmd("2 execute-procedure greet"), STATUS_TRUE);
    EXPECT_EQ(docmd("run greet"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "hihihi\n");
    EXPECT_EQ(docmd("run nobody"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No such procedure");
    // with a numeric argument store-procedure stores a numbered macro
    EXPECT_EQ(run_macro({"3 store-procedure", "insert-string three", "!endm"}), STATUS_TRUE);
    EXPECT_EQ(cbuf3(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "hihihithree\n");
}

TEST_F(Directives, StoreFromTheKeyboardFillsFromTheNextRun) {
    // The queued keys answer the prompt for the procedure's name and must be there before
    // storeproc asks.
    feed("kb\r");
    EXPECT_EQ(storeproc(false, 1), STATUS_TRUE);
    // Called outside a script, storeproc returns with storing still on. The next script's lines
    // therefore go into [kb] until its !endm, and what follows that line is executed.
    EXPECT_EQ(mstore, true);
    EXPECT_EQ(run_macro({"insert-string stored", "!endm", "insert-string ran"}), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ran\n");
    EXPECT_EQ(docmd("run kb"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ranstored\n");
}

// Storing is on when its target buffer is deleted. The next run must notice that the target is
// gone, turn storing off and execute its lines, since writing them to the deleted buffer would
// touch freed memory. The two ASSERTs set up that situation, without which the rest proves
// nothing.
TEST_F(Directives, StoringStopsWhenItsBufferWasDeleted) {
    ASSERT_EQ(storemac(true, 6), STATUS_TRUE);
    ASSERT_EQ(zotbuf(bfind("[Macro 06]", false, 0)), STATUS_TRUE);
    EXPECT_EQ(run_macro({"insert-string ran"}), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "ran\n");
    EXPECT_EQ(mstore, false);
}

TEST_F(Directives, ExecuteBuffer) {
    // The script is kept apart from main, so its three runs insert into main and leave the script
    // unchanged.
    make_buffer("script", {"insert-string s"}, 0);
    EXPECT_EQ(docmd("3 execute-buffer script"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "sss\n");
    EXPECT_EQ(docmd("execute-buffer nothere"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No such buffer");
}

TEST_F(Directives, MacroThatEditsItsOwnRunningLineStops) {
    // The buffer being run is the current one, and the point is on the line
    // that runs: the insertion outgrows the line, which moves elsewhere.
    std::string line = "insert-string " + std::string(40, 'x');
    Buffer* bp = make_buffer("main", {line, "insert-string no"});
    curwp->dot_line = lfirst(bp);
    curwp->dot_offset = 0;
    // The first line is 54 characters long and grows to 94 when 40 x's go in before it. The
    // insertion itself is kept, but the run stops before the second line, because the
    // interpreter's hold on the old line is no longer valid.
    EXPECT_EQ(dobuf(bp), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macro buffer changed while running");
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {std::string(40, 'x') + line, "insert-string no"}));
}

TEST_F(Directives, MacroKeepsItsPlaceWhenLinesComeAndGoAboveIt) {
    // The buffer being run is the current one: each turn of the loop adds
    // or removes a line at its top, so the line running and the loop's own
    // lines are numbered one more or one less after every turn.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        // The complete buffer afterwards, with the script's own lines beside the text it inserted.
        std::vector<std::string> after;
    } cases[] = {
        {"lines added",
            {"set %n 0", "!while &les %n 2", "  set %n &add %n 1", "  beginning-of-file", "  newline",
                "!endwhile", "insert-string done"},
            {"", "done", "set %n 0", "!while &les %n 2", "  set %n &add %n 1", "  beginning-of-file",
                "  newline", "!endwhile", "insert-string done"}},
        {"lines removed",
            {"", "", "set %n 0", "!while &les %n 2", "  set %n &add %n 1", "  beginning-of-file",
                "  delete-next-character", "!endwhile", "insert-string done"},
            {"doneset %n 0", "!while &les %n 2", "  set %n &add %n 1", "  beginning-of-file",
                "  delete-next-character", "!endwhile", "insert-string done"}},
    };
    // When adding, two turns put two empty lines on top and leave the point on the second, where
    // "done" goes. When removing, the two empty lines at the top are deleted one per turn, which
    // leaves the point before "set %n 0" and gives "doneset %n 0". The scripts place the point
    // themselves with beginning-of-file, so it is not set here.
    for (const auto& c : cases) {
        Buffer* bp = make_buffer("main", c.lines);
        EXPECT_EQ(dobuf(bp), STATUS_TRUE) << c.what;
        EXPECT_EQ(lines_of(bp), c.after) << c.what;
        EXPECT_EQ(value_of("%n"), "2") << c.what;
    }
}

TEST_F(Directives, MacroEditedByAProcedureWhileHiddenStops) {
    // The procedure shows the running buffer, outgrows its running line (so
    // the line moves elsewhere) and hides the buffer again before returning.
    std::string pad(40, 'x');
    // The bracketed name makes this buffer the procedure "edit", so the script below can call it.
    make_buffer("[edit]", {"select-buffer script", "insert-string " + pad, "select-buffer main"});
    Buffer* bp = make_buffer("script", {"execute-procedure edit", "insert-string no"}, 0);
    // By the time the procedure returns, main is current again and the script is in no window. The
    // change must therefore be detected from the script buffer itself, not from whether it is on
    // show.
    EXPECT_EQ(dobuf(bp), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macro buffer changed while running");
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {pad + "execute-procedure edit", "insert-string no"}));
    EXPECT_EQ(curbp->buf_name, std::string("main"));
}

// Storing ends at the first !endm, so macro 9 holds three lines, the second being another "9
// store-macro". Running it inserts a, then that line empties the very buffer being run, and the
// run has to stop before reading a line that is gone.
TEST_F(Directives, MacroThatEmptiesItselfStops) {
    run_macro({"9 store-macro", "insert-string a", "9 store-macro", "insert-string b", "!endm"});
    EXPECT_EQ(cbuf9(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macro buffer changed while running");
    EXPECT_EQ(buffer_text(), "a\n");
    // The inner store-macro met no !endm, so storing is still on and aimed at macro 9. Both
    // globals are cleared by hand.
    mstore = false;
    bstore = nullptr;
}

// The macro adds 1 to %depth on entry, so the final value is the number of levels entered: 256 run
// and the next is refused. The second version counts down from 100 and stops calling itself at 0,
// well inside that limit.
TEST_F(Directives, EndlessSelfRunningMacroStops) {
    run_macro({"4 store-macro", "set %depth &add %depth 1", "execute-macro-4", "!endm"});
    docmd("set %depth 0");
    EXPECT_EQ(cbuf4(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macros nested too deeply");
    EXPECT_EQ(value_of("%depth"), "256");
    // a bounded recursion is fine
    run_macro({"4 store-macro", "set %depth &sub %depth 1", "!if &gre %depth 0", "execute-macro-4", "!endif",
        "!endm"});
    docmd("set %depth 100");
    EXPECT_EQ(cbuf4(false, 1), STATUS_TRUE);
    EXPECT_EQ(value_of("%depth"), "0");
}

TEST_F(Directives, VeryLongFunctionChainGivesError) {
    // Nests n calls around a 5; chain(2) gives "insert-string &neg &neg 5".
    auto chain = [](int n) {
        std::string line = "insert-string ";
        for (int i = 0; i < n; i++) line += "&neg ";
        return line + "5";
    };
    // 999 is odd, so the sign ends up flipped and -5 is inserted.
    EXPECT_EQ(run_macro({chain(999)}), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "-5\n");
    // far deeper: the innermost call gives ERROR, which negates to 0
    EXPECT_EQ(run_macro({chain(20000)}), STATUS_TRUE);
    // The second script adds its 0 behind the earlier -5, so this reads as two results, not the
    // number -50.
    EXPECT_EQ(buffer_text(), "-50\n");
}

// Tracing waits for a key at each line: x lets the first line go on, and the meta key lets the
// second run but ends tracing. The third line must then ask for no key, which the empty input
// queue confirms. The percent sign in the text checks that it survives being displayed.
TEST_F(Directives, DebugTraceShowsEachLineAndTheMetaKeyEndsIt) {
    macbug = true;
    feed("x");
    feed("\x1b");  // the meta prefix turns tracing off
    EXPECT_EQ(run_macro({"insert-string 100%", "insert-string b", "insert-string c"}), STATUS_TRUE);
    EXPECT_EQ(macbug, false);
    EXPECT_EQ(buffer_text(), "100%bc\n");
    EXPECT_TRUE(rec().input.empty());

    // The meta key cleared the flag, so it is set again. The queued control-G aborts the run
    // before "d" can be inserted.
    macbug = true;
    feed("\x07");
    EXPECT_EQ(run_macro({"!if TRUE", "insert-string d"}), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Macro aborted]");
    EXPECT_EQ(buffer_text(), "100%bc\n");
    macbug = false;
}

TEST_F(Directives, DebugTraceText) {
    macbug = true;
    update(true);
    feed("\x1b");
    // The trace shows the buffer name, a number and the line without its leading blanks. The
    // percent sign must come out as written.
    EXPECT_EQ(run_macro({"  insert-string 5%"}, "[dbg]"), STATUS_TRUE);
    // the trace stays on the message line until something replaces it
    EXPECT_EQ(message_line(), "<<<[dbg]:0:insert-string 5%>>>");
}

// A command file in a fresh directory.
std::string command_file(const std::string& name, const std::string& text) {
    // The buffer made for a command file is named after the last part of the path, so tests look
    // it up by `name` without the directory.
    std::string path = make_temp_dir() + "/" + name;
    write_file(path, text);
    return path;
}

TEST_F(Directives, CommandFileRunsAndItsBufferGoes) {
    std::string path
        = command_file("cmds.rc", "insert-string from\n!if TRUE\ninsert-string ~\"file~\"\n!endif\n");
    EXPECT_EQ(dofile(path.c_str()), STATUS_TRUE);
    // an escaped quote at the start of a word still makes a string literal
    EXPECT_EQ(buffer_text(), "fromfile\"\n");
    // After a successful run the file's buffer is removed. Since no window showed it, curbp must
    // also be brought back in line with the buffer of the current window.
    EXPECT_EQ(bfind("cmds.rc", false, 0), nullptr);
    EXPECT_EQ(curbp, curwp->buffer);
}

// The macro bound to M-FNR runs as part of reading the file and tries to delete the buffer being
// filled. The deletion must be refused while the read itself goes on, which the inserted "yes"
// shows.
TEST_F(Directives, ReadHookCannotDeleteTheBufferBeingRead) {
    // A command file's buffer is shown in no window while it is read, so
    // deleting it from the read hook freed it under the reader.
    run_macro({"1 store-macro", "delete-buffer $cbufname", "!endm"});
    ASSERT_EQ(docmd("bind-to-key execute-macro-1 M-FNR"), STATUS_TRUE);
    std::string path = command_file("kept.rc", "insert-string yes\n");
    Buffer* before = curbp;
    EXPECT_EQ(dofile(path.c_str()), STATUS_TRUE);
    EXPECT_EQ(curbp, before);
    EXPECT_EQ(buffer_text(), "yes\n");
    EXPECT_EQ(bfind("kept.rc", false, 0), nullptr) << "removed once it has run";
    // Outside a read the same macro deletes a buffer no window shows.
    make_buffer("other", {"x"}, 0);
    // Going to `other` and back leaves main in the window, so `other` has been visited but is no
    // longer shown when it is deleted.
    ASSERT_EQ(docmd("select-buffer other"), STATUS_TRUE);
    ASSERT_EQ(docmd("select-buffer main"), STATUS_TRUE);
    EXPECT_EQ(docmd("delete-buffer other"), STATUS_TRUE);
    EXPECT_EQ(bfind("other", false, 0), nullptr);
}

// A failed file keeps its buffer, visible, in view mode and with the dot on the failing second
// line, so the error can be looked at. As that name stays taken, a second run makes bad.rc0.
TEST_F(Directives, FailingCommandFileStaysInViewMode) {
    std::string path = command_file("bad.rc", "insert-string a\nno-such-thing\ninsert-string b\n");
    EXPECT_EQ(dofile(path.c_str()), STATUS_FALSE);
    Buffer* bp = bfind("bad.rc", false, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->modes, MODE_VIEW);
    EXPECT_FALSE(bp->flags & BUF_INVISIBLE);
    EXPECT_EQ(lnumber(bp, bp->dot_line), 2);
    EXPECT_EQ(buffer_text(), "a\n");
    // a second run gets a buffer of its own
    EXPECT_EQ(dofile(path.c_str()), STATUS_FALSE);
    EXPECT_NE(bfind("bad.rc0", false, 0), nullptr);
}

TEST_F(Directives, ExecuteFile) {
    std::string path = command_file("twice.rc", "insert-string t\n");
    EXPECT_EQ(docmd(("2 execute-file " + path).c_str()), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "tt\n");
    // Clears the message line first, so that the empty text below proves a missing file is refused
    // without a message.
    mlerase();
    EXPECT_EQ(docmd("execute-file /nonexistent/brindle.rc"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "");
}

TEST_F(Directives, StoringFromAFile) {
    std::string path = command_file(
        "store.rc", "1 store-macro\n  insert-string one\n; comment\n  insert-string two\n!endm\n");
    // Storing works line by line from a file as it does from a buffer, with indentation and the
    // comment dropped; nothing is inserted because no line follows !endm.
    EXPECT_EQ(dofile(path.c_str()), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "");
    EXPECT_EQ(lines_of(bfind("[Macro 01]", false, 0)),
        (std::vector<std::string> {"insert-string one", "insert-string two"}));
}

TEST_F(Directives, StartupRunsTheFileFromHome) {
    std::string dir = make_temp_dir();
    write_file(dir + "/.tovikrc", "set %ran home\n");
    // The 1 overwrites an existing HOME, so the file is found in the temporary directory and not
    // in that of the user running the tests. The change lasts for the rest of the process.
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(startup(""), STATUS_TRUE);
    EXPECT_EQ(value_of("%ran"), "home");
}

}  // namespace
