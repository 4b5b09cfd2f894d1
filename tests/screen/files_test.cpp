// Files as a user meets them: files named on the command line, the file
// commands' prompts and messages, view and restricted modes, leaving with
// and without saving, and the copies made when the editor is killed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

struct Dir {
    std::string path = make_temp_dir();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The editor started in `dir` (HOME there too) with `args`.
ScreenOptions in(const Dir& dir, std::vector<std::string> args = {}) {
    ScreenOptions o;
    o.cwd = dir.path;
    o.env = {{"HOME", dir.path}, {"XDG_STATE_HOME", make_temp_dir()}};  // journals away from the listed files
    o.args = std::move(args);
    return o;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Names in a directory, "." and ".." left out, sorted.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") v.push_back(e->d_name);
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Runs the editor as an ordinary user, so that permission bits bind it:
// as nobody when the tests run as root (the directory is opened to all).
// False when that cannot be arranged.
bool as_ordinary_user(ScreenOptions& o) {
    if (geteuid() != 0) return true;
    if (access("/usr/bin/setpriv", X_OK) != 0) return false;
    chmod(o.cwd.c_str(), 0777);
    std::vector<std::string> args
        = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", BRINDLEPAD_BIN};
    args.insert(args.end(), o.args.begin(), o.args.end());
    o.program = "/usr/bin/setpriv";
    o.args = args;
    return true;
}

// Runs the editor under strace with `inject` (a system call fault), or
// returns false when strace is missing or may not trace here.
bool under_strace(ScreenOptions& o, const std::vector<std::string>& inject) {
    static const bool usable = access("/usr/bin/strace", X_OK) == 0
        && std::system("/usr/bin/strace -qq -o /dev/null /bin/true >/dev/null 2>&1") == 0;
    if (!usable) return false;
    std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
    args.insert(args.end(), inject.begin(), inject.end());
    args.push_back("--");
    args.push_back(BRINDLEPAD_BIN);
    args.insert(args.end(), o.args.begin(), o.args.end());
    o.program = "/usr/bin/strace";
    o.args = args;
    return true;
}

// The mode line's changed flag: '*' while the buffer holds unsaved changes.
char changed_flag(const Screen& s) { return s.row(22).size() > 1 ? s.row(22)[1] : ' '; }

}  // namespace

// What reading a file named on the command line has to say beyond a plain
// count stays on the message line once the first screen is drawn; a plain
// count goes, leaving the line empty.
TEST(FilesScreen, NoticesOfTheFilesReadAtStartUpStayOnTheFirstScreen) {
    struct Case {
        const char* name;
        std::string text;  // none: the name is a directory, or is absent
        const char* message;
    } cases[] = {
        {"plain", "one\ntwo\n", ""},
        {"new", "", "[New file]"},
        {"nul", std::string("ab\0cd\nok\n", 9), "[Read 2 lines, 3 bytes after NUL dropped]"},
        {"dir", "", "Cannot read file: Is a directory"},
        {"half", "whole\n", "[An unfinished save left half.brindlepad-old: the old text is there]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dir d;
        std::string name = c.name;
        if (name == "dir")
            ASSERT_EQ(mkdir((d / name).c_str(), 0755), 0);
        else if (name != "new")
            write_file(d / name, c.text);
        if (name == "half") write_file(d / "half.brindlepad-old", "the old text\n");
        Screen s(in(d, {name}));
        EXPECT_EQ(s.message_line(), c.message);
        EXPECT_EQ(s.cursor_row(), 0);
        s.type("x");
        EXPECT_EQ(s.message_line(), "") << "until the next key";
    }
}

TEST(FilesScreen, FirstFileShownSecondReadWhenFirstShown) {
    Dir d;
    write_file(d / "a.txt", "alpha\n");
    write_file(d / "b.txt", "bravo\n");
    Screen s(in(d, {"a.txt", "b.txt"}));
    EXPECT_EQ(s.row(0), "alpha");
    EXPECT_TRUE(contains(s.row(22), "a.txt")) << s.row(22);
    // b is read only now, when it is first shown.
    write_file(d / "b.txt", "bravo, as it is now\n");
    s.key("^X X");
    EXPECT_EQ(s.row(0), "bravo, as it is now");
    EXPECT_TRUE(contains(s.row(22), "b.txt")) << s.row(22);
}

TEST(FilesScreen, FindFileReadsAndThenReusesTheBuffer) {
    Dir d;
    write_file(d / "notes", "one\ntwo\n");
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
    write_file(d / "x/f", "from x\n");
    write_file(d / "y/f", "from y\n");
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
    EXPECT_EQ(read_file(d / "fresh.txt"), "hello\n");
}

TEST(FilesScreen, ViewFileRefusesChanges) {
    Dir d;
    write_file(d / "v.txt", "look\n");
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
    write_file(d / "r.txt", "read me\n");
    write_file(d / "i.txt", "inserted\n");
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
    EXPECT_EQ(read_file(d / "w.txt"), "inserted\nread me\n");
    EXPECT_TRUE(contains(s.row(22), "w.txt")) << s.row(22);
    s.key("^X N");
    EXPECT_EQ(s.message_line(), "Name:");
    s.type("renamed.txt\r");
    EXPECT_TRUE(contains(s.row(22), "renamed.txt")) << s.row(22);
    s.type("z");
    s.key("^X^S");
    EXPECT_EQ(read_file(d / "renamed.txt"), "inserted\nzread me\n");
    EXPECT_EQ(read_file(d / "r.txt"), "read me\n");
}

TEST(FilesScreen, LongFileNameIsWrittenAndShown) {
    Dir d;
    std::string name(200, 'n');
    Screen s(in(d));
    s.type("long");
    s.key("^X^W");
    s.type(name + "\r");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(d / name), "long\n");
    s.key("^X^F");
    s.type(name + "\r");
    EXPECT_EQ(s.message_line(), "[Old buffer]");
}

TEST(FilesScreen, ViewOptionOpensInView) {
    Dir d;
    write_file(d / "v.txt", "seen\n");
    Screen s(in(d, {"-v", "v.txt"}));
    EXPECT_TRUE(contains(s.row(22), "VIEW")) << s.row(22);
    s.type("q");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

TEST(FilesScreen, GotoOptionGoesToTheLine) {
    Dir d;
    write_file(d / "g.txt", "1\n2\n3\n4\n5\n");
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
    write_file(d / "q.txt", "text\n");
    Screen s(in(d, {"q.txt"}));
    s.type("more ");
    s.key("M-Z");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(read_file(d / "q.txt"), "more text\n");
}

TEST(FilesScreen, ExitWithChangesAsks) {
    Dir d;
    write_file(d / "e.txt", "text\n");
    Screen s(in(d, {"e.txt"}));
    s.type("x");
    s.key("^X^C");
    EXPECT_EQ(s.message_line(), "Modified buffers exist. Leave anyway [y/n]?");
    s.type("n");
    EXPECT_FALSE(s.exited());
    s.key("^X^C");
    s.type("y");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(read_file(d / "e.txt"), "text\n");
}

TEST(FilesScreen, ReadingSaysWhatItFound) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"sub", "Cannot read file: Is a directory"},
        {"nodir/f", "[New file, directory does not exist]"},
        {"sub/new", "[New file]"},
        {"sub/f", "[Read 2 lines]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dir d;
        mkdir((d / "sub").c_str(), 0755);
        write_file(d / "sub/f", "one\ntwo\n");
        Screen s(in(d));
        s.key("^X^F");
        s.type(std::string(c.name) + "\r");
        EXPECT_EQ(s.message_line(), c.message);
    }
}

TEST(FilesScreen, SavingToADirectorySaysWhyAndKeepsTheText) {
    Dir d;
    mkdir((d / "sub").c_str(), 0755);
    Screen s(in(d));
    s.type("text");
    s.key("^X^W");
    s.type("sub\r");
    EXPECT_EQ(s.message_line(), "Cannot open file for writing: Is a directory");
    EXPECT_EQ(s.row(0), "text");
    EXPECT_EQ(changed_flag(s), '*');
    // The missing directory of a new file's name, when it is saved.
    s.key("^X^W");
    s.type("nodir/f\r");
    EXPECT_EQ(s.message_line(), "Cannot open file for writing: No such file or directory");
    EXPECT_EQ(entries(d.path), std::vector<std::string> {"sub"});
}

TEST(FilesScreen, ReadOnlyFileSaysSoAndASaveAsksFirst) {
    Dir d;
    write_file(d / "ro", "one\ntwo\n");
    chmod((d / "ro").c_str(), 0444);
    write_file(d / "rw", "x\n");
    chmod((d / "rw").c_str(), 0666);
    ScreenOptions o = in(d);
    if (!as_ordinary_user(o)) GTEST_SKIP() << "cannot run as an ordinary user";
    Screen s(o);
    s.key("^X^F");
    s.type("rw\r");
    EXPECT_EQ(s.message_line(), "[Read 1 line]");
    s.key("^X^F");
    s.type("ro\r");
    EXPECT_EQ(s.message_line(), "[Read 2 lines, read-only]");
    s.type("new ");
    // Once the file may be written, the save goes ahead without asking.
    chmod((d / "ro").c_str(), 0666);
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 2 lines]");
    EXPECT_EQ(read_file(d / "ro"), "new one\ntwo\n");
}

TEST(FilesScreen, HangUpAndTerminateLeavePrivateCopies) {
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        Dir d;
        write_file(d / "w.txt", "saved\n");
        Screen s(in(d, {"w.txt"}));
        s.type("unsaved ");
        kill(s.pid(), sig);
        int status = s.wait_exit();
        // A hang-up is taken as the terminal's end: status 1 or the signal.
        if (sig == SIGTERM) {
            EXPECT_EQ(status, 128 + sig);
        } else {
            EXPECT_TRUE(status == 1 || status == 128 + sig) << status;
        }
        EXPECT_EQ(read_file(d / "w.txt.save"), "unsaved saved\n");
        // Where the copy went is said on a row of its own.
        EXPECT_EQ(s.row(1), "brindlepad: buffer w.txt saved in w.txt.save");
        struct stat st;
        ASSERT_EQ(stat((d / "w.txt.save").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(read_file(d / "w.txt"), "saved\n");
    }
}

TEST(FilesScreen, EncryptedFileRoundTrip) {
    Dir d;
    Screen s(in(d, {"-ksesame", "c.txt"}));
    s.type("open sesame");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    std::string raw = read_file(d / "c.txt");
    EXPECT_EQ(raw.size(), 12u);
    EXPECT_FALSE(contains(raw, "sesame"));
    s.key("^X^C");
    s.wait_exit();
    Screen t(in(d, {"-ksesame", "c.txt"}));
    EXPECT_EQ(t.row(0), "open sesame");
}

// --- the text-file format through the real program ---

TEST(FilesScreen, BytesComeBackAsTheyWereWithAFinalNewlineAdded) {
    Dir d;
    std::string binary;
    for (int c = 1; c < 256; c++)
        if (c != '\n') binary += static_cast<char>(c);
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;  // after one character typed at the start
    } cases[] = {
        {"nonl", "a\nb", "Xa\nb\n"},
        {"empty", "", "X\n"},
        {"onenl", "\n", "X\n"},
        {"crlf", "dos\r\nline\r\n", "Xdos\r\nline\r\n"},
        {"binary", binary + "\n" + binary, "X" + binary + "\n" + binary + "\n"},
        {"long", std::string(300, 'l') + "\n" + std::string(1 << 20, 'm') + "\nend",
            "X" + std::string(300, 'l') + "\n" + std::string(1 << 20, 'm') + "\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(d / c.name, c.bytes);
        Screen s(in(d, {c.name}));
        s.type("X");
        s.key("^X^S");
        EXPECT_EQ(read_file(d / c.name), c.saved);
    }
}

TEST(FilesScreen, MissingFileOnTheCommandLineIsNewAndASaveCreatesIt) {
    Dir d;
    write_file(d / "two", "1\n2\n");
    // The first full redraw clears the start-up summary; the buffer is
    // there, empty, under the file's name.
    Screen s(in(d, {"absent.txt", "two"}));
    EXPECT_TRUE(contains(s.row(22), "File: absent.txt")) << s.row(22);
    EXPECT_EQ(s.row(0), "");
    s.type("made");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(d / "absent.txt"), "made\n");
    s.key("^XX");
    EXPECT_EQ(s.message_line(), "[Read 2 lines]");
}

TEST(FilesScreen, SameLastComponentOnTheCommandLineGetsADigit) {
    Dir d;
    mkdir((d / "x").c_str(), 0755);
    mkdir((d / "y").c_str(), 0755);
    write_file(d / "x/f", "x\n");
    write_file(d / "y/f", "y\n");
    Screen s(in(d, {"x/f", "y/f"}));
    s.key("^X^B");
    EXPECT_EQ(s.row(14), "@   .........       2 f             x/f");
    EXPECT_EQ(s.row(15), "    .........       0 f0            y/f");
}

TEST(FilesScreen, NulBytesMarkTheBufferTruncatedAndSavingAsks) {
    Dir d;
    write_file(d / "z", std::string("ab\0cd\n", 6) + "ok\n");
    Screen s(in(d));
    s.key("^X^F");
    s.type("z\r");
    EXPECT_EQ(s.message_line(), "[Read 2 lines, 3 bytes after NUL dropped]");
    EXPECT_EQ(s.row(0), "ab");
    s.key("^X^B");
    EXPECT_EQ(s.row(15), "@ # .........       6 z             z");
    s.type("X");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "Truncated file..write it out [y/n]?");
    s.type("n");
    EXPECT_EQ(s.message_line(), "[Aborted]");
    EXPECT_EQ(read_file(d / "z"), std::string("ab\0cd\n", 6) + "ok\n");
    s.key("^X^S");
    s.type("y");
    EXPECT_EQ(read_file(d / "z"), "Xab\nok\n");
}

TEST(FilesScreen, SaveThroughASymbolicLinkKeepsTheLink) {
    Dir d;
    write_file(d / "real", "old\n");
    ASSERT_EQ(symlink("real", (d / "link").c_str()), 0);
    Screen s(in(d, {"link"}));
    s.type("new ");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    struct stat st;
    ASSERT_EQ(lstat((d / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(d / "real"), "new old\n");
    EXPECT_EQ(entries(d.path), (std::vector<std::string> {"link", "real"}));
}

TEST(FilesScreen, HundredMegabyteFileIsReadAndSavedWhole) {
    Dir d;
    struct Remove {  // nobody cleans the temporary directories soon enough for this one
        std::string path;
        ~Remove() { unlink(path.c_str()); }
    } remove {d / "big"};
    std::string line(79, 'x');
    {
        std::ofstream out(d / "big", std::ios::binary);
        for (int i = 0; i < 1310720; i++) out << line << '\n';  // 100 MiB
    }
    Screen s(in(d));
    s.key("^X^F");
    s.type("big\r");
    EXPECT_EQ(s.message_line(), "[Read 1310720 lines]");
    s.key("M->");
    s.type("tail");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1310721 lines]");
    struct stat st;
    ASSERT_EQ(stat((d / "big").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1310720L * 80 + 5);
    std::ifstream back(d / "big", std::ios::binary);
    back.seekg(-85, std::ios::end);
    std::string tail(85, '\0');
    back.read(tail.data(), 85);
    EXPECT_EQ(tail, line + "\ntail\n");
}

// --- saving when the disk, the system or the permissions say no ---

TEST(FilesScreen, DiskFillingInMidSaveKeepsTheOldFileAndTheText) {
    Dir d;
    std::string old(100000, 'o');
    write_file(d / "f", old + "\n");
    // A size limit on the editor fails write(2) past 64 KiB the way a full
    // disk does. It is set on the editor alone: the test's own limit stays.
    Screen s(in(d, {"f"}));
    struct rlimit rl;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, nullptr, &rl), 0);
    rl.rlim_cur = 65536;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, &rl, nullptr), 0);
    s.type("X");
    s.key("^X^S");
    EXPECT_FALSE(s.exited());
    EXPECT_EQ(s.message_line(), "Write I/O error: File too large");
    EXPECT_EQ(changed_flag(s), '*');
    EXPECT_EQ(read_file(d / "f"), old + "\n");
    EXPECT_EQ(entries(d.path), std::vector<std::string> {"f"});
    // Room again: the text is still there to be saved.
    rl.rlim_cur = rl.rlim_max;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, &rl, nullptr), 0);
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(d / "f"), "X" + old + "\n");
}

TEST(FilesScreen, DiskFillingInMidSaveOfAFileWithTwoNamesKeepsTheOldFile) {
    // A second name makes the save write over the file itself: the room for
    // the new text is looked for before the old text is touched.
    Dir d;
    std::string old(100000, 'o');
    write_file(d / "f", old + "\n");
    ASSERT_EQ(link((d / "f").c_str(), (d / "g").c_str()), 0);
    Screen s(in(d, {"f"}));
    struct rlimit rl;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, nullptr, &rl), 0);
    rl.rlim_cur = 65536;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, &rl, nullptr), 0);
    s.type("X");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "Write I/O error: File too large");
    EXPECT_EQ(changed_flag(s), '*');
    EXPECT_EQ(read_file(d / "f"), old + "\n");
    EXPECT_EQ(read_file(d / "g"), old + "\n");
    rl.rlim_cur = rl.rlim_max;
    ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, &rl, nullptr), 0);
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(d / "g"), "X" + old + "\n");
}

TEST(FilesScreen, FailingSystemCallsInASaveAreReportedAndKeepTheOldFile) {
    struct Case {
        const char* what;
        std::vector<std::string> inject;
        const char* message;
    } cases[] = {
        {"fsync", {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=1"},
            "Write I/O error: Input/output error"},
        {"rename",
            {"-e", "trace=rename,renameat,renameat2", "-e",
                "inject=rename,renameat,renameat2:error=EXDEV:when=1"},
            "Error closing file: Invalid cross-device link"},
        // The file has a second name, so it is written in place; -P keeps
        // the fault to the calls on that file.
        {"write in place", {"-e", "trace=write", "-e", "inject=write:error=ENOSPC:when=1", "-P", "PATH"},
            "Write I/O error: No space left on device"},
        // the file's closes: the read's, the old text copy's, then the save's
        {"close in place", {"-e", "trace=close", "-e", "inject=close:error=EIO:when=3", "-P", "PATH"},
            "Error closing file: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dir d;
        write_file(d / "f", "old\n");
        std::vector<std::string> inject = c.inject;
        std::string tmp = d / "f.tmp";
        bool in_place = false;
        for (auto& a : inject)
            if (a == "PATH") {
                ASSERT_EQ(link((d / "f").c_str(), (d / "g").c_str()), 0);
                a = d / "f";
                in_place = true;
            }
        ScreenOptions o = in(d, {"f"});
        if (!under_strace(o, inject)) GTEST_SKIP() << "strace cannot run here";
        Screen s(o);
        s.type("new ");
        s.key("^X^S");
        EXPECT_FALSE(s.exited());
        EXPECT_EQ(s.message_line(), c.message);
        EXPECT_EQ(changed_flag(s), '*');
        // A close that fails in place comes after the text went in.
        if (std::string(c.what) != "close in place") {
            EXPECT_EQ(read_file(d / "f"), "old\n");
        }
        if (in_place) {
            EXPECT_EQ(read_file(d / "g"), read_file(d / "f"));
        }
        std::vector<std::string> left = entries(d.path);
        left.erase(std::remove(left.begin(), left.end(), "g"), left.end());
        EXPECT_EQ(left, std::vector<std::string> {"f"});
        // Once the fault is past, the same save goes through.
        s.key("^X^S");
        EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
        EXPECT_EQ(read_file(d / "f"), "new old\n");
    }
}

namespace {
// Temporary files of saves left in a directory.
std::vector<std::string> temporaries(const std::string& dir) {
    std::vector<std::string> v;
    for (const std::string& e : entries(dir))
        if (e.rfind(".brindlepad-", 0) == 0) v.push_back(e);
    return v;
}
}  // namespace

TEST(FilesScreen, InPlaceSaveKilledAtEveryStepLeavesTheFileOrItsCopyWhole) {
    // The file has a second name, so it is written in place. strace kills
    // the editor (SIGKILL) at the Nth call of one kind, before the call runs
    // or just after it, for N = 1, 2, ... until a save gets through. Each
    // time the file is whole, old or new, or the copy beside it holds the
    // whole old text and reading the file says so; the next save removes
    // the half-made temporary file a kill left.
    std::string line(99, 'o');
    std::string old;
    for (int i = 0; i < 6000; ++i) old += line + "\n";  // three blocks written over the file
    const std::string copy_message = "[An unfinished save left f.brindlepad-old: the old text is there]";
    struct Way {
        std::string calls;  // the calls counted (strace counts each apart), one of them used
        const char* fault;  // the fault injected with the kill: none lets the call run first
        bool on_file;       // only calls on the file itself count
    } ways[] = {
        {"fsync,fdatasync", ":error=EIO", false},
        {"fsync,fdatasync", "", false},
        {"link,linkat", ":error=EIO", false},
        {"link,linkat", "", false},
        {"unlink,unlinkat", ":error=EIO", false},
        {"unlink,unlinkat", "", false},
        {"fallocate", ":error=EIO", false},
        {"fallocate", "", false},
        {"ftruncate", ":error=EIO", false},
        {"ftruncate", "", false},
        {"write", ":error=EIO", true},
        {"write", "", true},
    };
    int kills = 0;
    for (const Way& w : ways) {
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(w.calls + w.fault + " " + std::to_string(n));
            Dir d;
            write_file(d / "f", old);
            ASSERT_EQ(link((d / "f").c_str(), (d / "g").c_str()), 0);
            ScreenOptions o = in(d, {"f"});
            std::vector<std::string> inject = {"-e", "trace=" + w.calls, "-e",
                "inject=" + w.calls + w.fault + ":signal=SIGKILL:when=" + std::to_string(n)};
            if (w.on_file) {
                inject.push_back("-P");
                inject.push_back(d / "f");
            }
            if (!under_strace(o, inject)) GTEST_SKIP() << "strace cannot run here";
            bool killed;
            {
                Screen s(o);
                s.type("new ");
                s.key("^X^S");
                killed = s.exited();
                if (!killed) {
                    EXPECT_EQ(s.message_line(), "[Wrote 6000 lines]");
                    EXPECT_EQ(read_file(d / "f"), "new " + old);
                }
            }
            if (!killed) break;
            ++kills;
            std::string now = read_file(d / "f");
            bool copied = std::filesystem::exists(d / "f.brindlepad-old");
            if (copied)
                EXPECT_EQ(read_file(d / "f.brindlepad-old"), old);
            else
                EXPECT_TRUE(now == old || now == "new " + old) << now.size() << " bytes";
            EXPECT_EQ(read_file(d / "g"), now);
            Screen next(in(d));
            next.key("^X^F");
            next.type("f\r");
            EXPECT_EQ(next.message_line(), copied ? copy_message : "[Read 6000 lines]");
            next.type("x");
            next.key("^X^S");
            EXPECT_EQ(next.message_line(), "[Wrote 6000 lines]");
            EXPECT_EQ(temporaries(d.path), std::vector<std::string> {});
        }
    }
    // Each before and after: 3 syncs (the copy, the directory, the file),
    // the copy's link, 2 removals (its temporary name, the copy), the room
    // reserved, 3 writes over the file, the truncation.
    EXPECT_EQ(kills, 2 * (3 + 1 + 2 + 1 + 3 + 1));
}

TEST(FilesScreen, ReplacingSaveKilledMidwayLeavesTheOldFileAndItsTemporaryFileGoesNextTime) {
    Dir d;
    write_file(d / "f", "old\n");
    ScreenOptions o = in(d, {"f"});
    if (!under_strace(o, {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:signal=SIGKILL:when=1"}))
        GTEST_SKIP() << "strace cannot run here";
    {
        Screen s(o);
        s.type("new ");
        s.key("^X^S");
        EXPECT_TRUE(s.exited());
    }
    EXPECT_EQ(read_file(d / "f"), "old\n");
    std::vector<std::string> left = temporaries(d.path);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(read_file(d / left[0]), "new old\n");
    Screen s(in(d));
    s.key("^X^F");
    s.type("f\r");
    EXPECT_EQ(s.message_line(), "[Read 1 line]");
    s.type("x");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    EXPECT_EQ(entries(d.path), std::vector<std::string> {"f"});
}

TEST(FilesScreen, ReadOnlyFileIsRefusedAndKeptThoughTheDirectoryIsWritable) {
    Dir d;
    write_file(d / "ro", "old\n");
    chmod((d / "ro").c_str(), 0444);
    ScreenOptions o = in(d, {"ro"});
    if (!as_ordinary_user(o)) GTEST_SKIP() << "cannot run as an ordinary user";
    Screen s(o);
    s.type("new ");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "File is read-only..write it anyway [y/n]?");
    s.type("n");
    EXPECT_EQ(s.message_line(), "[Aborted]");
    s.key("^X^S");
    s.type("y");
    EXPECT_EQ(s.message_line(), "Cannot open file for writing: Permission denied");
    EXPECT_EQ(changed_flag(s), '*');
    EXPECT_EQ(read_file(d / "ro"), "old\n");
    EXPECT_EQ(entries(d.path), std::vector<std::string> {"ro"});
}

TEST(FilesScreen, ReadOnlyDirectoryStillLetsAWritableFileBeSaved) {
    Dir d;
    write_file(d / "f", "old old old\n");
    chmod((d / "f").c_str(), 0666);
    ScreenOptions o = in(d, {"f"});
    if (!as_ordinary_user(o)) GTEST_SKIP() << "cannot run as an ordinary user";
    chmod(d.path.c_str(), 0555);
    Screen s(o);
    s.type("new");
    s.key("^K");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "[Wrote 1 line]");
    chmod(d.path.c_str(), 0755);
    EXPECT_EQ(read_file(d / "f"), "new\n");
}

TEST(FilesScreen, UnreadableFileSaysWhyAndASaveAsksBeforeReplacingIt) {
    Dir d;
    write_file(d / "secret", "keep me\n");
    chmod((d / "secret").c_str(), 0222);
    ScreenOptions o = in(d);
    if (!as_ordinary_user(o)) GTEST_SKIP() << "cannot run as an ordinary user";
    Screen s(o);
    s.key("^X^F");
    s.type("secret\r");
    EXPECT_EQ(s.message_line(), "Cannot read file: Permission denied");
    s.type("other");
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "File was not read..write over it [y/n]?");
    s.type("n");
    EXPECT_EQ(s.message_line(), "[Aborted]");
    EXPECT_EQ(read_file(d / "secret"), "keep me\n");
}

TEST(FilesScreen, QuickExitStopsAtAFailingSaveWithTheFormerBufferCurrent) {
    Dir d;
    mkdir((d / "gone").c_str(), 0755);
    write_file(d / "gone/a", "a\n");
    write_file(d / "b", "b\n");
    Screen s(in(d, {"gone/a", "b"}));
    s.type("1");
    s.key("^XX");
    s.type("2");
    unlink((d / "gone/a").c_str());
    rmdir((d / "gone").c_str());  // a's file can no longer be written
    s.key("M-Z");
    EXPECT_FALSE(s.exited());
    EXPECT_EQ(s.message_line(), "Cannot open file for writing: No such file or directory");
    EXPECT_TRUE(contains(s.row(22), "File: b")) << s.row(22);
    EXPECT_EQ(s.row(0), "2b");
    EXPECT_EQ(read_file(d / "b"), "b\n");  // "a" comes first in the list and failed
}

TEST(FilesScreen, AutomaticSaveAfterTheSetNumberOfCharacters) {
    Dir d;
    write_file(d / "auto", "text\n");
    Screen s(in(d, {"auto"}));
    s.key("^XM");
    s.type("asave\r");
    s.type(std::string(255, 'a'));
    EXPECT_EQ(read_file(d / "auto"), "text\n");
    s.type("b");
    EXPECT_EQ(read_file(d / "auto"), std::string(255, 'a') + "btext\n");
    EXPECT_EQ(changed_flag(s), '=');
}

// A file whose lines all end in CR LF is a DOS file under a UTF-8 locale:
// read without its CRs, shown with the mode DOS, and saved with CR LF again,
// byte for byte when nothing changed. A file with mixed ends is read as it
// is, and under no locale every file is.
TEST(FilesScreen, DosLineEndsAreTakenOffAndPutBack) {
    const std::string dos = "one\r\ntwo\r\n";
    const std::string mixed = "one\r\ntwo\n";
    Dir d;
    write_file(d / "dos.txt", dos);
    write_file(d / "mixed.txt", mixed);
    ScreenOptions o = in(d, {"dos.txt", "mixed.txt"});
    o.env.push_back({"LANG", "C.UTF-8"});
    Screen s(o);
    EXPECT_EQ(s.message_line(), "[Read 2 lines, DOS line ends]");
    EXPECT_NE(s.row(22).find("(DOS)"), std::string::npos) << s.row(22);
    s.key("^E");
    s.type("!");
    EXPECT_EQ(s.row(0), "one!");
    s.key("^X^S");
    EXPECT_EQ(read_file(d / "dos.txt"), "one!\r\ntwo\r\n");
    // deleting the mode makes it a file of plain line ends, to be saved
    s.key("^X^M");
    s.type("DOS\r");
    EXPECT_EQ(changed_flag(s), '*');
    s.key("^X^S");
    EXPECT_EQ(read_file(d / "dos.txt"), "one!\ntwo\n");
    // the mixed file keeps its CR, and a save writes it back as it was
    s.key("^XX");
    EXPECT_EQ(s.row(0), "one^M");
    EXPECT_EQ(s.row(22).find("DOS"), std::string::npos) << s.row(22);
    s.type("x");  // a change taken back, then the save
    s.key("^H ^X^S");
    EXPECT_EQ(read_file(d / "mixed.txt"), mixed);

    // under no locale a CR LF file keeps its CRs
    write_file(d / "c.txt", dos);
    Screen c(in(d, {"c.txt"}));
    EXPECT_EQ(c.row(0), "one^M");
    c.type("x");
    c.key("^H ^X^S");
    EXPECT_EQ(read_file(d / "c.txt"), dos);
}

// An automatic save never asks: one that would ask first is skipped and
// says why once, and every typed key goes into the text.
TEST(FilesScreen, AutomaticSaveOfATruncatedFileSkipsWithoutAsking) {
    Dir d;
    write_file(d / "z", std::string("ab\0cd\n", 6));
    Screen s(in(d, {"z"}));
    s.key("M-X");
    s.type("set\r$asave\r3\r");
    s.key("M-X");
    s.type("set\r$acount\r3\r");
    s.key("^XM");
    s.type("ASAVE\r");
    s.type("xyz");
    EXPECT_EQ(s.message_line(), "[Not saved automatically: the file was not read whole]");
    s.key("^L");
    s.type("nnn");
    EXPECT_EQ(s.row(0), "xyznnnab");
    EXPECT_EQ(s.message_line(), "") << "said once";
    EXPECT_EQ(read_file(d / "z"), std::string("ab\0cd\n", 6));
    // a save the user asks for still asks
    s.key("^X^S");
    EXPECT_EQ(s.message_line(), "Truncated file..write it out [y/n]?");
}

// --- copies left when the editor loses its terminal or is told to stop ---

TEST(FilesScreen, EndOfTheTerminalLeavesAPrivateCopyBesideTheFile) {
    Dir d;
    write_file(d / "w.txt", "saved\n");
    write_file(d / "w.txt.save", "an older copy\n");
    Screen s(in(d, {"w.txt"}));
    s.type("unsaved ");
    s.key("^XB");
    s.type("scratch\r");
    s.type("no file");
    s.key("^XB");
    s.type("w.txt\r");
    s.hangup();
    s.wait_exit();
    EXPECT_EQ(read_file(d / "w.txt.save"), "an older copy\n");  // never overwritten
    EXPECT_EQ(read_file(d / "w.txt.save.1"), "unsaved saved\n");
    EXPECT_EQ(read_file(d / "scratch.save"), "no file\n");
    for (const char* name : {"w.txt.save.1", "scratch.save"}) {
        struct stat st;
        ASSERT_EQ(stat((d / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(read_file(d / "w.txt"), "saved\n");
}

TEST(FilesScreen, CopyOfAnEncryptedBufferIsEnciphered) {
    Dir d;
    Screen s(in(d, {"-ksesame", "c.txt"}));
    s.type("open sesame");
    kill(s.pid(), SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    std::string copy = read_file(d / "c.txt.save");
    EXPECT_EQ(copy.size(), 12u);
    EXPECT_FALSE(contains(copy, "sesame"));
    // The copy reads back in clear with the key.
    Screen t(in(d, {"-ksesame", "c.txt.save"}));
    EXPECT_EQ(t.row(0), "open sesame");
}
