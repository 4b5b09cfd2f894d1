// The termcap driver and the tty: opening and its failures, the capability
// store, raw mode, byte input, waiting keys and the stop/continue signals.
#include <fcntl.h>
#include <pty.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "screen/tcap.h"
#include "screen/termio.h"
#include "state/edef.h"
#include "support/screen.h"

namespace {

// The emergency exit lives above the screen layer: here losing the terminal
// ends the process with status 1, as that exit does.
[[noreturn]] void lost() { std::exit(1); }

const std::string kMinimal = "cup=\\E[%i%p1%d;%p2%dH, cuu1=\\E[A, ";

// An entry named `name` with the given capabilities.
std::string entry(const std::string& name, const std::string& caps) {
    return name + "|test terminal,\n\t" + caps + "\n";
}

// Child-side set-up: the terminal is chosen by TERM (and TERMINFO when
// dir is set), standard output goes where the death test reads (stderr),
// standard input is not a tty.
// In a test's child: sends standard output to an unnamed temporary file
// and returns it, so that what the driver sent can be read back.
int stdout_to_file() {
    char path[] = "/tmp/bpsent.XXXXXX";
    int fd = mkstemp(path);
    unlink(path);
    dup2(fd, 1);
    return fd;
}

// Everything written to the file of stdout_to_file (flushed first).
std::string sent_to(int fd) {
    ttflush();
    std::string got(4096, 0);
    got.resize(static_cast<size_t>(pread(fd, got.data(), got.size(), 0)));
    return got;
}

void child_env(const std::string& dir, const char* termname) {
    if (!dir.empty()) setenv("TERMINFO", dir.c_str(), 1);
    if (termname)
        setenv("TERM", termname, 1);
    else
        unsetenv("TERM");
    unsetenv("LINES");
    unsetenv("COLUMNS");
    dup2(2, 1);
    int fd = open("/dev/null", O_RDONLY);
    dup2(fd, 0);
}

// Opens the terminal in the child and reports what the driver found.
void open_and_report() {
    tcapopen();
    fprintf(stderr, "rows=%d/%d cols=%d/%d margin=%d scroll=%d eol=%d rev=%d\n", term.rows, term.max_rows,
        term.cols, term.max_cols, term.margin, term.scroll_size, eolexist, revexist);
    fflush(stderr);
    _exit(0);
}

TEST(TcapOpen, WithoutTermExitsWithMessage) {
    EXPECT_EXIT(
        {
            child_env("", nullptr);
            tcapopen();
            _exit(0);
        },
        testing::ExitedWithCode(1), "^Environment variable TERM not defined!\n$");
}

TEST(TcapOpen, UnknownTypeExitsWithItsName) {
    std::string dir = compile_terminfo(entry("bp-known", kMinimal + "clear=\\E[H\\E[J, lines#24, cols#80,"));
    EXPECT_EXIT(
        {
            child_env(dir, "bp-nosuchterm");
            tcapopen();
            _exit(0);
        },
        testing::ExitedWithCode(1), "^Unknown terminal type bp-nosuchterm!\n$");
    static const std::string longname(300, 'q');
    EXPECT_EXIT(
        {
            child_env(dir, longname.c_str());
            tcapopen();
            _exit(0);
        },
        testing::ExitedWithCode(1), "^Unknown terminal type " + longname + "!\n$");
    // Control bytes of the name are printed in caret form, C1 bytes as \xHH.
    EXPECT_EXIT(
        {
            child_env(dir,
                "bp\x1b[2J\x9b"
                "1m");
            tcapopen();
            _exit(0);
        },
        testing::ExitedWithCode(1), "^Unknown terminal type bp\\^\\[\\[2J\\\\x9B1m!\n$");
}

TEST(TcapOpen, Vt100HasItsSizeAndDefaults) {
    EXPECT_EXIT(
        {
            child_env("", "vt100");
            open_and_report();
        },
        testing::ExitedWithCode(0), "rows=23/23 cols=80/80 margin=8 scroll=64 eol=1 rev=1");
}

TEST(TcapOpen, ReopenReadsTheSizeAgainAndKeepsAWorkingDescription) {
    EXPECT_EXIT(
        {
            child_env("", "vt100");
            setenv("LINES", "30", 1);
            tcapopen();
            ttclose();
            setenv("LINES", "40", 1);
            setenv("COLUMNS", "100", 1);
            tcapopen();
            ttclose();
            fprintf(stderr, "second=%d/%d ", term.rows, term.cols);
            // The entry can no longer be read: the editor goes on with the old one.
            setenv("TERM", "bp-nosuchterm", 1);
            open_and_report();
        },
        testing::ExitedWithCode(0), "^second=39/100 rows=39/39 cols=100/100 .*eol=1 rev=1\n$");
}

struct EntryCase {
    const char* what;
    std::string caps;
    int status;
    std::string output;  // regular expression over what the child printed
};

// The termcap library supplies 24 x 80 when an entry has no size, so only a
// screen too small for a text row, a mode line and the message line fails.
TEST(TcapOpen, TooFewLinesExitsWithMessage) {
    std::string dir = compile_terminfo(entry("bp-test", kMinimal + "clear=\\E[H\\E[J, cols#80,"));
    EXPECT_EXIT(
        {
            child_env(dir, "bp-test");
            setenv("LINES", "2", 1);
            open_and_report();
        },
        testing::ExitedWithCode(1), "^termcap entry incomplete \\(lines\\)\n$");
}

TEST(TcapOpen, IncompleteAndOversizedEntries) {
    const std::string clear = "clear=\\E[H\\E[J, ";
    const std::string size = "lines#24, cols#80,";
    const std::string cuu1 = "cuu1=\\E[A, ";
    // cup (16 bytes) and cuu1 (3 bytes) with their terminators take 21 bytes,
    // so a clear string of 293 bytes exactly fills the 315-byte store.
    const EntryCase cases[] = {
        {"no ce, no so", kMinimal + clear + size, 0, "rows=23/23 cols=80/80 margin=8 scroll=64 eol=0 rev=0"},
        {"ce and so", kMinimal + clear + "el=\\E[K, smso=\\E[7m, rmso=\\E[27m, " + size, 0, "eol=1 rev=1"},
        {"no cl", kMinimal + size, 1, "^Incomplete termcap entry\n\n$"},
        {"no cm", clear + cuu1 + size, 1, "^Incomplete termcap entry\n\n$"},
        {"no up", clear + "cup=\\E[%i%p1%d;%p2%dH, " + size, 1, "^Incomplete termcap entry\n\n$"},
        {"store exactly full", kMinimal + "clear=" + std::string(293, 'x') + ", " + size, 0, "eol=0 rev=0"},
        {"one byte too many", kMinimal + "clear=" + std::string(294, 'x') + ", " + size, 1,
            "^Terminal description too big!\n\n$"},
        {"far too big", kMinimal + "clear=" + std::string(3000, 'x') + ", " + size, 1,
            "^Terminal description too big!\n\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = compile_terminfo(entry("bp-test", c.caps));
        EXPECT_EXIT(
            {
                child_env(dir, "bp-test");
                open_and_report();
            },
            testing::ExitedWithCode(c.status), c.output);
    }
}

TEST(TcapOutput, ScreenOperationsSendTheEntrysStrings) {
    std::string dir = compile_terminfo(entry(
        "bp-out", kMinimal + "clear=\\E[H\\E[J, el=\\E[K, smso=\\E[7m, rmso=\\E[27m, lines#24, cols#80,"));
    EXPECT_EXIT(
        {
            child_env(dir, "bp-out");
            int fd = stdout_to_file();
            tcapopen();
            tcapmove(2, 5);
            tcaprev(1);
            tcaprev(0);
            tcapeeol();
            tcapeeop();
            tcapbeep();
            bool ok = sent_to(fd) == "\x1b[3;6H\x1b[7m\x1b[27m\x1b[K\x1b[H\x1b[J\x07";
            fprintf(stderr, ok ? "same\n" : "different\n");
            _exit(0);
        },
        testing::ExitedWithCode(0), "^same\n$");
}

// Inserting and deleting characters take the cheapest of the entry's ways,
// and a terminal without them gets no such operation.
TEST(TcapOutput, InsertAndDeleteUseTheCheapestOfTheEntrysStrings) {
    struct Case {
        const char* caps;
        const char* sent;  // after inserting "x", then "xyz", deleting 1, then 3; "none" when absent
    };
    const Case cases[] = {
        {"ich=\\E[%p1%d@, smir=\\E[4h, rmir=\\E[4l, dch1=\\E[P, dch=\\E[%p1%dP,",
            "\x1b[1@x\x1b[3@xyz\x1b[P\x1b[3P"},
        {"smir=\\E[4h, rmir=\\E[4l, dch1=\\E[P,", "\x1b[4hx\x1b[4l\x1b[4hxyz\x1b[4l\x1b[P\x1b[P\x1b[P\x1b[P"},
        {"ich1=\\E[@, dch=\\E[%p1%dP,", "\x1b[@x\x1b[@x\x1b[@y\x1b[@z\x1b[1P\x1b[3P"},
        {"smir=\\E[4h,", "none"},
        {"", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        std::string dir = compile_terminfo(
            entry("bp-ins", kMinimal + "clear=\\E[H\\E[J, " + c.caps + " lines#24, cols#80,"));
        EXPECT_EXIT(
            {
                child_env(dir, "bp-ins");
                int fd = stdout_to_file();
                tcapopen();
                std::string want = c.sent;
                if (want == "none") {
                    fprintf(stderr, term.insert_text || term.delete_chars ? "has them\n" : "same\n");
                    _exit(0);
                }
                term.insert_text("x", 1);
                term.insert_text("xyz", 3);
                term.delete_chars(1);
                term.delete_chars(3);
                std::string got = sent_to(fd);
                fprintf(stderr, got == want ? "same\n" : "different\n");
                _exit(0);
            },
            testing::ExitedWithCode(0), "^same\n$");
    }
}

// Moving to the next row and scrolling part of the screen take the entry's
// cheapest strings; a terminal without them (or where a row written to the
// last column may already have wrapped) gets no such operation.
TEST(TcapOutput, NextRowAndScrollUseTheEntrysStrings) {
    struct Case {
        const char* caps;
        const char* next;    // next_row, or "none"
        const char* scroll;  // rows 0-21 up 20, then down 2; or "none"
    };
    const Case cases[] = {
        {"csr=\\E[%i%p1%d;%p2%dr, ind=\\n, ri=\\EM, cr=\\r, cud1=\\n,", "\r\n",
            "\x1b[1;22r\x1b[22;1H\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\x1b[1;24r"
            "\x1b[1;22r\x1b[1;1H\x1bM\x1bM\x1b[1;24r"},
        {"csr=\\E[%i%p1%d;%p2%dr, ind=\\n, indn=\\E[%p1%dS, ri=\\EM, il1=\\E[L, il=\\E[%p1%dL, "
         "dl1=\\E[M, dl=\\E[%p1%dM, cr=\\r, cud1=\\n, am, xenl,",
            "\r\n", "\x1b[1;1H\x1b[20M\x1b[3;1H\x1b[20L\x1b[21;1H\x1b[2M\x1b[1;1H\x1b[2L"},
        {"il1=\\E[L, dl1=\\E[M, cr=\\r, cud1=\\n, am,", "none",
            "\x1b[1;1H\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M"
            "\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[M\x1b[3;1H\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b["
            "L\x1b[L"
            "\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L\x1b[L"
            "\x1b[21;1H\x1b[M\x1b[M\x1b[1;1H\x1b[L\x1b[L"},
        {"csr=\\E[%i%p1%d;%p2%dr, ind=\\n, il1=\\E[L, cr=\\r,", "none", "none"},
        {"", "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        std::string dir = compile_terminfo(
            entry("bp-rows", kMinimal + "clear=\\E[H\\E[J, " + c.caps + " lines#24, cols#80,"));
        EXPECT_EXIT(
            {
                child_env(dir, "bp-rows");
                int fd = stdout_to_file();
                tcapopen();
                bool ok = (term.next_row != nullptr) == (std::string(c.next) != "none")
                    && (term.scroll != nullptr) == (std::string(c.scroll) != "none");
                std::string want;
                if (term.next_row) {
                    term.next_row();
                    want += c.next;
                }
                if (term.scroll) {
                    term.scroll(0, 21, 20);
                    term.scroll(0, 21, -2);
                    want += c.scroll;
                }
                std::string got = sent_to(fd);
                fprintf(stderr, ok && got == want ? "same\n" : "different\n");
                _exit(0);
            },
            testing::ExitedWithCode(0), "^same\n$");
    }
}

// Sets the faces of `steps` in turn through the driver: each FG/BG/ATTRS
// ("-" for the default colour, attributes "b" and "u", "-" for none), or
// rev1 and rev0 to switch the stand-out.
void setfaces(const char* steps) {
    auto color = [](const std::string& s) { return s == "-" ? COLOR_DEFAULT : std::stoi(s); };
    std::string all = steps;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        std::string st = all.substr(at, end - at);
        at = end + 1;
        if (st.empty()) continue;
        if (st.rfind("rev", 0) == 0) {
            tcaprev(st[3] == '1');
            continue;
        }
        size_t a = st.find('/'), b = st.rfind('/');
        std::string attrs = st.substr(b + 1);
        Face f {static_cast<std::uint8_t>(color(st.substr(0, a))),
            static_cast<std::uint8_t>(color(st.substr(a + 1, b - a - 1))), 0};
        if (attrs.find('b') != std::string::npos) f.attrs |= FACE_BOLD;
        if (attrs.find('u') != std::string::npos) f.attrs |= FACE_UNDERLINE;
        term.set_face(f);
    }
}

// Each change of face sends the fewest bytes the entry allows: nothing when
// the face stays, "op" and "me" only where a colour or an attribute must go
// back, the stand-out kept across "me" and a face kept across "se"; what the
// entry cannot show is left out.
TEST(TcapOutput, FacesSendTheFewestBytesTheEntryAllows) {
    const std::string full = "setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, op=\\E[39;49m, sgr0=\\E[m, bold=\\E[1m, "
                             "smul=\\E[4m, rmul=\\E[24m, smso=\\E[7m, rmso=\\E[27m, colors#8,";
    struct Case {
        const char* what;
        std::string caps;   // the entry's capabilities; "xterm-256color" for that description
        const char* steps;  // faces set in turn, as FG/BG/ATTRS ("-" the default), or rev1 and rev0
        const char* sent;   // the bytes expected; "none" for no set_face operation
    };
    const Case cases[] = {
        {"the default face sends nothing", full, "-/-/- -/-/-", ""},
        {"colours change one at a time", full, "1/-/- 1/-/- 2/-/- 2/3/-", "\x1b[31m\x1b[32m\x1b[43m"},
        {"op brings both colours back", full, "1/3/- -/3/- -/-/-",
            "\x1b[31m\x1b[43m\x1b[39;49m\x1b[43m\x1b[39;49m"},
        {"bold goes off by me, colours set again", full, "-/-/b -/-/- 1/-/b 1/-/-",
            "\x1b[1m\x1b[m\x1b[1m\x1b[31m\x1b[m\x1b[31m"},
        {"underline off by the shorter of me and ue", full, "-/-/u -/-/- 1/-/u 1/-/- -/-/bu -/-/b",
            "\x1b[4m\x1b[m\x1b[4m\x1b[31m\x1b[24m\x1b[1m\x1b[4m\x1b[39;49m\x1b[24m"},
        {"without ue underline goes off by me",
            "setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, op=\\E[39;49m, sgr0=\\E[m, smul=\\E[4m, colors#8,",
            "-/-/u 1/-/u 1/-/-", "\x1b[4m\x1b[31m\x1b[m\x1b[31m"},
        {"without op no colours", "setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[m, bold=\\E[1m, colors#8,",
            "1/2/b -/-/-", "\x1b[1m\x1b[m"},
        {"without me no bold",
            "setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, op=\\E[39;49m, bold=\\E[1m, smul=\\E[4m, "
            "rmul=\\E[24m, colors#8,",
            "1/-/bu 1/-/-", "\x1b[4m\x1b[31m\x1b[24m"},
        {"Sf and Sb without AF and AB", "setf=\\E[%p1%dF, setb=\\E[%p1%dB, op=\\E[39;49m, colors#8,",
            "1/2/- -/-/-", "\x1b[1F\x1b[2B\x1b[39;49m"},
        {"a colour past Co is the default", full, "9/-/- 7/-/-", "\x1b[37m"},
        {"stand-out survives me, a face survives se", full, "1/-/- rev1 rev0 -/-/b rev1 -/-/- rev0",
            "\x1b[31m\x1b[7m\x1b[27m\x1b[31m\x1b[1m\x1b[39;49m\x1b[7m\x1b[m\x1b[7m\x1b[27m"},
        {"xterm-256color's colour strings", "xterm-256color", "1/-/- 9/-/- 200/-/- -/-/-",
            "\x1b[31m\x1b[91m\x1b[38;5;200m\x1b[39;49m"},
        {"no face strings, no operation", "", "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool system = c.caps == "xterm-256color";
        std::string dir = system ? ""
                                 : compile_terminfo(entry("bp-face",
                                     kMinimal + "clear=\\E[H\\E[J, " + c.caps + " lines#24, cols#80,"));
        EXPECT_EXIT(
            {
                child_env(dir, system ? "xterm-256color" : "bp-face");
                int fd = stdout_to_file();
                tcapopen();
                std::string want = c.sent;
                if (want == "none") {
                    fprintf(stderr, term.set_face ? "has it\n" : "same\n");
                    _exit(0);
                }
                size_t before = sent_to(fd).size();  // what opening sent
                setfaces(c.steps);
                std::string got = sent_to(fd).substr(before);
                if (got == want) {
                    fprintf(stderr, "same\n");
                } else {
                    for (char ch : got) fprintf(stderr, ch == 0x1b ? "\\E" : "%c", ch);
                    fprintf(stderr, "\n");
                }
                _exit(0);
            },
            testing::ExitedWithCode(0), "^same\n$");
    }
}

// --- raw mode and input ---

// The input tests lose the terminal through the stand-in above (the reset
// before each test takes the seams away).
class TtyInput : public ::testing::Test {
protected:
    void SetUp() override { terminal_lost = lost; }
};

TEST(TtyRawMode, OnAndOffOnAPseudoTerminal) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    dup2(slave, 0);
    ttopen();
    termios raw;
    ASSERT_EQ(tcgetattr(0, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(ttrow, 999);
    EXPECT_EQ(ttcol, 999);

    // Return, ^C and ^Z arrive as bytes; a byte above 0x7F keeps its eighth bit.
    ASSERT_EQ(write(master, "\r\x03\x1a\xe1", 4), 4);
    EXPECT_EQ(ttgetc(), 13);
    EXPECT_EQ(ttgetc(), 3);
    EXPECT_EQ(ttgetc(), 0x1A);
    EXPECT_EQ(ttgetc(), 0xE1);

    // Opened again without a close, closing still restores the first settings.
    ttopen();
    ttclose();
    termios after;
    ASSERT_EQ(tcgetattr(0, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
}

TEST_F(TtyInput, TypeaheadCountsWaitingBytes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], 0);
    EXPECT_EQ(typahead(), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    EXPECT_EQ(typahead(), 3);
    EXPECT_EQ(ttgetc(), 'a');
    EXPECT_EQ(typahead(), 2);  // read ahead in one block, still waiting
    ASSERT_EQ(write(fds[1], "d", 1), 1);
    EXPECT_EQ(typahead(), 3);
    EXPECT_EQ(ttgetc(), 'b');
    EXPECT_EQ(ttgetc(), 'c');
    EXPECT_EQ(ttgetc(), 'd');
    EXPECT_EQ(typahead(), 0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    EXPECT_EQ(typahead(), 0);
}

// ttgetc must not return (or spin) once the keyboard is gone: the editor
// ends with status 1.
bool ended_with_one(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 1; }
// ttgetc must not return after a fatal signal was caught.
bool did_not_return(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST_F(TtyInput, EndOfFileEndsTheEditor) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) _exit(0);
            close(fds[1]);
            dup2(fds[0], 0);
            ttgetc();
            _exit(0);
        },
        ended_with_one, "");
}

TEST_F(TtyInput, HangUpEndsTheEditor) {
    EXPECT_EXIT(
        {
            int master;
            int slave;
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(0);
            dup2(slave, 0);
            close(slave);
            close(master);
            ttgetc();
            _exit(0);
        },
        ended_with_one, "");
}

int pipe_in = -1;  // write end of the pipe on standard input

void set_pending(int sig) { pending_signal = sig; }
void put_key(int) {
    if (write(pipe_in, "k", 1) != 1) _exit(3);
}

void arm_alarm(void (*handler)(int)) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // interrupt the read
    sigaction(SIGALRM, &sa, nullptr);
    itimerval it = {};
    it.it_value.tv_usec = 20000;
    setitimer(ITIMER_REAL, &it, nullptr);
}

TEST_F(TtyInput, FatalSignalDuringReadEndsTheEditor) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) _exit(0);
            dup2(fds[0], 0);
            arm_alarm(set_pending);
            ttgetc();
            _exit(0);
        },
        did_not_return, "");
}

TEST_F(TtyInput, OtherSignalDuringReadIsRetried) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], 0);
    pipe_in = fds[1];
    arm_alarm(put_key);
    EXPECT_EQ(ttgetc(), 'k');
}

TEST(TtySignals, StopIsDefaultAndContinueIsNoted) {
    signal(SIGTSTP, SIG_IGN);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    ttopen();
    struct sigaction sa;
    sigaction(SIGTSTP, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_DFL);
    EXPECT_EQ(ttresume(), 0);
    raise(SIGCONT);
    EXPECT_EQ(ttresume(), 1);
    EXPECT_EQ(ttresume(), 0);
    ttclose();
}

}  // namespace
