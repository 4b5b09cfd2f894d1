// The key decoder on scripted input: the sequence grammar, the built-in
// forms, the description's strings, the meta prefix and pastes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keymap.h"
#include "state/edef.h"

namespace {

// The bytes the scripted terminal sends; a -1 in it is a pause longer than
// any wait for the rest of a sequence.
std::vector<int> script;
size_t at = 0;

int waitbyte() {
    while (at < script.size() && script[at] == -1) at++;  // a blocking read sits the pause out
    return at < script.size() ? script[at++] : 0;
}

int withinbyte(int) {
    if (at < script.size() && script[at] == -1) {
        at++;
        return -1;
    }
    return at < script.size() ? script[at++] : -1;
}

const KeySource src = {waitbyte, withinbyte};

void feed(const std::string& bytes) {
    kmclear();
    script.clear();
    at = 0;
    for (unsigned char c : bytes) script.push_back(c == 0xFF ? -1 : c);
}

// The first n keys read from the script (bytes given back by the decoder
// are read after the script is used up), then whether all was read.
std::vector<int> readall(const std::string& bytes, size_t n) {
    feed(bytes);
    std::vector<int> keys;
    while (keys.size() < n) keys.push_back(kmread(src));
    EXPECT_EQ(at, script.size());
    return keys;
}

constexpr int FNC(int c) { return FN(CTL(c)); }
constexpr int PAUSE = 0xFF;  // written as "\xff" in a script

TEST(KeyDecoder, BuiltInForms) {
    struct Case {
        const char* seq;
        int code;
    } cases[] = {
        {"\x1b[A", FN('P')},
        {"\x1bOB", FN('N')},
        {"\x1b[C", FN('F')},
        {"\x1bOD", FN('B')},
        {"\x1b[H", FN('<')},
        {"\x1bOF", FN('>')},
        {"\x1b[1~", FN('<')},
        {"\x1b[4~", FN('>')},
        {"\x1b[7~", FN('<')},
        {"\x1b[8~", FN('>')},
        {"\x1b[2~", FN('C')},
        {"\x1b[3~", FN('D')},
        {"\x1b[5~", FN('Z')},
        {"\x1b[6~", FN('V')},
        {"\x1b[1;5D", FNC('B')},
        {"\x1b[1;5C", FNC('F')},
        {"\x1b[1;5H", FNC('A')},
        {"\x1b[1;5F", FNC('E')},
        {"\x1bOd", FNC('B')},
        {"\x1bOc", FNC('F')},
        {"\x1b[7^", FNC('A')},
        {"\x1b[8^", FNC('E')},
        {"\x1b[1;5A", FNC('P')},
        {"\x1b[5;5~", FNC('Z')},
        {"\x1bOP", FN('1')},
        {"\x1bOS", FN('4')},
        {"\x1b[11~", FN('1')},
        {"\x1b[15~", FN('5')},
        {"\x1b[17~", FN('6')},
        {"\x1b[20~", FN('9')},
        {"\x1b[21~", FN('0')},
        {"\x1b[[A", FN('1')},
        {"\x1b[[E", FN('5')},
        {"\x1b[1;1A", FN('P')},
        // No key of the table: F11, F12, Shift and Alt forms, a private marker.
        {"\x1b[23~", KEY_UNKNOWN},
        {"\x1b[24~", KEY_UNKNOWN},
        {"\x1b[15;2~", KEY_UNKNOWN},
        {"\x1b[1;2A", KEY_UNKNOWN},
        {"\x1b[1;3C", KEY_UNKNOWN},
        {"\x1b[1;5P", KEY_UNKNOWN},
        {"\x1b[?1A", KEY_UNKNOWN},
        {"\x1b[Z", KEY_UNKNOWN},
        {"\x1bOz", KEY_UNKNOWN},
        {"\x1b[2A", KEY_UNKNOWN},
    };
    kmclear();
    for (auto& c : cases) EXPECT_EQ(kmlookup(c.seq), c.code) << "ESC" << (c.seq + 1);
}

TEST(KeyDecoder, SequencesAreReadWholeByTheirGrammar) {
    escdelay = 25;
    struct Case {
        std::string in;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[Ax", {FN('P'), 'x'}}, {"\x1b[1;5Cx", {FNC('F'), 'x'}},
        {"\x1b[99;1 ~x", {KEY_UNKNOWN, 'x'}},  // an intermediate byte: complete, unknown
        {"\x1bOzx", {KEY_UNKNOWN, 'x'}},
        {"\x1b[12\x01", {KEY_UNKNOWN, 0x01}},  // broken by a control byte: that is the next key
        {"\x1b[12\xff"
         "x",
            {KEY_UNKNOWN, 'x'}},  // cut off: consumed
        {"\x1b", {0x1B}},         // lone ESC
        {"\x1b\xff"
         "f",
            {0x1B, 'f'}},  // ESC, a pause, f: the meta prefix
        {"\x1b"
         "f",
            {0x1B, 'f'}},  // ESC f at once: the meta prefix too
        {"\x1b[\xff"
         "A",
            {0x1B, '[', 'A'}},                                          // ESC [ and a pause: M-[ then A
        {"\x1b\x1b[B", {0x1B, FN('N')}},                                // meta and Down
        {"\xe9\x97", {0xE9, 0x97}},                                     // eight-bit bytes as they are
        {"\x1b[" + std::string(5000, '1') + "Ax", {KEY_UNKNOWN, 'x'}},  // endless parameters: one unknown key
    };
    for (auto& c : cases) EXPECT_EQ(readall(c.in, c.keys.size()), c.keys) << c.in.substr(1);
}

TEST(KeyDecoder, TheDescriptionsStringsComeFirst) {
    feed("\x1b!ax\x1b!b\x1b[92~\x1bOA");
    kmadd("\x1b!a", FN('P'));
    kmadd("\x1b[92~", FN('N'));
    kmadd("\x1bOA", FN('<'));  // a description may name a built-in form another key
    kmadd("\x08", FN('B'));    // a control byte keeps its own binding
    EXPECT_EQ(kmread(src), FN('P'));
    EXPECT_EQ(kmread(src), 'x');
    EXPECT_EQ(kmread(src), 0x1B);  // ESC ! b: no string; meta, then ! and b
    EXPECT_EQ(kmread(src), '!');
    EXPECT_EQ(kmread(src), 'b');
    EXPECT_EQ(kmread(src), FN('N'));
    EXPECT_EQ(kmread(src), FN('<'));
    EXPECT_EQ(kmlookup("\x08"), KEY_UNKNOWN);
}

std::string pasted() { return std::string(paste.text ? paste.text : "", paste.used); }

TEST(KeyDecoder, PasteTextWithoutItsMarkers) {
    EXPECT_EQ(readall("\x1b[200~a\rb\x1b[20c\x1b[201~x", 2), (std::vector<int> {KEY_PASTE, 'x'}));
    EXPECT_EQ(pasted(), "a\rb\x1b[20c");
    EXPECT_EQ(readall("\x1b[201~y", 1), (std::vector<int> {'y'}));  // a stray end marker is dropped
    EXPECT_EQ(readall("\x1b[200~cut\xff"
                      "z",
                  2),
        (std::vector<int> {KEY_PASTE, 'z'}));  // the end never came
    EXPECT_EQ(pasted(), "cut");
    EXPECT_EQ(readall("\x1b[200~\x1b[201\x1b[201~", 1), (std::vector<int> {KEY_PASTE}));
    EXPECT_EQ(pasted(), "\x1b[201");
}

TEST(KeyDecoder, MouseReportsAreOneKeyWithTheirEvent) {
    struct Case {
        const char* seq;
        MouseEvent ev;  // button, row, col, press, motion
    } cases[] = {
        {"\x1b[<0;1;1M", {MOUSE_LEFT, 0, 0, true, false}},
        {"\x1b[<0;12;5m", {MOUSE_LEFT, 4, 11, false, false}},
        {"\x1b[<2;300;120M", {MOUSE_RIGHT, 119, 299, true, false}},
        {"\x1b[<32;7;3M", {MOUSE_LEFT, 2, 6, true, true}},   // a move with the first button held
        {"\x1b[<16;2;2M", {MOUSE_LEFT, 1, 1, true, false}},  // with Ctrl: the same press
        {"\x1b[<64;4;9M", {MOUSE_WHEEL_UP, 8, 3, true, false}},
        {"\x1b[<65;4;9M", {MOUSE_WHEEL_DOWN, 8, 3, true, false}},
        {"\x1b[M !!", {MOUSE_LEFT, 0, 0, true, false}},    // the older form: three bytes
        {"\x1b[M#0*", {MOUSE_NONE, 9, 15, false, false}},  // its release
        {"\x1b[M`\x7f\x7f", {MOUSE_WHEEL_UP, 94, 94, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq);
        mouseev = {};
        EXPECT_EQ(readall(std::string(c.seq) + "x", 2), (std::vector<int> {KEY_MOUSE, 'x'}));
        EXPECT_EQ(mouseev.button, c.ev.button);
        EXPECT_EQ(mouseev.row, c.ev.row);
        EXPECT_EQ(mouseev.col, c.ev.col);
        EXPECT_EQ(mouseev.press, c.ev.press);
        EXPECT_EQ(mouseev.motion, c.ev.motion);
    }
    // Not quite a report: still one key, and none of its bytes is text.
    for (const char* seq : {"\x1b[<0;1M", "\x1b[<0;1;1;1M", "\x1b[<;1;1M", "\x1b[<0;1;1X", "\x1b[<0:1;1M"}) {
        SCOPED_TRACE(seq);
        EXPECT_EQ(readall(std::string(seq) + "x", 2), (std::vector<int> {KEY_UNKNOWN, 'x'}));
    }
}

TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
    struct Case {
        const char* text;
        int ms;
    } cases[] = {{nullptr, 25}, {"", 25}, {"0", 0}, {"100", 100}, {"abc", 25}, {"-5", 25}, {"999999", 10000}};
    for (auto& c : cases) {
        kmsetdelay(c.text);
        EXPECT_EQ(escdelay, c.ms) << (c.text ? c.text : "(unset)");
    }
    escdelay = 25;
}

}  // namespace
