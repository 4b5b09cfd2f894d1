// Work that would never end, or would end the editor, seen from the
// terminal: endless recursion, endless loops and huge counts stop, and a
// hang-up, a terminate signal or a crash during them leaves the user's text
// in emergency copies.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

// A startup file that defines the procedures the tests run.
const char* const procedures = "store-procedure spin\n"
                               "!while TRUE\n"
                               "!endwhile\n"
                               "!endm\n"
                               "store-procedure count\n"
                               "set %i 0\n"
                               "!while TRUE\n"
                               "set %i &add %i 1\n"
                               "!endwhile\n"
                               "!endm\n"
                               "store-procedure self\n"
                               "execute-procedure self\n"
                               "!endm\n";

// An editor on w.txt ("saved") with the procedures, "unsaved " typed.
ScreenOptions editing() {
    return fresh({{"w.txt", "saved\n"}, {"procs.cmd", procedures}}, {"@procs.cmd", "w.txt"});
}

// Types M-x and a command name with its reply; the last Return is sent
// without waiting, as the work it starts does not end by itself.
void start(Screen& s, const std::string& command, const std::string& reply) {
    s.key("M-x");
    s.type(command + "\r" + reply);
    s.send_nowait("\r");
    s.wait_busy();
}

}  // namespace

TEST(Stopping, RecursionOfCommandLinesAndProceduresStops) {
    ScreenOptions o = editing();
    Screen s(o);
    s.type("unsaved ");
    s.key("M-x");
    s.type("execute-procedure\rself\r");
    EXPECT_EQ(s.message_line(), "%Macros nested too deeply");
    s.key("M-x");
    s.type("set\r%c\rexecute-command-line %c\r");
    s.key("M-x");
    s.type("execute-command-line\rexecute-command-line %c\r");
    EXPECT_EQ(s.message_line(), "%Macros nested too deeply");
    EXPECT_FALSE(s.exited());
    EXPECT_EQ(s.row(0), "unsaved saved");
}

TEST(Stopping, EndlessMacroLoopStopsAtTheAbortKey) {
    for (const char* procedure : {"spin", "count"}) {
        SCOPED_TRACE(procedure);
        Screen s(editing());
        s.type("unsaved ");
        start(s, "execute-procedure", procedure);
        s.key("^G");
        EXPECT_EQ(s.message_line(), "[Aborted]");
        // the editor takes keys again, the text as it was
        s.type("x");
        EXPECT_EQ(s.row(0), "unsaved xsaved");
    }
}

TEST(Stopping, HangUpOrTerminateDuringALoopWritesTheCopies) {
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        ScreenOptions o = editing();
        Screen s(o);
        s.type("unsaved ");
        start(s, "execute-procedure", "spin");
        kill(s.pid(), sig);
        int status = s.wait_exit();
        EXPECT_TRUE(status == 128 + sig || (sig == SIGHUP && status == 1)) << status;
        EXPECT_EQ(read_file(o.cwd + "/w.txt.save"), "unsaved saved\n");
        EXPECT_EQ(read_file(o.cwd + "/w.txt"), "saved\n");
    }
}

TEST(Stopping, LostTerminalDuringALoopWritesTheCopies) {
    ScreenOptions o = editing();
    Screen s(o);
    s.type("unsaved ");
    start(s, "execute-procedure", "count");
    s.hangup();
    int status = s.wait_exit();
    EXPECT_TRUE(status == 1 || status == 128 + SIGHUP) << status;
    EXPECT_EQ(read_file(o.cwd + "/w.txt.save"), "unsaved saved\n");
}

TEST(Stopping, HugeCountsStopAtTheAbortKey) {
    // A keyboard macro played two billion times, and thirty million line
    // breaks (that fit in memory, but take a while).
    struct Case {
        const char* setup;   // keys typed first
        const char* starts;  // the keys that start the work, the last one sent without waiting
    } cases[] = {
        {"^X( ^F ^B ^X)", "ESC 2 0 0 0 0 0 0 0 0 0 ^XE"},
        {"", "ESC 3 0 0 0 0 0 0 0 RET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.starts);
        Screen s(editing());
        s.key(c.setup);
        std::string seq = c.starts;
        size_t last = seq.rfind(' ');
        s.key(seq.substr(0, last));
        s.send_nowait(keys(seq.substr(last + 1)));
        s.wait_busy();
        s.key("^G");
        EXPECT_EQ(s.message_line(), "[Aborted]");
        s.key("^A");
        s.type("y");
        EXPECT_EQ(s.cursor_col(), 1) << "takes keys again";
    }
}

TEST(Stopping, CountTooLargeForMemoryLeavesTheTextAlone) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
    for (const char* seq : {"ESC 2 0 0 0 0 0 0 0 0 0 RET", "ESC 2 0 0 0 0 0 0 0 0 0 ^O"}) {
        SCOPED_TRACE(seq);
        // Under an address-space limit of 2 GB, which 2,000,000,000 new
        // lines pass whatever a line costs.
        ScreenOptions o = editing();
        o.args.insert(o.args.begin(), {"-c", "ulimit -v 2000000 && exec \"$0\" \"$@\"", BRINDLEPAD_BIN});
        o.program = "/bin/sh";
        Screen s(o);
        s.type("unsaved ");
        s.key(seq);
        EXPECT_EQ(s.message_line(), "[OUT OF MEMORY]");
        EXPECT_EQ(s.row(0), "unsaved saved");
        EXPECT_EQ(s.row(1), "");
    }
}

TEST(Stopping, CrashWritesTheCopiesAndEndsByTheSignal) {
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        SCOPED_TRACE(sig);
        ScreenOptions o = editing();
        Screen s(o);
        s.type("unsaved ");
        kill(s.pid(), sig);
        EXPECT_EQ(s.wait_exit(), 128 + sig);
        EXPECT_EQ(read_file(o.cwd + "/w.txt.save"), "unsaved saved\n");
        EXPECT_EQ(read_file(o.cwd + "/w.txt"), "saved\n");
    }
}

// A replace over a big text gives way to the abort key and to a terminate
// signal, which leaves the copy, long before its end.
TEST(Stopping, LongReplaceStopsAtTheAbortKeyAndOnASignal) {
    std::string text;
    for (int i = 0; i < 400000; i++) text += "a a a a a a a a a a\n";
    for (const char* command : {"replace-string", "query-replace"}) {
        for (bool signal : {false, true}) {
            SCOPED_TRACE(std::string(command) + (signal ? " SIGTERM" : " ^G"));
            ScreenOptions o = fresh({{"big.txt", text}}, {"big.txt"});
            Screen s(o);
            if (std::string(command) == "replace-string") {
                // From a command line: no ESC ends the replacement, so the
                // abort key that follows cannot join it as a meta key.
                s.key("M-X");
                s.type("execute-command-line\rreplace-string a b");
                s.send_nowait("\r");
            } else {
                s.key("M-^R");
                s.type("a");
                s.key("ESC");
                s.type("b");
                s.key("ESC");
                s.wait_untimed();  // the first question is asked
                s.send_nowait("!");
            }
            s.wait_busy();
            if (signal) {
                kill(s.pid(), SIGTERM);
                EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
                // A signal that came before the first replacement leaves no
                // copy: the text had not changed.
                std::string copy = read_file(o.cwd + "/big.txt.save");
                if (!copy.empty()) {
                    EXPECT_EQ(copy.size(), text.size());
                    EXPECT_EQ(copy.substr(copy.size() - 2), "a\n") << "stopped before the end";
                }
                EXPECT_EQ(read_file(o.cwd + "/big.txt"), text);
                continue;
            }
            s.key("^G");
            EXPECT_EQ(s.message_line(), "[Aborted]");
            s.key("M-> ^P");
            EXPECT_EQ(s.row(s.cursor_row()), "a a a a a a a a a a") << "stopped before the end";
            s.key("M-<");
            s.type("y");
            EXPECT_EQ(s.cursor_col(), 1) << "takes keys again";
        }
    }
}

// A huge counted insert (^U fifteen times: 4^15 x's, a line of 1 GiB) gives
// way to the abort key, keeping what went in, and to a terminate signal,
// which leaves the copy.
TEST(Stopping, HugeCountedInsertStopsAtTheAbortKeyAndOnASignal) {
    for (bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "^G");
        ScreenOptions o = editing();
        Screen s(o);
        s.key("^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U");
        s.send_nowait("x");
        s.wait_busy();
        if (signal) {
            kill(s.pid(), SIGTERM);
            EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
            std::string copy = read_file(o.cwd + "/w.txt.save");
            EXPECT_LT(copy.size(), (size_t(1) << 30) + 7) << "stopped before the end";
            EXPECT_EQ(copy.substr(copy.size() - 6), "saved\n");
            continue;
        }
        s.key("^G");
        EXPECT_EQ(s.message_line(), "[Aborted]");
        s.key("^X =");
        std::string shown = s.message_line();  // "Line 1/2 Col N/M ...": N x's went in
        ASSERT_EQ(shown.substr(0, 13), "Line 1/2 Col ") << shown;
        long n = std::atol(shown.c_str() + 13);
        EXPECT_GT(n, 0) << shown;
        EXPECT_LT(n, 1L << 30) << "stopped before the end";
        s.key("M-<");
        s.type("y");
        EXPECT_EQ(s.cursor_col(), 1) << "takes keys again";
    }
}
