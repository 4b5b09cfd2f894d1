// The shell commands on the recording terminal: temporary files, reading a
// filter's output back without ever losing the text, filter and pipe from
// end to end, the wait after a command, and the refusals.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "editor/shell/spawn.h"
#include "screen/display.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/files.h"
#include "support/recording_driver.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/window.h"

namespace {

// Names in the working directory, "." and ".." left out, sorted.
std::vector<std::string> entries() {
    // A directory that cannot be opened gives an empty list, the same answer as an empty
    // directory.
    std::vector<std::string> v;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) v.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no set order, so sorting lets tests compare the list with a literal
    // one.
    std::sort(v.begin(), v.end());
    return v;
}

// TMPDIR set to `dir` while it lives, then as it was.
struct TmpdirIs {
    // Holds a value only when `had` is true; the flag tells an unset TMPDIR from one set to the
    // empty string, which must come back as set.
    std::string old;
    bool had;
    explicit TmpdirIs(const std::string& dir) {
        const char* v = getenv("TMPDIR");
        had = v != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (had) old = v;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpdirIs() {
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

// An editor on the recording terminal, working in a fresh directory, with
// the buffer "main" holding `text` (unchanged, visiting file "x").
struct Shell : testing::Test {
    // GoogleTest builds a new fixture object for each test, so every test gets its own directory,
    // made before SetUp moves into it.
    std::string dir = make_temp_dir();
    void SetUp() override {
        // A fatal failure here keeps the test body from running in some other directory.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        start_editor();
    }
    void fill(const char* text) {
        load_buffer(curbp, split_lines(text));
        snprintf(curbp->file_name, sizeof curbp->file_name, "x");
    }
    // Runs a command with `typed` waiting as its keyboard input.
    int run(CommandFn fn, const std::string& typed) {
        // Queued before the call because the command reads its prompt from this queue: a return
        // ends the command line, and bytes after it answer later questions or waits.
        feed(typed);
        return fn(0, 1);
    }
};

}  // namespace

TEST_F(Shell, TmpmakeMakesNewPrivateFilesWithDistinctNames) {
    // Writable arrays, since tmpmake puts the name it made in place of the X's; that is why two
    // equal templates differ afterwards.
    char a[] = "fltinpXXXXXX";
    char b[] = "fltinpXXXXXX";
    ASSERT_TRUE(tmpmake(a));
    ASSERT_TRUE(tmpmake(b));
    EXPECT_STRNE(a, b);
    EXPECT_EQ(strncmp(a, "fltinp", 6), 0);
    for (const char* name : {a, b}) {
        struct stat st;
        ASSERT_EQ(lstat(name, &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        // The mask drops the file type bits, leaving read and write for the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(st.st_size, 0) << name;
    }
    // A template without its six X's is refused, and makes nothing.
    char bad[] = "fltoutXX";
    EXPECT_FALSE(tmpmake(bad));
    // The two entries are the files made for a and b, so the refused template added none.
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(Shell, TemporaryFilesGoToTmpdirElseTmp) {
    std::string tmp = make_temp_dir();
    char name[NFILEN];
    {
        // The block ends this setting before the next one starts, so each restores the value it
        // found.
        TmpdirIs tmpdir(tmp);
        ASSERT_TRUE(tmppath("fltinp", name, NFILEN));
        // "/fltinp" is 7 characters, hence the directory's length plus 7; what follows is the part
        // that varies.
        EXPECT_EQ(std::string(name).substr(0, tmp.size() + 7), tmp + "/fltinp") << name;
        EXPECT_EQ(unlink(name), 0);
    }
    {
        TmpdirIs tmpdir("");  // set but empty: /tmp
        ASSERT_TRUE(tmppath("command", name, NFILEN));
        EXPECT_EQ(std::string(name).substr(0, 12), "/tmp/command") << name;
        EXPECT_EQ(unlink(name), 0);
    }
    EXPECT_TRUE(entries().empty()) << "nothing in the working directory";
    // A name that cannot fit makes nothing.
    TmpdirIs tmpdir(std::string(NFILEN, 'd'));
    // The directory name alone is as long as the whole array, leaving no room for the slash, the
    // prefix or the ending NUL.
    EXPECT_FALSE(tmppath("command", name, NFILEN));
}

TEST(ShellQuote, EveryByteStaysOneWord) {
    // Inside single quotes the shell expands nothing, so only a single quote needs care: it closes
    // the quoting, adds an escaped quote and opens it again, turning it's into 'it'\''s'. The
    // empty text still needs its pair of quotes, or the word would vanish from the command line.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/fltinpAb12Cd", "'/tmp/fltinpAb12Cd'"},
        {"/t d/x", "'/t d/x'"},
        {"it's", "'it'\\''s'"},
        {"$(touch x)`y`", "'$(touch x)`y`'"},
        {"", "''"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(shquote(text), want) << text;
}

TEST_F(Shell, TmpmakeFailsWhereNoFileCanBeMade) {
    // The template is a relative name, and no file can be created in a directory that has been
    // removed.
    ASSERT_EQ(rmdir(dir.c_str()), 0);  // the working directory is gone
    char name[] = "commandXXXXXX";
    EXPECT_FALSE(tmpmake(name));
}

TEST_F(Shell, RdfilterReadsTheFileFormat) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> want;
        const char* msg;
    };
    // A newline ends a line and does not start another, so "a\nb" and "a\nb\n" would both give two
    // lines, and "a\n\n\nb\n" gives four. The message says "line" for 0 and 1, and "lines" from 2
    // up.
    const Case cases[] = {
        {"empty output", "", {}, "[Read 0 line]"},
        {"one line", "one\n", {"one"}, "[Read 1 line]"},
        {"no final newline", "a\nb", {"a", "b"}, "[Read 2 lines]"},
        {"only a newline", "\n", {""}, "[Read 1 line]"},
        {"empty lines kept", "a\n\n\nb\n", {"a", "", "", "b"}, "[Read 4 lines]"},
        {"carriage return is text", "a\r\n", {"a\r"}, "[Read 1 line]"},
    };
    for (const Case& c : cases) {
        write_file("out", c.bytes);
        fill("old\ntext");
        ASSERT_EQ(rdfilter(curbp, "out"), STATUS_TRUE) << c.what;
        EXPECT_EQ(lines_of(curbp), c.want) << c.what;
        EXPECT_EQ(message_line(), c.msg) << c.what;
        EXPECT_EQ(curwp->dot_line, lfirst(curbp)) << c.what;
        EXPECT_EQ(curwp->mark_line, NOLINE) << c.what;
        EXPECT_FALSE(curbp->flags & BUF_TRUNCATED) << c.what;
        // Empty the buffer for the next case.
        curbp->flags &= ~BUF_CHANGED;
        ASSERT_EQ(bclear(curbp), STATUS_TRUE);
        // After the clear the header is the only line of the buffer, so dot and top are put there
        // before the next case is loaded.
        curwp->dot_line = curwp->top_line = lheader(curbp);
    }
}

TEST_F(Shell, RdfilterDropsBytesAfterANulAndSaysSo) {
    // The length is given because a string built from the bare literal would stop at the NUL. The
    // 9 bytes are a, b, NUL, c, d, newline, e, f, newline.
    write_file("out", std::string("ab\0cd\nef\n", 9));
    fill("old");
    ASSERT_EQ(rdfilter(curbp, "out"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"ab", "ef"}));
    EXPECT_TRUE(curbp->flags & BUF_TRUNCATED);
    // The count of 3 includes the NUL itself: NUL, c and d. The newline after them still ends the
    // line, so "ef" is read whole.
    EXPECT_EQ(message_line(), "[Read 2 lines, 3 bytes after NUL dropped]");
}

TEST_F(Shell, RdfilterKeepsTheTextWhenTheFileCannotBeRead) {
    fill("keep\nme");
    LineRef first = lfirst(curbp);
    mkdir("adir", 0700);
    // Two kinds of failure: a missing file cannot be opened, while a directory can be opened for
    // reading on Linux and fails only when read. The old text must survive both.
    for (const char* name : {"missing", "adir"}) {
        EXPECT_EQ(rdfilter(curbp, name), STATUS_FALSE) << name;
        EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"keep", "me"})) << name;
        EXPECT_EQ(lfirst(curbp), first) << name << ": the very same lines";
        EXPECT_EQ(curwp->dot_line, first) << name;
    }
}

TEST_F(Shell, RdfilterAsksBeforeDiscardingChangesAndKeepsThemOnNo) {
    write_file("out", "new\n");
    fill("mine");
    curbp->flags |= BUF_CHANGED;
    feed("n");
    EXPECT_EQ(rdfilter(curbp, "out"), STATUS_FALSE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"mine"}));
    // Answering no leaves the changed mark set, which is why the second call asks again and needs
    // its own "y".
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    feed("y");
    EXPECT_EQ(rdfilter(curbp, "out"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"new"}));
}

TEST_F(Shell, RdfilterResetsEveryWindowOnTheBuffer) {
    write_file("out", "1\n2\n3\n");
    fill("a\nb\nc\nd");
    ASSERT_EQ(splitwind(0, 1), STATUS_TRUE);
    // Both windows get a dot and a mark on lines the read is about to replace; resetting the
    // current window alone would leave the other one pointing into the old text.
    for (Window* wp = wheadp; wp; wp = wp->next) {
        wp->dot_line = llast(curbp);
        wp->mark_line = lfirst(curbp);
    }
    ASSERT_EQ(rdfilter(curbp, "out"), STATUS_TRUE);
    int n = 0;
    for (Window* wp = wheadp; wp; wp = wp->next, n++) {
        EXPECT_EQ(wp->dot_line, lfirst(curbp));
        EXPECT_EQ(wp->top_line, lfirst(curbp));
        EXPECT_EQ(wp->mark_line, NOLINE);
        EXPECT_TRUE(wp->flags & WIN_HARD);
    }
    EXPECT_EQ(n, 2);
}

TEST_F(Shell, FilterReplacesTheTextKeepsTheNameAndLeavesNoFiles) {
    fill("pear\napple\nfig");
    // The buffer is unchanged, so no discard question comes up and the command line is the only
    // input needed.
    EXPECT_EQ(run(filter, "sort\r"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"apple", "fig", "pear"}));
    EXPECT_STREQ(curbp->file_name, "x");
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    // GoogleTest evaluates the streamed part only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(entries().empty()) << entries().front();
    // The screen was redrawn whole before the summary, so the next redisplay
    // keeps the message and shows the new text.
    EXPECT_EQ(sgarbf, 0);
    update(1);
    EXPECT_EQ(message_line(), "[Read 3 lines]");
    EXPECT_EQ(screen_row(0).substr(0, 6), "apple ");
    // The terminal is closed once for the command and opened again after it; the other open came
    // before the command, when the editor started.
    EXPECT_EQ(rec().closes, 1);
    EXPECT_EQ(rec().opens, 2);
}

TEST_F(Shell, FilterThatFailsKeepsTheText) {
    // Four ways to fail: a plain exit status, a program the shell cannot find, good output
    // followed by a failing status, and a shell killed by a signal. The third shows that the
    // status decides, not whether there was output to read.
    const char* commands[] = {"exit 3\r", "no-such-program-here\r", "tr a-z A-Z; exit 1\r", "kill -9 $$\r"};
    fill("stays\nput");
    LineRef first = lfirst(curbp);
    for (const char* c : commands) {
        EXPECT_EQ(run(filter, c), STATUS_FALSE) << c;
        EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"stays", "put"})) << c;
        EXPECT_EQ(lfirst(curbp), first) << c;
        EXPECT_EQ(message_line(), "[Execution failed]") << c;
        EXPECT_STREQ(curbp->file_name, "x") << c;
        EXPECT_FALSE(curbp->flags & BUF_CHANGED) << c;
        EXPECT_TRUE(entries().empty()) << c;
    }
}

TEST_F(Shell, FilterOfAChangedBufferAsksAndKeepsTheTextOnNo) {
    fill("abc");
    curbp->flags |= BUF_CHANGED;
    // The return ends the command line and the "n" after it answers the question about discarding
    // changes. That refusal is reported with the same message as a failed command.
    EXPECT_EQ(run(filter, "tr a-z A-Z\rn"), STATUS_FALSE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"abc"}));
    EXPECT_EQ(message_line(), "[Execution failed]");
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Shell, FilterOfAnEncipheredBufferSeesAndGivesPlainText) {
    fill("abc xyz");
    curbp->modes |= MODE_CRYPT;
    snprintf(curbp->crypt_key, sizeof curbp->crypt_key, "secret");
    // tr can give "ABC XYZ" only if it was handed the plain text and its output was read back
    // without deciphering. The buffer's own CRYPT mode must still be on afterwards.
    EXPECT_EQ(run(filter, "tr a-z A-Z\r"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"ABC XYZ"}));
    EXPECT_TRUE(curbp->modes & MODE_CRYPT);
}

TEST_F(Shell, FilterWithoutATemporaryDirectoryCannotWriteItsFile) {
    fill("text");
    TmpdirIs tmpdir(dir);
    // TMPDIR still names this directory once it is gone, so the temporary file cannot be made and
    // the filter stops before closing the terminal.
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    EXPECT_EQ(run(filter, "cat\r"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Cannot write filter file]");
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"text"}));
    EXPECT_STREQ(curbp->file_name, "x");
    EXPECT_EQ(rec().closes, 0) << "nothing ran";
}

TEST_F(Shell, FilterNeverTouchesFilesWithTheFixedNames) {
    for (const char* n : {"fltinp", "fltout"}) write_file(n, std::string("user's ") + n + "\n");
    fill("b\na");
    EXPECT_EQ(run(filter, "sort\r"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(entries(), (std::vector<std::string> {"fltinp", "fltout"}));
    for (const char* n : {"fltinp", "fltout"}) {
        EXPECT_EQ(read_file(n), std::string("user's ") + n + "\n");
    }
}

TEST_F(Shell, FilterRefusedInViewModeBeforeAsking) {
    fill("v");
    curbp->modes |= MODE_VIEW;
    EXPECT_EQ(run(filter, "cat\r"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    // "cat\r" is 4 bytes, and all of them are still queued.
    EXPECT_EQ(rec().input.size(), 4u) << "the prompt was not read";
}

TEST_F(Shell, PromptNotAnsweredRunsNothing) {
    struct Case {
        CommandFn fn;
        const char* keys;
        int want;
    };
    // An empty answer gives STATUS_FALSE, while ^G gives STATUS_ABORT even after some text has
    // been typed.
    const Case cases[]
        = {{filter, "\r", STATUS_FALSE}, {filter, "ls\x07", STATUS_ABORT}, {pipecmd, "\r", STATUS_FALSE},
            {pipecmd, "\x07", STATUS_ABORT}, {spawn, "\r", STATUS_FALSE}, {execprg, "\x07", STATUS_ABORT}};
    fill("t");
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.fn, c.keys), c.want) << c.keys;
        // The count is not reset between cases, so 0 here covers every command run so far.
        EXPECT_EQ(rec().closes, 0) << c.keys;
    }
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"t"}));
    EXPECT_EQ(bfind("command", 0, 0), nullptr);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Shell, RestrictedModeRefusesAllButSuspension) {
    restflag = 1;
    fill("r");
    for (CommandFn fn : {spawncli, spawn, execprg, pipecmd, filter}) {
        rec().beeps = 0;
        EXPECT_EQ(run(fn, "true\r"), STATUS_FALSE);
        EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
        EXPECT_EQ(rec().beeps, 1);
        EXPECT_EQ(rec().input.size(), 5u) << "nothing was read";
        // Emptied so that the next command's 5 bytes are counted alone.
        rec().input.clear();
    }
    EXPECT_EQ(rec().closes, 0);
    // The stop signal is ignored here, so the suspension returns at once.
    signal(SIGTSTP, SIG_IGN);
    // Both are cleared so that the checks below see only what the suspension sets; with flags
    // starting at 0, WIN_HARD must be the only one added.
    sgarbf = 0;
    curwp->flags = 0;
    EXPECT_EQ(bktoshell(0, 1), STATUS_TRUE);
    EXPECT_EQ(rec().closes, 1);
    EXPECT_EQ(rec().opens, 2);
    EXPECT_EQ(curwp->flags, WIN_HARD);
    EXPECT_EQ(sgarbf, 1);
}

TEST_F(Shell, ShellCommandWaitsForReturnOrABlank) {
    for (const char* after : {"\r", " "}) {
        // Drops the operations of start-up or the previous round, so the first "open" found below
        // is the one after the command.
        rec().ops.clear();
        sgarbf = 0;
        // After the command line, x, q and ^G are swallowed by the wait, and the return or blank
        // ends it. The "z" stays queued, which gives the size of 1; ^G does not break off the
        // wait.
        EXPECT_EQ(run(spawn, std::string("touch ran\r") + "xq\x07" + after + "z"), STATUS_TRUE);
        EXPECT_EQ(rec().input.size(), 1u) << "keys up to the first return or blank are swallowed";
        rec().input.clear();
        EXPECT_EQ(sgarbf, 1);
        struct stat st;
        EXPECT_EQ(stat("ran", &st), 0);
        unlink("ran");
        // "[End]" went out after the terminal was opened again.
        std::string sent;
        bool opened = false;
        // Text may go out in several puts, so they are joined. Those before the reopening, such as
        // the prompt, are skipped.
        for (const std::string& op : rec().ops) {
            if (op == "open") opened = true;
            if (opened && op.compare(0, 4, "put ") == 0) sent += op.substr(4);
        }
        EXPECT_EQ(sent, "[End]");
    }
}

TEST_F(Shell, ExecuteProgramBehavesAsShellCommand) {
    // The first return ends the command line, the second answers the wait after the command.
    EXPECT_EQ(run(execprg, "echo x >made\r\r"), STATUS_TRUE);
    EXPECT_TRUE(rec().input.empty());
    struct stat st;
    EXPECT_EQ(stat("made", &st), 0);
}

TEST_F(Shell, PipeCommandShowsTheOutputInAViewBuffer) {
    fill("main text");
    Buffer* mainbp = curbp;
    // The doubled backslashes reach the shell as \n, which printf turns into newlines. No key is
    // queued for a wait, unlike with spawn.
    EXPECT_EQ(run(pipecmd, "printf 'a\\nb\\n'\r"), STATUS_TRUE);
    Buffer* bp = bfind("command", 0, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(curbp, bp);
    EXPECT_EQ(curwp->buffer, bp);
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {"a", "b"}));
    EXPECT_TRUE(bp->modes & MODE_VIEW);
    EXPECT_STREQ(bp->file_name, "command");
    int n = 0;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        n++;
        EXPECT_TRUE(wp->flags & WIN_MODE);
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(lines_of(mainbp), (std::vector<std::string> {"main text"}));
    EXPECT_TRUE(entries().empty());
}

TEST_F(Shell, PipeCommandReplacesAnEarlierOutputShownElsewhere) {
    fill("main");
    Buffer* mainbp = curbp;
    ASSERT_EQ(run(pipecmd, "echo first\r"), STATUS_TRUE);
    // Back to the window on "main": the old output is in the other window.
    while (curwp->buffer != mainbp) ASSERT_EQ(nextwind(0, 1), STATUS_TRUE);
    // The output buffer is on view, but not in the current window, so the command may replace it;
    // run from the output window itself it is refused.
    ASSERT_EQ(run(pipecmd, "echo second\r"), STATUS_TRUE);
    Buffer* bp = bfind("command", 0, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {"second"}));
    int n = 0, onmain = 0;
    // Each comparison adds 1 or 0. Two windows with one on "main" mean the old output's window did
    // not stay beside a new one.
    for (Window* wp = wheadp; wp; wp = wp->next, n++) onmain += wp->buffer == mainbp;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(onmain, 1);
    EXPECT_EQ(curwp->buffer, bp);
    EXPECT_EQ(bp->windows, 1);
}

TEST_F(Shell, PipeCommandFromTheOutputWindowItselfRunsNothing) {
    ASSERT_EQ(run(pipecmd, "echo first\r"), STATUS_TRUE);
    // The first command has already closed the terminal, so the check compares with this count and
    // not with 0.
    int closes = rec().closes;
    EXPECT_EQ(run(pipecmd, "touch ran\r"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Buffer is being displayed");
    EXPECT_EQ(rec().closes, closes);
    struct stat st;
    // stat must fail here: had the command run, the file would exist.
    EXPECT_NE(stat("ran", &st), 0);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"first"}));
}

TEST_F(Shell, PipeCommandLeavesAUserFileNamedCommandAlone) {
    write_file("command", "the user's own file\n");
    ASSERT_EQ(run(pipecmd, "echo out\r"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"out"}));
    // The output buffer also carries the file name "command", yet the output itself travels
    // through a temporary file, so the user's file is neither read nor overwritten.
    EXPECT_EQ(read_file("command"), "the user's own file\n");
    EXPECT_EQ(entries(), (std::vector<std::string> {"command"}));
}

TEST_F(Shell, PipeCommandOutputIsNotDeciphered) {
    gmode |= MODE_CRYPT;  // every new buffer would be enciphered
    ASSERT_EQ(run(pipecmd, "echo plain words\r"), STATUS_TRUE);
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string> {"plain words"}));
}

TEST_F(Shell, IShellRunsTheShellNamedBySHELL) {
    // The value is run as a command line, argument included, so the file it makes proves that
    // SHELL was used without starting an interactive shell.
    setenv("SHELL", "touch shelled", 1);
    sgarbf = 0;
    EXPECT_EQ(spawncli(0, 1), STATUS_TRUE);
    struct stat st;
    EXPECT_EQ(stat("shelled", &st), 0);
    EXPECT_EQ(sgarbf, 1);
    EXPECT_EQ(rec().closes, 1);
    EXPECT_EQ(rec().opens, 2);
}

TEST_F(Shell, PipeCommandWithoutATemporaryDirectoryKeepsTheEarlierOutput) {
    TmpdirIs tmpdir(dir);
    ASSERT_EQ(run(pipecmd, "echo first\r"), STATUS_TRUE);
    // Leaves the output window first; from there the command would be refused with "Buffer is
    // being displayed" before any temporary file was tried.
    ASSERT_EQ(nextwind(0, 1), STATUS_TRUE);
    // rmdir removes only an empty directory, so this also shows that the first command left no
    // temporary file in it.
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    int closes = rec().closes;
    EXPECT_EQ(run(pipecmd, "echo second\r"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Cannot create temporary file: No such file or directory");
    EXPECT_EQ(rec().closes, closes) << "nothing ran";
    Buffer* bp = bfind("command", 0, 0);
    ASSERT_NE(bp, nullptr);
    // The earlier output survives only if the temporary file is made before the old buffer is
    // given up.
    EXPECT_EQ(lines_of(bp), (std::vector<std::string> {"first"}));
    EXPECT_EQ(bp->windows, 1);
}
