// The help file against the editor itself: every command with a default key
// is listed there with each of its keys, the file is plain text that fits an
// 80-column screen, and its example startup file runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core_support.h"
#include "editor/commands/names.h"
#include "editor/loop/bind.h"
#include "editor/loop/startup.h"
#include "editor/macro/exec.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"

namespace {

std::vector<std::string> help_lines() {
    std::ifstream in(BRINDLE_SOURCE_DIR "/doc/tovik.hlp", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The blank-separated words of a line, a trailing comma dropped.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> v;
    for (std::string w; in >> w;) {
        if (w.size() > 1 && w.back() == ',') w.pop_back();
        v.push_back(w);
    }
    return v;
}

// A key as the help file writes it: the editor's spelling, with SPC and DEL
// for the two keys whose spelling is a blank or an invisible byte.
std::string help_spelling(int code) {
    char buf[16];
    cmdstr(code, buf);
    std::string s = buf;
    if (!s.empty() && s.back() == ' ') s.replace(s.size() - 1, 1, "SPC");
    if (!s.empty() && s.back() == 0x7F) s.replace(s.size() - 1, 1, "DEL");
    return s;
}

bool has(const std::vector<std::string>& v, const std::string& w) {
    for (const auto& x : v)
        if (x == w) return true;
    return false;
}

TEST(HelpFile, ListsEveryDefaultKeyWithItsCommand) {
    std::vector<std::vector<std::string>> lines;
    for (const auto& l : help_lines()) lines.push_back(words(l));
    ASSERT_GT(lines.size(), 100u);
    int pairs = 0;
    for (const NameBinding* np = names; np->fn; ++np) {
        for (const KeyBinding* kp = keytab; kp->fn; ++kp) {
            if (kp->fn != np->fn) continue;
            ++pairs;
            std::string key = help_spelling(kp->code);
            bool found = false;
            for (const auto& w : lines) found = found || (has(w, np->name) && has(w, key));
            EXPECT_TRUE(found) << "no line of the help file names " << np->name << " with " << key;
        }
    }
    EXPECT_GT(pairs, 0);
}

TEST(HelpFile, IsPlainTextThatFitsEightyColumns) {
    std::vector<std::string> lines = help_lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // An 80-column screen shows 79 characters of a line whole; the
        // last column holds the "$" of a line that goes on.
        EXPECT_LE(l.size(), 79u) << "line " << i + 1;
        for (char c : l) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "line " << i + 1 << ": byte " << int(c);
        EXPECT_TRUE(l.empty() || l.back() != ' ') << "line " << i + 1 << " ends in a blank";
    }
}

TEST(HelpFile, ExampleStartupFileRuns) {
    // The example: the indented lines after its heading.
    std::vector<std::string> lines = help_lines();
    std::string example;
    bool in = false;
    for (const auto& l : lines) {
        if (l.find("Example startup file") != std::string::npos) {
            in = true;
            continue;
        }
        if (!in) continue;
        if (l.compare(0, 6, "      ") != 0) break;
        example += l.substr(6) + "\n";
    }
    ASSERT_NE(example, "");
    std::string home = make_temp_dir();
    write_file(home + "/.tovikrc", example);
    setenv("HOME", home.c_str(), 1);
    start_editor();
    EXPECT_EQ(startup(""), STATUS_TRUE) << message_line();
    EXPECT_EQ(fillcol, 72);
    EXPECT_TRUE(gmode & MODE_WRAP);
    EXPECT_EQ(getbind(KEY_CTLX | KEY_CTRL | 'A'), cbuf1);
    // ^X^A quotes the point's line and moves on; a count quotes more.
    run_loop("one\rtwo\rthree" + keys("M-<") + keys("^X^A") + keys("^U") + "2" + keys("^X^A"));
    EXPECT_EQ(buffer_text(), "> one\n> two\n> three\n");
}

}  // namespace
