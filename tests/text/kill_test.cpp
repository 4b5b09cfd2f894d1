// The kill buffer: chunking, emptying, yanking, the append rule of
// consecutive kills, and text insertion that must match typing byte by byte.
#include <string>
#include <vector>

#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

// A fatal assertion leaves this helper but not the test that called it. Bytes go in as unsigned
// char, so values above 127 do not turn negative.
void putkill(const std::string& s) {
    for (unsigned char c : s) ASSERT_EQ(kinsert(c), STATUS_TRUE);
}

int chunks() {
    int n = 0;
    for (KillChunk* kp = kbufh; kp; kp = kp->next) ++n;
    return n;
}

// With no chunk at all, kused equals KBLOCK, as if the last chunk were full, so the first byte
// allocates a chunk by the same rule as the 251st. A full chunk is not followed by a new one until
// another byte arrives.
TEST(Kinsert, FillsChunksOf250Bytes) {
    load({});
    EXPECT_EQ(kused, KBLOCK);
    putkill(std::string(250, 'a'));
    EXPECT_EQ(chunks(), 1);
    EXPECT_EQ(kused, 250);
    EXPECT_EQ(kbufh, kbufp);
    putkill("b");
    EXPECT_EQ(chunks(), 2);
    EXPECT_EQ(kused, 1);
    EXPECT_EQ(kbufh->next, kbufp);
    EXPECT_EQ(killed(), std::string(250, 'a') + "b");
}

TEST(Kdelete, EmptiesTheKillBuffer) {
    load({});
    kdelete();  // already empty: nothing happens
    EXPECT_EQ(kbufh, nullptr);
    EXPECT_EQ(kused, KBLOCK);
    // 600 bytes need three chunks (250 + 250 + 100), so the whole chain has to go, not just its
    // head.
    putkill(std::string(600, 'x'));
    kdelete();
    EXPECT_EQ(kbufh, nullptr);
    EXPECT_EQ(kbufp, nullptr);
    // Back to KBLOCK and not 0: with 0 the next kinsert would take it that a chunk with room
    // exists, while kbufp is null.
    EXPECT_EQ(kused, KBLOCK);
    putkill("y");
    EXPECT_EQ(killed(), "y");
}

// One byte more than a chunk holds, so the yank has to cross into a second chunk. The bytes cycle
// from '!' to 'z', which contains no newline and makes a byte out of place visible.
TEST(Yank, Inserts251BytesInOrder) {
    std::string s;
    for (int i = 0; i < 251; ++i) s += static_cast<char>('!' + i % 90);
    load({"[]"});
    putkill(s);
    dot(0, 1);
    EXPECT_EQ(yank(false, 1), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"[" + s + "]"}));
    // Dot ends just behind the inserted text: offset 1 plus 251 bytes.
    EXPECT_EQ(dotpos(), Pos(0, 252));
    EXPECT_EQ(killed(), s) << "yank leaves the kill buffer alone";
}

// Cases that insert nothing, whether through a zero count, a negative count or an empty kill
// buffer, must also leave the buffer unmarked as changed. Of these only the negative count is a
// failure.
TEST(Yank, CountsAndTheEmptyKillBuffer) {
    struct {
        const char* what;
        const char* kill;
        int count;
        int status;
        Lines after;
        bool changed;
    } cases[] = {
        {"three times", "ab\n", 3, STATUS_TRUE, {"ab", "ab", "ab", "xy"}, true},
        {"zero times", "ab\n", 0, STATUS_TRUE, {"xy"}, false},
        {"a negative count fails", "ab\n", -1, STATUS_FALSE, {"xy"}, false},
        {"empty kill buffer", "", 1, STATUS_TRUE, {"xy"}, false},
    };
    for (auto& c : cases) {
        load({"xy"});
        putkill(c.kill);
        EXPECT_EQ(yank(true, c.count), c.status) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_EQ(static_cast<bool>(curbp->flags & BUF_CHANGED), c.changed) << c.what;
        // A yank must not leave the command flagged as a kill, since that flag is what joins
        // consecutive kills.
        EXPECT_EQ(thisflag & CMD_KILL, 0) << c.what;
    }
}

// ---- insertion of many bytes at once must equal typing them one by one ----

// Types `s` a byte at a time with the primitives.
int typed(const std::string& s) {
    // This is the reference the bulk insertions are measured against, so it uses just the
    // single-step primitives: lnewline for a newline and linsert for any other byte. It stops at
    // the first failure and returns that status.
    for (unsigned char c : s) {
        int status = c == '\n' ? lnewline() : linsert(1, c);
        if (status != STATUS_TRUE) return status;
    }
    return STATUS_TRUE;
}

// All that an insertion may move or set, with lines held as indexes so that states from separate
// loads can be compared. The defaulted comparison picks up a new member by itself, but snap and
// the output operator have to be extended by hand.
struct Snapshot {
    Lines lines;
    Pos dot, mark, odot, omark;
    int top, otop, flags, oflags, bflags;
    bool operator==(const Snapshot&) const = default;
};

// Lets the test framework print both states readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    for (auto& l : s.lines) os << '[' << l << ']';
    return os << " dot " << s.dot.first << ',' << s.dot.second << " mark " << s.mark.first << ','
              << s.mark.second << " other dot " << s.odot.first << ',' << s.odot.second << " other mark "
              << s.omark.first << ',' << s.omark.second << " tops " << s.top << ',' << s.otop << " flags "
              << s.flags << ',' << s.oflags << ',' << s.bflags;
}

// The values are matched to the members by position, and several neighbours share a type, so a
// swapped pair would still compile. Keep this order the same as in Snapshot.
Snapshot snap(Window* other) {
    return {text(), dotpos(), markpos(), dotpos(other), markpos(other), index_of(curwp->top_line),
        index_of(other->top_line), curwp->flags, other->flags, curbp->flags};
}

// Each text is inserted at each place with each arrangement of marks, in three ways, and the full
// state is compared with the typed one: 13 x 7 x 3 x 3 = 819 comparisons.
TEST(TextInsertion, MatchesTypingByteByByte) {
    const std::vector<std::string> texts = {
        "",
        "x",
        "abc",
        "\n",
        "\n\n",
        "ab\ncd",
        "\nab",
        "ab\n",
        "a\n\n",
        "\na\n",
        "\n\nab\n\ncd",
        "ab\n\ncd\n",
        std::string(40, 'q') + "\n" + std::string(33, 'r'),
    };
    struct Where {
        const char* what;
        Lines buffer;
        Pos dot;
    };
    // A line number of -1 puts dot behind the last line, which is the only position an empty
    // buffer has.
    const std::vector<Where> places = {
        {"middle of a line", {"abcdef", "", "xyz"}, {0, 3}},
        {"start of a line", {"abcdef", "", "xyz"}, {0, 0}},
        {"end of a line", {"abcdef", "", "xyz"}, {0, 6}},
        {"an empty line", {"abcdef", "", "xyz"}, {1, 0}},
        {"end of the buffer", {"abcdef", "", "xyz"}, {-1, 0}},
        {"an empty buffer", {}, {-1, 0}},
        {"a full block", {"abcdefghijklmnop"}, {0, 8}},
    };
    // Where the other window's dot and the marks sit, relative to dot.
    struct Around {
        int odot, omark, mark;  // offsets from dot's offset (clamped to the line)
    };
    // Puts the other positions before, at and behind dot, because an insertion treats these cases
    // differently. With dot at offset 3, the last entry gives the other window's dot 5, its mark 1
    // and the current mark 2.
    const Around arounds[] = {{0, 1, 0}, {-1, 0, 2}, {2, -2, -1}};
    enum { TYPED, LINSTR, YANK, YANK_TWICE };

    load({});
    // Made once and reused by all the rounds, so load has to leave the second window in place.
    Window* other = second_window();
    for (auto& where : places) {
        for (auto& a : arounds) {
            for (auto& t : texts) {
                // Rebuilds the same starting state before each insertion. The line reference is
                // taken after load, since the earlier text is gone by then, and the window flags
                // are cleared last so that the snapshot shows only what the insertion sets.
                auto setup = [&] {
                    load(where.buffer);
                    dot(where.dot.first, where.dot.second);
                    LineRef lp = curwp->dot_line;
                    auto at = [&](int d) {
                        int o = where.dot.second + d;
                        return o < 0 ? 0 : (o > llength(curbp, lp) ? llength(curbp, lp) : o);
                    };
                    curwp->mark_line = lp;
                    curwp->mark_offset = at(a.mark);
                    other->dot_line = lp;
                    other->dot_offset = at(a.odot);
                    other->mark_line = lp;
                    other->mark_offset = at(a.omark);
                    other->top_line = lp;
                    curwp->top_line = lp;
                    curwp->flags = other->flags = 0;
                };
                Snapshot want[2];
                // want[0] is the state after typing the text once, want[1] after typing it twice
                // in a row; the second is what a yank with count 2 must equal.
                for (int times = 1; times <= 2; ++times) {
                    setup();
                    std::string all;
                    for (int i = 0; i < times; ++i) all += t;
                    ASSERT_EQ(typed(all), STATUS_TRUE);
                    want[times - 1] = snap(other);
                }
                for (int how : {LINSTR, YANK, YANK_TWICE}) {
                    setup();
                    int status;
                    if (how == LINSTR) {
                        status = linstr(t.c_str());
                    } else {
                        // Has to follow setup, because load leaves the kill buffer empty; filled
                        // earlier, the text would be lost.
                        putkill(t);
                        status = yank(true, how == YANK ? 1 : 2);
                    }
                    EXPECT_EQ(status, STATUS_TRUE);
                    EXPECT_EQ(snap(other), want[how == YANK_TWICE ? 1 : 0])
                        << where.what << ", text \"" << t << "\", around " << a.odot << ',' << a.omark << ','
                        << a.mark
                        << (how == LINSTR        ? ", linstr"
                                   : how == YANK ? ", yank"
                                                 : ", yank twice");
                }
            }
        }
    }
}

// Long texts go in without moving the text behind dot once per byte or line;
// these only check the result (the cost is measured elsewhere).
TEST(TextInsertion, AMegabyteLineAndManyLinesIntoALongLine) {
    // 1,048,576 bytes fill 4194 chunks and put 76 bytes in one more, so a single line is built
    // from thousands of pieces.
    const std::string big(1 << 20, 'm');
    load({"<>"});
    putkill(big);
    dot(0, 1);
    EXPECT_EQ(yank(false, 1), STATUS_TRUE);
    Lines t = text();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], "<" + big + ">");
    EXPECT_EQ(dotpos(), Pos(0, 1 + (1 << 20)));

    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += std::to_string(i) + "\n";
    // There is no load between the two halves, so the megabyte must be dropped here or the numbers
    // would be appended to it.
    kdelete();
    putkill(lines);
    dot(0, 1);
    EXPECT_EQ(yank(false, 1), STATUS_TRUE);
    t = text();
    // 20000 newlines split the one line into 20001. The first number joins the "<" before dot, and
    // the old tail ends up alone on the last line with dot at its start.
    ASSERT_EQ(t.size(), 20001u);
    EXPECT_EQ(t[0], "<0");
    EXPECT_EQ(t[1], "1");
    EXPECT_EQ(t[19999], "19999");
    EXPECT_EQ(t[20000], big + ">");
    EXPECT_EQ(dotpos(), Pos(20000, 0));
}

}  // namespace
