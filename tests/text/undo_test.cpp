// The edit history at the level of the line primitives: random edits undone
// and redone against a record of every state, the records a listener sees
// replayed onto a copy of the text, the saved state, the limits, and the
// refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

using namespace linefix;

// A copy of the buffer's text kept only from what the listener is told:
// every record must delete exactly the bytes that are there.
std::string shadow;
bool shadow_ok = true;

void follow(Buffer*, long long pos, const char* del, size_t ndel, const char* ins, size_t nins) {
    if (pos < 0 || static_cast<size_t>(pos) + ndel > shadow.size()
        || shadow.compare(static_cast<size_t>(pos), ndel, del, ndel) != 0 || (nins > 0 && !ins)) {
        shadow_ok = false;
        return;
    }
    shadow.replace(static_cast<size_t>(pos), ndel, ins ? ins : "", nins);
}

// Byte position of the current window's point, counted independently.
long long dot_byte() {
    long long n = 0;
    for (LineRef lp = lfirst(curbp); lp != curwp->dot_line; lp = lnext(curbp, lp))
        n += llength(curbp, lp) + 1;
    return n + curwp->dot_offset;
}

// Starts from `lines` with an empty history and the listener following.
void start_with(const Lines& lines) {
    load(lines);
    undo_reset(curbp);
    shadow = buffer_text();
    shadow_ok = true;
    undo_listen({follow, false});
}

// A random printable string of up to `max` bytes, with newlines when asked.
std::string random_text(std::mt19937& rng, int max, bool newlines) {
    std::string s;
    int n = static_cast<int>(rng() % static_cast<unsigned>(max)) + 1;
    for (int i = 0; i < n; ++i) {
        unsigned r = rng() % 30;
        s.push_back(newlines && r == 0 ? '\n' : r == 1 ? '\t' : static_cast<char>('a' + r % 26));
    }
    return s;
}

// Puts the point at a random place (the end of the text included).
void random_dot(std::mt19937& rng) {
    int lines = 0;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) ++lines;
    int i = static_cast<int>(rng() % static_cast<unsigned>(lines + 1));
    LineRef lp = i == lines ? lheader(curbp) : line(i);
    curwp->dot_line = lp;
    curwp->dot_offset
        = lisheader(curbp, lp) ? 0 : static_cast<int>(rng() % static_cast<unsigned>(llength(curbp, lp) + 1));
}

// One random edit through the primitives.
void random_edit(std::mt19937& rng) {
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    bool on_line = !lisheader(curbp, lp);
    switch (rng() % 12) {
    case 0: linsert(static_cast<int>(rng() % 3) + 1, 'a' + static_cast<int>(rng() % 26)); break;
    case 1: {
        std::string s = random_text(rng, 8, false);
        linsertn(s.data(), static_cast<int>(s.size()));
        break;
    }
    case 2: linstr(random_text(rng, 40, true).c_str()); break;
    case 3: lnewline(); break;
    case 4: ldelete(static_cast<long>(rng() % 30) + 1, static_cast<int>(rng() % 2)); break;
    case 5: ldelnewline(); break;
    case 6: lowrite('A' + static_cast<int>(rng() % 26)); break;
    case 7: lover(random_text(rng, 6, true).c_str()); break;
    case 8:
        if (on_line && off < llength(curbp, lp)) {
            std::string s = random_text(rng, llength(curbp, lp) - off, false);
            lpatch(lp, off, s.data(), static_cast<int>(s.size()));
        }
        break;
    case 9:
        if (on_line) lcut(lp, off);
        break;
    case 10: yank(true, static_cast<int>(rng() % 2) + 1); break;
    default: {
        std::string s = random_text(rng, 300, true);
        linsert_bytes(s.data(), s.size());
        break;
    }
    }
}

struct State {
    std::string text;  // the text after the step
    long long dot0;    // point where the step began
    long long dot1;    // point where it ended
};

TEST(UndoHistory, RandomEditsUndoneAndRedoneGiveBackEveryState) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        start_with({"first line", "", "\tthird line", "last"});
        std::vector<State> states {{buffer_text(), 0, 0}};
        for (int i = 0; i < 150; ++i) {
            random_dot(rng);
            undo_boundary();
            long long before = dot_byte();
            long had = undo_steps(curbp, false);
            int n = static_cast<int>(rng() % 3) + 1;  // one to three edits make a step
            for (int k = 0; k < n; ++k) random_edit(rng);
            ASSERT_TRUE(shadow_ok);
            ASSERT_EQ(shadow, buffer_text());
            undo_boundary();  // the step ends here, point and all
            if (undo_steps(curbp, false) > had) states.push_back({buffer_text(), before, dot_byte()});
        }
        undo_boundary();
        long steps = static_cast<long>(states.size()) - 1;
        ASSERT_EQ(undo_steps(curbp, false), steps);

        // Undo everything, one step at a time: each earlier state comes back.
        for (long k = steps; k > 0; --k) {
            ASSERT_EQ(undo(false, 1), STATUS_TRUE);
            ASSERT_EQ(buffer_text(), states[k - 1].text) << "undoing step " << k;
            ASSERT_EQ(dot_byte(), states[k].dot0) << "undoing step " << k;
            ASSERT_TRUE(shadow_ok);
            ASSERT_EQ(shadow, buffer_text());
        }
        EXPECT_EQ(undo(false, 1), STATUS_FALSE);
        EXPECT_EQ(message_line(), "[Nothing to undo]");
        EXPECT_FALSE(curbp->flags & BUF_CHANGED);

        // Redo half of it, then the rest with a count.
        for (long k = 1; k <= steps / 2; ++k) {
            ASSERT_EQ(redo(false, 1), STATUS_TRUE);
            ASSERT_EQ(buffer_text(), states[k].text) << "redoing step " << k;
            ASSERT_EQ(dot_byte(), states[k].dot1) << "redoing step " << k;
        }
        ASSERT_EQ(redo(true, static_cast<int>(steps - steps / 2)), STATUS_TRUE);
        ASSERT_EQ(buffer_text(), states.back().text);
        EXPECT_EQ(redo(false, 1), STATUS_FALSE);
        EXPECT_EQ(message_line(), "[Nothing to redo]");

        // Undo half, and a new edit drops what could be redone.
        ASSERT_EQ(undo(true, static_cast<int>(steps / 2)), STATUS_TRUE);
        ASSERT_EQ(buffer_text(), states[steps - steps / 2].text);
        undo_boundary();
        curwp->dot_line = lheader(curbp);
        curwp->dot_offset = 0;
        linstr("new\n");
        EXPECT_EQ(undo_steps(curbp, true), 0);
        EXPECT_EQ(redo(false, 1), STATUS_FALSE);
        ASSERT_EQ(undo(false, 1), STATUS_TRUE);
        ASSERT_EQ(buffer_text(), states[steps - steps / 2].text);
        ASSERT_TRUE(shadow_ok);
        ASSERT_EQ(shadow, buffer_text());
        undo_unlisten(follow);
    }
}

TEST(UndoHistory, TypingIsOneChangeAndTheMarkComesBack) {
    start_with({"abc"});
    mark(0, 3);
    dot(0, 3);
    undo_boundary();
    for (char c : std::string("defgh")) linsert(1, c);
    ldelete(-1, false);  // nothing
    undo_boundary();
    // A kill of the whole line moves the mark to its start.
    dot(0, 0);
    mark(0, 8);
    undo_boundary();
    ldelete(8, true);
    undo_boundary();
    EXPECT_EQ(text(), Lines({""}));
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abcdefgh"}));
    EXPECT_EQ(dotpos(), Pos(0, 0));
    EXPECT_EQ(markpos(), Pos(0, 8));
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"abc"}));
    EXPECT_EQ(dotpos(), Pos(0, 3));
    EXPECT_EQ(undo_steps(curbp, true), 2);
    undo_unlisten(follow);
}

TEST(UndoHistory, ChangedFlagFollowsTheSavedState) {
    start_with({"text"});
    dot(0, 4);
    struct Case {
        const char* what;
        int (*fn)(int, int);
        bool changed;
    };
    undo_boundary();
    linsert(1, '1');
    undo_boundary();
    linsert(1, '2');
    undo_boundary();
    undo_saved(curbp);  // "text12" written
    curbp->flags &= ~BUF_CHANGED;
    const Case cases[] = {
        {"undo from the saved state", undo, true},
        {"redo back to it", redo, false},
        {"undo again", undo, true},
        {"undo to the text as read", undo, true},
        {"redo", redo, true},
        {"redo to the saved state", redo, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.fn(false, 1), STATUS_TRUE) << c.what;
        EXPECT_EQ((curbp->flags & BUF_CHANGED) != 0, c.changed) << c.what;
    }
    // A new change after an undo leaves the saved state out of reach.
    undo(false, 1);
    undo_boundary();
    linsert(1, 'x');
    undo_boundary();
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);
    undo(false, 1);
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);  // "text1": never saved
    undo_unlisten(follow);
}

TEST(UndoHistory, OldestStepsGoPastTheLimits) {
    start_with({""});
    long saved_steps = undo_max_steps;
    size_t saved_bytes = undo_max_bytes;
    undo_max_steps = 5;
    for (int i = 0; i < 8; ++i) {
        undo_boundary();
        linsert(1, 'a' + i);
    }
    undo_boundary();
    EXPECT_EQ(undo_steps(curbp, false), 5);
    EXPECT_EQ(undo(true, 9), STATUS_TRUE);  // five undone, then nothing more
    EXPECT_EQ(text(), Lines({"abc"}));
    EXPECT_EQ(message_line(), "[Nothing to undo]");

    // By bytes: kills of 1000 bytes each against a 2500-byte limit; the
    // newest step stays whatever its size.
    undo_max_steps = saved_steps;
    undo_max_bytes = 2500;
    start_with({std::string(5000, 'k')});
    for (int i = 0; i < 4; ++i) {
        undo_boundary();
        dot(0, 0);
        ldelete(1000, false);
    }
    undo_boundary();
    EXPECT_EQ(undo_steps(curbp, false), 2);
    EXPECT_LE(undo_bytes(curbp), 2500u);
    undo_max_bytes = 10;
    undo_boundary();
    dot(0, 0);
    ldelete(1000, false);
    undo_boundary();
    EXPECT_EQ(undo_steps(curbp, false), 1);
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({std::string(1000, 'k')}));
    undo_max_bytes = saved_bytes;
    undo_unlisten(follow);
}

TEST(UndoHistory, ALargeDeletionHoldsItsBytesOnceAndComesBack) {
    // 2 MB in 20,000 lines, deleted in one go.
    Lines big;
    for (int i = 0; i < 20000; ++i) big.push_back(std::string(99, 'a' + i % 26));
    start_with(big);
    undo_unlisten(follow);
    std::string before = buffer_text();
    undo_boundary();
    dot(0, 0);
    ASSERT_EQ(ldelete(static_cast<long>(before.size()), false), STATUS_TRUE);
    undo_boundary();
    EXPECT_EQ(buffer_text(), "");
    EXPECT_GE(undo_bytes(curbp), before.size());
    EXPECT_LE(undo_bytes(curbp), before.size() + 4096);
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), before);
    EXPECT_LE(undo_bytes(curbp), 4096u);  // the bytes are in the buffer again, not in the history
    ASSERT_EQ(redo(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "");
}

TEST(UndoHistory, ViewRefusesAndCryptIsNotListenedTo) {
    start_with({"abc"});
    dot(0, 3);
    undo_boundary();
    linsert(1, 'd');
    undo_boundary();
    curbp->modes |= MODE_VIEW;
    EXPECT_EQ(undo(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(text(), Lines({"abcd"}));
    curbp->modes = MODE_CRYPT;
    std::string before = shadow;
    linsert(1, 'e');
    ASSERT_EQ(undo(false, 1), STATUS_TRUE);  // kept in memory all the same
    EXPECT_EQ(text(), Lines({"abcd"}));
    EXPECT_EQ(shadow, before);  // nothing told
    curbp->modes = 0;
    undo_unlisten(follow);
}

TEST(UndoHistory, ResetAndFree) {
    start_with({"abc"});
    dot(0, 0);
    undo_boundary();
    linsert(1, 'x');
    undo_boundary();
    undo_reset(curbp);
    EXPECT_EQ(undo(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Nothing to undo]");
    EXPECT_EQ(text(), Lines({"xabc"}));
    undo_unlisten(follow);
}

}  // namespace
