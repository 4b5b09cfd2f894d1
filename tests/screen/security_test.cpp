// What a hostile file name, a downloaded startup file or a restricted user
// can no longer do: drive the terminal from standard error, break or
// hijack the shell commands, read the key from the process table, run a
// foreign startup file unasked, or reach another file or the shell under -r.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/screen.h"

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Names in a directory, "." and ".." left out.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) v.push_back(e->d_name);
        closedir(d);
    }
    return v;
}

std::string dump(const Screen& s) {
    std::string out;
    for (const std::string& r : s.rows()) out += "|" + r + "\n";
    return out;
}

// An editor in a fresh working directory holding `files`, with a HOME of
// its own elsewhere (so a startup file of the working directory is not the
// home directory's) and `args` on its command line.
struct Place {
    std::string cwd = make_temp_dir();
    std::string home = make_temp_dir();
    ScreenOptions options(const std::vector<std::string>& args = {}) const {
        ScreenOptions o;
        o.cwd = cwd;
        o.env = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}};
        o.args = args;
        return o;
    }
};

const char* const ASK = "Run startup file ./.tovikrc from this directory? (y/n)";

}  // namespace

TEST(SecurityScreen, EmergencyCopyMessageShowsAHostileFileNameInCaretForm) {
    Place p;
    const std::string name = "t\x1b]0;owned\x07.txt";
    write_file(p.cwd + "/" + name, "text\n", 0644);
    Screen s(p.options({name}));
    s.type("changed ");
    kill(s.pid(), SIGHUP);
    s.wait_exit();
    EXPECT_EQ(read_file(p.cwd + "/" + name + ".save"), "changed text\n");
    EXPECT_FALSE(contains(s.output(), "\x1b]0;")) << "the title sequence reached the terminal raw";
    EXPECT_FALSE(contains(s.output(), "\x07"));
    EXPECT_TRUE(contains(dump(s), "brindlepad: buffer t^[]0 saved in t^[]0;owned^G.txt.save")) << dump(s);
}

TEST(SecurityScreen, EmergencyCopyMessageShowsAUtf8NameAsTextAndItsStrayBytesInHex) {
    Place p;
    const std::string name = "\xe6\x97\xa5\xe8\xa8\x98\xe9.txt";  // 日記 and a stray byte
    write_file(p.cwd + "/" + name, "text\n", 0644);
    ScreenOptions o = p.options({name});
    o.env.push_back({"LANG", "C.UTF-8"});
    Screen s(o);
    s.type("changed ");
    kill(s.pid(), SIGHUP);
    s.wait_exit();
    EXPECT_EQ(read_file(p.cwd + "/" + name + ".save"), "changed text\n");
    EXPECT_FALSE(contains(s.output(), "\xe9.txt")) << "the stray byte reached the terminal raw";
    EXPECT_TRUE(contains(s.output(), "saved in \xe6\x97\xa5\xe8\xa8\x98\\xE9.txt.save")) << dump(s);
}

TEST(SecurityScreen, PipeCommandEndingInADigitIsNotARedirection) {
    Place p;
    Screen s(p.options());
    s.key("^X@");
    s.type("echo 2\r");
    EXPECT_EQ(s.row(0), "2") << dump(s);
    EXPECT_EQ(s.message_line(), "[Read 1 line]");
}

TEST(SecurityScreen, PipeAndFilterWorkFromAReadOnlyDirectoryWithAHostileTmpdir) {
    Place p;
    write_file(p.cwd + "/f", "b\na\n", 0644);
    std::string trap = make_temp_dir();  // where the command hidden in TMPDIR would leave its mark
    std::string tmpdir = make_temp_dir() + "/a b'c$(touch " + trap + "/ran)";
    std::filesystem::create_directories(tmpdir);
    ScreenOptions o = p.options({"f"});
    o.env.push_back({"TMPDIR", tmpdir});
    ASSERT_EQ(chmod(p.cwd.c_str(), 0555), 0);
    {
        Screen s(o);
        s.key("^X#");
        s.type("sort\r");
        EXPECT_EQ(s.row(0), "a") << dump(s);
        EXPECT_EQ(s.row(1), "b");
        EXPECT_EQ(s.message_line(), "[Read 2 lines]");
        // The output goes to a file in TMPDIR, whose name the command sees.
        s.key("^X@");
        s.type("ls \"$TMPDIR\"\r");
        EXPECT_EQ(s.row(0).substr(0, 7), "command") << dump(s);
        EXPECT_EQ(s.row(0).size(), 13u) << dump(s);
        EXPECT_EQ(s.row(1), "") << "only its own file";
        EXPECT_EQ(s.message_line(), "[Read 1 line]");
    }
    chmod(p.cwd.c_str(), 0755);
    EXPECT_TRUE(names(tmpdir).empty()) << names(tmpdir).front();
    EXPECT_EQ(names(p.cwd), std::vector<std::string> {"f"});
    EXPECT_TRUE(names(trap).empty()) << "a command hidden in the name ran";
}

TEST(SecurityScreen, KeyLeavesTheProcessCommandLine) {
    Place p;
    Screen s(p.options({"-ksesame", "c.txt"}));
    std::string cmdline = read_file("/proc/" + std::to_string(s.pid()) + "/cmdline");
    EXPECT_TRUE(contains(cmdline, "c.txt")) << "the command line was read";
    EXPECT_FALSE(contains(cmdline, "sesame"));
    // The key still works: the text is saved enciphered.
    s.type("open sesame");
    s.key("^X^S");
    std::string disk = read_file(p.cwd + "/c.txt");
    EXPECT_EQ(disk.size(), 12u);
    EXPECT_FALSE(contains(disk, "open"));
}

TEST(SecurityScreen, StartupFileOfTheWorkingDirectoryRunsOnlyOnceTrusted) {
    Place p;
    write_file(p.cwd + "/.tovikrc", "insert-string ran\n", 0644);
    {  // "n" skips it, and nothing is remembered
        Screen s(p.options());
        EXPECT_EQ(s.message_line(), ASK) << dump(s);
        s.type("n");
        EXPECT_EQ(s.message_line(), "[Startup file skipped]");
        EXPECT_EQ(s.row(0), "");
    }
    {  // asked again; "y" runs it
        Screen s(p.options());
        EXPECT_EQ(s.message_line(), ASK);
        s.type("y");
        EXPECT_EQ(s.row(0), "ran") << dump(s);
    }
    std::string list = p.home + "/.local/state/brindlepad/trust";
    struct stat st;
    ASSERT_EQ(stat(list.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {  // trusted: runs without a question
        Screen s(p.options());
        EXPECT_EQ(s.row(0), "ran") << dump(s);
        EXPECT_NE(s.message_line(), ASK);
    }
    write_file(p.cwd + "/.tovikrc", "insert-string changed\n", 0644);
    {  // changed: asked again
        Screen s(p.options());
        EXPECT_EQ(s.message_line(), ASK);
        s.type("y");
        EXPECT_EQ(s.row(0), "changed");
    }
    // XDG_STATE_HOME, when set, holds the list instead.
    std::string state = make_temp_dir();
    ScreenOptions o = p.options();
    o.env.push_back({"XDG_STATE_HOME", state});
    {
        Screen s(o);
        EXPECT_EQ(s.message_line(), ASK);
        s.type("y");
    }
    EXPECT_TRUE(contains(read_file(state + "/brindlepad/trust"), " " + p.cwd + "/.tovikrc"));
}

TEST(SecurityScreen, LinkInTheWorkingDirectoryToAFileElsewhereStillAsks) {
    Place p;
    mkdir((p.cwd + "/sub").c_str(), 0755);
    write_file(p.cwd + "/sub/rc", "insert-string ran\n", 0644);
    ASSERT_EQ(symlink("sub/rc", (p.cwd + "/.tovikrc").c_str()), 0);
    Screen s(p.options());
    EXPECT_EQ(s.message_line(), ASK) << dump(s);
    s.type("n");
    EXPECT_EQ(s.row(0), "");
}

TEST(SecurityScreen, StartupFilesOthersMayWriteOrOwnAreSkipped) {
    struct Case {
        const char* what;
        bool in_path;  // in a directory of PATH, else in the working directory
        mode_t mode;
        bool foreign;  // owned by another user
    };
    const Case cases[] = {
        {"group-writable, working directory", false, 0664, false},
        {"writable by others, search path", true, 0646, false},
        {"another user's, search path", true, 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && getuid() != 0) continue;  // only root can give a file away
        Place p;
        std::string dir = c.in_path ? make_temp_dir() : p.cwd;
        std::string file = dir + "/.tovikrc";
        write_file(file, "insert-string ran\n", c.mode);
        if (c.foreign) {
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
        ScreenOptions o = p.options();
        if (c.in_path) o.env[1].second = dir + ":/usr/bin:/bin";
        o.cols = 200;  // room for the whole name, however long the temporary directory's is
        Screen s(o);
        std::string shown = c.in_path ? file : "./.tovikrc";
        EXPECT_EQ(s.message_line(), "[Startup file " + shown + " not trusted: skipped]") << dump(s);
        EXPECT_EQ(s.row(0), "");
    }
}

TEST(SecurityScreen, HomeFileAndNamedFileRunWithoutAQuestion) {
    Place p;
    write_file(p.home + "/.tovikrc", "insert-string home\n", 0664);  // the user's own, whatever its mode
    write_file(p.cwd + "/.tovikrc", "insert-string local\n", 0644);
    {
        Screen s(p.options());
        EXPECT_EQ(s.row(0), "home") << dump(s);
    }
    write_file(p.cwd + "/mine.cmd", "insert-string named\n", 0664);
    Screen s(p.options({"@mine.cmd"}));
    EXPECT_EQ(s.row(0), "named") << dump(s);
    EXPECT_TRUE(names(p.home + "/.local").empty()) << "nothing asked, nothing remembered";
}

TEST(SecurityScreen, RestrictedModeReachesNoOtherFile) {
    for (bool restricted : {true, false}) {
        SCOPED_TRACE(restricted ? "-r" : "unrestricted");
        Place p;
        write_file(p.cwd + "/own.txt", "own\n", 0644);
        write_file(p.cwd + "/secret", "insert-string leaked\n", 0644);
        write_file(p.cwd + "/.tovikrc", "insert-string local\n", 0644);
        std::vector<std::string> args = {"own.txt"};
        if (restricted) args.insert(args.begin(), "-r");
        Screen s(p.options(args));
        // The working directory's startup file: skipped unasked under -r
        // (the file's read summary then replaces the message).
        if (restricted) {
            EXPECT_TRUE(contains(s.output(), "[Startup file skipped]")) << dump(s);
            EXPECT_FALSE(contains(s.output(), "Run startup file"));
        } else {
            EXPECT_EQ(s.message_line(), ASK) << dump(s);
            s.type("n");
        }
        EXPECT_EQ(s.row(0), "own");
        // $cfname to another path, then a save.
        s.type("x");
        s.key("M-X");
        s.type("set\r$cfname\rother.txt\r");
        s.key("^X^S");
        EXPECT_EQ(read_file(p.cwd + "/other.txt"), restricted ? "" : "xown\n");
        EXPECT_EQ(read_file(p.cwd + "/own.txt"), restricted ? "xown\n" : "own\n") << "saved to its own file";
        // Setting it to the name it has is no route anywhere.
        if (restricted) {
            s.key("M-X");
            s.type("set\r$cfname\rown.txt\r");
            EXPECT_NE(s.message_line(), "[That command is RESTRICTED]");
        }
        // execute-file reads a file into a buffer: refused before it asks.
        s.key("M-X");
        s.type("execute-file\r");
        if (restricted) {
            EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]");
        } else {
            EXPECT_EQ(s.message_line(), "File to execute:");
            s.type("secret\r");
            EXPECT_EQ(s.row(0), "xleakedown");
        }
    }
}

TEST(SecurityScreen, RestrictedModeKeepsTheHelpFileReadOnly) {
    for (bool restricted : {true, false}) {
        SCOPED_TRACE(restricted ? "-r" : "unrestricted");
        Place p;
        write_file(p.cwd + "/f.txt", "mine\n", 0644);
        write_file(p.cwd + "/tovik.hlp", "help text\n", 0644);  // the first help file found
        std::vector<std::string> args = {"f.txt"};
        if (restricted) args.insert(args.begin(), "-r");
        Screen s(p.options(args));
        s.key("M-?");
        ASSERT_EQ(s.row(0), "help text") << dump(s);
        // Neither delete-mode nor $cmode takes VIEW away from it.
        s.key("^X^M");
        s.type("VIEW\r");
        if (restricted) {
            EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]") << dump(s);
            s.key("M-X");
            s.type("set\r$cmode\r0\r");
            EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]") << dump(s);
            s.type("x");
            EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
        } else {
            s.type("x");
        }
        s.key("^X^S");
        if (restricted) {
            EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]") << dump(s);
            EXPECT_EQ(read_file(p.cwd + "/tovik.hlp"), "help text\n");
        } else {
            EXPECT_EQ(s.message_line(), "[Wrote 1 line]") << dump(s);
            EXPECT_EQ(read_file(p.cwd + "/tovik.hlp"), "xhelp text\n");
        }
        // The file named at start is still saved as ever.
        s.key("^XO");
        s.type("y");
        s.key("^X^S");
        EXPECT_EQ(s.message_line(), "[Wrote 1 line]") << dump(s);
        EXPECT_EQ(read_file(p.cwd + "/f.txt"), "ymine\n");
    }
}

TEST(SecurityScreen, AFifoInPlaceOfAStartupFileIsSkippedAndSaidSo) {
    for (bool in_home : {false, true}) {
        SCOPED_TRACE(in_home ? "home directory" : "working directory");
        Place p;
        write_file(p.cwd + "/f.txt", "text\n", 0644);
        std::string dir = in_home ? p.home : p.cwd;
        ASSERT_EQ(mkfifo((dir + "/.tovikrc").c_str(), 0600), 0);
        ScreenOptions o = p.options({"f.txt"});
        o.cols = 200;  // room for the whole name, however long the temporary directory's is
        Screen s(o);
        std::string shown = in_home ? p.home + "/.tovikrc" : "./.tovikrc";
        EXPECT_TRUE(contains(s.output(), "[Startup file " + shown + " is not a regular file: skipped]"))
            << dump(s);
        EXPECT_EQ(s.row(0), "text");
        s.type("x");
        EXPECT_EQ(s.row(0), "xtext");
    }
    // A home startup file that is a link to one kept elsewhere still runs.
    Place p;
    std::string kept = make_temp_dir() + "/rc";
    write_file(kept, "insert-string linked\n", 0644);
    ASSERT_EQ(symlink(kept.c_str(), (p.home + "/.tovikrc").c_str()), 0);
    Screen s(p.options());
    EXPECT_EQ(s.row(0), "linked") << dump(s);
}

TEST(SecurityScreen, TheTrustListIsReadOnlyFromARegularFile) {
    Place p;
    write_file(p.cwd + "/.tovikrc", "insert-string ran\n", 0644);
    std::string state = p.home + "/.local/state/brindlepad";
    std::string list = state + "/trust";
    // A list that trusts the file, kept elsewhere: reached through a link
    // it would run the file without a question.
    ScreenOptions elsewhere = p.options();
    std::string other = make_temp_dir();
    elsewhere.env.push_back({"XDG_STATE_HOME", other});
    {
        Screen s(elsewhere);
        EXPECT_EQ(s.message_line(), ASK);
        s.type("y");
        EXPECT_EQ(s.row(0), "ran");
    }
    std::filesystem::create_directories(state);
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "symbolic link");
        unlink(list.c_str());
        if (fifo) {
            ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(symlink((other + "/brindlepad/trust").c_str(), list.c_str()), 0);
        }
        Screen s(p.options());
        EXPECT_EQ(s.message_line(), ASK) << dump(s);
        s.type("y");
        EXPECT_EQ(s.row(0), "ran");
        // The answer is kept in a list of its own in the link's or the FIFO's place.
        struct stat st;
        ASSERT_EQ(lstat(list.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_TRUE(contains(read_file(list), " " + p.cwd + "/.tovikrc"));
    }
}
