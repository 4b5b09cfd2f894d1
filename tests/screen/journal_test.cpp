// The recovery journal as a user meets it: an editor killed with SIGKILL
// gives its unsaved text back when started again on the file; saving and
// leaving normally leave nothing to be asked about; a file changed since,
// another editor still running, a full state directory and an encrypted
// buffer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

using Rows = std::vector<std::string>;

const char QUESTION[] = "recover (y), discard (d) or leave (n)?";

// The recovery question on an 80-column screen: one line of at most 79
// columns with the journal's date and the three answers.
bool asks_with_date(const std::string& line, const char* prefix = "Unsaved changes from ") {
    std::string p = prefix;
    if (line.rfind(p, 0) != 0 || line.size() > 79) return false;
    std::string date = line.substr(p.size(), 16);  // YYYY-MM-DD HH:MM
    if (date.size() != 16 || date[4] != '-' || date[7] != '-' || date[10] != ' ' || date[13] != ':')
        return false;
    return line.substr(p.size() + 16) == std::string(": ") + QUESTION;
}

std::string env_of(const ScreenOptions& o, const std::string& name) {
    for (const auto& [k, v] : o.env)
        if (k == name) return v;
    return "";
}

// The journals in the editor's state directory.
std::vector<std::string> journals(const ScreenOptions& o) {
    std::vector<std::string> v;
    std::string dir = env_of(o, "XDG_STATE_HOME") + "/brindlepad/journal";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') v.push_back(e->d_name);
        closedir(d);
    }
    return v;
}

Rows top_rows(const Screen& s, int n) {
    Rows v;
    for (int r = 0; r < n; ++r) v.push_back(s.row(r));
    return v;
}

// The journal is written once the typing has paused; a second is what a
// user may lose.
void pause_a_second(Screen& s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.wait_idle();
}

// Waits (bounded) until the message line shows `text`.
bool message_comes(Screen& s, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        s.wait_idle();
        if (s.message_line().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Kills the editor as a crash would, with no chance to tidy up.
void kill_editor(Screen& s) {
    kill(s.pid(), SIGKILL);
    EXPECT_EQ(s.wait_exit(), 128 + SIGKILL);
}

// Types into f.txt, waits a second and kills the editor; returns what the
// screen showed.
Rows type_and_kill(const ScreenOptions& o) {
    Screen s(o);
    s.key("^E");
    s.type(" more");
    s.key("RET");
    s.type("new line");
    s.key("^N ^E");
    s.type("!");
    pause_a_second(s);
    Rows shown = top_rows(s, 4);
    kill_editor(s);
    return shown;
}

const Rows TYPED = {"one more", "new line", "two!", ""};

// Text typed into an empty file ends in a line of its own; what is recovered
// is that text, with no line more.
TEST(JournalScreen, TextTypedIntoAnEmptyFileComesBackWithoutALineMore) {
    ScreenOptions o = fresh({{"f.txt", ""}}, {"f.txt"});
    {
        Screen s(o);
        s.type("ty");
        s.key("RET");
        pause_a_second(s);
        kill_editor(s);
    }
    Screen s(o);
    s.type("y");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "ty\n\n");
}

TEST(JournalScreen, KilledEditorGivesItsTextBackWithOneQuestion) {
    struct Case {
        const char* answer;
        bool recovered;     // the text is the one typed
        bool left_on_exit;  // a journal is still there after a normal exit
    };
    for (const Case& c : {Case {"y", true, false}, Case {"d", false, false}, Case {"n", false, true}}) {
        SCOPED_TRACE(c.answer);
        ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
        EXPECT_EQ(type_and_kill(o), TYPED);
        EXPECT_EQ(journals(o).size(), 1u);

        Screen s(o);
        EXPECT_TRUE(asks_with_date(s.message_line())) << s.message_line();
        EXPECT_EQ(top_rows(s, 2), Rows({"one", "two"}));
        s.type(c.answer);
        if (c.recovered) {
            EXPECT_EQ(top_rows(s, 4), TYPED);
            EXPECT_EQ(s.message_line().rfind("[Recovered ", 0), 0u) << s.message_line();
            EXPECT_EQ(s.row(22)[1], '*');
            // The point is at the last change.
            EXPECT_EQ(s.cursor_row(), 2);
            EXPECT_EQ(s.cursor_col(), 4);
        } else {
            EXPECT_EQ(top_rows(s, 2), Rows({"one", "two"}));
        }
        if (std::string(c.answer) == "n") {
            EXPECT_NE(s.message_line().find("[Unsaved changes from "), std::string::npos);
            // The journal left keeps its name; this text's changes are
            // journalled all the same, under another.
            s.type("z");
            pause_a_second(s);
            EXPECT_EQ(journals(o).size(), 2u);
        }
        if (std::string(c.answer) == "d") {
            EXPECT_EQ(journals(o).size(), 0u);
        }
        s.key("^X^C");
        if (c.recovered || std::string(c.answer) == "n") s.type("y");  // modified buffers exist
        s.wait_exit();
        EXPECT_EQ(journals(o).size(), c.left_on_exit ? 1u : 0u);
        EXPECT_EQ(read_file(o.cwd + "/f.txt"), "one\ntwo\n");
    }
}

TEST(JournalScreen, RecoveredTextIsSavedAndTheJournalGoes) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    type_and_kill(o);
    Screen s(o);
    s.type("y");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "one more\nnew line\ntwo!\n");
    EXPECT_EQ(journals(o).size(), 0u);
}

// After a save the saved text is the journal's base: changes made after it
// are recovered onto the file as saved.
TEST(JournalScreen, ChangesAfterASaveAreRecoveredOntoTheSavedFile) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    {
        Screen s(o);
        s.key("^E");
        s.type(" saved");
        s.key("^X^S");
        s.key("^N ^E");
        s.type(" unsaved");
        pause_a_second(s);
        kill_editor(s);
    }
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "one saved\ntwo\n");
    Screen s(o);
    EXPECT_NE(s.message_line().find(QUESTION), std::string::npos) << s.message_line();
    s.type("y");
    EXPECT_EQ(s.message_line().rfind("[Recovered ", 0), 0u) << s.message_line();
    EXPECT_EQ(top_rows(s, 2), Rows({"one saved", "two unsaved"}));
}

// Journals of the first version (the text's hash FNV-1a over the bytes, a
// record a change with its deleted bytes, every record checked byte by
// byte, no marks) still apply to the file they were written for.
TEST(JournalScreen, VersionOneJournalStillRecovers) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    type_and_kill(o);
    ASSERT_EQ(journals(o).size(), 1u);
    std::string path = env_of(o, "XDG_STATE_HOME") + "/brindlepad/journal/" + journals(o)[0];
    std::string now = read_file(path);
    auto fnv = [](const std::string& s) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
        return h;
    };
    auto put = [](std::string& s, size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    auto record = [&](char type, const std::string& payload) {
        std::string r(4, '\0');
        put(r, 0, payload.size(), 4);
        r += type;
        r += payload;
        uint64_t sum = fnv(r);
        r += std::string(4, '\0');
        put(r, r.size() - 4, static_cast<uint32_t>(sum ^ (sum >> 32)), 4);
        return r;
    };
    // The header of today's journal (length at 8, type at 12, payload from
    // 13): version 1, and the text's hash by its rule.
    size_t len = static_cast<unsigned char>(now[8]) | static_cast<size_t>(static_cast<unsigned char>(now[9])) << 8;
    ASSERT_EQ(now[12], 'H');
    std::string header = now.substr(13, len);
    put(header, 0, 1, 4);
    put(header, 37, fnv("one\ntwo\n"), 8);
    std::string change(24, '\0');  // the whole text replaced: position 0, deleted, inserted
    const std::string before = "one\ntwo\n", after = "one more\nnew line\ntwo!\n";
    put(change, 8, before.size(), 8);
    put(change, 16, after.size(), 8);
    write_file(path, now.substr(0, 8) + record('H', header) + record('T', before) + record('C', change + before + after));

    Screen s(o);
    EXPECT_NE(s.message_line().find(QUESTION), std::string::npos) << s.message_line();
    s.type("y");
    EXPECT_EQ(top_rows(s, 4), TYPED);
    EXPECT_EQ(s.message_line().rfind("[Recovered ", 0), 0u) << s.message_line();
}

TEST(JournalScreen, RecoverOptionListsAndRecoversWithoutAsking) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    type_and_kill(o);
    {
        ScreenOptions list = o;
        list.args = {"--recover"};
        list.wait_for_start = false;
        Screen s(list);
        EXPECT_EQ(s.wait_exit(), 0);
        std::string out = s.output();
        EXPECT_NE(out.find(o.cwd + "/f.txt"), std::string::npos) << out;
        EXPECT_NE(out.find("changes"), std::string::npos) << out;
    }
    ScreenOptions rec = o;
    rec.args = {"--recover", "f.txt"};
    Screen s(rec);
    EXPECT_EQ(top_rows(s, 4), TYPED);
    EXPECT_EQ(s.message_line().find(QUESTION), std::string::npos);
}

TEST(JournalScreen, RecoverListShowsAHostileFileNameInCaretForm) {
    const std::string name = "t\x1b]0;owned\x07.txt";
    ScreenOptions o = fresh({{name, "one\ntwo\n"}}, {name});
    type_and_kill(o);
    ScreenOptions list = o;
    list.args = {"--recover"};
    list.wait_for_start = false;
    Screen s(list);
    EXPECT_EQ(s.wait_exit(), 0);
    std::string out = s.output();
    EXPECT_EQ(out.find("\x1b]0;"), std::string::npos) << "the title sequence reached the terminal raw";
    EXPECT_NE(out.find("/t^[]0;owned^G.txt"), std::string::npos) << out;
}

TEST(JournalScreen, FileChangedSinceGivesTheTextInABufferOfItsOwn) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    o.cols = 140;  // room for the notice beside the question
    type_and_kill(o);
    write_file(o.cwd + "/f.txt", "changed by another program\n");
    Screen s(o);
    EXPECT_NE(s.message_line().find("[f.txt changed since the unsaved changes from "), std::string::npos)
        << s.message_line();
    EXPECT_NE(s.message_line().find("] Recover (y), discard (d) or leave (n)?"), std::string::npos);
    s.type("y");
    EXPECT_EQ(s.message_line(), "[f.txt changed since: the recovered text is in buffer f.tx<recovered>]");
    EXPECT_EQ(s.row(0), "changed by another program");
    s.key("^XB");
    s.type("f.tx<recovered>");
    s.key("RET");
    EXPECT_EQ(top_rows(s, 4), TYPED);
    // The file is untouched and the journal kept until the text is saved.
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "changed by another program\n");
    EXPECT_EQ(journals(o).size(), 1u);
}

TEST(JournalScreen, AnotherEditorStillRunningIsLeftAlone) {
    ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
    Screen a(o);
    a.type("mine ");
    pause_a_second(a);
    Screen b(o);
    EXPECT_EQ(b.message_line(), "[Another editor is editing f.txt]");
    EXPECT_EQ(b.row(0), "one");
    // The second editor writes none of its own over the first one's.
    b.type("theirs ");
    pause_a_second(b);
    b.key("^X^C");
    b.type("y");
    b.wait_exit();
    EXPECT_EQ(journals(o).size(), 1u);
    EXPECT_EQ(a.row(0), "mine one");
}

TEST(JournalScreen, SavingAndLeavingNormallyLeaveNoJournal) {
    ScreenOptions o = fresh({{"f.txt", "one\n"}}, {"f.txt"});
    Screen s(o);
    EXPECT_EQ(journals(o).size(), 0u);  // nothing is written for a text unchanged
    s.type("a");
    pause_a_second(s);
    EXPECT_EQ(journals(o).size(), 1u);
    s.key("^X^S");
    EXPECT_EQ(journals(o).size(), 0u);
    s.type("b");
    pause_a_second(s);
    EXPECT_EQ(journals(o).size(), 1u);
    s.key("^X^C");
    s.type("y");
    s.wait_exit();
    EXPECT_EQ(journals(o).size(), 0u);
    // Started again: nothing to ask.
    Screen again(o);
    EXPECT_EQ(again.message_line().find(QUESTION), std::string::npos);
}

TEST(JournalScreen, EmergencyExitWritesWhatIsPendingAndKeepsTheJournal) {
    ScreenOptions o = fresh({{"f.txt", "one\n"}}, {"f.txt"});
    {
        Screen s(o);
        s.type("at once ");  // no pause: the change is still waiting to be written
        kill(s.pid(), SIGTERM);
        EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    }
    EXPECT_EQ(journals(o).size(), 1u);
    EXPECT_EQ(read_file(o.cwd + "/f.txt.save"), "at once one\n");
    Screen s(o);
    s.type("y");
    EXPECT_EQ(s.row(0), "at once one");
}

TEST(JournalScreen, EncryptedBufferWritesNoJournal) {
    ScreenOptions o = fresh({{"f.txt", ""}}, {"-ksecret", "f.txt"});
    Screen s(o);
    s.type("clear text");
    pause_a_second(s);
    EXPECT_EQ(s.row(0), "clear text");
    EXPECT_EQ(journals(o).size(), 0u);
    kill_editor(s);
    EXPECT_EQ(journals(o).size(), 0u);
}

TEST(JournalScreen, FullStateDirectoryTurnsTheJournalOffAndEditingGoesOn) {
    // A file size limit of 512 bytes (dash's ulimit counts 512-byte blocks),
    // in the editor's process only: the file fits, its journal does not.
    std::string text(400, 'x');
    text += "\n";
    ScreenOptions o = fresh({{"f.txt", text}});
    o.program = "/bin/sh";
    o.args = {"-c", std::string("ulimit -f 1; exec ") + BRINDLEPAD_BIN + " f.txt"};
    Screen s(o);
    s.type("abc");
    EXPECT_TRUE(message_comes(s, "[Journal off: File too large]")) << s.message_line();
    s.type("def");
    EXPECT_EQ(s.row(0).substr(0, 6), "abcdef");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "abcdef" + text);
    EXPECT_EQ(journals(o).size(), 0u);
}

// A notice found while the editor waits for a key waits in turn for the
// question on the message line to be answered, and then shows.
TEST(JournalScreen, JournalOffNoticeWaitsUntilTheQuestionIsAnswered) {
    ScreenOptions o = fresh({{"f.txt", "one\n"}, {"state", "a file, not a directory\n"}}, {"f.txt"});
    for (auto& [name, value] : o.env)
        if (name == "XDG_STATE_HOME") value = o.cwd + "/state";
    Screen s(o);
    s.type("x");
    s.key("^X^C");
    const std::string question = "Modified buffers exist. Leave anyway [y/n]?";
    EXPECT_EQ(s.message_line(), question);
    s.wait_untimed();  // the journal's first write was tried, and failed
    EXPECT_EQ(s.message_line(), question);
    s.type("n");
    EXPECT_TRUE(message_comes(s, "[Journal off: ")) << s.message_line();
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 1);
}

TEST(JournalScreen, AFifoOrALinkInPlaceOfTheJournalNeitherHoldsNorRedirectsTheEditor) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "symbolic link");
        ScreenOptions o = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
        std::string dir = env_of(o, "XDG_STATE_HOME") + "/brindlepad";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/journal").c_str(), 0700), 0);
        char* real = realpath((o.cwd + "/f.txt").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        std::string leaf;
        for (const char* c = real; *c != '\0'; ++c)
            leaf += *c == '/' ? std::string("%2F") : std::string(1, *c);
        std::free(real);
        std::string jpath = dir + "/journal/" + leaf + ".journal";
        ASSERT_LT(leaf.size(), 200u) << "a name this long is hashed";
        // The link points at a journal of another file's changes.
        std::string elsewhere = o.cwd + "/elsewhere";
        if (fifo) {
            ASSERT_EQ(mkfifo(jpath.c_str(), 0600), 0);
        } else {
            ScreenOptions other = fresh({{"f.txt", "one\ntwo\n"}}, {"f.txt"});
            other.env.back().second = env_of(o, "XDG_STATE_HOME");
            type_and_kill(other);
            ASSERT_EQ(journals(o).size(), 1u);
            std::string made = dir + "/journal/" + journals(o)[0];
            ASSERT_EQ(rename(made.c_str(), elsewhere.c_str()), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), jpath.c_str()), 0);
        }
        {
            Screen s(o);
            EXPECT_EQ(top_rows(s, 2), Rows({"one", "two"}));
            EXPECT_EQ(s.message_line(), "") << "nothing is offered";
            s.type("x");
            EXPECT_EQ(s.row(0), "xone");
        }
        ScreenOptions list = o;
        list.args = {"--recover"};
        list.wait_for_start = false;
        Screen s(list);
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_NE(s.output().find("No journals in "), std::string::npos) << s.output();
    }
}

// The journal's path in the state directory (the first one).
std::string journal_path(const ScreenOptions& o) {
    std::vector<std::string> v = journals(o);
    return v.empty() ? "" : env_of(o, "XDG_STATE_HOME") + "/brindlepad/journal/" + v[0];
}

// Lines "line N" up to `bytes` bytes.
std::string lines_of(size_t bytes) {
    std::string t;
    for (int i = 0; t.size() < bytes; ++i) t += "line " + std::to_string(i) + "\n";
    return t;
}

// A kill of a whole region is a change a line, merged into one small
// record; an editor killed before the command's mark is written leaves the
// record without it. What comes back is the text before the kill (the
// typing), never the kill in part.
TEST(JournalScreen, ACommandCutShortInTheJournalIsNotRecoveredInPart) {
    std::string text = lines_of(200000);
    ScreenOptions o = fresh({{"f.txt", text}}, {"f.txt"});
    {
        Screen s(o);
        s.type("typed ");
        pause_a_second(s);
        s.key("M-< M-SPC M-> ^W");
        pause_a_second(s);
        EXPECT_EQ(s.row(0), "");
        kill_editor(s);
    }
    // The journal as a kill before the mark after the kill leaves it: its
    // last record (the mark, 17 bytes) torn.
    std::string path = journal_path(o);
    std::string j = read_file(path);
    ASSERT_GT(j.size(), text.size());              // the text is in it
    ASSERT_LT(j.size(), text.size() + 1000);       // the kill is a few bytes
    write_file(path, j.substr(0, j.size() - 5));
    Screen s(o);
    EXPECT_TRUE(asks_with_date(s.message_line())) << s.message_line();
    s.type("y");
    EXPECT_EQ(s.message_line().rfind("[Recovered 1 change from ", 0), 0u) << s.message_line();
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "typed " + text);
}

// The first write of a 10 MB file's journal reads the file again and copies
// it, on the journal's thread: an editor killed at any moment of it leaves
// the file's text or the changed one to recover, never a journal in part.
TEST(JournalScreen, AKillDuringTheFirstWriteRecoversAnExactState) {
    std::string text = lines_of(size_t {10} << 20);
    for (int ms : {300, 310, 320, 340, 370}) {
        SCOPED_TRACE(ms);
        ScreenOptions o = fresh({{"f.txt", text}}, {"f.txt"});
        {
            Screen s(o);
            s.type("X");  // the first write begins 300 ms after it
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            kill_editor(s);
        }
        Screen s(o);
        if (asks_with_date(s.message_line())) {
            s.type("y");
            EXPECT_EQ(s.message_line().rfind("[Recovered 1 change from ", 0), 0u) << s.message_line();
            EXPECT_EQ(s.row(0), "Xline 0");
        } else {
            EXPECT_EQ(s.message_line().find("ournal"), std::string::npos) << s.message_line();
            EXPECT_EQ(s.row(0), "line 0");
        }
        s.key("^X^S");
        std::string saved = read_file(o.cwd + "/f.txt");
        EXPECT_TRUE(saved == text || saved == "X" + text) << saved.size();
    }
}

// An editor killed after a save replaced the file but before it removed the
// journal: the journal's text is the file's, so it goes without a question,
// and the file's changes are journalled again. For a small file (whose text
// the journal holds) and for a big one (whose journal holds only changes).
TEST(JournalScreen, AJournalWhoseSaveFinishedGoesUnasked) {
    for (size_t size : {size_t {8}, size_t {17} << 20}) {
        SCOPED_TRACE(size);
        std::string text = lines_of(size);
        ScreenOptions o = fresh({{"f.txt", text}}, {"f.txt"});
        {
            Screen s(o);
            s.type("saved ");
            pause_a_second(s);
            // Kept under a second name, the journal outlives its removal by the save.
            std::string path = journal_path(o);
            ASSERT_FALSE(path.empty());
            ASSERT_EQ(link(path.c_str(), (path + ".kept").c_str()), 0);
            s.key("^X^S");
            EXPECT_TRUE(journals(o).size() == 1u && journals(o)[0].find(".kept") != std::string::npos);
            kill_editor(s);
            ASSERT_EQ(rename((path + ".kept").c_str(), path.c_str()), 0);
        }
        EXPECT_EQ(read_file(o.cwd + "/f.txt"), "saved " + text);
        Screen s(o);
        EXPECT_EQ(s.message_line(), "");
        EXPECT_EQ(journals(o).size(), 0u);
        s.type("more ");
        pause_a_second(s);
        EXPECT_EQ(journals(o).size(), 1u);
        kill_editor(s);
    }
}

// A big file's journal holds only changes: once the file changed, it cannot
// be applied. It may be discarded, or left; either way the file's changes
// are journalled.
TEST(JournalScreen, AJournalThatCannotBeAppliedMayBeDiscardedOrLeft) {
    for (const char* answer : {"d", "n"}) {
        SCOPED_TRACE(answer);
        std::string text = lines_of(size_t {17} << 20);
        ScreenOptions o = fresh({{"f.txt", text}}, {"f.txt"});
        type_and_kill(o);
        write_file(o.cwd + "/f.txt", "changed by another program\n");
        Screen s(o);
        EXPECT_TRUE(asks_with_date(s.message_line(), "File changed since ")
            || s.message_line().find(": discard its journal (d) or leave it (n)?") != std::string::npos)
            << s.message_line();
        EXPECT_LE(s.message_line().size(), 79u);
        EXPECT_NE(s.message_line().find(": discard its journal (d) or leave it (n)?"), std::string::npos);
        s.type(answer);
        if (std::string(answer) == "d") {
            EXPECT_EQ(s.message_line(), "[Journal discarded]");
            EXPECT_EQ(journals(o).size(), 0u);
        } else {
            EXPECT_EQ(s.message_line(), "[f.txt changed since; its journal cannot be applied and is left]");
            EXPECT_EQ(journals(o).size(), 1u);
        }
        s.type("new ");
        pause_a_second(s);
        EXPECT_EQ(journals(o).size(), std::string(answer) == "d" ? 1u : 2u);
        kill_editor(s);
    }
}

// A journal begun afresh (a kill of most of a big file) still counts the
// changes made before: the count said is true.
TEST(JournalScreen, RecoveredCountIsTrueAfterACompactedJournal) {
    std::string text = lines_of(size_t {17} << 20);
    ScreenOptions o = fresh({{"f.txt", text}}, {"f.txt"});
    {
        Screen s(o);
        s.key("M-< M-SPC M-> ^W");
        pause_a_second(s);
        kill_editor(s);
    }
    ASSERT_LT(read_file(journal_path(o)).size(), 1000u);  // begun afresh with the text
    Screen s(o);
    EXPECT_TRUE(asks_with_date(s.message_line())) << s.message_line();
    s.type("y");
    EXPECT_EQ(s.message_line().rfind("[Recovered 1 change from ", 0), 0u) << s.message_line();
    EXPECT_EQ(s.row(0), "");
}

// An in-place save cut short leaves the file in part and its whole old text
// in a copy beside it; the journal's changes, which no longer fit the file,
// are offered over that copy, in a buffer of their own.
TEST(JournalScreen, ChangesOverTheOldTextOfASaveCutShortGoIntoABufferOfTheirOwn) {
    // Past the size whose text a journal holds itself, so the file is needed.
    const std::string text = "one\ntwo\n" + lines_of(17 << 20);
    ScreenOptions o = fresh({{"f", text}}, {"f"});
    {
        Screen s(o);
        s.type("X");
        pause_a_second(s);
        kill_editor(s);
    }
    write_file(o.cwd + "/f.brindlepad-old", text);
    write_file(o.cwd + "/f", "Xo");
    Screen s(o);
    EXPECT_EQ(s.message_line().rfind("Unfinished save; ", 0), 0u) << s.message_line();
    EXPECT_LE(s.message_line().size(), 79u);
    EXPECT_NE(s.message_line().find("buffer (y), discard (d), leave (n)?"), std::string::npos);
    s.type("y");
    EXPECT_EQ(s.message_line().rfind("[The old text with its changes is in buffer ", 0), 0u) << s.message_line();
    EXPECT_EQ(s.row(0), "Xo") << "the file as it is stays shown";
    s.key("^XB");
    s.type("f<recovered>\r");
    s.key("M-<");
    EXPECT_EQ(top_rows(s, 2), Rows({"Xone", "two"}));
    EXPECT_EQ(journals(o).size(), 1u) << "the journal stays until the user discards it";
}

}  // namespace
