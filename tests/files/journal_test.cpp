// The recovery journal's file: random commands of one to three edits
// journalled, the journal cut at every byte (a kill in the middle of a
// write) and damaged in every byte of its last record; what is recovered is
// always the text after some prefix of the commands, never a command in
// part; journals of the versions before marks still apply record by record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/files/file.h"
#include "editor/files/fileio.h"
#include "editor/files/journal.h"
#include "files_support.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

struct Journal : testing::Test {
    std::string dir = make_temp_dir();
    std::string old_state;
    bool had_state = false;
    void SetUp() override {
        const char* s = getenv("XDG_STATE_HOME");
        had_state = s != nullptr;
        if (s) old_state = s;
        setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        start_editor();
        journal_start();
    }
    void TearDown() override {
        for (UndoListener& l : undo_listeners) l = UndoListener {};
        history_freed = nullptr;
        key_idle = nullptr;
        if (had_state)
            setenv("XDG_STATE_HOME", old_state.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
};

// Byte offsets where the records after the magic begin, and the end.
std::vector<size_t> record_starts(const std::string& j) {
    std::vector<size_t> v;
    size_t at = 8;
    while (at + 9 <= j.size()) {
        v.push_back(at);
        size_t len = static_cast<unsigned char>(j[at]) | static_cast<unsigned char>(j[at + 1]) << 8
            | static_cast<unsigned char>(j[at + 2]) << 16
            | static_cast<size_t>(static_cast<unsigned char>(j[at + 3])) << 24;
        at += 9 + len;
    }
    v.push_back(at);
    return v;
}

// One random edit at a random place through the line primitives, each
// making exactly one change record.
void random_edit(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Somewhere in the text.
    int nlines = 0;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) ++nlines;
    LineRef lp = lfirst(curbp);
    for (int k = pick(nlines + 1); k > 0 && !lisheader(curbp, lp); --k) lp = lnext(curbp, lp);
    curwp->dot_line = lp;
    int used = llength(curbp, lp);  // 0 on the header
    curwp->dot_offset = lisheader(curbp, lp) ? 0 : pick(used + 1);
    switch (pick(6)) {
    case 0: linsert(1 + pick(3), "abc\t\x01"[pick(5)]); break;
    case 1: linsertn("word", 1 + pick(4)); break;
    case 2: lnewline(); break;
    case 3:
        if (curwp->dot_offset < used) ldelete(1 + pick(used - curwp->dot_offset), false);
        break;
    case 4:
        if (!lisheader(curbp, lp) && !lisheader(curbp, lnext(curbp, lp))) ldelnewline();
        break;
    default:
        if (curwp->dot_offset < used) lpatch(lp, curwp->dot_offset, "Z", 1);
        break;
    }
}

// The type of the record at `at`.
char type_at(const std::string& j, size_t at) { return j[at + 4]; }

// The journal as a version without marks wrote it: its marks dropped and
// its header's version set (the text hash of version 2 is that of 3).
std::string as_version(const std::string& j, uint32_t version) {
    std::vector<size_t> starts = record_starts(j);
    std::string out = j.substr(0, 8);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        std::string rec = j.substr(starts[i], starts[i + 1] - starts[i]);
        if (rec[4] == 'S' || rec[4] == 'W') continue;
        if (rec[4] == 'H') {
            for (int b = 0; b < 4; ++b)
                rec[5 + static_cast<size_t>(b)] = static_cast<char>(version >> (8 * b));
            uint64_t h = journal_hash(rec.data(), rec.size() - 4);
            uint32_t sum = static_cast<uint32_t>(h ^ (h >> 32));
            for (int b = 0; b < 4; ++b)
                rec[rec.size() - 4 + static_cast<size_t>(b)] = static_cast<char>(sum >> (8 * b));
        }
        out += rec;
    }
    return out;
}

TEST_F(Journal, EveryCutAndEveryDamagedByteRecoversAPrefixOfTheCommands) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string file = dir + "/f" + std::to_string(seed) + ".txt";
        write_file(file, "first line\nsecond\n\nlast, no newline");
        ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
        curbp->modes &= ~MODE_VIEW;
        std::mt19937 rng(seed);
        std::vector<std::string> texts = {buffer_text(curbp)};  // after each command
        std::vector<size_t> records_after = {0};                // change records then
        int records = 0;
        // Count the records as they are made: each edit must make one.
        static int* counter;
        counter = &records;
        UndoChanged count = [](Buffer*, long long, const char*, size_t, const char*, size_t) { ++*counter; };
        undo_listen({count, false});
        while (texts.size() < 60) {
            undo_boundary();  // a command from a key: a step of its own
            int edits = 1 + static_cast<int>(rng() % 3);
            int before = records;
            for (int e = 0; e < edits; ++e) {
                int was = records;
                random_edit(rng);
                ASSERT_LE(records, was + 1);
            }
            if (records == before) continue;  // nothing to change there
            if (rng() % 7 == 0) journal_flush();  // a key wait inside the command: written, not marked
            journal_commit();                     // the command is done
            texts.push_back(buffer_text(curbp));
            records_after.push_back(static_cast<size_t>(records));
            if (rng() % 5 == 0) journal_flush();  // an idle moment
        }
        undo_unlisten(count);
        journal_flush();
        std::string jname = journal_name(journal_abspath(file.c_str()));
        std::string j = read_file(jname);
        ASSERT_FALSE(j.empty());
        std::string base = texts[0];

        JournalReplay whole;
        ASSERT_TRUE(journal_replay(j, nullptr, &whole));
        EXPECT_TRUE(whole.have_text);
        EXPECT_EQ(whole.header.version, 3u);
        EXPECT_EQ(whole.changes, texts.size() - 1);  // one step a command
        EXPECT_EQ(whole.text, texts.back());
        EXPECT_EQ(whole.header.path, journal_abspath(file.c_str()));

        // Cut at every byte: the header and text are whole or the journal is
        // no journal; then exactly the commands whose mark is whole apply.
        std::vector<size_t> starts = record_starts(j);
        for (size_t cut = 0; cut <= j.size(); ++cut) {
            JournalReplay r;
            bool ok = journal_replay(j.substr(0, cut), &base, &r);
            if (cut < starts[1]) {
                EXPECT_FALSE(ok) << cut;
                continue;
            }
            ASSERT_TRUE(ok) << cut;
            size_t marks = 0;
            for (size_t i = 0; i + 1 < starts.size() && starts[i + 1] <= cut; ++i)
                if (type_at(j, starts[i]) == 'S') ++marks;
            ASSERT_LT(marks, texts.size());
            EXPECT_EQ(r.changes, marks) << "cut " << cut;
            EXPECT_EQ(r.text, texts[marks]) << "cut " << cut;
        }
        // A damaged byte in the last record (a mark): the last command is
        // taken back, the rest stands.
        ASSERT_EQ(type_at(j, starts[starts.size() - 2]), 'S');
        for (size_t at = starts[starts.size() - 2]; at < j.size(); ++at) {
            std::string bad = j;
            bad[at] = static_cast<char>(bad[at] ^ 0x40);
            JournalReplay r;
            ASSERT_TRUE(journal_replay(bad, &base, &r));
            EXPECT_EQ(r.text, texts[texts.size() - 2]) << "byte " << at;
        }
        // Versions 1 and 2 have no marks: every whole record applies.
        std::string old = as_version(j, 2);
        std::vector<size_t> old_starts = record_starts(old);
        for (size_t cut = old_starts[2]; cut <= old.size(); cut += 1 + cut % 7) {
            JournalReplay r;
            ASSERT_TRUE(journal_replay(old.substr(0, cut), &base, &r));
            size_t complete = 0;
            while (complete + 1 < old_starts.size() && old_starts[complete + 1] <= cut) ++complete;
            EXPECT_EQ(r.changes, complete - 2) << "cut " << cut;  // less the header and the text
            // The text after that many records: some command's when they end one.
            for (size_t k = 0; k < records_after.size(); ++k) {
                if (records_after[k] == r.changes) {
                    EXPECT_EQ(r.text, texts[k]) << "cut " << cut;
                }
            }
        }
        // A save marks the text saved, then removes the journal.
        curbp->flags |= BUF_CHANGED;
        ASSERT_EQ(filesave(false, 0), STATUS_TRUE);
        EXPECT_FALSE(file_exists(jname));
        EXPECT_EQ(read_file(file), texts.back());
    }
}

// A save killed after the file was replaced but before the journal went:
// the journal's last record says which text was saved.
TEST_F(Journal, SaveMarksTheTextItSaves) {
    std::string file = dir + "/s.txt";
    write_file(file, "one\n");
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    linsert(1, 'x');
    journal_commit();
    journal_flush();
    std::string jname = journal_name(journal_abspath(file.c_str()));
    journal_saving(curbp, file.c_str());
    JournalReplay r;
    ASSERT_TRUE(journal_replay(read_file(jname), nullptr, &r));
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.changes, 1u);
    // What the saved file hashes to when it is read.
    ASSERT_EQ(filesave(false, 0), STATUS_TRUE);
    EXPECT_EQ(read_file(file), "xone\n");
    StreamHash sum;
    stream_hash_start(&sum);
    stream_hash_add(&sum, "xone\n", 5);
    EXPECT_EQ(r.saved_hash, stream_hash_end(&sum));
    // A change after a save point: the text is not the saved one.
    linsert(1, 'y');
    journal_commit();
    journal_flush();
    ASSERT_TRUE(journal_replay(read_file(jname), nullptr, &r));
    EXPECT_FALSE(r.saved);
    curbp->flags &= ~BUF_CHANGED;
}

// Nothing is written while nothing changed; the journal is private.
TEST_F(Journal, WrittenOnlyForChangesAndPrivate) {
    std::string file = dir + "/g.txt";
    write_file(file, "text\n");
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    journal_flush();
    EXPECT_FALSE(file_exists(journal_dir()));
    linsert(1, 'x');
    int wait = journal_idle();  // waits for the typing to pause
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 300);
    EXPECT_FALSE(file_exists(journal_dir()));
    journal_flush();
    std::string jname = journal_name(journal_abspath(file.c_str()));
    EXPECT_EQ(stat_of(journal_dir()).st_mode & 0777, 0700u);
    EXPECT_EQ(stat_of(jname).st_mode & 0777, 0600u);
    EXPECT_EQ(journal_idle(), -1);
    // Killing the buffer throws its changes away: its journal goes too.
    Buffer* other = bfind("other", true, 0);
    ASSERT_NE(other, nullptr);
    Buffer* bp = curbp;
    swbuffer(other);
    bp->flags &= ~BUF_CHANGED;
    ASSERT_EQ(zotbuf(bp), STATUS_TRUE);
    EXPECT_FALSE(file_exists(jname));
}

// A change of a big buffer is written by the writer thread while the keys
// go on; it is recovered only once its mark is written; a journal grown past
// twice the text (and 16 MB) is begun afresh with the text.
TEST_F(Journal, BigChangeWrittenInTheBackgroundThenCompacted) {
    std::string file = dir + "/big.txt";
    std::string line(99, 'b');
    std::string text;
    for (int i = 0; i < 200000; ++i) text += line + "\n";  // 20 MB: too big to be copied into the journal
    write_file(file, text);
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    std::string jname = journal_name(journal_abspath(file.c_str()));
    // Half the text killed: 10 MB of records, a record a line.
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    ASSERT_EQ(ldelete(static_cast<long>(text.size() / 2), false), STATUS_TRUE);
    journal_clock.last_change -= 1000;  // as if the typing had paused
    int wait = journal_idle();          // handed to the writer: the key wait goes on
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 300);
    journal_flush();
    JournalReplay r;
    ASSERT_TRUE(journal_replay(read_file(jname), &text, &r));
    EXPECT_FALSE(r.have_text);
    EXPECT_EQ(r.text, text);  // the command is not done: none of its changes count
    EXPECT_EQ(r.changes, 0u);
    journal_commit();
    journal_clock.last_change -= 1000;
    while (journal_idle() != -1) journal_clock.last_change -= 1000;
    ASSERT_TRUE(journal_replay(read_file(jname), &text, &r));
    EXPECT_EQ(r.text, text.substr(text.size() / 2));
    EXPECT_EQ(r.changes, 1u);
    // The rest killed too: the journal (over 16 MB, the text empty) begins
    // afresh, and its count goes on.
    undo_boundary();
    ASSERT_EQ(ldelete(static_cast<long>(text.size() / 2), false), STATUS_TRUE);
    undo_boundary();
    linsert(1, 'n');
    journal_commit();
    journal_flush();
    std::string j = read_file(jname);
    EXPECT_LT(j.size(), 1000u);
    ASSERT_TRUE(journal_replay(j, nullptr, &r));
    EXPECT_TRUE(r.have_text);
    EXPECT_EQ(r.text, "n\n");
    EXPECT_EQ(r.changes, 3u);
}

TEST(JournalNames, FromTheAbsolutePath) {
    struct Case {
        std::string path, leaf;
    };
    for (const Case& c :
        std::vector<Case> {{"/a/b.txt", "%2Fa%2Fb.txt.journal"}, {"/x%y/z", "%2Fx%25y%2Fz.journal"}}) {
        std::string n = journal_name(c.path);
        EXPECT_EQ(n.substr(n.find_last_of('/') + 1), c.leaf);
    }
    // A "%" beside a "/" must not make two files share a journal.
    EXPECT_NE(journal_name("/x/%b"), journal_name("/x%/b"));
    // Too long for a directory entry: the hash of the whole, and the end.
    std::string longpath = "/" + std::string(300, 'd') + "/end.txt";
    std::string n = journal_name(longpath);
    std::string leaf = n.substr(n.find_last_of('/') + 1);
    EXPECT_LT(leaf.size(), 255u);
    EXPECT_EQ(leaf.substr(leaf.size() - 18), "%2Fend.txt.journal");
    EXPECT_NE(journal_name(longpath + "x"), n);
}

}  // namespace
