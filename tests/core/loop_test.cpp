// The command loop's numeric argument, execute's self-insert rules, and
// leaving the editor.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "core_support.h"
#include "state/lines.h"
#include "editor/loop/main.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Follows a typed key through the command loop to the command it runs, then covers the ways out of
// the editor. run_loop drives whole key sequences, while execute is called directly where the
// flags around one command must be set first. The probe command records the argument and count it
// was given. Cases that end the process run inside EXPECT_EXIT, in a child, so the parent's editor
// stays as it was.
constexpr int PROBE_KEY = KEY_CTLX | 'Q';  // ^XQ, unbound by default

// Where no argument is typed, has_arg is false and the count is 1, so a command can tell a bare
// call from an explicit ^U 1.
struct ArgCase {
    const char* typed;  // key spellings, the probe key ^XQ last
    int has_arg;
    int count;
};

// Types each case with the probe bound to `key` and checks that the probe ran
// once with the argument expected.
template <size_t N>
void expect_arguments(int key, const ArgCase (&cases)[N]) {
    // The editor starts once for the whole table, so an argument that leaked from one row into the
    // next would show up as a wrong count.
    start_editor();
    add_binding(key, probe);
    for (const auto& c : cases) {
        probe_calls = {};
        run_loop(keys(c.typed));
        EXPECT_EQ(probe_calls.calls, 1) << c.typed;
        EXPECT_EQ(probe_calls.has_arg, c.has_arg) << c.typed;
        EXPECT_EQ(probe_calls.count, c.count) << c.typed;
    }
}

// Each further ^U multiplies by 4, giving 4, 16, 64, and ^U 2 ^U gives 8. The first digit replaces
// the 4, later ones append. A lone minus counts as -1 after ^U but as 0 after meta.
TEST(NumericArgument, Table) {
    const ArgCase cases[] = {
        {"^XQ", false, 1},
        {"^U ^XQ", true, 4},
        {"^U ^U ^XQ", true, 16},
        {"^U ^U ^U ^XQ", true, 64},
        {"^U 5 ^XQ", true, 5},
        {"^U 1 2 ^XQ", true, 12},
        {"^U - ^XQ", true, -1},
        {"^U - 3 ^XQ", true, -3},
        {"^U 0 ^XQ", true, 0},
        {"^U 2 ^U ^XQ", true, 8},
        {"M-5 ^XQ", true, 5},
        {"M-1 2 ^XQ", true, 12},
        {"M-- 3 ^XQ", true, -3},
        {"M-- ^XQ", true, 0},
        {"M-5 ^U ^XQ", true, 4},  // the repeat key discards the meta digits
        {"M-0 ^XQ", true, 0},
    };
    expect_arguments(PROBE_KEY, cases);
}

// A minus is a sign only as the first key of the argument. In "^U - -" the first one makes -1 and
// the second runs the command.
TEST(NumericArgument, AMinusAfterTheArgumentIsTheCommandKey) {
    const ArgCase cases[] = {
        {"^U 3 -", true, 3},
        {"M-5 -", true, 5},
        {"^U - -", true, -1},
    };
    expect_arguments('-', cases);
}

// Twenty factors of 4 would be 2 to the 40th, beyond a 32-bit int; the count stays at 256, the
// value after four.
TEST(NumericArgument, RepeatedUDoesNotOverflow) {
    start_editor();
    add_binding(PROBE_KEY, probe);
    std::string typed;
    for (int i = 0; i < 20; i++) typed += "^U ";
    run_loop(keys(typed + "^XQ"));
    EXPECT_EQ(probe_calls.count, 256);
}

// The number stops growing at nine digits, since a tenth 9 would pass 2,147,483,647, the largest
// 32-bit int. Further digits are swallowed and do not become commands.
TEST(NumericArgument, LongDigitStringsDoNotOverflow) {
    start_editor();
    add_binding(PROBE_KEY, probe);
    run_loop(keys("^U 9 9 9 9 9 9 9 9 9 9 9 9 ^XQ"));
    EXPECT_EQ(probe_calls.count, 999999999);
    run_loop(keys("M-9 9 9 9 9 9 9 9 9 9 9 9 ^XQ"));
    EXPECT_EQ(probe_calls.count, 999999999);
}

struct ShownCase {
    const char* typed;  // keys typed before the loop runs out of input
    const char* shown;  // the message line
};

// No command key follows, so the argument is still on display when the input ends. "M--" shows no
// number yet, where "^U -" already shows -1.
TEST(NumericArgument, ShownWhileTyped) {
    const ShownCase cases[] = {
        {"^U", "Arg: 4"},
        {"^U ^U", "Arg: 16"},
        {"^U 7", "Arg: 7"},
        {"^U -", "Arg: -1"},
        {"^U - 2", "Arg: -2"},
        {"M--", "Arg:"},
        {"M-- 3", "Arg: -3"},
        {"M-4 2", "Arg: 42"},
    };
    start_editor();
    for (const auto& c : cases) {
        run_loop(keys(c.typed));
        EXPECT_EQ(message_line(), c.shown) << c.typed;
    }
}

TEST(Execute, UnboundControlKeyRingsAndSaysSo) {
    start_editor();
    // Set to something other than 0 first, so the check at the end proves that an unbound key
    // clears it.
    lastflag = CMD_KILL;
    EXPECT_EQ(execute(PROBE_KEY, false, 1), STATUS_FALSE);
    EXPECT_EQ(rec().beeps, 1);
    EXPECT_EQ(message_line(), "[Key not bound]");
    EXPECT_EQ(lastflag, 0);
}

// Zero succeeds and a negative count fails, but neither inserts text nor rings the bell.
TEST(Execute, CountOfZeroOrLessInsertsNothing) {
    start_editor();
    lastflag = CMD_LINE_MOVE;
    EXPECT_EQ(execute('a', true, 0), STATUS_TRUE);
    EXPECT_EQ(lastflag, 0);
    EXPECT_EQ(execute('a', true, -2), STATUS_FALSE);
    EXPECT_EQ(buffer_text(), "");
    EXPECT_EQ(rec().beeps, 0);
}

TEST(Execute, BoundKeySetsLastflagFromThisflag) {
    start_editor();
    add_binding(PROBE_KEY, [](int, int) -> int {
        EXPECT_EQ(thisflag, 0);
        thisflag = CMD_KILL;
        return STATUS_ABORT;
    });
    // A stale value that the handler must not see: execute clears thisflag before the call and
    // copies it to lastflag afterwards, even when the command returns STATUS_ABORT.
    thisflag = CMD_LINE_MOVE;
    EXPECT_EQ(execute(PROBE_KEY, false, 1), STATUS_ABORT);
    EXPECT_EQ(lastflag, CMD_KILL);
}

// The hook's table entry is swapped for one that sets thisflag. The probe then has to find
// lastflag as it was before the hook ran.
TEST(Execute, CommandHookDoesNotDisturbTheCommandFlags) {
    start_editor();
    for (int i = 0; keytab[i].fn; i++)
        if (keytab[i].code == HOOK_COMMAND)
            keytab[i].fn = [](int, int) -> int {
                thisflag = CMD_KILL;
                return STATUS_TRUE;
            };
    add_binding(PROBE_KEY, [](int, int) -> int {
        EXPECT_EQ(lastflag, CMD_LINE_MOVE);
        return STATUS_TRUE;
    });
    lastflag = CMD_LINE_MOVE;
    run_loop(keys("^XQ"));
}

TEST(Execute, InsertsCountCopies) {
    start_editor();
    // The count belongs to the x alone; the y after it goes in once.
    run_loop(keys("^U 3 x y"));
    EXPECT_EQ(buffer_text(), "xxxy\n");
}

struct OverCase {
    const char* what;
    std::string text;   // the line before
    int offset;         // point offset
    std::string after;  // the line after typing "a"
};

// A tab is overwritten only where it fills a single column. At offset 3 it spans columns 3 to 7,
// so the letter goes in before it; at offsets 7 and 15 it is one column wide and is replaced.
TEST(Execute, OverwriteModeTable) {
    const OverCase cases[] = {
        {"replaces the character under the point", "xyz", 1, "xaz"},
        {"appends at the end of the line", "xyz", 3, "xyza"},
        {"appends at the end of a line with a line after it", "xyz\nnext", 3, "xyza\nnext"},
        {"keeps a tab at offset 0", "\tb", 0, "a\tb"},
        {"keeps a tab at offset 3", "abc\td", 3, "abca\td"},
        {"overwrites a tab at offset 7", "1234567\tX", 7, "1234567aX"},
        {"overwrites a tab at offset 15", "123456789012345\tX", 15, "123456789012345aX"},
    };
    start_editor();
    for (const auto& c : cases) {
        curbp->flags &= ~BUF_CHANGED;
        ASSERT_EQ(bclear(curbp), STATUS_TRUE);
        // Overwrite mode stays off while linstr builds the line and comes on just before the key
        // under test.
        curbp->modes &= ~MODE_OVER;
        ASSERT_EQ(linstr(c.text.c_str()), STATUS_TRUE);
        // Building the text moves the point, so it is put back on the first line; the row with two
        // lines depends on this.
        curwp->dot_line = lfirst(curbp);
        curwp->dot_offset = c.offset;
        curbp->modes |= MODE_OVER;
        EXPECT_EQ(execute('a', false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ(buffer_text(), c.after + "\n") << c.what;
    }
}

// With a period of 3, five copies of a from one key count once: 3 to 2. The empty insertion leaves
// 2, c makes 1, and d brings the save and sets the counter back to 3.
TEST(Execute, AutoSaveCountsCommandsNotCharacters) {
    start_editor();
    curbp->modes |= MODE_ASAVE;
    gasave = gacount = 3;
    execute('a', true, 5);
    EXPECT_EQ(gacount, 2);
    execute('b', true, 0);  // an empty insertion is no typed key
    EXPECT_EQ(gacount, 2);
    execute('c', false, 1);
    EXPECT_EQ(gacount, 1);
    execute('d', false, 1);  // the save is due: the counter starts again
    EXPECT_EQ(gacount, 3);
    EXPECT_EQ(buffer_text(), "aaaaacd\n");
}

TEST(Execute, ViewModeRefusesTheInsertionWithoutWrapping) {
    start_editor();
    // Static so that the captureless lambda below can reach it; a capture would prevent its use as
    // a function pointer.
    static int wraps = 0;
    for (int i = 0; keytab[i].fn; i++)
        if (keytab[i].code == HOOK_WRAP)
            keytab[i].fn = [](int, int) -> int {
                wraps++;
                return STATUS_TRUE;
            };
    fillcol = 2;
    curbp->modes |= MODE_WRAP;
    run_loop("abcd");
    run_loop(" ");
    EXPECT_EQ(wraps, 1);
    curbp->modes |= MODE_VIEW;
    // In VIEW mode the blank is refused before the wrap hook is reached, so both the count and the
    // text stay as they were.
    run_loop(" ");
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(buffer_text(), "abcd \n");
}

TEST(Refusals, Messages) {
    start_editor();
    EXPECT_EQ(rdonly(), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(resterr(), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
    EXPECT_EQ(rec().beeps, 2);
}

TEST(Refusals, AbortStopsAKeyboardMacro) {
    start_editor();
    // Set by hand rather than through ctlxlp, so that ctrlg alone accounts for the change to
    // KBD_STOP.
    kbdmode = KBD_RECORD;
    EXPECT_EQ(ctrlg(false, 1), STATUS_ABORT);
    EXPECT_EQ(kbdmode, KBD_STOP);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(rec().beeps, 1);
}

TEST(Quit, ExitsWithTheArgumentOrZeroAskingOnlyForVisibleChanges) {
    struct Case {
        const char* what;
        // The address of the global pointer, not its value: the table is built before start_editor
        // runs, and the buffer is looked up only when a case uses it.
        Buffer** changed;  // the buffer marked changed, or null
        bool has_arg;
        // Becomes the exit status only together with has_arg; without an argument the count of 1
        // is passed but the status is 0.
        int count;
        const char* typed;  // the answers waiting
        int status;         // the exit status
    };
    const Case cases[] = {
        {"the argument is the status, nothing asked", &curbp, true, 3, "", 3},
        {"no argument, nothing changed", nullptr, false, 1, "", 0},
        {"a changed buffer, answered yes", &curbp, false, 1, "Y", 0},
        {"only an invisible buffer changed", &blistp, false, 1, "", 0},
    };
    start_editor();
    for (const Case& c : cases) {
        // the buffer is marked and the answers queued in the child only, so
        // every case starts from the same editor
        EXPECT_EXIT(
            {
                if (c.changed) (*c.changed)->flags |= BUF_CHANGED;
                feed(c.typed);
                quit(c.has_arg, c.count);
            },
            testing::ExitedWithCode(c.status), "")
            << c.what;
    }
}

// Both calls return instead of exiting, so they run in the test process itself. The buffer stays
// marked as changed, so the second quit asks again and ^G aborts it.
TEST(Quit, ChangedBufferAsksAndNoKeepsTheEditor) {
    start_editor();
    curbp->flags |= BUF_CHANGED;
    feed("xn");  // x is ignored, n answers no
    EXPECT_EQ(quit(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "");
    feed("\x07");
    EXPECT_EQ(quit(false, 1), STATUS_ABORT);
}

// The test process itself survives the SIGTERM, because the handler stores the number and returns.
TEST(Signals, HandlerOnlyRecordsTheSignal) {
    start_editor();
    install_fatal_signal_handlers();
    std::raise(SIGTERM);
    EXPECT_EQ(pending_signal, SIGTERM);
    // Cleared so that a later turn of the loop in this process does not find the signal and act on
    // it.
    pending_signal = 0;
}

// raise returns after the handler has run, so pending_signal is set when the turn begins. The
// child must then die of that same signal, not exit with a status.
TEST(Signals, LoopEndsWithTheCaughtSignal) {
    start_editor();
    install_fatal_signal_handlers();
    for (int sig : {SIGTERM, SIGQUIT}) {
        EXPECT_EXIT(
            {
                std::raise(sig);
                command_loop_turn();
            },
            testing::KilledBySignal(sig), "")
            << sig;
    }
}

// A SIGHUP while standard input is still open ends the editor by that
// signal; when the terminal itself has hung up, the status is 1 as at end of
// file (the screen tests show that case with a real terminal).
TEST(Signals, HangUpSignalWithTheTerminalStillThereIsReraised) {
    start_editor();
    install_fatal_signal_handlers();
    // The new standard input is put in place in the child only, so the test process keeps its own.
    EXPECT_EXIT(
        {
            int fd = open("/dev/null", O_RDONLY);
            dup2(fd, 0);
            std::raise(SIGHUP);
            command_loop_turn();
        },
        testing::KilledBySignal(SIGHUP), "");
}

TEST(Signals, LostTerminalWithoutSignalExitsWithOne) {
    start_editor();
    EXPECT_EXIT(emergency_exit(), testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// The save that fails concerns a buffer other than the current one, so the test also shows that
// curbp is back where it was after the failure.
TEST(QuickExit, FailedSaveKeepsTheEditorAndTheCurrentBuffer) {
    start_editor();
    Buffer* other = bfind("other", true, 0);
    ASSERT_NE(other, nullptr);
    other->flags |= BUF_CHANGED;  // no file name: its save fails
    Buffer* before = curbp;
    EXPECT_EQ(quickexit(false, 1), STATUS_FALSE);
    EXPECT_EQ(curbp, before);
    EXPECT_EQ(message_line(), "No file name");
}

TEST(QuickExit, SaysWhichBufferItSaves) {
    start_editor();
    Buffer* other = bfind("other", true, 0);
    ASSERT_NE(other, nullptr);
    // The directory does not exist, so the save fails and quickexit returns, leaving the recorded
    // output to be examined.
    std::snprintf(other->file_name, sizeof other->file_name, "%s", "/nonexistent-dir/o.txt");
    other->flags |= BUF_CHANGED;
    // Forgets the output of the start, so the text gathered below comes from quickexit alone.
    clear_ops();
    EXPECT_NE(quickexit(false, 1), STATUS_TRUE);
    std::string sent;
    // Joins the text of the "put " operations, cutting off that four-character tag, so a message
    // sent in several pieces is still found whole.
    for (const auto& op : rec().ops)
        if (op.rfind("put ", 0) == 0) sent += op.substr(4);
    EXPECT_NE(sent.find("[Saving /nonexistent-dir/o.txt]"), std::string::npos) << sent;
    // A newline in the message would show up either raw or as ^J, so both forms are ruled out.
    EXPECT_EQ(sent.find('\n'), std::string::npos);
    EXPECT_EQ(sent.find("^J"), std::string::npos);
}

// The child writes the file and exits with 0. Its changes to memory are lost to the parent, but
// the file on disk remains for the last check.
TEST(QuickExit, SavesChangedBuffersThenExits) {
    start_editor();
    std::string path = make_temp_dir() + "/saved.txt";
    std::snprintf(curbp->file_name, sizeof curbp->file_name, "%s", path.c_str());
    ASSERT_EQ(linstr("kept"), STATUS_TRUE);
    EXPECT_EXIT(quickexit(false, 1), testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(path), "kept\n");
}

}  // namespace
