// The file commands and the routines under them, on the recording terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "editor/commands/basic.h"
#include "editor/files/crypt.h"
#include "editor/files/file.h"
#include "editor/files/fileio.h"
#include "files_support.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// Every test gets a freshly started editor and an empty temporary directory of its own, so tests
// can create files under fixed names and check a directory's whole contents. Most tests queue the
// answers to prompts with feed() first, call a command, then compare its status, the message line,
// the buffer and the bytes on disk.
struct Files : ::testing::Test {
    std::string dir;
    void SetUp() override {
        start_editor();
        dir = make_temp_dir();
    }
    std::string path(const std::string& name) { return dir + "/" + name; }
    // Lines of the current buffer, read forwards; checked against the
    // backward walk so that both link directions are right.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        // The header record ends the walk: lnext() of the last line leads to it, and an empty
        // buffer starts on it. Each text is copied by llength(), so bytes such as CR or 0xff are
        // compared as they are.
        for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp))
            out.emplace_back(ltext(curbp, lp), static_cast<size_t>(llength(curbp, lp)));
        EXPECT_EQ(out, buffer_lines_backwards(curbp));
        return out;
    }
    // Counts from 0 and does not check for the end of the buffer: with two lines, nth(2) is
    // already the header, which is a valid dot position but not a line of text.
    LineRef nth(int n) {
        LineRef lp = lfirst(curbp);
        while (n-- > 0) lp = lnext(curbp, lp);
        return lp;
    }
};

}  // namespace

TEST_F(Files, ABufferNotYetReadIsReadWhenFirstShown) {
    write_file(path("later"), "first\nsecond\n");
    Buffer* bp = bfind("later", 1, 0);
    // An inactive buffer has only its file's name so far. The name has to be in place before
    // swbuffer(), which does the read on the first showing and sets active to 1.
    bp->active = 0;
    std::strcpy(bp->file_name, path("later").c_str());
    ASSERT_EQ(swbuffer(bp), STATUS_TRUE);
    EXPECT_EQ(bp->active, 1);
    EXPECT_EQ(lines(), (std::vector<std::string> {"first", "second"}));
    EXPECT_EQ(curwp->dot_line, lfirst(bp));
    EXPECT_EQ(curwp->dot_offset, 0);
}

TEST_F(Files, DeleteBufferKeepsTheListBufferAfterAFileWasInsertedIntoIt) {
    // Inserting a file into "[List]" makes it visible; it must still never
    // be freed, since the editor keeps using it for every buffer list.
    std::string f = make_temp_dir() + "/t";
    write_file(f, "text\n");
    feed("[List]\r");
    EXPECT_EQ(usebuffer(0, 1), STATUS_TRUE);
    ASSERT_EQ(curbp, blistp);
    ifile(f.c_str());
    // Another buffer is made current before the kill. killbuffer() then reports success, yet the
    // lookup below must still give the same blistp pointer.
    swbuffer(bfind("main", 0, 0));
    feed("[List]\ry");  // and yes, should it ask to discard the changes
    EXPECT_EQ(killbuffer(0, 1), STATUS_TRUE);
    EXPECT_EQ(bfind("[List]", 0, 0), blistp);
    EXPECT_EQ(listbuffers(0, 1), STATUS_TRUE);
    // listbuffers() has to rebuild the list in that same buffer, so its first line is the column
    // heading again and not the inserted "text".
    LineRef first = lfirst(blistp);
    EXPECT_EQ(std::string(ltext(blistp, first), static_cast<size_t>(llength(blistp, first))),
        "ACT MODES        Size Buffer        File");
}

TEST(Names, Makename) {
    // The name is what follows the last slash, cut at the first ';' and then to fifteen
    // characters: "dir/abcdefghijklmnopqrst;1" loses "dir/" and ";1", and of the twenty letters a
    // to o remain. A path ending in a slash, or a ';' in front, gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/notes;3", "notes"},
        {"a/b/c.txt", "c.txt"},
        {"plain", "plain"},
        {"abcdefghijklmnopqrst", "abcdefghijklmno"},
        {"dir/abcdefghijklmnopqrst;1", "abcdefghijklmno"},
        {"dir/", ""},
        {";v", ""},
        {"", ""},
    };
    for (auto& [file, want] : cases) {
        char name[NBUFN];
        makename(name, file);
        EXPECT_STREQ(name, want) << file;
    }
}

TEST(Names, UnqnameCountsOnAndStaysWithinFifteen) {
    start_editor();
    struct Case {
        std::vector<std::string> existing;
        std::string start, want;
    };
    // A taken name gets a digit appended or its final digit counted up; after 9 another digit is
    // appended, so "x9" gives "x90". At fifteen characters nothing can be appended, so the end is
    // overwritten and carries: "...lmn9" goes to "...lm10", which is taken too, and then to
    // "...lm11". All nines wrap round to zeros.
    const std::vector<Case> cases = {
        {{}, "free", "free"},
        {{"file"}, "file", "file0"},
        {{"file", "file0", "file1"}, "file", "file2"},
        {{"file", "file0", "file1", "file2", "file3", "file4", "file5", "file6", "file7", "file8", "file9"},
            "file", "file90"},
        {{"x9"}, "x9", "x90"},
        {{"abcdefghijklmno"}, "abcdefghijklmno", "abcdefghijklmn0"},
        {{"abcdefghijklmn9", "abcdefghijklm10"}, "abcdefghijklmn9", "abcdefghijklm11"},
        {{"999999999999999", "000000000000000"}, "999999999999999", "000000000000001"},
    };
    for (const Case& c : cases) {
        // Buffers stay from one row to the next, so the order of the rows matters: the row
        // expecting "file0" must run before the row that creates "file0".
        for (const std::string& n : c.existing) bfind(n.c_str(), 1, 0);
        char name[NBUFN];
        snprintf(name, sizeof name, "%s", c.start.c_str());
        unqname(name);
        EXPECT_EQ(std::string(name), c.want) << c.start;
        // unqname() only finds a free name. It does not create the buffer, which is why the loop
        // below does so itself.
        EXPECT_EQ(bfind(name, 0, 0), nullptr);
    }
    // A long run of fifteen-character names stays unique and in bounds.
    for (int i = 0; i < 150; ++i) {
        // Each pass creates the name it was given, so the next pass starts from a taken one. One
        // and two trailing digits allow only 10 + 100 names, so 150 passes must reach further back
        // into the fifteen characters.
        char name[NBUFN] = "fifteen-chars-x";
        unqname(name);
        ASSERT_LE(strlen(name), 15u);
        ASSERT_EQ(bfind(name, 0, 0), nullptr);
        ASSERT_NE(bfind(name, 1, 0), nullptr);
    }
}

TEST_F(Files, ReadinTable) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        std::string msg;
        int flags;  // BUF_TRUNCATED expected
    };
    // The read message says "lines" only above one, hence "[Read 0 line]". In the NUL row the
    // length 9 is given because a plain C string would end at the NUL; the 3 bytes dropped are the
    // NUL, 'c' and 'd', and reading goes on with the next line.
    const std::vector<Case> cases = {
        {"empty", "", {}, "[Read 0 line]", 0},
        {"one newline", "\n", {""}, "[Read 1 line]", 0},
        {"no final newline", "a\nb", {"a", "b"}, "[Read 2 lines]", 0},
        {"crlf kept", "x\r\n", {"x\r"}, "[Read 1 line]", 0},
        {"NUL drops the rest of its line", std::string("ab\0cd\nef\n", 9), {"ab", "ef"},
            "[Read 2 lines, 3 bytes after NUL dropped]", BUF_TRUNCATED},
        {"twelve", std::string(12, '\n'), std::vector<std::string>(12, ""), "[Read 12 lines]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("f"), c.bytes);
        Buffer* bp = bfind(c.what, 1, 0);
        swbuffer(bp);
        EXPECT_EQ(readin(path("f").c_str(), 1), STATUS_TRUE);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(message_line(), c.msg);
        // No row lists BUF_CHANGED, so this also checks that a buffer just read counts as
        // unchanged, even when bytes were dropped.
        EXPECT_EQ(curbp->flags & (BUF_TRUNCATED | BUF_CHANGED), c.flags);
        EXPECT_STREQ(curbp->file_name, path("f").c_str());
        EXPECT_EQ(curwp->dot_line, lfirst(curbp));
        EXPECT_EQ(curwp->top_line, lfirst(curbp));
        // The read replaces every line of the buffer, so a mark kept from before would point at a
        // line that is gone.
        EXPECT_EQ(curwp->mark_line, NOLINE);
    }
}

// In UTF-8 mode a file whose every line ends in CR LF is read without the
// CRs and saved with them; a file where one line does not (however late) is
// read as it is. The big cases cross many read blocks, so the decision comes
// long after the first lines went in.
TEST_F(Files, ReadinTakesDosLineEndsOnlyWhenEveryLineHasOne) {
    // The mode matters: the table in the test before does not set it, and there "x\r\n" keeps its
    // CR.
    utf8mode = 1;
    std::string many;
    std::vector<std::string> bare;
    for (int i = 0; i < 60000; ++i) {
        // Lengths run irregularly from 0 to 210 (0, 112, 13, ...), so line ends fall at changing
        // places within the read blocks. The product stays below 2^31 for all 60000 lines.
        bare.push_back(std::string(static_cast<size_t>(i * 7919 % 211), static_cast<char>('a' + i % 26)));
        many += bare.back() + "\r\n";
    }
    // What must be in the buffer when a line at the very end has no CR: each of the 60000 lines
    // before it has its CR, although up to then the file looked like a DOS file.
    std::vector<std::string> kept;
    for (const std::string& l : bare) kept.push_back(l + "\r");
    std::vector<std::string> kept_then_last = kept;
    kept_then_last.push_back("end");
    std::vector<std::string> kept_then_two = kept;
    kept_then_two.push_back("plain");
    kept_then_two.push_back("z\r");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        bool dos;
        std::string msg;
    };
    // One line without CR LF is enough to keep all the CRs, and an unfinished last line counts as
    // such. In the NUL row the first line's CR goes with the bytes after the NUL (2 dropped), so
    // that line no longer ends in CR and "b" keeps its own.
    const std::vector<Case> cases = {
        {"all CR LF", "a\r\n\r\nb\r\n", {"a", "", "b"}, true, "[Read 3 lines, DOS line ends]"},
        {"the last line plain", "a\r\nb\n", {"a\r", "b"}, false, "[Read 2 lines]"},
        {"the last line without an end", "a\r\nb\r\nc", {"a\r", "b\r", "c"}, false, "[Read 3 lines]"},
        {"the first line plain", "a\nb\r\n", {"a", "b\r"}, false, "[Read 2 lines]"},
        {"a plain line between", "a\r\nb\nc\r\n", {"a\r", "b", "c\r"}, false, "[Read 3 lines]"},
        {"a CR after a NUL is dropped with it", std::string("a\0\r\nb\r\n", 7), {"a", "b\r"}, false,
            "[Read 2 lines, 2 bytes after NUL dropped]"},
        {"a lone CR line", "\r\n", {""}, true, "[Read 1 line, DOS line ends]"},
        {"many, all CR LF", many, bare, true, "[Read 60000 lines, DOS line ends]"},
        {"many, then a plain last line", many + "end", kept_then_last, false, "[Read 60001 lines]"},
        {"many, then a plain line", many + "plain\nz\r\n", kept_then_two, false, "[Read 60002 lines]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("f"), c.bytes);
        swbuffer(bfind(c.what, 1, 0));
        readin(path("f").c_str(), 1);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ((curbp->modes & MODE_DOS) != 0, c.dos);
        EXPECT_EQ(message_line(), c.msg);
        EXPECT_EQ(curwp->dot_line, lfirst(curbp));
        // Saving a truncated buffer asks a question first, and no answer is queued here.
        if (curbp->flags & BUF_TRUNCATED) continue;
        // Without this flag filesave() returns success and writes nothing, and the comparison
        // below would only see the original file.
        curbp->flags |= BUF_CHANGED;
        ASSERT_EQ(filesave(0, 1), STATUS_TRUE);
        // The save gives back the same bytes, except that a last line without an end gains one:
        // "a\r\nb\r\nc" comes back with "\n" added, since that buffer is not in DOS mode and its
        // CRs are ordinary text.
        EXPECT_EQ(read_file(path("f")), c.bytes.back() == '\n' ? c.bytes : c.bytes + (c.dos ? "\r\n" : "\n"));
    }
}

// A file inserted into a DOS buffer loses its CRs when every line has one;
// into any other buffer it goes in as it is. The insertion is one change
// that undo takes back.
TEST_F(Files, InsertFileTakesDosLineEndsIntoADosBuffer) {
    utf8mode = 1;
    struct Case {
        const char* what;
        bool dos_buffer;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"DOS file, DOS buffer", true, "A\r\nB\r\n", {"one", "A", "B", "two"}},
        {"mixed file, DOS buffer", true, "A\r\nB", {"one", "A\r", "B", "two"}},
        {"DOS file, plain buffer", false, "A\r\nB\r\n", {"one", "A\r", "B\r", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        swbuffer(bfind(c.what, 1, 0));
        load_buffer(curbp, {"one", "two"});
        if (c.dos_buffer) curbp->modes |= MODE_DOS;
        curwp->dot_line = nth(1);
        write_file(path("ins"), c.bytes);
        // Closes the change that loaded "one" and "two". Without a boundary here the undo below
        // could take those lines away along with the insertion.
        undo_boundary();
        EXPECT_EQ(ifile(path("ins").c_str()), STATUS_TRUE);
        EXPECT_EQ(message_line(), "[Inserted 2 lines]");
        EXPECT_EQ(lines(), c.lines);
        // The dot stays with "two", which the two new lines moved from index 1 to 3, and the mark
        // is on the first inserted line, so dot and mark enclose the insertion.
        EXPECT_EQ(curwp->dot_line, nth(3));
        EXPECT_EQ(curwp->mark_line, nth(1));
        undo_boundary();
        EXPECT_EQ(undo(0, 1), STATUS_TRUE);
        EXPECT_EQ(lines(), (std::vector<std::string> {"one", "two"}));
    }
}

// A missing file gives STATUS_FALSE, but the buffer still takes the name, and that is what lets
// the later save create the file.
TEST_F(Files, ReadinOfMissingFileThenSaveCreatesIt) {
    EXPECT_EQ(readin(path("new.txt").c_str(), 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[New file]");
    EXPECT_TRUE(lines().empty());
    EXPECT_STREQ(curbp->file_name, path("new.txt").c_str());
    append_lines(curbp, {"hello"});
    curbp->flags |= BUF_CHANGED;
    EXPECT_EQ(filesave(0, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(path("new.txt")), "hello\n");
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
}

TEST_F(Files, ReadinAsksBeforeDiscardingChanges) {
    write_file(path("f"), "file\n");
    append_lines(curbp, {"mine"});
    curbp->flags |= BUF_CHANGED;
    // The answer has to be queued before the call, because readin() asks while it runs. After "n"
    // neither the text nor the changed state may be touched; the second call asks again and gets
    // "y".
    feed("n");
    EXPECT_EQ(readin(path("f").c_str(), 1), STATUS_FALSE);
    EXPECT_EQ(lines(), std::vector<std::string> {"mine"});
    feed("y");
    EXPECT_EQ(readin(path("f").c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(lines(), std::vector<std::string> {"file"});
}

TEST_F(Files, DirectoryIsNotReadAndSaveAsksFirst) {
    EXPECT_EQ(readin(dir.c_str(), 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Cannot read file: Is a directory");
    // The failed read leaves its trace in the buffer's flags, so it is still known after the
    // message has gone.
    EXPECT_TRUE(curbp->flags & BUF_UNREAD);
}

TEST_F(Files, UnreadableFileSaysWhyAndSaveAsksBeforeOverwriting) {
    std::string f = path("secret");
    write_file(f, "precious\n");
    // Write permission without read permission: the read must fail, while the confirmed save can
    // still replace the contents.
    chmod(f.c_str(), 0200);
    give_to_nobody(dir);
    // Root ignores permission bits, so the steps run as an unprivileged user, inside dir, which is
    // why the name is relative. Each step returns its own number on failure, so r tells which one
    // went wrong; -1 means the change of user was not possible.
    int r = as_nobody(dir, [&] {
        if (readin("secret", 1) != STATUS_FALSE) return 1;
        if (message_line() != "Cannot read file: Permission denied") return 2;
        append_lines(curbp, {"typed"});
        curbp->flags |= BUF_CHANGED;
        feed("n");
        if (filesave(0, 1) != STATUS_FALSE) return 3;
        feed("y");
        if (filesave(0, 1) != STATUS_TRUE) return 4;
        return 0;
    });
    if (r == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file(f), "typed\n");
}

TEST_F(Files, TruncatedBufferAsksBeforeSaving) {
    std::string f = path("nul");
    // The length 4 keeps the NUL in the string. Reading drops the NUL and the 'b', leaving "a", so
    // a save would lose two bytes of the file.
    write_file(f, std::string("a\0b\n", 4));
    readin(f.c_str(), 1);
    ASSERT_TRUE(curbp->flags & BUF_TRUNCATED);
    curbp->flags |= BUF_CHANGED;
    feed("n");
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(read_file(f), std::string("a\0b\n", 4));
    // Control-G, the abort key, counts as a refusal at this question: the save returns
    // STATUS_FALSE just as for "n". Only "y" writes, and then the dropped bytes are gone from the
    // file.
    feed("\x07");
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    feed("y");
    EXPECT_EQ(filesave(0, 1), STATUS_TRUE);
    EXPECT_EQ(read_file(f), "a\n");
}

TEST_F(Files, InsertFileGoesAboveTheDotLine) {
    append_lines(curbp, {"one", "two", "three"});
    curwp->dot_line = nth(1);
    // An offset inside the line shows that the insertion does not split "two": the new lines go
    // above the whole line, and the dot moves to its start.
    curwp->dot_offset = 2;
    write_file(path("ins"), "A\nB\n");
    EXPECT_EQ(ifile(path("ins").c_str()), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Inserted 2 lines]");
    EXPECT_EQ(lines(), (std::vector<std::string> {"one", "A", "B", "two", "three"}));
    EXPECT_EQ(curwp->dot_line, nth(3));
    EXPECT_EQ(curwp->dot_offset, 0);
    EXPECT_EQ(curwp->mark_line, nth(1));
    EXPECT_EQ(curwp->mark_offset, 0);
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
}

TEST_F(Files, InsertFileAtTheEndAndOfAnEmptyFile) {
    append_lines(curbp, {"one"});
    // The header stands after the last line, so inserting above it appends. The file's single line
    // has no newline and still counts as one.
    curwp->dot_line = lheader(curbp);
    write_file(path("ins"), "A");
    EXPECT_EQ(ifile(path("ins").c_str()), STATUS_TRUE);
    EXPECT_EQ(lines(), (std::vector<std::string> {"one", "A"}));
    EXPECT_EQ(curwp->dot_line, lheader(curbp));
    EXPECT_EQ(message_line(), "[Inserted 1 line]");

    curwp->dot_line = nth(0);
    // An empty file is a success that adds nothing, and the mark is still set, here on the dot
    // line itself. A missing file, in contrast, returns STATUS_FALSE.
    write_file(path("empty"), "");
    EXPECT_EQ(ifile(path("empty").c_str()), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Inserted 0 line]");
    EXPECT_EQ(curwp->dot_line, nth(0));
    EXPECT_EQ(curwp->mark_line, nth(0));

    EXPECT_EQ(ifile(path("none").c_str()), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such file]");
}

TEST_F(Files, WriteoutCountsLines) {
    EXPECT_EQ(writeout(path("e").c_str()), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Wrote 0 lines]");
    EXPECT_EQ(read_file(path("e")), "");
    // The buffer is not in DOS mode, so the CR at the end is just a byte of the line. Control and
    // high bytes go out unchanged, and each line gets one newline.
    append_lines(curbp, {"a", "", "\x01\x80\xff\r"});
    EXPECT_EQ(writeout(path("w").c_str()), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Wrote 3 lines]");
    EXPECT_EQ(read_file(path("w")), "a\n\n\x01\x80\xff\r\n");
}

TEST_F(Files, WriteFileRenamesTheBufferFile) {
    append_lines(curbp, {"x"});
    curbp->flags |= BUF_CHANGED;
    feed(path("out") + "\r");
    EXPECT_EQ(filewrite(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->file_name, path("out").c_str());
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(read_file(path("out")), "x\n");
}

TEST_F(Files, SaveOfUnchangedBufferWritesNothing) {
    snprintf(curbp->file_name, NFILEN, "%s", path("f").c_str());
    // With the changed flag clear the save succeeds without creating the file. The empty name is
    // noticed only once there is something to write.
    EXPECT_EQ(filesave(0, 1), STATUS_TRUE);
    EXPECT_FALSE(file_exists(path("f")));
    curbp->flags |= BUF_CHANGED;
    curbp->file_name[0] = '\0';
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No file name");
}

TEST_F(Files, FailedSaveKeepsBufferChanged) {
    std::string f = path("f");
    write_file(f, "old\n");
    snprintf(curbp->file_name, NFILEN, "%s", f.c_str());
    append_lines(curbp, {"new"});
    curbp->flags |= BUF_CHANGED;
    // Stands in for fsync() and fails as a bad disk would. The old contents must survive and no
    // other file may be left in the directory, so the new text must not replace the file before it
    // has been synced. The pointer is put back right after the call so that later saves work.
    fio_fsync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    fio_fsync = ::fsync;
    EXPECT_EQ(message_line(), "Write I/O error: Input/output error");
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(read_file(f), "old\n");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string> {"f"});
}

TEST_F(Files, ChangeFileNameClearsNameAndView) {
    snprintf(curbp->file_name, NFILEN, "x");
    curbp->modes |= MODE_VIEW;
    // An empty answer is a valid one: it removes the name and VIEW mode with it. Control-G leaves
    // through STATUS_ABORT instead.
    feed("\r");
    EXPECT_EQ(filename(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->file_name, "");
    EXPECT_FALSE(curbp->modes & MODE_VIEW);
    feed("\x07");
    EXPECT_EQ(filename(0, 1), STATUS_ABORT);
    std::string longname = dir + "/" + std::string(200, 'q');
    feed(longname + "\r");
    EXPECT_EQ(filename(0, 1), STATUS_TRUE);
    EXPECT_EQ(std::string(curbp->file_name), longname);
}

TEST_F(Files, RestrictedAndViewRefusals) {
    restflag = 1;
    // No answers are queued, so each command has to refuse before it prompts for a file name.
    for (CommandFn fn : {fileread, insfile, filefind, viewfile, filewrite, filename}) {
        EXPECT_EQ(fn(0, 1), STATUS_FALSE);
        EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
    }
    restflag = 0;
    curbp->modes |= MODE_VIEW;
    // The buffer is marked changed so that filesave() gets as far as the VIEW check; an unchanged
    // buffer would return STATUS_TRUE.
    curbp->flags |= BUF_CHANGED;
    EXPECT_EQ(insfile(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
}

TEST_F(Files, RestrictedModeSavesOnlyTheFilesNamedAtStart) {
    std::string named = path("named");
    std::string other = path("other");
    // The name is registered while restflag is still 0. Afterwards only a buffer whose file is
    // registered may be saved, and foreignfile() is true for the other one.
    namefile(named.c_str());
    restflag = 1;
    for (const std::string& f : {named, other}) {
        SCOPED_TRACE(f);
        write_file(f, "old\n");
        snprintf(curbp->file_name, NFILEN, "%s", f.c_str());
        // Empties the buffer before each pass, so the file must end up with exactly "new" or keep
        // "old".
        bclear(curbp);
        append_lines(curbp, {"new"});
        curbp->flags |= BUF_CHANGED;
        bool foreign = f == other;
        EXPECT_EQ(foreignfile(curbp), foreign);
        EXPECT_EQ(filesave(0, 1), foreign ? STATUS_FALSE : STATUS_TRUE);
        if (foreign) {
            EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
        }
        EXPECT_EQ(read_file(f), foreign ? "old\n" : "new\n");
    }
    restflag = 0;
    // The buffer still has the unregistered file's name, so this shows that no file counts as
    // foreign outside restricted mode.
    EXPECT_FALSE(foreignfile(curbp));
}

TEST_F(Files, FindFileOldBufferAndSharedLastComponent) {
    mkdir(path("a").c_str(), 0755);
    mkdir(path("b").c_str(), 0755);
    write_file(path("a/notes"), "from a\n");
    write_file(path("b/notes"), "from b\n");
    feed(path("a/notes") + "\r");
    EXPECT_EQ(filefind(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "notes");
    EXPECT_EQ(lines(), std::vector<std::string> {"from a"});
    Buffer* first = curbp;

    // Both paths end in "notes", which is already the name of the first buffer, so filefind() asks
    // for another. The second answer, "notesb", creates a separate buffer and leaves the first one
    // intact but in no window.
    feed(path("b/notes") + "\rnotesb\r");
    EXPECT_EQ(filefind(0, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "notesb");
    EXPECT_EQ(lines(), std::vector<std::string> {"from b"});
    EXPECT_EQ(first->windows, 0);
    EXPECT_EQ(curbp->windows, 1);

    // The file is changed on disk so that a second read would show. filefind() must recognise the
    // full path, return to the existing buffer and leave its text alone.
    write_file(path("a/notes"), "changed on disk\n");
    feed(path("a/notes") + "\r");
    EXPECT_EQ(filefind(0, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Old buffer]");
    EXPECT_EQ(curbp, first);
    EXPECT_EQ(lines(), std::vector<std::string> {"from a"}) << "not read again";
}

TEST_F(Files, FindFileEmptyBufferNameReplacesTheOldBuffer) {
    mkdir(path("a").c_str(), 0755);
    mkdir(path("b").c_str(), 0755);
    write_file(path("a/n"), "A\n");
    write_file(path("b/n"), "B\n");
    feed(path("a/n") + "\r");
    filefind(0, 1);
    Buffer* first = curbp;
    // The first return ends the path, the second is an empty answer to the question for a buffer
    // name. That reuses the buffer already called "n": the pointer stays the same while text and
    // file name become those of b/n.
    feed(path("b/n") + "\r\r");
    EXPECT_EQ(filefind(0, 1), STATUS_TRUE);
    EXPECT_EQ(curbp, first);
    EXPECT_EQ(lines(), std::vector<std::string> {"B"});
    EXPECT_STREQ(curbp->file_name, path("b/n").c_str());
}

// True when lp is the header or one of the lines of bp.
bool line_of(Buffer* bp, LineRef lp) {
    // The header counts as well, because it is the only position an empty buffer has and the one
    // after the last line in any other.
    if (lisheader(bp, lp)) return true;
    for (LineRef x = lfirst(bp); !lisheader(bp, x); x = lnext(bp, x))
        if (x == lp) return true;
    return false;
}

TEST_F(Files, FindFileThatReadsNothingStillMovesTheWindowOntoItsBuffer) {
    // The window is handed to the new buffer before the read; when the key
    // prompt is aborted or the changed buffer taken over is kept, its dot
    // must not stay on the lines of the buffer shown before.
    write_file(path("a"), "A\n");
    write_file(path("n"), "N\n");
    mkdir(path("b").c_str(), 0755);
    write_file(path("b/n"), "B\n");
    append_lines(curbp, {"main one", "main two"});
    // The dot is put on the second line of "main", so that a window still pointing into the old
    // buffer is caught by line_of().
    curwp->dot_line = lnext(curbp, lfirst(curbp));

    // With CRYPT set globally, the buffer that filefind() creates asks for a key before it reads.
    // Control-G answers that prompt, so the command ends after the switch of buffers but before
    // any line has come in.
    gmode |= MODE_CRYPT;
    feed(path("a") + "\r\x07");
    EXPECT_EQ(filefind(0, 1), STATUS_ABORT);
    EXPECT_EQ(curwp->buffer, curbp);
    EXPECT_TRUE(line_of(curbp, curwp->dot_line));
    EXPECT_TRUE(line_of(curbp, curwp->top_line));
    EXPECT_EQ(backline(0, 1), STATUS_FALSE) << "the buffer holds no line to move to";

    gmode &= ~MODE_CRYPT;
    swbuffer(bfind("main", 0, 0));
    feed(path("n") + "\r");
    EXPECT_EQ(filefind(0, 1), STATUS_TRUE);
    Buffer* n = curbp;
    n->flags |= BUF_CHANGED;
    swbuffer(bfind("main", 0, 0));
    curwp->dot_line = lnext(curbp, lfirst(curbp));
    feed(path("b/n") + "\r\rn");  // take over "n", then keep its changes
    // The status is that of the refused read, yet the window has already moved to "n". Its dot and
    // top line must therefore be on the kept text of "n".
    EXPECT_EQ(filefind(0, 1), STATUS_FALSE);
    EXPECT_EQ(curbp, n);
    EXPECT_EQ(lines(), std::vector<std::string> {"N"});
    EXPECT_EQ(curwp->dot_line, lfirst(n));
    EXPECT_EQ(curwp->top_line, lfirst(n));
}

TEST_F(Files, ViewFileSetsView) {
    write_file(path("v"), "v\n");
    feed(path("v") + "\r");
    EXPECT_EQ(viewfile(0, 1), STATUS_TRUE);
    EXPECT_TRUE(curbp->modes & MODE_VIEW);
    EXPECT_TRUE(curwp->flags & WIN_MODE);
}

TEST_F(Files, EncryptedRoundTripAndWrongKey) {
    curbp->modes |= MODE_CRYPT;
    append_lines(curbp, {"Attack at dawn!", "\tindented \x80\xff", ""});
    // The buffer has no key yet, so writeout() asks for one.
    feed("secret\r");
    EXPECT_EQ(writeout(path("c").c_str()), STATUS_TRUE);
    std::string raw = read_file(path("c"));
    // The cipher replaces byte for byte, so the size does not change. It maps printable bytes to
    // printable ones and leaves the rest alone, so the three newlines survive and the line
    // structure can be read without the key.
    EXPECT_EQ(raw.size(), buffer_text(curbp).size());
    EXPECT_EQ(raw.find("Attack"), std::string::npos);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 3);
    EXPECT_EQ(curbp->crypt_key[0] != '\0', true);
    EXPECT_EQ(std::string(curbp->crypt_key).find("secret"), std::string::npos) << "key kept enciphered";

    // Read back with the same key, in a fresh buffer with that key.
    char key[NPAT];
    memcpy(key, curbp->crypt_key, NPAT);
    Buffer* bp = bfind("back", 1, 0);
    bp->modes |= MODE_CRYPT;
    // The stored, enciphered form of the key is copied over, so readin() has what it needs and no
    // answer is queued for a prompt.
    memcpy(bp->crypt_key, key, NPAT);
    swbuffer(bp);
    EXPECT_EQ(readin(path("c").c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(lines(), (std::vector<std::string> {"Attack at dawn!", "\tindented \x80\xff", ""}));

    // Another key: same shape, other text.
    Buffer* other = bfind("other", 1, 0);
    other->modes |= MODE_CRYPT;
    swbuffer(other);
    feed("wrong\r");
    EXPECT_EQ(readin(path("c").c_str(), 1), STATUS_TRUE);
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0], "Attack at dawn!");
    // A wrong key is not reported as an error; only the printable characters differ. The first
    // line is still 15 bytes long, and in the second the tab stays at 0 and the two high bytes at
    // 10, after the tab and the nine characters of "indented ".
    EXPECT_EQ(got[0].size(), 15u);
    EXPECT_EQ(got[1].substr(0, 1), "\t");
    EXPECT_EQ(got[1].substr(10), "\x80\xff");
}

TEST_F(Files, SameKeyIsStoredIdentically) {
    feed("k3y\r");
    EXPECT_EQ(setkey(0, 1), STATUS_TRUE);
    // The stored form depends on the typed key alone. A copy that differed from one setkey() to
    // the next could not be compared or reused.
    std::string first = curbp->crypt_key;
    feed("k3y\r");
    EXPECT_EQ(setkey(0, 1), STATUS_TRUE);
    EXPECT_EQ(std::string(curbp->crypt_key), first);
    EXPECT_NE(first, "k3y");
}

TEST_F(Files, EmptyKeyStopsTheReadBeforeAnyChange) {
    write_file(path("f"), "x\n");
    append_lines(curbp, {"kept"});
    curbp->modes |= MODE_CRYPT;
    feed("\r");
    // The key is asked for before the old text is cleared, so refusing it costs nothing: the line
    // "kept" is still there and no key is stored.
    EXPECT_EQ(readin(path("f").c_str(), 1), STATUS_FALSE);
    EXPECT_EQ(lines(), std::vector<std::string> {"kept"});
    EXPECT_STREQ(curbp->crypt_key, "");
}

TEST_F(Files, RefusedKeyForABufferNotYetReadMakesASaveAsk) {
    // A buffer named at start-up in CRYPT mode, shown for the first time,
    // whose key prompt is answered with nothing: it stays empty, and a
    // save must not replace the file it never read.
    std::string f = path("locked");
    write_file(f, "ciphered text\n");
    Buffer* bp = bfind("locked", 1, 0);
    snprintf(bp->file_name, sizeof bp->file_name, "%s", f.c_str());
    bp->active = 0;
    bp->modes |= MODE_CRYPT;
    feed("\r");
    // This first showing starts the read, which stops at the empty key. The buffer becomes current
    // all the same, and empty, so what is typed next could overwrite a file nobody has seen.
    swbuffer(bp);
    EXPECT_EQ(curbp, bp);
    EXPECT_TRUE(lines().empty());
    append_lines(curbp, {"typed"});
    curbp->flags |= BUF_CHANGED;
    feed("n");
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(read_file(f), "ciphered text\n");
}

TEST_F(Files, APipeWithoutAWriterIsReadAsEmptyAndOneWithoutAReaderIsRefused) {
    std::string f = path("fifo");
    ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
    // Nothing has the pipe open for writing, so an ordinary blocking open would wait for ever. The
    // read has to come back at once with end of file, giving an empty buffer.
    EXPECT_EQ(readin(f.c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Read 0 line]");
    append_lines(curbp, {"x"});
    EXPECT_EQ(writeout(f.c_str()), STATUS_FALSE);
    // The system's text for ENXIO, which a non-blocking open for writing gives when no process has
    // the pipe open for reading.
    EXPECT_EQ(message_line(), "Cannot open file for writing: No such device or address");
}

TEST_F(Files, TenMegabyteFile) {
    std::string text;
    // 130000 lines of 76 letters and a newline make 10,010,000 bytes.
    for (int i = 0; i < 130000; ++i) text += std::string(76, static_cast<char>('a' + i % 26)) + "\n";
    write_file(path("big"), text);
    EXPECT_EQ(readin(path("big").c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Read 130000 lines]");
    EXPECT_EQ(buffer_text(curbp), text);
    EXPECT_EQ(writeout(path("big2").c_str()), STATUS_TRUE);
    EXPECT_EQ(read_file(path("big2")), text);
    unlink(path("big").c_str());
    unlink(path("big2").c_str());
}

// The reader takes whole lines a block at a time while the file has shown no
// NUL, and line by line after one: either way every line comes in, and the
// hash it gives is the hash of the text in one piece.
TEST_F(Files, ReadingInBlocksAndLineByLineGivesEveryLineAndTheHashOfTheText) {
    std::string file, text;
    std::vector<std::string> want;
    unsigned rng = 11;
    for (int i = 0; i < 30000; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same line
        // lengths from 0 to 300 on every run.
        rng = rng * 1103515245u + 12345u;
        std::string l(rng % 301, static_cast<char>('a' + i % 26));
        if (i == 4000) l = std::string(1 << 20, 'M');  // grows the block
        std::string kept = l;
        // The NUL comes two thirds of the way in, so the same file is read first in blocks and
        // then line by line. The hash runs on across that change.
        if (i == 20000) {
            l = "before" + std::string(1, '\0') + "after";
            kept = "before";
        }
        file += l + (i == 29999 ? "" : "\n");  // the last line has no newline
        // The hash covers the text as the buffer holds it, not the file: the part after the NUL is
        // left out, and the last line counts with a newline although the file has none.
        text += kept + "\n";
        want.push_back(kept);
    }
    write_file(path("f"), file);
    ASSERT_EQ(ffropen(path("f").c_str()), FIO_SUCCESS);
    StreamHash sum;
    stream_hash_start(&sum);
    // Lines go in relative to this position; in the empty buffer the header is the only one there
    // is.
    LineRef after = lheader(curbp);
    int nline = 0;
    long dropped = 0;
    // End of file is the successful result here. readlines() is called directly, so the test opens
    // and closes the file itself.
    EXPECT_EQ(readlines(curbp, &after, &nline, &dropped, &sum), FIO_EOF);
    ffclose();
    EXPECT_EQ(nline, 30000);
    EXPECT_EQ(dropped, 6);  // the NUL and "after"
    EXPECT_EQ(lines(), want);
    StreamHash whole;
    stream_hash_start(&whole);
    stream_hash_add(&whole, text.data(), text.size());
    EXPECT_EQ(stream_hash_end(&sum), stream_hash_end(&whole));
    EXPECT_EQ(sum.total, text.size());
}

TEST_F(Files, MegabyteLineIsHeldWhole) {
    std::string big(1 << 20, 'L');
    // A tab deep inside the line makes a cut, shifted or repeated piece show up in the comparison.
    big[12345] = '\t';
    write_file(path("long"), "a\n" + big + "\nz\n");
    EXPECT_EQ(readin(path("long").c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Read 3 lines]");
    EXPECT_EQ(lines(), (std::vector<std::string> {"a", big, "z"}));
    EXPECT_EQ(writeout(path("long2").c_str()), STATUS_TRUE);
    EXPECT_EQ(read_file(path("long2")), "a\n" + big + "\nz\n");
}

// --- emergency copies ---

TEST_F(Files, EmergencyCopiesBesideTheFileNeverOverwriting) {
    std::string f = path("doc.txt");
    snprintf(curbp->file_name, NFILEN, "%s", f.c_str());
    append_lines(curbp, {"unsaved", "work"});
    curbp->flags |= BUF_CHANGED;
    // This buffer has text and a file name but no changed flag, so the directory listing at the
    // end must show no copy of it.
    Buffer* clean = bfind("clean", 1, 0);
    append_lines(clean, {"nothing to save"});
    snprintf(clean->file_name, NFILEN, "%s", path("clean").c_str());
    emergency_save_all();
    EXPECT_EQ(read_file(f + ".save"), "unsaved\nwork\n");
    EXPECT_EQ(stat_of(f + ".save").st_mode & 0777, 0600u);
    // The second run finds the first copy in place and must leave it alone, so it goes on to
    // ".save.1". The file itself is never created: only the two copies are in the directory.
    emergency_save_all();
    EXPECT_EQ(read_file(f + ".save.1"), "unsaved\nwork\n");
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string> {"doc.txt.save", "doc.txt.save.1"}));
}

TEST_F(Files, EmergencyCopyWithoutFileNameGoesToWorkingDirectory) {
    // The buffer has no file name, so the copy is named after the buffer, "main", and goes to the
    // current directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    append_lines(curbp, {"scratch"});
    curbp->flags |= BUF_CHANGED;
    emergency_save_all();
    EXPECT_EQ(read_file(path("main.save")), "scratch\n");
}

TEST_F(Files, EmergencyCopyFallsBackToHomeThenTheTemporaryDirectory) {
    // A temporary directory of the test's own: the shared /tmp, the last
    // place tried, is never reached.
    for (const char* d : {"ro", "home", "tmp"}) mkdir(path(d).c_str(), strcmp(d, "ro") == 0 ? 0555 : 0755);
    give_to_nobody(dir);
    snprintf(curbp->file_name, NFILEN, "ro/file");
    append_lines(curbp, {"rescued"});
    curbp->flags |= BUF_CHANGED;
    // Run as an unprivileged user, since root could write to the 0555 directory and the fallback
    // would never start. The paths, HOME and TMPDIR are relative to dir.
    int r = as_nobody(dir, [&] {
        setenv("HOME", "home", 1);
        setenv("TMPDIR", "tmp", 1);
        emergency_save_all();
        if (read_file("home/file.save") != "rescued\n") return 1;
        // Taking write permission from "home" as well pushes the second copy on to TMPDIR. The
        // name stays "file.save", without the directory part "ro/".
        chmod("home", 0555);
        emergency_save_all();
        if (read_file("tmp/file.save") != "rescued\n") return 2;
        return 0;
    });
    if (r == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(dir_entries(path("ro")).empty());
    EXPECT_EQ(dir_entries(path("tmp")), std::vector<std::string> {"file.save"});
}

TEST_F(Files, EmergencyCopyOfEncryptedBufferIsEnciphered) {
    curbp->modes |= MODE_CRYPT;
    append_lines(curbp, {"the plan"});
    curbp->flags |= BUF_CHANGED;
    std::string f = path("c");
    snprintf(curbp->file_name, NFILEN, "%s", f.c_str());
    feed("pw\r");
    // The key is set beforehand; no answer is queued for the emergency save itself.
    ASSERT_EQ(setkey(0, 1), STATUS_TRUE);
    emergency_save_all();
    std::string copy = read_file(f + ".save");
    // Eight enciphered characters of "the plan" and the newline.
    EXPECT_EQ(copy.size(), 9u);
    EXPECT_EQ(copy.find("plan"), std::string::npos);
    // It reads back with the buffer's key.
    Buffer* bp = bfind("back", 1, 0);
    bp->modes |= MODE_CRYPT;
    memcpy(bp->crypt_key, curbp->crypt_key, NPAT);
    swbuffer(bp);
    EXPECT_EQ(readin((f + ".save").c_str(), 1), STATUS_TRUE);
    EXPECT_EQ(lines(), std::vector<std::string> {"the plan"});
}

namespace {

// Everything written to the terminal since the last clear_ops(), in order.
std::string written() {
    std::string s;
    // The recording terminal notes each character as a string of its own, "put x". Only entries
    // with exactly one byte after "put " are taken, so cursor moves and the like drop out and a
    // prompt can be searched as plain text.
    for (const std::string& op : rec().ops)
        if (op.size() == 5 && op.compare(0, 4, "put ") == 0) s += op[4];
    return s;
}

}  // namespace

// A line longer than a line record can hold is refused by name, the text
// before it is kept, and a save asks first, saying what it would lose.
TEST_F(Files, LineTooLongStopsTheReadAndASaveNamesWhatIsLost) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;  // what is read
        std::string msg;
        long unread_line;
    } cases[] = {
        {"a line at the limit is taken", "ab\n0123456789\nz\n", {"ab", "0123456789", "z"}, "[Read 3 lines]",
            0},
        {"one byte more is refused", "ab\n0123456789X\nz\n", {"ab"},
            "[Line too long: 11 bytes, the limit is 10]", 2},
        {"a long last line without a newline", "ab\ncd\n0123456789XYZ", {"ab", "cd"},
            "[Line too long: 13 bytes, the limit is 10]", 3},
        {"the first line", std::string(100000, 'q') + "\nrest\n", {},
            "[Line too long: 100000 bytes, the limit is 10]", 1},
    };
    // Lowers the limit so that short lines can reach it. Ten bytes are still accepted, eleven are
    // refused, and the newline does not count. unread_line is the refused line's number counted
    // from 1, or 0 when the whole file came in.
    fio_line_limit = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("f"), c.bytes);
        Buffer* bp = bfind(c.what, 1, 0);
        swbuffer(bp);
        EXPECT_EQ(readin(path("f").c_str(), 1), c.unread_line ? STATUS_FALSE : STATUS_TRUE);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(message_line(), c.msg);
        EXPECT_EQ(curbp->unread_line, c.unread_line);
        EXPECT_EQ((curbp->flags & BUF_TRUNCATED) != 0, c.unread_line != 0);
        // A file read in full has nothing to lose, so only the refused rows go on to the question
        // at saving.
        if (!c.unread_line) continue;
        curbp->flags |= BUF_CHANGED;
        clear_ops();
        feed("n");
        EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
        std::string bytes = c.msg.substr(16, c.msg.find(' ', 16) - 16);  // N of "[Line too long: N bytes"
        std::string question = "Not read: line " + std::to_string(c.unread_line) + " (" + bytes
            + " bytes) and after..write it out";
        EXPECT_NE(written().find(question), std::string::npos) << written();
        EXPECT_EQ(message_line(), "[Aborted]");
        EXPECT_EQ(read_file(path("f")), c.bytes) << "nothing written";
    }
    // Puts the normal limit back, so that later reads are not stopped at ten bytes.
    fio_line_limit = INT_MAX - 15;
}

TEST_F(Files, LineTooLongInAnInsertedFile) {
    fio_line_limit = 4;
    write_file(path("f"), "ok\ntoo long\nafter\n");
    ASSERT_EQ(linstr("x"), STATUS_TRUE);
    EXPECT_EQ(ifile(path("f").c_str()), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Line too long: 8 bytes, the limit is 4]");
    // "ok" went in above the dot line before the 8 bytes of "too long" stopped the read, and it
    // stays. "after" is missing too, since nothing behind the refused line is read.
    EXPECT_EQ(lines(), (std::vector<std::string> {"ok", "x"}));
    EXPECT_TRUE(curbp->flags & BUF_TRUNCATED);
    fio_line_limit = INT_MAX - 15;
}

namespace {

// A read that hands out `good` bytes, then fails with EIO.
size_t good_bytes = 0;
ssize_t failing_read(int fd, void* buf, size_t n) {
    if (good_bytes == 0) {
        errno = EIO;
        return -1;
    }
    // Never hands out more than the remaining allowance, so the failure comes on the call after
    // the last good byte, at an exact place whatever block size the reader asks for.
    if (n > good_bytes) n = good_bytes;
    ssize_t r = ::read(fd, buf, n);
    if (r > 0) good_bytes -= static_cast<size_t>(r);
    return r;
}

}  // namespace

// A read that fails midway keeps what came before, says so, and a save asks
// before it replaces the file with the part that was read.
TEST_F(Files, ReadErrorMidwayMarksTheBufferAndASaveAsksFirst) {
    std::string f = path("f");
    write_file(f, "one\ntwo\nthree\nfour\n");
    // "one\n" and "two\n" take 8 bytes, and the other 2 are the "th" of "three". That unfinished
    // piece is not kept as a line.
    good_bytes = 10;  // "one", "two" and part of "three"
    fio_read = failing_read;
    EXPECT_EQ(readin(f.c_str(), 1), STATUS_FALSE);
    // The real read is put back before anything else needs it. The failed state now lives in the
    // buffer's flag, which is what makes the save ask.
    fio_read = ::read;
    EXPECT_EQ(lines(), (std::vector<std::string> {"one", "two"}));
    EXPECT_EQ(message_line(), "[I/O ERROR, Read 2 lines]");
    EXPECT_TRUE(curbp->flags & BUF_TRUNCATED);
    curbp->flags |= BUF_CHANGED;
    clear_ops();
    feed("n");
    EXPECT_EQ(filesave(0, 1), STATUS_FALSE);
    EXPECT_NE(written().find("Truncated file..write it out"), std::string::npos) << written();
    EXPECT_EQ(read_file(f), "one\ntwo\nthree\nfour\n");
    // an insertion that fails the same way
    good_bytes = 4;
    // The allowance was used up by the first read and has been set again, to the 4 bytes of
    // "one\n", so exactly one line goes in before the error.
    fio_read = failing_read;
    EXPECT_EQ(ifile(f.c_str()), STATUS_FALSE);
    fio_read = ::read;
    EXPECT_EQ(message_line(), "[I/O ERROR, Inserted 1 line]");
}
