// Files as a user meets them: files named on the command line, the file
// commands' prompts and messages, view and restricted modes, leaving with
// and without saving, and the copies made when the editor is killed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/keys.h"
#include "support/screen.h"

namespace {

struct Dir {
    std::string path = make_temp_dir();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The editor started in `dir` (HOME there too) with `args`.
ScreenOptions in(const Dir& dir, std::vector<std::string> args = {}) {
    ScreenOptions o;
    o.cwd = dir.path;
    o.env = {{"HOME", dir.path}};
    o.args = std::move(args);
    return o;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(FilesScreen, FirstFileShownSecondReadWhenFirstShown) {
    Dir d;
    put(d / "a.txt", "alpha\n");
    put(d / "b.txt", "bravo\n");
    Screen s(in(d, {"a.txt", "b.txt"}));
    EXPECT_EQ(s.row(0), "alpha");
    EXPECT_TRUE(contains(s.row(22), "a.txt")) << s.row(22);
    // b is read only now, when it is first shown.
    put(d / "b.txt", "bravo, as it is now\n");
    s.key("^X X");
    EXPECT_EQ(s.row(0), "bravo, as it is now");
    EXPECT_TRUE(contains(s.row(22), "b.txt")) << s.row(22);
}

TEST(FilesScreen, FindFileReadsAndThenReusesTheBuffer) {
    Dir d;
    put(d / "notes", "one\ntwo\n");
    Screen s(in(d));
    s.key("^X^F");
    EXPECT_EQ(s.message_line(), "Find file:");
    s.type("notes\r");
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.row(1), "two");
    EXPECT_EQ(s.message_line(), "[Read 2 lines]");
    s.key("^X^F");
    s.type("notes\r");
    EXPECT_EQ(s.message_line(), "[Old buffer]");
}

TEST(FilesScreen, SharedLastComponentAsksForABufferName) {
    Dir d;
    mkdir((d / "x").c_str(), 0755);
    mkdir((d / "y").c_str(), 0755);
    put(d / "x/f", "from x\n");
    put(d / "y/f", "from y\n");
    Screen s(in(d, {"x/f"}));
    s.key("^X^F");
    s.type("y/f\r");
    EXPECT_EQ(s.message_line(), "Buffer name:");
    s.type("fy\r");
    EXPECT_EQ(s.row(0), "from y");
    EXPECT_TRUE(contains(s.row(22), "fy")) << s.row(22);
}

TEST(FilesScreen, NewFileThenSaveCreatesIt) {
    Dir d;
    Screen s(in(d));
    s.key("^X^F");
    s.type("fresh.txt\r");
    EXPECT_EQ(s.message_line(), "[New file]");
    s.type("hello");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(get(d / "fresh.txt"), "hello\n");
}

TEST(FilesScreen, ViewFileRefusesChanges) {
    Dir d;
    put(d / "v.txt", "look\n");
    Screen s(in(d));
    s.key("^X^V");
    EXPECT_EQ(s.message_line(), "View file:");
    s.type("v.txt\r");
    EXPECT_EQ(s.row(0), "look");
    EXPECT_TRUE(contains(s.row(22), "VIEW")) << s.row(22);
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(s.row(0), "look");
}

TEST(FilesScreen, ReadInsertWriteAndRename) {
    Dir d;
    put(d / "r.txt", "read me\n");
    put(d / "i.txt", "inserted\n");
    Screen s(in(d));
    s.key("^X^R");
    EXPECT_EQ(s.message_line(), "Read file:");
    s.type("r.txt\r");
    EXPECT_EQ(s.row(0), "read me");
    s.key("^X^I");
    EXPECT_EQ(s.message_line(), "Insert file:");
    s.type("i.txt\r");
    EXPECT_EQ(s.message_line(), "[Inserted 1 line]");
    // The window keeps its top line; the inserted line lies just above it,
    // and dot stays on the line that held it.
    s.key("M-<");
    EXPECT_EQ(s.row(0), "inserted");
    EXPECT_EQ(s.row(1), "read me");
    s.key("^N");
    s.key("^X^W");
    EXPECT_EQ(s.message_line(), "Write file:");
    s.type("w.txt\r");
    EXPECT_EQ(s.message_line(), "[Wrote 2 lines]");
    EXPECT_EQ(get(d / "w.txt"), "inserted\nread me\n");
    EXPECT_TRUE(contains(s.row(22), "w.txt")) << s.row(22);
    s.key("^X N");
    EXPECT_EQ(s.message_line(), "Name:");
    s.type("renamed.txt\r");
    EXPECT_TRUE(contains(s.row(22), "renamed.txt")) << s.row(22);
    s.type("z");
    s.key("^X^S");
    EXPECT_EQ(get(d / "renamed.txt"), "inserted\nzread me\n");
    EXPECT_EQ(get(d / "r.txt"), "read me\n");
}

TEST(FilesScreen, LongFileNameIsWrittenAndShown) {
    Dir d;
    std::string name(200, 'n');
    Screen s(in(d));
    s.type("long");
    s.key("^X^W");
    s.type(name + "\r");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(get(d / name), "long\n");
    s.key("^X^F");
    s.type(name + "\r");
    EXPECT_EQ(s.message_line(), "[Old buffer]");
}

TEST(FilesScreen, ViewOptionOpensInView) {
    Dir d;
    put(d / "v.txt", "seen\n");
    Screen s(in(d, {"-v", "v.txt"}));
    EXPECT_TRUE(contains(s.row(22), "VIEW")) << s.row(22);
    s.type("q");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

TEST(FilesScreen, GotoOptionGoesToTheLine) {
    Dir d;
    put(d / "g.txt", "1\n2\n3\n4\n5\n");
    Screen s(in(d, {"-g4", "g.txt"}));
    EXPECT_EQ(s.row(s.cursor_row()), "4");
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(FilesScreen, RestrictedModeRefusesFileCommands) {
    Dir d;
    Screen s(in(d, {"-r"}));
    for (const char* k : {"^X^F", "^X^V", "^X^R", "^X^I", "^X^W", "^X N"}) {
        s.key(k);
        EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]") << k;
    }
}

TEST(FilesScreen, QuickExitSavesChangedBuffers) {
    Dir d;
    put(d / "q.txt", "text\n");
    Screen s(in(d, {"q.txt"}));
    s.type("more ");
    s.key("M-Z");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(get(d / "q.txt"), "more text\n");
}

TEST(FilesScreen, ExitWithChangesAsks) {
    Dir d;
    put(d / "e.txt", "text\n");
    Screen s(in(d, {"e.txt"}));
    s.type("x");
    s.key("^X^C");
    EXPECT_EQ(s.message_line(), "Modified buffers exist. Leave anyway [y/n]?");
    s.type("n");
    EXPECT_FALSE(s.exited());
    s.key("^X^C");
    s.type("y");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(get(d / "e.txt"), "text\n");
}

TEST(FilesScreen, UnreadableDirectorySaysWhy) {
    Dir d;
    mkdir((d / "sub").c_str(), 0755);
    Screen s(in(d));
    s.key("^X^F");
    s.type("sub\r");
    EXPECT_EQ(s.message_line(), "Cannot read file: Is a directory");
}

TEST(FilesScreen, HangUpAndTerminateLeavePrivateCopies) {
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        Dir d;
        put(d / "w.txt", "saved\n");
        Screen s(in(d, {"w.txt"}));
        s.type("unsaved ");
        kill(s.pid(), sig);
        s.wait_exit();
        EXPECT_EQ(get(d / "w.txt.save"), "unsaved saved\n");
        struct stat st;
        ASSERT_EQ(stat((d / "w.txt.save").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(get(d / "w.txt"), "saved\n");
    }
}

TEST(FilesScreen, EncryptedFileRoundTrip) {
    Dir d;
    Screen s(in(d, {"-ksesame", "c.txt"}));
    s.type("open sesame");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    std::string raw = get(d / "c.txt");
    EXPECT_EQ(raw.size(), 12u);
    EXPECT_FALSE(contains(raw, "sesame"));
    s.key("^X^C");
    s.wait_exit();
    Screen t(in(d, {"-ksesame", "c.txt"}));
    EXPECT_EQ(t.row(0), "open sesame");
}
