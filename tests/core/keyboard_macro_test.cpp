// Keyboard macros: recording, playback with a count, overflow, refusals.
#include <gtest/gtest.h>

#include "core_support.h"
#include "screen/input.h"
#include "state/edef.h"

namespace {

// Records keys into the editor's one keyboard macro and plays them back, mostly through run_loop
// and in places by calling the commands or tgetc directly. The keys lie in kbdm up to kbdend, and
// kbdmode tells whether the editor is recording, playing or stopped. The recording outlasts a
// run_loop call, so a test can record in one call and play in the next.
constexpr int PROBE_KEY = KEY_CTLX | 'Q';

// An editor with the probe bound to PROBE_KEY and not called yet.
void start_with_probe() {
    start_editor();
    // The counter is global and outlives a test, so it is cleared before the probe can run.
    probe_calls = {};
    add_binding(PROBE_KEY, probe);
}

TEST(KeyboardMacro, RecordThenPlayWithACount) {
    start_with_probe();
    run_loop(keys("^X( ^XQ ^X)"));
    EXPECT_EQ(probe_calls.calls, 1);
    EXPECT_EQ(kbdmode, KBD_STOP);
    // the recording holds the probe key and the keys that ended it
    ASSERT_EQ(kbdend - kbdm, 4);
    // Slots hold raw bytes: the ^X prefix takes one of its own as 0x18. The ^X( that opened the
    // recording is not among them.
    EXPECT_EQ(kbdm[0], 0x18);
    EXPECT_EQ(kbdm[1], 'Q');
    EXPECT_EQ(kbdm[2], 0x18);
    EXPECT_EQ(kbdm[3], ')');

    run_loop(keys("^XE"));
    EXPECT_EQ(probe_calls.calls, 2);
    // Three passes on top of the live call and the single playback: 1 + 1 + 3 = 5.
    run_loop(keys("^U 3 ^XE"));
    EXPECT_EQ(probe_calls.calls, 5);
    EXPECT_EQ(kbdmode, KBD_STOP);
}

TEST(KeyboardMacro, ReplaysInsertedText) {
    start_editor();
    run_loop(keys("^X( a b c ^X) ^XE"));
    EXPECT_EQ(buffer_text(), "abcabc\n");
    run_loop(keys("^U 3 ^XE"));
    EXPECT_EQ(buffer_text(), "abcabcabcabcabc\n");
}

TEST(KeyboardMacro, ReplaysAPromptReply) {
    start_editor();
    // Static because the lambda has to convert to a plain function pointer and so cannot capture a
    // local.
    static std::string replies;
    add_binding(PROBE_KEY, [](int, int) -> int {
        char buf[NSTRING];
        int s = mlreply("Text: ", buf, NSTRING);
        if (s == STATUS_TRUE) replies += std::string(buf) + ";";
        return s;
    });
    run_loop(keys("^X( ^XQ h i RET ^X) ^XE"));
    EXPECT_EQ(replies, "hi;hi;");
}

// The keys of the refused ^XE are stored as they are read, before the command runs, so two slots
// are filled.
TEST(KeyboardMacro, PlayWhileRecordingIsRefusedAndRecorded) {
    start_editor();
    run_loop(keys("^X( ^XE"));
    EXPECT_EQ(message_line(), "%Macro already active");
    EXPECT_EQ(kbdmode, KBD_RECORD);
    ASSERT_EQ(kbdend - kbdm, 2);
    EXPECT_EQ(kbdm[0], 0x18);
    EXPECT_EQ(kbdm[1], 'E');
    run_loop(keys("^X("));
    EXPECT_EQ(message_line(), "%Macro already active");
}

TEST(KeyboardMacro, EndWithoutRecordingIsRefused) {
    start_editor();
    EXPECT_EQ(ctlxrp(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macro not active");
}

// All 300 keys are read: 254 silently, the 255th with the bell and the stop, and the last 45
// without being stored or ringing again.
TEST(KeyboardMacro, RecordingStopsAt255KeysWithABell) {
    start_editor();
    ASSERT_EQ(ctlxlp(false, 1), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Start macro]");
    feed(std::string(300, 'x'));
    for (int i = 0; i < 254; i++) tgetc();
    EXPECT_EQ(rec().beeps, 0);
    EXPECT_EQ(kbdmode, KBD_RECORD);
    tgetc();  // the 255th
    EXPECT_EQ(rec().beeps, 1);
    EXPECT_EQ(kbdmode, KBD_STOP);
    for (int i = 0; i < 45; i++) tgetc();
    EXPECT_EQ(kbdend - kbdm, 255);
    EXPECT_EQ(rec().beeps, 1);
}

TEST(KeyboardMacro, CountOfZeroPlaysNothing) {
    start_with_probe();
    run_loop(keys("^X( ^XQ ^X)"));
    EXPECT_EQ(ctlxe(true, 0), STATUS_TRUE);
    EXPECT_EQ(kbdmode, KBD_STOP);
}

// Nothing has been recorded, so even a count of 3 must leave the next read to the terminal.
TEST(KeyboardMacro, EmptyMacroPlaysNothingEvenRepeated) {
    start_editor();
    EXPECT_EQ(ctlxe(true, 3), STATUS_TRUE);
    feed("z");
    EXPECT_EQ(tgetc(), 'z');  // straight from the terminal, no stale slots
    EXPECT_EQ(kbdmode, KBD_STOP);
}

// One call happens live and one in the first pass; the recorded ^G then cancels the other four
// passes.
TEST(KeyboardMacro, AbortDuringPlaybackStopsIt) {
    start_with_probe();
    run_loop(keys("^X( ^XQ ^G"));  // the abort ends the recording and stays in it
    EXPECT_EQ(kbdmode, KBD_STOP);
    EXPECT_EQ(kbdend - kbdm, 3);
    run_loop(keys("^U 5 ^XE"));
    EXPECT_EQ(probe_calls.calls, 2);  // the first replay ends with the abort
    EXPECT_EQ(kbdmode, KBD_STOP);
}

}  // namespace
