// Bracketed pastes as the editor takes them: the texts a keyboard macro
// keeps for its playback.
#include <gtest/gtest.h>

#include <string>

#include "core/edef.h"
#include "core/input.h"
#include "core_support.h"
#include "display/keymap.h"

namespace {

constexpr int PROBE_KEY = KEY_CTLX | 'Q';

// The terminal's bytes, read through the key decoder as the terminal
// driver reads them, so that a bracketed paste arrives as KEY_PASTE with its
// text in `paste`.
std::string sent;
size_t at = 0;
int waitbyte() {
    if (at == sent.size()) throw NoMoreInput {};
    return static_cast<unsigned char>(sent[at++]);
}
int withinbyte(int) { return at == sent.size() ? -1 : waitbyte(); }
int decodedkey() { return kmread({waitbyte, withinbyte}); }

// Starts an editor whose terminal sends `bytes`.
void start_sending(const std::string& bytes) {
    start_editor();
    term.read_char = decodedkey;
    sent = bytes;
    at = 0;
}

// Sends `bytes` and turns the command loop until they are read.
void send(const std::string& bytes) {
    sent += bytes;
    try {
        for (;;) command_loop_turn();
    } catch (NoMoreInput&) { }
}

std::string pasted(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

TEST(PastedText, AMacroKeepsItsPastesForItsPlaybackUntilTheNextRecording) {
    start_sending("");
    static std::string replies;
    add_binding(PROBE_KEY, [](int, int) -> int {
        char buf[NSTRING];
        int s = mlreply("Text: ", buf, NSTRING);
        if (s == STATUS_TRUE) replies += std::string(buf) + ";";
        return s;
    });
    send(keys("^X( ^XQ") + pasted("hi") + keys("RET ^X)") + pasted("zz") + keys("^XE"));
    EXPECT_EQ(replies, "hi;hi;");  // the reply pasted while recording, not the later paste
    send(keys("^X(") + pasted("new") + keys("^X) ^U 2 ^XE"));
    EXPECT_EQ(buffer_text(), "zznewnewnew\n");
    EXPECT_EQ(replies, "hi;hi;");
}

}  // namespace
