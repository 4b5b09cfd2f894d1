// The shell commands as a user meets them: a command's output and the wait
// for a key, a command's output in a window, filtering the buffer (and a
// failing filter that keeps it), the interactive shell, restricted mode,
// and suspending the editor under a job-control shell.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The editor in a fresh directory on file "f" holding `text`.
ScreenOptions on_file(const std::string& text, std::vector<std::string> extra = {}) {
    ScreenOptions o;
    o.cwd = make_temp_dir();
    o.env = {{"HOME", o.cwd}, {"SHELL", "/bin/sh"}};
    write_file(o.cwd + "/f", text);
    o.args = std::move(extra);
    o.args.push_back("f");
    // The commands' output is checked where it lands on the terminal's one
    // screen; the alternate screen has its own test.
    without_alternate_screen(o);
    return o;
}

// Names in a directory other than the file "f".
std::vector<std::string> others(const std::string& dir) {
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") && strcmp(e->d_name, "f"))
                v.push_back(e->d_name);
        closedir(d);
    }
    return v;
}

std::string dump(const Screen& s) {
    std::string out;
    for (const std::string& r : s.rows()) out += "|" + r + "\n";
    return out;
}

}  // namespace

TEST(ShellScreen, ShellCommandShowsTheOutputWaitsForAKeyThenRedraws) {
    Screen s(on_file("hello\nworld\n"));
    s.key("^X!");
    EXPECT_EQ(s.message_line(), "!");
    s.type("echo hi\r");
    // The screen scrolls up; the output starts at the left margin, then
    // "[End]" follows where it ended.
    EXPECT_TRUE(contains(s.row(20), "File: f")) << dump(s);
    EXPECT_EQ(s.row(22), "hi") << dump(s);
    EXPECT_EQ(s.message_line(), "[End]") << dump(s);
    // Keys other than return and blank are swallowed.
    s.type("xq");
    EXPECT_EQ(s.message_line(), "[End]");
    size_t mark = s.output().size();
    s.type(" ");
    EXPECT_TRUE(contains(s.output_since(mark), "\x1b[2J")) << "a full redraw";
    EXPECT_EQ(s.row(0), "hello") << "nothing inserted\n" << dump(s);
    EXPECT_EQ(s.row(1), "world");
    EXPECT_EQ(s.row(2), "");
    EXPECT_TRUE(contains(s.row(22), "File: f")) << s.row(22);
    EXPECT_EQ(s.message_line(), "");
}

TEST(ShellScreen, ExecuteProgramRunsAndWaitsLikeShellCommand) {
    Screen s(on_file("text\n"));
    s.key("^X$");
    EXPECT_EQ(s.message_line(), "!");
    s.type("echo from program\r");
    EXPECT_EQ(s.row(22), "from program") << dump(s);
    EXPECT_EQ(s.message_line(), "[End]");
    s.type("\r");
    EXPECT_EQ(s.row(0), "text");
}

TEST(ShellScreen, PipeCommandFillsAViewBufferInASecondWindow) {
    ScreenOptions o = on_file("hello\n");
    Screen s(o);
    s.key("^X@");
    EXPECT_EQ(s.message_line(), "@");
    s.type("printf 'a\\nb\\n'\r");
    // The split leaves the cursor in the upper window, which shows the output.
    EXPECT_EQ(s.row(0), "a") << dump(s);
    EXPECT_EQ(s.row(1), "b");
    EXPECT_EQ(s.row(2), "");
    EXPECT_TRUE(contains(s.row(10), "(VIEW)")) << s.row(10);
    EXPECT_TRUE(contains(s.row(10), "== command == File: command")) << s.row(10);
    EXPECT_EQ(s.row(11), "hello");
    EXPECT_TRUE(contains(s.row(22), "File: f")) << dump(s);
    EXPECT_EQ(s.message_line(), "[Read 2 lines]");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_TRUE(others(o.cwd).empty()) << others(o.cwd).front();
    // The output buffer is read-only.
    s.type("z");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(s.row(0), "a");
}

TEST(ShellScreen, FilterBufferChangesTheText) {
    ScreenOptions o = on_file("hello\nworld\n");
    Screen s(o);
    s.key("^X#");
    EXPECT_EQ(s.message_line(), "#");
    s.type("tr a-z A-Z\r");
    EXPECT_EQ(s.row(0), "HELLO") << dump(s);
    EXPECT_EQ(s.row(1), "WORLD");
    EXPECT_EQ(s.row(22).substr(0, 3), "=* ") << "changed";
    EXPECT_TRUE(contains(s.row(22), "File: f")) << s.row(22);
    EXPECT_EQ(s.message_line(), "[Read 2 lines]");
    EXPECT_TRUE(others(o.cwd).empty()) << others(o.cwd).front();
    // The file on disk is untouched until saved.
    EXPECT_EQ(read_file(o.cwd + "/f"), "hello\nworld\n");
}

TEST(ShellScreen, FailingFilterKeepsTheText) {
    ScreenOptions o = on_file("keep\nthis\n");
    Screen s(o);
    for (const char* cmd : {"exit 3\r", "no-such-program-anywhere\r"}) {
        s.key("^X#");
        s.type(cmd);
        EXPECT_EQ(s.row(0), "keep") << cmd << "\n" << dump(s);
        EXPECT_EQ(s.row(1), "this") << cmd;
        EXPECT_EQ(s.row(2), "") << cmd;
        EXPECT_EQ(s.row(22).substr(0, 3), "== ") << cmd << ": not changed";
        EXPECT_EQ(s.message_line(), "[Execution failed]") << cmd;
        EXPECT_TRUE(others(o.cwd).empty()) << cmd;
    }
}

TEST(ShellScreen, RestrictedModeRefusesEveryShellCommand) {
    ScreenOptions o = on_file("r\n", {"-r"});
    Screen s(o);
    for (const char* k : {"^XC", "^X!", "^X$", "^X@", "^X#"}) {
        s.key(k);
        EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]") << k;
        s.key("^F");  // a key that only moves clears the message
    }
    EXPECT_EQ(s.row(0), "r");
    EXPECT_TRUE(others(o.cwd).empty());
}

TEST(ShellScreen, IShellWithAnEmptySHELLRunsTheDefaultShellAndComesBack) {
    ScreenOptions o = on_file("before\n");
    o.env = {{"HOME", o.cwd}, {"SHELL", ""}, {"PS1", "inner$ "}};
    Screen s(o);
    s.key("^XC");
    EXPECT_EQ(s.message_line(), "inner$") << dump(s);
    s.type("echo inside > made\r");
    s.type("exit\r");
    EXPECT_EQ(s.row(0), "before") << dump(s);
    EXPECT_TRUE(contains(s.row(22), "File: f"));
    EXPECT_EQ(others(o.cwd), std::vector<std::string> {"made"});
}

TEST(ShellScreen, SuspendStopsTheEditorUntilContinuedEvenWhenRestricted) {
    // Under a job-control shell the stop signal suspends the editor; the
    // shell then waits for a line before bringing it back with "fg".
    ScreenOptions o = on_file("still here\n");
    // Restricted mode does not refuse it.
    std::string cmd = std::string(BRINDLEPAD_BIN) + " -r f; read line; fg";
    o.program = "/bin/sh";
    o.args = {"-m", "-c", cmd};
    Screen s(o);
    EXPECT_EQ(s.row(0), "still here") << dump(s);
    s.key("M-S");
    // The editor is stopped, and its shell reads the terminal.
    std::ifstream kids("/proc/" + std::to_string(s.pid()) + "/task/" + std::to_string(s.pid()) + "/children");
    pid_t editor = 0;
    kids >> editor;
    ASSERT_GT(editor, 0);
    std::ifstream st("/proc/" + std::to_string(editor) + "/stat");
    std::string stat;
    std::getline(st, stat);
    EXPECT_EQ(stat.substr(stat.rfind(')') + 2, 1), "T") << stat;
    size_t mark = s.output().size();
    s.type("\n");
    EXPECT_TRUE(contains(s.output_since(mark), "\x1b[2J")) << "a full redraw";
    EXPECT_EQ(s.row(0), "still here") << dump(s);
    EXPECT_TRUE(contains(s.row(22), "File: f")) << dump(s);
    s.type("!");
    EXPECT_EQ(s.row(0), "!still here");
}
