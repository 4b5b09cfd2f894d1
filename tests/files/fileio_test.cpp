// The text-file format, byte for byte, and the safe replacing save.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/xattr.h>

#include <csignal>

#include "editor/files/crypt.h"
#include "editor/files/fileio.h"
#include "files_support.h"
#include "screen/display.h"
#include "state/edef.h"

namespace {

struct FileIo : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // The format needs no buffers: only a terminal for the messages.
        install_recording_driver();
        vtinit();
        dir = make_temp_dir();
    }
    std::string path(const std::string& name) { return dir + "/" + name; }
};

// Every line the reader returns, with its full length (NULs included).
std::vector<std::string> read_lines(const std::string& file, int* last = nullptr) {
    std::vector<std::string> out;
    EXPECT_EQ(ffropen(file.c_str()), FIO_SUCCESS);
    int s;
    while ((s = ffgetline()) == FIO_SUCCESS) {
        EXPECT_EQ(fline[fline_len], '\0');
        out.emplace_back(fline, static_cast<size_t>(fline_len));
    }
    if (last != nullptr) *last = s;
    EXPECT_EQ(ffclose(), FIO_SUCCESS);
    return out;
}

int write_lines(const std::string& file, const std::vector<std::string>& lines) {
    if (ffwopen(file.c_str()) != FIO_SUCCESS) return FIO_ERROR;
    for (const std::string& l : lines)
        if (ffputline(l.data(), static_cast<int>(l.size())) != FIO_SUCCESS) {
            ffclose();
            return FIO_ERROR;
        }
    return ffclose();
}

std::string all_bytes_but_newline() {
    std::string s;
    for (int c = 1; c < 256; ++c)
        if (c != '\n') s += static_cast<char>(c);
    return s;
}

}  // namespace

TEST_F(FileIo, FormatRoundTrip) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
        std::string written;
    };
    const std::string high = all_bytes_but_newline();
    const std::vector<Case> cases = {
        {"empty file has no lines", "", {}, ""},
        {"a single newline is one empty line", "\n", {""}, "\n"},
        {"two newlines", "\n\n", {"", ""}, "\n\n"},
        {"last line without newline gains one", "a\nb", {"a", "b"}, "a\nb\n"},
        {"final newline", "a\n", {"a"}, "a\n"},
        {"carriage return is kept", "a\r\nb\r\n", {"a\r", "b\r"}, "a\r\nb\r\n"},
        {"lone carriage return is no line end", "a\rb\n", {"a\rb"}, "a\rb\n"},
        {"control and high bytes belong to the line", high + "\n", {high}, high + "\n"},
        {"tabs and trailing blanks", "\t x \t\n", {"\t x \t"}, "\t x \t\n"},
        {"300-byte line", std::string(300, 'x') + "\nz", {std::string(300, 'x'), "z"},
            std::string(300, 'x') + "\nz\n"},
        {"NUL is kept by the reader", std::string("ab\0cd\nef", 8), {std::string("ab\0cd", 5), "ef"},
            std::string("ab\0cd\nef\n", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("in"), c.file);
        int last = -1;
        EXPECT_EQ(read_lines(path("in"), &last), c.lines);
        EXPECT_EQ(last, FIO_EOF);
        ASSERT_EQ(write_lines(path("out"), c.lines), FIO_SUCCESS);
        EXPECT_EQ(read_file(path("out")), c.written);
    }
}

TEST_F(FileIo, EndOfFileIsReportedOnceAndStays) {
    write_file(path("in"), "a\nb");
    ASSERT_EQ(ffropen(path("in").c_str()), FIO_SUCCESS);
    EXPECT_EQ(ffgetline(), FIO_SUCCESS);
    EXPECT_STREQ(fline, "a");
    EXPECT_EQ(ffgetline(), FIO_SUCCESS);
    EXPECT_STREQ(fline, "b");
    EXPECT_EQ(ffgetline(), FIO_EOF);
    EXPECT_EQ(ffgetline(), FIO_EOF);
    EXPECT_EQ(ffclose(), FIO_SUCCESS);
}

// The hint about a file's last line is false only where that line surely has
// no CR at its end, and reading is not moved by it.
TEST_F(FileIo, LastLineCrHintLooksAtTheEndOnly) {
    // Last lines without a CR, then with one.
    const std::pair<std::string, bool> cases[]
        = {{"", false}, {"\n", false}, {"a\n", false}, {"a", false}, {"a\r\nb", false}, {"a\r\nb\n", false},
            {"\r", true}, {"\r\n", true}, {"a\r\n", true}, {"a\nb\r", true}, {"a\nb\r\n", true}};
    for (const auto& [bytes, cr] : cases) {
        write_file(path("in"), bytes);
        ASSERT_EQ(ffropen(path("in").c_str()), FIO_SUCCESS);
        EXPECT_EQ(fflast_cr(), cr) << testing::PrintToString(bytes);
        if (!bytes.empty()) {
            EXPECT_EQ(ffgetline(), FIO_SUCCESS);
            EXPECT_EQ(std::string(fline, static_cast<size_t>(fline_len)), bytes.substr(0, bytes.find('\n')));
        }
        EXPECT_EQ(ffclose(), FIO_SUCCESS);
    }
    // A FIFO's end cannot be looked at.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(ffropen(path("fifo").c_str()), FIO_SUCCESS);
    EXPECT_TRUE(fflast_cr());
    EXPECT_EQ(ffclose(), FIO_SUCCESS);
}

TEST_F(FileIo, LinesAcrossBlockBoundariesAndHugeLines) {
    // Lengths chosen to straddle the read block in many ways, plus a 1 MB
    // line and a 3 MB line that must grow the block.
    std::vector<std::string> lines;
    std::string file;
    unsigned rng = 7;
    for (int i = 0; i < 20000; ++i) {
        rng = rng * 1103515245u + 12345u;
        std::string l(rng % 301, static_cast<char>('a' + i % 26));
        if (i == 5000) l = std::string(1 << 20, 'M');
        if (i == 12000) l = std::string(3 << 20, 'G');
        lines.push_back(l);
        file += l + "\n";
    }
    write_file(path("big"), file);
    EXPECT_EQ(read_lines(path("big")), lines);
    ASSERT_EQ(write_lines(path("copy"), lines), FIO_SUCCESS);
    EXPECT_EQ(read_file(path("copy")), file);
}

// The stream hash depends on the bytes only, not on how they come in pieces;
// a byte changed, or zeros added, change it.
TEST(StreamHash, SameForEveryCutAndDifferentForOtherBytes) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>(i * 37 + 1);
    auto hash = [](const std::string& t, std::vector<size_t> cuts) {
        StreamHash h;
        stream_hash_start(&h);
        size_t at = 0;
        cuts.push_back(t.size());
        for (size_t c : cuts) {
            stream_hash_add(&h, t.data() + at, c - at);
            at = c;
        }
        return stream_hash_end(&h);
    };
    uint64_t whole = hash(text, {});
    for (size_t a = 0; a <= text.size(); a += 7)
        for (size_t b = a; b <= text.size(); b += 13) EXPECT_EQ(hash(text, {a, b}), whole) << a << " " << b;
    std::string other = text;
    other[100] ^= 1;
    EXPECT_NE(hash(other, {}), whole);
    EXPECT_NE(hash(text + std::string(1, '\0'), {}), whole);
    EXPECT_NE(hash("", {}), hash(std::string(1, '\0'), {}));
}

TEST_F(FileIo, FexistAndOpenFailures) {
    write_file(path("f"), "x");
    EXPECT_EQ(fexist(path("f").c_str()), 1);
    EXPECT_EQ(fexist(path("none").c_str()), 0);
    EXPECT_EQ(ffropen(path("none").c_str()), FIO_NOT_FOUND);
    EXPECT_EQ(ffrerrno, ENOENT);
    EXPECT_EQ(ffropen(dir.c_str()), FIO_NOT_FOUND);
    EXPECT_EQ(ffrerrno, EISDIR);
}

TEST_F(FileIo, WriteToDirectoryOrMissingDirectoryIsRefused) {
    EXPECT_EQ(ffwopen(dir.c_str()), FIO_ERROR);
    EXPECT_EQ(message_line(), "Cannot open file for writing: Is a directory");
    EXPECT_EQ(ffwopen(path("no/such/file").c_str()), FIO_ERROR);
    EXPECT_EQ(message_line(), "Cannot open file for writing: No such file or directory");
}

TEST_F(FileIo, CipheredLinesKeepNewlinesAndLengths) {
    const std::vector<std::string> lines = {"Hello, world", "", "\ttab\x80\xff", "~ !"};
    cryptflag = 1;
    myencrypt(nullptr, CRYPT_START);
    ASSERT_EQ(write_lines(path("c"), lines), FIO_SUCCESS);
    std::string raw = read_file(path("c"));
    cryptflag = 0;
    std::vector<std::string> onDisk = read_lines(path("c"));
    ASSERT_EQ(onDisk.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(onDisk[i].size(), lines[i].size());
    EXPECT_NE(onDisk[0], lines[0]);
    EXPECT_EQ(onDisk[1], "");
    EXPECT_EQ(onDisk[2].substr(0, 1), "\t");
    EXPECT_EQ(onDisk[2].substr(4), "\x80\xff");
    cryptflag = 1;
    myencrypt(nullptr, CRYPT_START);
    EXPECT_EQ(read_lines(path("c")), lines);
}

// --- the replacing save ---

TEST_F(FileIo, SaveReplacesTheFileAndKeepsItsMode) {
    std::string f = path("f");
    write_file(f, "old\n");
    chmod(f.c_str(), 02754);
    ino_t before = stat_of(f).st_ino;
    ASSERT_EQ(write_lines(f, {"new"}), FIO_SUCCESS);
    EXPECT_EQ(read_file(f), "new\n");
    EXPECT_NE(stat_of(f).st_ino, before) << "a new file took the old one's place";
    EXPECT_EQ(stat_of(f).st_mode & 07777, 02754u);
    EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"f"});
}

TEST_F(FileIo, SaveKeepsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
    std::string f = path("f");
    write_file(f, "old\n");
    ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
    ASSERT_EQ(write_lines(f, {"new"}), FIO_SUCCESS);
    EXPECT_EQ(stat_of(f).st_uid, 65534u);
    EXPECT_EQ(stat_of(f).st_gid, 65534u);
    EXPECT_EQ(read_file(f), "new\n");
}

TEST_F(FileIo, SaveKeepsExtendedAttributes) {
    std::string f = path("f");
    write_file(f, "old\n");
    if (setxattr(f.c_str(), "user.brindle", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << strerror(errno);
    ASSERT_EQ(write_lines(f, {"new"}), FIO_SUCCESS);
    char value[16] = {};
    EXPECT_EQ(getxattr(f.c_str(), "user.brindle", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
}

TEST_F(FileIo, SaveThroughSymlinkKeepsTheLink) {
    std::string target = path("target");
    std::string link = path("link");
    write_file(target, "old\n");
    ASSERT_EQ(symlink("target", link.c_str()), 0);
    ASSERT_EQ(write_lines(link, {"new"}), FIO_SUCCESS);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(target), "new\n");
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string> {"link", "target"}));
}

TEST_F(FileIo, SaveThroughDanglingSymlinkCreatesItsTarget) {
    std::string link = path("link");
    ASSERT_EQ(symlink("made", link.c_str()), 0);
    ASSERT_EQ(write_lines(link, {"x"}), FIO_SUCCESS);
    EXPECT_EQ(read_file(path("made")), "x\n");
}

TEST_F(FileIo, HardLinkedFileIsWrittenInPlace) {
    std::string f = path("f");
    std::string other = path("other");
    write_file(f, "old old old\n");
    ASSERT_EQ(link(f.c_str(), other.c_str()), 0);
    ino_t before = stat_of(f).st_ino;
    ASSERT_EQ(write_lines(f, {"new"}), FIO_SUCCESS);
    EXPECT_EQ(stat_of(f).st_ino, before);
    EXPECT_EQ(read_file(other), "new\n") << "both names still share the text";
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string> {"f", "other"}));
}

TEST_F(FileIo, NewFileIsCreated) {
    std::string f = path("new");
    ASSERT_EQ(write_lines(f, {}), FIO_SUCCESS);
    EXPECT_TRUE(file_exists(f));
    EXPECT_EQ(read_file(f), "");
}

namespace {
int fail_rename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}
int fail_fsync(int) {
    errno = EIO;
    return -1;
}
// Fails fsync on directories only: the file's text is safe, its new name is not.
int fail_dir_fsync(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}
}  // namespace

// Each step of a replacing save that can fail: the save reports it, no
// temporary file is left, and the file holds the old text or, once the
// rename is done, the new.
TEST_F(FileIo, AFailingStepOfASafeSaveSaysWhatIsOnDisk) {
    struct {
        const char* what;
        int (*rename)(const char*, const char*);
        int (*fsync)(int);
        const char* message;
        const char* left;
    } cases[] = {
        {"rename", fail_rename, ::fsync, "Error closing file: Invalid cross-device link", "old\n"},
        {"fsync of the file", ::rename, fail_fsync, "Write I/O error: Input/output error", "old\n"},
        {"fsync of the directory", ::rename, fail_dir_fsync,
            "Wrote the file, but could not sync its directory: Input/output error", "new\n"},
    };
    std::string f = path("f");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(f, "old\n");
        fio_rename = c.rename;
        fio_fsync = c.fsync;
        EXPECT_EQ(write_lines(f, {"new"}), FIO_ERROR);
        fio_rename = ::rename;
        fio_fsync = ::fsync;
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(read_file(f), c.left);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"f"});
    }
}

// A new file that cannot be synced is not left behind half-made.
TEST_F(FileIo, FailingFsyncOfANewFileRemovesIt) {
    write_file(path("f"), "old\n");
    fio_fsync = fail_fsync;
    EXPECT_EQ(write_lines(path("n"), {"x"}), FIO_ERROR);
    fio_fsync = ::fsync;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"f"});
}

TEST_F(FileIo, DiskFullInMidSaveKeepsOldFile) {
    std::string f = path("f");
    std::string old(100000, 'o');
    write_file(f, old);
    pid_t pid = fork();
    if (pid == 0) {
        // The file size limit makes write(2) fail with EFBIG past 64 KiB,
        // as a full disk would fail it with ENOSPC.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &rl);
        std::vector<std::string> lines(5000, std::string(99, 'n'));
        _exit(write_lines(f, lines));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), FIO_ERROR);
    EXPECT_EQ(read_file(f), old);
    EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"f"});
}

TEST_F(FileIo, DiskFullInMidInPlaceSaveKeepsOldFile) {
    // A second name makes the save write over the file itself; the room for
    // the new text is found missing before the old text is touched.
    std::string f = path("f");
    std::string old(100000, 'o');
    write_file(f, old);
    ASSERT_EQ(link(f.c_str(), path("g").c_str()), 0);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &rl);
        std::vector<std::string> lines(5000, std::string(99, 'n'));
        int s = write_lines(f, lines);
        _exit(s == FIO_ERROR && message_line() == "Write I/O error: File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(f), old);
    EXPECT_EQ(read_file(path("g")), old);
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string> {"f", "g"}));
}

namespace {
// fsync that fails from its `fail_from`-th call on (counted in fsync_calls),
// or, with `kill_at`, ends the process before its `kill_at`-th call runs.
int fsync_calls = 0;
int fail_from = 0;
int kill_at = 0;
int counting_fsync(int fd) {
    ++fsync_calls;
    if (kill_at != 0 && fsync_calls == kill_at) _exit(9);
    if (fail_from != 0 && fsync_calls >= fail_from) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}
// Puts counting_fsync in place, its count at zero, failing from call
// `fail` on and ending the process at call `kill` (0: never).
void count_fsyncs(int fail, int kill) {
    fio_fsync = counting_fsync;
    fsync_calls = 0;
    fail_from = fail;
    kill_at = kill;
}
}  // namespace

TEST_F(FileIo, FailureAfterOverwritingInPlaceSaysSoAndKeepsTheOldText) {
    // Once the old text of a file written in place has been overwritten (or,
    // for an empty text, the file cut to nothing), a failure cannot leave it
    // as it was: the message says where the old text is, and that copy stays.
    struct Row {
        const char* what;
        const char* name;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"some text over the old", "f", {"new"}},
        {"an empty text: the cut is the whole change", "e", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string f = path(row.name);
        write_file(f, "old old\n");
        ASSERT_EQ(link(f.c_str(), (f + "-link").c_str()), 0);
        count_fsyncs(3, 0);  // fails from the copy's, the directory's, then the file's
        // Named from its directory, as a user working there names it.
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        EXPECT_EQ(write_lines(row.name, row.lines), FIO_ERROR);
        ASSERT_EQ(chdir(here), 0);
        fio_fsync = ::fsync;
        std::string copy = f + ".brindlepad-old";
        EXPECT_EQ(message_line(),
            std::string("File partly written, old text in ") + row.name
                + ".brindlepad-old: Input/output error");
        EXPECT_EQ(read_file(f), read_file(f + "-link"));
        EXPECT_EQ(read_file(copy), "old old\n");
        char found[NFILEN];
        ASSERT_TRUE(fio_unfinished(f.c_str(), found, sizeof found));
        EXPECT_EQ(found, copy);
    }
}

TEST_F(FileIo, InPlaceSaveKilledAtEachSyncLeavesTheFileOrItsCopyWhole) {
    // Killed before the copy's sync, the directory's, the file's, and not
    // at all: the file is old or new, never a mixture, unless the copy holds
    // the whole old text; the copy's name never stands for a partial copy.
    std::string old(300000, 'o');
    std::vector<std::string> lines(4000, std::string(99, 'n'));
    std::string want_new;
    for (const std::string& l : lines) want_new += l + "\n";
    std::string f = path("f");
    std::string copy = f + ".brindlepad-old";
    for (int stage = 1; stage <= 4; ++stage) {
        SCOPED_TRACE("killed at fsync " + std::to_string(stage));
        write_file(f, old);
        ::unlink(copy.c_str());
        ::unlink(path("g").c_str());
        ASSERT_EQ(link(f.c_str(), path("g").c_str()), 0);
        pid_t pid = fork();
        if (pid == 0) {
            count_fsyncs(0, stage);
            _exit(write_lines(f, lines) == FIO_SUCCESS ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), stage == 4 ? 0 : 9);
        std::string now = read_file(f);
        char found[NFILEN];
        bool unfinished = fio_unfinished(f.c_str(), found, sizeof found);
        if (unfinished) {
            EXPECT_EQ(found, copy);
            EXPECT_EQ(read_file(copy), old);
        } else {
            EXPECT_TRUE(now == old || now == want_new) << now.size() << " bytes";
        }
        EXPECT_EQ(unfinished, stage == 2 || stage == 3);
        // The next save, by a process that is alive, removes what the killed
        // one left half-made; a copy it did not make stays.
        ASSERT_EQ(write_lines(f, {"next"}), FIO_SUCCESS);
        EXPECT_EQ(read_file(f), "next\n");
        std::vector<std::string> want = {"f", "g"};
        if (unfinished) want.insert(want.begin() + 1, "f.brindlepad-old");
        EXPECT_EQ(dir_entries(dir), want);
    }
}

TEST_F(FileIo, SaveAfterAnUnfinishedOneKeepsTheOlderCopy) {
    std::string f = path("f");
    write_file(f, "second\n");
    write_file(f + ".brindlepad-old", "first\n");
    ASSERT_EQ(link(f.c_str(), path("g").c_str()), 0);
    pid_t pid = fork();
    if (pid == 0) {
        count_fsyncs(0, 3);  // killed at the new copy's, the directory's, then the file's
        _exit(write_lines(f, {"third"}));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(read_file(f + ".brindlepad-old"), "first\n");
    EXPECT_EQ(read_file(f + ".brindlepad-old.1"), "second\n");
    char found[NFILEN];
    ASSERT_TRUE(fio_unfinished(f.c_str(), found, sizeof found));
    EXPECT_EQ(found, f + ".brindlepad-old");
}

TEST_F(FileIo, KilledReplacingSaveLeavesItsTemporaryFileForTheNextSaveToRemove) {
    std::string f = path("f");
    write_file(f, "old\n");
    write_file(path(".brindlepad-1-0.tmp"), "pid 1 runs: not ours to remove\n");
    write_file(path(".brindlepad-x-0.tmp"), "not a name the editor makes\n");
    pid_t pid = fork();
    if (pid == 0) {
        count_fsyncs(0, 1);  // killed at the temporary file's sync, before it replaces f
        _exit(write_lines(f, {"new"}));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 9);
    std::string left = ".brindlepad-" + std::to_string(pid) + "-0.tmp";
    EXPECT_EQ(read_file(f), "old\n");
    EXPECT_EQ(read_file(path(left)), "new\n");
    ASSERT_EQ(write_lines(f, {"next"}), FIO_SUCCESS);
    EXPECT_EQ(
        dir_entries(dir), (std::vector<std::string> {".brindlepad-1-0.tmp", ".brindlepad-x-0.tmp", "f"}));
}

TEST_F(FileIo, ReadOnlyFileIsRefusedThoughItsDirectoryIsWritable) {
    std::string f = path("ro");
    write_file(f, "old\n");
    chmod(f.c_str(), 0444);
    give_to_nobody(dir);
    int r = as_nobody(dir, [&] {
        if (write_lines("ro", {"new"}) != FIO_ERROR) return 1;
        if (message_line() != "Cannot open file for writing: Permission denied") return 2;
        return 0;
    });
    if (r == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file(f), "old\n");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"ro"});
}

TEST_F(FileIo, ReadOnlyDirectoryWritesInPlace) {
    std::string f = path("f");
    write_file(f, "old old old\n");
    give_to_nobody(dir);
    chmod(dir.c_str(), 0555);
    ino_t before = stat_of(f).st_ino;
    int r = as_nobody(dir, [&] { return write_lines("f", {"new"}) == FIO_SUCCESS ? 0 : 1; });
    chmod(dir.c_str(), 0755);
    if (r == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file(f), "new\n");
    EXPECT_EQ(stat_of(f).st_ino, before);
}

TEST_F(FileIo, OwnerThatCannotBeRestoredWritesInPlace) {
    // A file of root's that nobody may write (group-writable): replacing it
    // would hand it to nobody, so it is written in place.
    std::string f = path("f");
    write_file(f, "old old\n");
    chmod(f.c_str(), 0666);
    chmod(dir.c_str(), 0777);
    ino_t before = stat_of(f).st_ino;
    int r = as_nobody(dir, [&] { return write_lines("f", {"new"}) == FIO_SUCCESS ? 0 : 1; });
    if (r == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file(f), "new\n");
    EXPECT_EQ(stat_of(f).st_ino, before);
    EXPECT_EQ(stat_of(f).st_uid, 0u);
}

TEST_F(FileIo, LongFileName) {
    std::string f = path(std::string(200, 'n'));
    ASSERT_EQ(write_lines(f, {"a", "b"}), FIO_SUCCESS);
    EXPECT_EQ(read_lines(f), (std::vector<std::string> {"a", "b"}));
    ASSERT_EQ(write_lines(f, {"c"}), FIO_SUCCESS);
    EXPECT_EQ(read_file(f), "c\n");
}
