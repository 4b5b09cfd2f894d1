// The macro language from the keyboard and at start-up: startup files,
// execute-command-line, execute-buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

TEST(MacroScreen, StartupFileBindsAKeyAndSetsAVariable) {
    ScreenOptions o = fresh();
    std::string home = make_temp_dir();
    o.env = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}};
    write_file(home + "/.tovikrc",
        "; start-up file\n"
        "set %greeting \"hello there\"\n"
        "set $fillcol 30\n"
        "1 store-macro\n"
        "  insert-string %greeting\n"
        "!endm\n"
        "bind-to-key execute-macro-1 ^X^Y\n"
        "bind-to-key beginning-of-line ^XA\n");
    // the one in the working directory is not run when HOME has one
    write_file(o.cwd + "/.tovikrc", "insert-string WRONG\n");
    Screen s(o);
    EXPECT_EQ(s.row(0), "");
    s.type("abc");
    s.key("^XA");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^X^Y");
    EXPECT_EQ(s.row(0), "hello thereabc");
    // the variable the start-up file set reads back
    s.key("M-X");
    s.type("execute-command-line\r");
    s.type("insert-string &cat \" fill=\" $fillcol\r");
    EXPECT_EQ(s.row(0), "hello there fill=30abc");
    // the command file's buffer is gone once it ran
    s.key("^X^B");
    for (const std::string& r : s.rows()) EXPECT_EQ(r.find(".tovikrc"), std::string::npos) << r;
}

TEST(MacroScreen, StartupFileInTheWorkingDirectory) {
    ScreenOptions o = fresh();
    o.env = {{"HOME", make_temp_dir()}, {"PATH", "/usr/bin:/bin"}};
    write_file(o.cwd + "/.tovikrc", "insert-string ~\"local~\"\n");
    Screen s(o);
    EXPECT_EQ(s.message_line(), "Run startup file ./.tovikrc from this directory? (y/n)");
    s.type("y");
    EXPECT_EQ(s.row(0), "local\"");
}

TEST(MacroScreen, ExecuteCommandLineWithAnArgument) {
    Screen s(fresh());
    s.key("M-X");
    s.type("execute-command-line\r");
    EXPECT_EQ(s.message_line(), ":");
    // The count stands inside the command line, before the command's name: three times "ab" gives
    // six columns.
    s.type("3 insert-string ab\r");
    EXPECT_EQ(s.row(0), "ababab");
    EXPECT_EQ(s.cursor_col(), 6);
    s.key("M-X");
    s.type("execute-command-line\r");
    s.type("no-such-command\r");
    EXPECT_EQ(s.message_line(), "[No such Function]");
}

TEST(MacroScreen, ExecuteBufferRunsAWhileLoop) {
    Screen s(fresh());
    s.key("^XB");
    s.type("loop\r");
    // The lines are typed as plain text into the buffer "loop"; nothing runs yet. When run, %i
    // takes 0, 1 and 2, and at 3 the &les test fails and ends the loop.
    s.type("set %i 0\r"
           "!while &les %i 3\r"
           "  insert-string &cat %i ,\r"
           "  set %i &add %i 1\r"
           "!endwhile\r");
    s.key("^XB");
    s.type("main\r");
    // The output goes to the buffer that is current when execute-buffer runs, so the test leaves
    // "loop" for an empty "main" first.
    EXPECT_EQ(s.row(0), "");
    s.key("M-X");
    s.type("execute-buffer\r");
    EXPECT_EQ(s.message_line(), "Execute buffer:");
    s.type("loop\r");
    EXPECT_EQ(s.row(0), "0,1,2,");
    // a count runs it again from the start
    s.key("M-3 M-X");
    s.type("execute-buffer\rloop\r");
    // One earlier run plus three counted ones make four copies; each begins at 0 because the
    // buffer's first line resets %i.
    EXPECT_EQ(s.row(0), "0,1,2,0,1,2,0,1,2,0,1,2,");
}

TEST(MacroScreen, FailingLineOfAnExecutedBufferBecomesItsPoint) {
    Screen s(fresh());
    s.key("^XB");
    s.type("bad\r");
    // The second line fails, so "ok" is inserted and the third line is not reached.
    s.type("insert-string ok\rnot-a-command\rinsert-string never\r");
    s.key("^XB");
    s.type("main\r");
    s.key("M-X");
    s.type("execute-buffer\rbad\r");
    EXPECT_EQ(s.row(0), "ok");
    EXPECT_EQ(s.message_line(), "[No such Function]");
    s.key("^XB");
    s.type("bad\r");
    // Row 1 is the line "not-a-command"; the point is seen only after switching back to the
    // buffer.
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(MacroScreen, AtArgumentRunsItsFileInsteadOfTheDefault) {
    ScreenOptions o = fresh();
    write_file(o.cwd + "/.tovikrc", "insert-string default\n");
    write_file(o.cwd + "/my.cmd",
        "insert-string &upp fromarg\n"
        "set $cbufname renamed\n");
    o.args = {"@my.cmd"};
    Screen s(o);
    EXPECT_EQ(s.row(0), "FROMARG");
    EXPECT_NE(s.row(22).find("renamed"), std::string::npos) << s.row(22);
}

TEST(MacroScreen, ExecuteFileAndAStoredProcedure) {
    ScreenOptions o = fresh();
    write_file(o.cwd + "/procs.cmd",
        "store-procedure twice\n"
        "  2 insert-string %word\n"
        "!endm\n");
    Screen s(o);
    s.key("M-X");
    s.type("execute-file\r");
    EXPECT_EQ(s.message_line(), "File to execute:");
    s.type("procs.cmd\r");
    s.key("M-X");
    s.type("set\r");
    EXPECT_EQ(s.message_line(), "Variable to set:");
    s.type("%word\r");
    EXPECT_EQ(s.message_line(), "Value:");
    s.type("hey\r");
    s.key("M-X");
    s.type("execute-procedure\r");
    EXPECT_EQ(s.message_line(), "Execute procedure:");
    s.type("twice\r");
    EXPECT_EQ(s.row(0), "heyhey");
}

// A read hook runs while a command file is read, with that file's buffer
// shown for the moment; afterwards the window is back on the text it showed,
// where it was, and the command file's buffer is gone without a trace.
TEST(MacroScreen, ReadHookDuringExecuteFileLeavesTheWindowOnItsText) {
    ScreenOptions o = fresh({{"a.txt", "one\ntwo\nthree\n"}, {"cmd.rc", "set $fillcol 60\n"}}, {"a.txt"});
    o.args = {"@hooks.rc", "a.txt"};
    write_file(o.cwd + "/hooks.rc", "bind-to-key end-of-file M-FNR\n");
    Screen s(o);
    s.key("M-<");
    s.key("M-X");
    s.type("execute-file\r");
    s.type("cmd.rc\r");
    s.key("^F");
    s.type("X");
    EXPECT_EQ(s.row(0), "oXne");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 2);
    EXPECT_NE(s.row(22).find("a.txt"), std::string::npos) << s.row(22);
    s.key("^X^B");
    for (const std::string& r : s.rows()) EXPECT_EQ(r.find("cmd.rc"), std::string::npos) << r;
}

// A read hook that inserts text while a command file is read finds that
// file's buffer in VIEW mode and is refused; the text shown is left alone.
TEST(MacroScreen, ReadHookThatInsertsDuringExecuteFileChangesNothingShown) {
    ScreenOptions o = fresh({{"a.txt", "one\n"}, {"cmd.rc", "set $fillcol 60\n"}});
    o.args = {"@hooks.rc", "a.txt"};
    write_file(o.cwd + "/hooks.rc",
        "1 store-macro\n"
        "  insert-string hooked\n"
        "!endm\n"
        "bind-to-key execute-macro-1 M-FNR\n");
    Screen s(o);
    std::vector<std::string> before = s.rows();
    s.key("M-X");
    s.type("execute-file\r");
    s.type("cmd.rc\r");
    std::vector<std::string> after = s.rows();
    after.back() = before.back() = "";
    EXPECT_EQ(after, before);
    s.key("M-X");
    s.type("execute-command-line\r");
    s.type("insert-string $fillcol\r");
    EXPECT_EQ(s.row(0).substr(0, 2), "60") << s.row(0);
}

// A read hook that splits the window while the first file named is read at
// start-up: both windows show that file, and "main", shown by none, goes.
TEST(MacroScreen, ReadHookThatSplitsAtStartUpShowsTheFileInBothWindows) {
    ScreenOptions o = fresh({{"a.txt", "one\ntwo\n"}});
    o.args = {"@hooks.rc", "a.txt"};
    write_file(o.cwd + "/hooks.rc",
        "1 store-macro\n"
        "  split-current-window\n"
        "  next-window\n"
        "!endm\n"
        "bind-to-key execute-macro-1 M-FNR\n");
    Screen s(o);
    EXPECT_EQ(s.row(0), "one");
    EXPECT_NE(s.row(10).find("a.txt"), std::string::npos) << s.row(10);
    EXPECT_EQ(s.row(11), "one");
    EXPECT_NE(s.row(22).find("a.txt"), std::string::npos) << s.row(22);
    s.type("X");
    EXPECT_EQ(s.row(0), "Xone");
    EXPECT_EQ(s.row(11), "Xone");
    s.key("^X^B");
    for (const std::string& r : s.rows()) EXPECT_EQ(r.find(" main"), std::string::npos) << r;
}

}  // namespace
