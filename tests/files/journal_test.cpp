// The recovery journal's file: random commands of one to three edits
// journalled, the journal cut at every byte (a kill in the middle of a
// write) and damaged in every byte of its last record; what is recovered is
// always the text after some prefix of the commands, never a command in
// part; journals of the versions before (with their deleted bytes, with and
// without marks) are still read. Big changes are one small record; the
// first write is the writer's, and the journal is whole whenever it is seen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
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
    Buffer* bp = curbp;
    // Somewhere in the text.
    int nlines = 0;
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r)) ++nlines;
    LineRef lp = lfirst(bp);
    for (int k = pick(nlines + 1); k > 0 && !lisheader(bp, lp); --k) lp = lnext(bp, lp);
    int used = llength(bp, lp);
    curwp->dot_line = lp;
    curwp->dot_offset = lisheader(bp, lp) ? 0 : pick(used + 1);
    switch (pick(6)) {
    case 0: linsert(1 + pick(3), "abc\t\x01"[pick(5)]); break;
    case 1: linsertn("word", 1 + pick(4)); break;
    case 2: lnewline(); break;
    case 3:
        if (curwp->dot_offset < used) ldelete(1 + pick(used - curwp->dot_offset), false);
        break;
    case 4:
        if (!lisheader(bp, lp) && !lisheader(bp, lnext(bp, lp))) ldelnewline();
        break;
    default:
        if (curwp->dot_offset < used) lpatch(lp, curwp->dot_offset, "Z", 1);
        break;
    }
}

// The type of the record at `at`.
char type_at(const std::string& j, size_t at) { return j[at + 4]; }

// A change as the edit history tells it.
struct Change {
    long long pos;
    std::string del, ins;
};

void put_n(std::string& s, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A record as versions 1 to 3 wrote every one (and every version its
// header): its checksum FNV-1a byte by byte, folded to 4 bytes.
std::string old_record(char type, const std::string& payload) {
    std::string r;
    put_n(r, payload.size(), 4);
    r.push_back(type);
    r += payload;
    uint64_t h = journal_hash(r.data(), r.size());
    put_n(r, static_cast<uint32_t>(h ^ (h >> 32)), 4);
    return r;
}

// The journal an editor of `version` (1 to 3) wrote for `commands` over
// `base`, with the header of `now` (a journal of today's version) made
// that version's: a change record each (position, lengths, the deleted and
// the inserted bytes), and from version 3 a mark after each command.
std::string old_journal(uint32_t version, const std::string& now, const std::string& base,
    const std::vector<std::vector<Change>>& commands) {
    std::vector<size_t> starts = record_starts(now);
    std::string h = now.substr(starts[0] + 5, starts[1] - starts[0] - 9);
    for (int b = 0; b < 4; ++b) h[static_cast<size_t>(b)] = static_cast<char>(version >> (8 * b));
    if (version == 1) {  // its text hash is FNV-1a over the bytes
        uint64_t fnv = journal_hash(base.data(), base.size());
        for (int b = 0; b < 8; ++b) h[37 + static_cast<size_t>(b)] = static_cast<char>(fnv >> (8 * b));
    }
    std::string j = now.substr(0, 8) + old_record('H', h) + old_record('T', base);
    for (size_t k = 0; k < commands.size(); ++k) {
        for (const Change& c : commands[k]) {
            std::string p;
            put_n(p, static_cast<uint64_t>(c.pos), 8);
            put_n(p, c.del.size(), 8);
            put_n(p, c.ins.size(), 8);
            j += old_record('C', p + c.del + c.ins);
        }
        std::string steps;
        put_n(steps, k + 1, 8);
        if (version >= 3) j += old_record('S', steps);
    }
    return j;
}

// The changes the edit history tells, gathered by a listener.
std::vector<Change>* heard = nullptr;
void hear(Buffer*, long long pos, const char* del, size_t ndel, const char* ins, size_t nins) {
    if (heard) heard->push_back({pos, std::string(del ? del : "", ndel), std::string(ins ? ins : "", nins)});
}

TEST_F(Journal, EveryCutAndEveryDamagedByteRecoversAPrefixOfTheCommands) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string file = dir + "/f" + std::to_string(seed) + ".txt";
        write_file(file, "first line\nsecond\n\nlast, no newline");
        ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
        curbp->modes &= ~MODE_VIEW;
        std::mt19937 rng(seed);
        std::vector<std::string> texts = {buffer_text(curbp)};  // after each command
        std::vector<std::vector<Change>> commands;              // the changes of each
        std::vector<Change> changes;
        heard = &changes;
        undo_listen({hear, false});
        while (texts.size() < 60) {
            undo_boundary();  // a command from a key: a step of its own
            int edits = 1 + static_cast<int>(rng() % 3);
            changes.clear();
            for (int e = 0; e < edits; ++e) {
                size_t was = changes.size();
                random_edit(rng);
                ASSERT_LE(changes.size(), was + 1);
            }
            if (changes.empty()) continue;  // nothing to change there
            if (rng() % 7 == 0) journal_flush();  // a key wait inside the command: written, not marked
            journal_commit();  // the command is done
            texts.push_back(buffer_text(curbp));
            commands.push_back(changes);
            if (rng() % 5 == 0) journal_flush();  // an idle moment
        }
        undo_unlisten(hear);
        heard = nullptr;
        journal_flush();
        std::string jname = journal_name(journal_abspath(file.c_str()));
        std::string j = read_file(jname);
        ASSERT_FALSE(j.empty());
        std::string base = texts[0];

        JournalReplay whole;
        ASSERT_TRUE(journal_replay(j, nullptr, &whole));
        EXPECT_TRUE(whole.have_text);
        EXPECT_EQ(whole.header.version, 4u);
        EXPECT_EQ(whole.changes, texts.size() - 1);  // one step a command
        EXPECT_EQ(whole.text, texts.back());
        EXPECT_EQ(whole.header.path, journal_abspath(file.c_str()));

        // Cut at every byte: the header and text are whole or the journal is
        // no journal; then exactly the commands whose mark is whole apply.
        // A command's changes are one record.
        std::vector<size_t> starts = record_starts(j);
        size_t groups = 0;
        for (size_t i = 0; i + 1 < starts.size(); ++i) groups += type_at(j, starts[i]) == 'G';
        EXPECT_EQ(groups, commands.size());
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
        // The versions before: a record a change with its deleted bytes.
        // Version 3 has marks: cut at every byte, a prefix of the commands.
        std::string v3 = old_journal(3, j, base, commands);
        std::vector<size_t> v3_starts = record_starts(v3);
        for (size_t cut = v3_starts[2]; cut <= v3.size(); ++cut) {
            JournalReplay r;
            ASSERT_TRUE(journal_replay(v3.substr(0, cut), nullptr, &r));
            EXPECT_TRUE(r.have_text);
            size_t marks = 0;
            for (size_t i = 0; i + 1 < v3_starts.size() && v3_starts[i + 1] <= cut; ++i)
                if (type_at(v3, v3_starts[i]) == 'S') ++marks;
            EXPECT_EQ(r.changes, marks) << "cut " << cut;
            EXPECT_EQ(r.text, texts[marks]) << "cut " << cut;
        }
        // A deleted byte that is not the text's: that command and all after
        // it are not applied.
        {
            size_t k = commands.size() / 2;
            std::vector<std::vector<Change>> wrong = commands;
            bool changed = false;
            for (Change& c : wrong[k])
                if (!c.del.empty() && !changed) {
                    c.del[0] = static_cast<char>(c.del[0] ^ 0x20);
                    changed = true;
                }
            if (changed) {
                JournalReplay r;
                ASSERT_TRUE(journal_replay(old_journal(3, j, base, wrong), nullptr, &r));
                EXPECT_EQ(r.text, texts[k]);
                EXPECT_EQ(r.changes, k);
            }
        }
        // Versions 1 and 2 have no marks: every whole record applies.
        for (uint32_t version : {1u, 2u}) {
            std::string old = old_journal(version, j, base, commands);
            std::vector<size_t> old_starts = record_starts(old);
            JournalReplay first;
            ASSERT_TRUE(journal_replay(old, nullptr, &first));
            EXPECT_EQ(first.header.version, version);
            for (size_t cut = old_starts[2]; cut <= old.size(); cut += 1 + cut % 7) {
                JournalReplay r;
                ASSERT_TRUE(journal_replay(old.substr(0, cut), &base, &r));
                size_t complete = 0;
                while (complete + 1 < old_starts.size() && old_starts[complete + 1] <= cut) ++complete;
                EXPECT_EQ(r.changes, complete - 2) << "cut " << cut;  // less the header and the text
                // The text after that many records: some command's when they end one.
                size_t records = 0;
                for (size_t k = 0; k <= commands.size(); ++k) {
                    if (records == r.changes) {
                        EXPECT_EQ(r.text, texts[k]) << "cut " << cut;
                    }
                    if (k < commands.size()) records += commands[k].size();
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

// The records of a big change: a kill of many lines is a run of deletions
// at one place, one small record whatever it deletes; its undo, a run of
// insertions one after another, one record; deletions backwards one. Each
// comes back exactly, and a journal cut anywhere gives the text before or
// after a command, never between.
TEST_F(Journal, BigChangesAreMergedIntoOneRecordAndRecoverExactly) {
    std::string file = dir + "/big.txt";
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + std::string(93, 'b') + "\n";
    write_file(file, text);
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    std::string jname = journal_name(journal_abspath(file.c_str()));
    std::vector<std::string> texts = {text};
    std::vector<size_t> ends;  // the journal's size after each command
    auto command_done = [&] {
        journal_commit();
        journal_flush();
        texts.push_back(buffer_text(curbp));
        ends.push_back(read_file(jname).size());
    };
    // Half the text killed from line 1000: 20,000 changes told.
    undo_boundary();
    curwp->dot_line = lline(curbp, 1000);
    curwp->dot_offset = 3;
    ASSERT_EQ(ldelete(static_cast<long>(text.size() / 2), true), STATUS_TRUE);
    command_done();
    // Its undo: the lines put back one after another.
    undo_boundary();
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);
    command_done();
    EXPECT_EQ(texts[2], text);
    // Fifty bytes deleted backwards, one at a time, as one command.
    undo_boundary();
    curwp->dot_line = lline(curbp, 7);
    curwp->dot_offset = 60;
    for (int i = 0; i < 50; ++i) {
        curwp->dot_offset -= 1;
        ASSERT_EQ(ldelete(1, false), STATUS_TRUE);
    }
    command_done();
    EXPECT_EQ(texts[3].size(), text.size() - 50);

    std::string j = read_file(jname);
    std::vector<size_t> starts = record_starts(j);
    std::string kinds;
    for (size_t i = 0; i + 1 < starts.size(); ++i) kinds += type_at(j, starts[i]);
    ASSERT_EQ(kinds, "HTGSGSGS");
    EXPECT_LT(starts[3] - starts[2], 100u);                    // the kill
    EXPECT_LT(starts[5] - starts[4], text.size() / 2 + 100);  // its undo: the bytes put back
    EXPECT_LT(starts[7] - starts[6], 100u);                    // the deletions backwards
    // Cut at every byte of the small records, every 4099th of the big one.
    for (size_t cut = starts[2]; cut <= j.size();
         cut += cut > starts[4] + 100 && cut + 100 < starts[5] ? 4099 : 1) {
        JournalReplay r;
        ASSERT_TRUE(journal_replay(j.substr(0, cut), &text, &r));
        size_t done = 0;
        while (done < ends.size() && ends[done] <= cut) ++done;
        ASSERT_EQ(r.changes, done) << "cut " << cut;
        ASSERT_TRUE(r.text == texts[done]) << "cut " << cut;
    }
    curbp->flags &= ~BUF_CHANGED;
}

// A journal grown past twice the text (and 16 MB) is begun afresh with the
// text, and its count of steps goes on.
TEST_F(Journal, AJournalGrownPastTheTextIsBegunAfresh) {
    std::string file = dir + "/grow.txt";
    write_file(file, "one\n");
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    std::string jname = journal_name(journal_abspath(file.c_str()));
    std::string lines;
    for (int i = 0; i < 170000; ++i) lines += std::string(99, 'p') + "\n";  // 17 MB put in
    undo_boundary();
    ASSERT_TRUE(undo_put(0, lines));
    journal_commit();
    journal_flush();
    EXPECT_GT(read_file(jname).size(), lines.size());
    undo_boundary();
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    ASSERT_EQ(ldelete(static_cast<long>(lines.size()), false), STATUS_TRUE);  // "one" is left
    undo_boundary();
    linsert(1, 'n');
    journal_commit();
    journal_flush();
    std::string j = read_file(jname);
    EXPECT_LT(j.size(), 1000u);
    JournalReplay r;
    ASSERT_TRUE(journal_replay(j, nullptr, &r));
    EXPECT_TRUE(r.have_text);
    EXPECT_EQ(r.text, "none\n");
    EXPECT_EQ(r.changes, 3u);
    curbp->flags &= ~BUF_CHANGED;
}

// The first write of a file's journal (the file read again for its text) is
// the writer's: the key wait hands it over and goes on, changes made
// meanwhile follow it. Whenever the journal is looked at it is absent or
// whole, and gives the text of some command; in the end, the last.
TEST_F(Journal, TheFirstWriteIsTheWritersAndTheJournalIsAlwaysWhole) {
    std::string file = dir + "/first.txt";
    std::string text;
    for (int i = 0; i < 100000; ++i) text += std::to_string(i) + std::string(93, 'f') + "\n";  // 10 MB
    write_file(file, text);
    ASSERT_EQ(readin(file.c_str(), 1), STATUS_TRUE);
    std::string jname = journal_name(journal_abspath(file.c_str()));
    std::vector<std::string> texts = {text};
    undo_boundary();
    linsert(1, 'x');
    journal_commit();
    texts.push_back(buffer_text(curbp));
    journal_clock.last_change -= 1000;  // as if the typing had paused
    int wait = journal_idle();          // handed to the writer: the key wait goes on
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 300);
    int seen = 0;
    for (int k = 0; k < 2000; ++k) {
        if (k < 20) {  // keys typed while it works
            undo_boundary();
            linsert(1, static_cast<char>('a' + k));
            journal_commit();
            texts.push_back(buffer_text(curbp));
        }
        std::string j = read_file(jname);
        bool last = false;
        if (!j.empty()) {
            JournalReplay r;
            ASSERT_TRUE(journal_replay(j, nullptr, &r));
            ASSERT_TRUE(r.have_text);
            ASSERT_LT(r.changes, texts.size());
            ASSERT_TRUE(r.text == texts[r.changes]) << r.changes;
            last = r.changes == texts.size() - 1;
            ++seen;
        }
        if (last && k >= 20) break;
        journal_clock.last_change -= 1000;
        journal_idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(seen, 0);
    journal_flush();
    JournalReplay r;
    ASSERT_TRUE(journal_replay(read_file(jname), nullptr, &r));
    EXPECT_EQ(r.text, texts.back());
    EXPECT_EQ(r.changes, texts.size() - 1);
    curbp->flags &= ~BUF_CHANGED;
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
