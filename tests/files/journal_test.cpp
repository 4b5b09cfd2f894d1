// The recovery journal's file: random edits journalled, the journal cut at
// every byte (a kill in the middle of a write) and damaged in every byte of
// its last record; what is recovered is always the text after some prefix
// of the edits, never anything else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/files/file.h"
#include "editor/files/journal.h"
#include "files_support.h"
#include "state/edef.h"
#include "text/buffer.h"
#include "text/line.h"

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
        undo_listener = nullptr;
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
    for (Line* lp = curbp->header->next; lp != curbp->header; lp = lp->next) ++nlines;
    Line* lp = curbp->header->next;
    for (int k = pick(nlines + 1); k > 0 && lp != curbp->header; --k) lp = lp->next;
    curwp->dot_line = lp;
    curwp->dot_offset = lp == curbp->header ? 0 : pick(lp->used + 1);
    int used = lp == curbp->header ? 0 : lp->used;
    switch (pick(6)) {
    case 0: linsert(1 + pick(3), "abc\t\x01"[pick(5)]); break;
    case 1: linsertn("word", 1 + pick(4)); break;
    case 2: lnewline(); break;
    case 3:
        if (curwp->dot_offset < used) ldelete(1 + pick(used - curwp->dot_offset), false);
        break;
    case 4:
        if (lp != curbp->header && lp->next != curbp->header) ldelnewline();
        break;
    default:
        if (curwp->dot_offset < used) lpatch(lp, curwp->dot_offset, "Z", 1);
        break;
    }
}

TEST_F(Journal, EveryCutAndEveryDamagedByteRecoversAPrefixOfTheEdits) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string file = dir + "/f" + std::to_string(seed) + ".txt";
        write_file(file, "first line\nsecond\n\nlast, no newline");
        ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
        curbp->modes &= ~MODE_VIEW;
        std::mt19937 rng(seed);
        std::vector<std::string> texts = {buffer_text(curbp)};
        int records = 0;
        // Count the records as they are made: each edit must make one.
        static int* counter;
        static void (*journal_listener)(Buffer*, long long, const char*, size_t, const char*, size_t);
        counter = &records;
        journal_listener = undo_listener;
        undo_listener = [](Buffer* b, long long p, const char* d, size_t nd, const char* i, size_t ni) {
            ++*counter;
            journal_listener(b, p, d, nd, i, ni);
        };
        while (texts.size() < 120) {
            int before = records;
            random_edit(rng);
            if (records == before) continue;  // nothing to change there
            ASSERT_EQ(records, before + 1);
            texts.push_back(buffer_text(curbp));
            if (rng() % 10 == 0) journal_flush();  // an idle moment: written in pieces
        }
        undo_listener = journal_listener;
        journal_flush();
        std::string jname = journal_name(journal_abspath(file.c_str()));
        std::string j = read_file(jname);
        ASSERT_FALSE(j.empty());
        std::string base = texts[0];

        JournalReplay whole;
        ASSERT_TRUE(journal_replay(j, nullptr, &whole));
        EXPECT_TRUE(whole.have_text);
        EXPECT_EQ(whole.changes, texts.size() - 1);
        EXPECT_EQ(whole.text, texts.back());
        EXPECT_EQ(whole.header.path, journal_abspath(file.c_str()));

        // Cut at every byte: the header and text are whole or the journal is
        // no journal; then exactly the complete records apply.
        std::vector<size_t> starts = record_starts(j);
        for (size_t cut = 0; cut <= j.size(); ++cut) {
            JournalReplay r;
            bool ok = journal_replay(j.substr(0, cut), &base, &r);
            if (cut < starts[1]) {
                EXPECT_FALSE(ok) << cut;
                continue;
            }
            ASSERT_TRUE(ok) << cut;
            size_t complete = 0;
            while (complete + 1 < starts.size() && starts[complete + 1] <= cut) ++complete;
            size_t changes = complete >= 2 ? complete - 2 : 0;  // less the header and the text
            ASSERT_LT(r.changes, texts.size());
            EXPECT_EQ(r.changes, changes) << "cut " << cut;
            EXPECT_EQ(r.text, texts[r.changes]) << "cut " << cut;
        }
        // A damaged byte in the last record: it is dropped, the rest stands.
        for (size_t at = starts[starts.size() - 2]; at < j.size(); ++at) {
            std::string bad = j;
            bad[at] = static_cast<char>(bad[at] ^ 0x40);
            JournalReplay r;
            ASSERT_TRUE(journal_replay(bad, &base, &r));
            EXPECT_EQ(r.text, texts[texts.size() - 2]) << "byte " << at;
        }
        // A save removes the journal.
        curbp->flags |= BUF_CHANGED;
        ASSERT_EQ(filesave(false, 0), STATUS_TRUE);
        EXPECT_FALSE(file_exists(jname));
        EXPECT_EQ(read_file(file), texts.back());
    }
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

// A change of a big buffer is written in pieces between keys, and a journal
// grown past twice the text (and 16 MB) is begun afresh with the text.
TEST_F(Journal, BigChangeWrittenInPiecesThenCompacted) {
    std::string file = dir + "/big.txt";
    std::string line(99, 'b');
    std::string text;
    for (int i = 0; i < 200000; ++i) text += line + "\n";  // 20 MB: too big to be copied into the journal
    write_file(file, text);
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    std::string jname = journal_name(journal_abspath(file.c_str()));
    // Half the text killed: 10 MB of records, written a piece per turn.
    curwp->dot_line = curbp->header->next;
    curwp->dot_offset = 0;
    ASSERT_EQ(ldelete(static_cast<long>(text.size() / 2), false), STATUS_TRUE);
    journal_clock.last_change -= 1000;  // as if the typing had paused
    EXPECT_EQ(journal_idle(), 0);       // more to write: on at once unless a key comes
    size_t first = read_file(jname).size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, text.size() / 2);
    int turns = 1;
    while (journal_idle() == 0) ++turns;
    EXPECT_GT(turns, 2);
    JournalReplay r;
    ASSERT_TRUE(journal_replay(read_file(jname), &text, &r));
    EXPECT_FALSE(r.have_text);
    EXPECT_EQ(r.text, text.substr(text.size() / 2));
    // The rest killed too: the journal (over 16 MB, the text empty) begins afresh.
    ASSERT_EQ(ldelete(static_cast<long>(text.size() / 2), false), STATUS_TRUE);
    linsert(1, 'n');
    journal_flush();
    std::string j = read_file(jname);
    EXPECT_LT(j.size(), 1000u);
    ASSERT_TRUE(journal_replay(j, nullptr, &r));
    EXPECT_TRUE(r.have_text);
    EXPECT_EQ(r.text, "n\n");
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
