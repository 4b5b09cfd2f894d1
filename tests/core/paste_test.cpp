// Bracketed pastes as the editor takes them: the texts a keyboard macro
// keeps for its playback, pastes typed during long work, and a paste that
// memory could not hold whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core_support.h"
#include "screen/input.h"
#include "screen/keymap.h"
#include "screen/termio.h"
#include "state/edef.h"

// The allocator returns null when the address space runs out, as the C
// library's does, instead of ending the test program.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
#if ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

constexpr int PROBE_KEY = KEY_CTLX | 'Q';

// The terminal's bytes, read through the key decoder as the terminal
// driver reads them, so that a bracketed paste arrives as KEY_PASTE with its
// text in `paste`. They are read from a string that frees nothing as it is
// read (a test of a paste that finds no memory must not give it any).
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

// Long work during which `meanwhile` is typed, the first time it runs:
// standard input is a pipe holding a byte until the keys typed are read
// (from `sent`), so that work_stopped sees them waiting and keeps them for
// after the work.
std::string meanwhile;
int typing[2] = {-1, -1};
int typedkey() {
    int key = decodedkey();
    char b;
    if (at == sent.size() && typahead() > 0 && read(typing[0], &b, 1) != 1)
        ADD_FAILURE() << "no typing to read";
    return key;
}
int longwork(int, int) {
    if (!meanwhile.empty()) {
        sent += meanwhile;
        meanwhile.clear();
        if (write(typing[1], "k", 1) != 1) ADD_FAILURE() << "the typing pipe is full";
    }
    next_work_check = 0;  // the keyboard is looked at on this step
    return work_stopped() ? STATUS_ABORT : STATUS_TRUE;
}

TEST(PastedText, PastesTypedDuringLongWorkGoInEachWithItsOwnText) {
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(pipe(typing), 0);
    ASSERT_EQ(dup2(typing[0], 0), 0);
    start_sending("");
    term.read_char = typedkey;
    add_binding(PROBE_KEY, longwork);

    meanwhile = pasted("one ") + "x" + pasted("two ") + "y";
    send(keys("^XQ"));
    EXPECT_EQ(nheld, 0);
    EXPECT_EQ(heldpastes.count, 0);  // each text went out with its key
    EXPECT_EQ(buffer_text(), "one xtwo y\n");

    // Recorded into a keyboard macro, they go with it as pastes typed then do.
    meanwhile = pasted("3 ") + "z" + pasted("4 ");
    send(keys("^X("));
    send(keys("^XQ"));
    send(keys("^X)") + pasted("later ") + keys("^XE"));
    EXPECT_EQ(buffer_text(), "one xtwo y3 z4 later 3 z4 \n");

    // A paste that ends an incremental search is put back, and goes in
    // before the keys held after it, with its own text.
    meanwhile = keys("^XS") + "q" + pasted("A ") + "x" + pasted("B ");
    send(keys("^XQ"));
    EXPECT_EQ(buffer_text(), "one xtwo y3 z4 later 3 z4 A xB \n");

    dup2(saved, 0);
    close(saved);
    close(typing[0]);
    close(typing[1]);
}

// Bytes of address space the process has now.
rlim_t address_space() {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == "VmSize:") {
            rlim_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
    return RLIM_INFINITY;
}

// Holds the address space to what the process has and `room` bytes more,
// while it lives; the limit the process had comes back after.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t room) {
        getrlimit(RLIMIT_AS, &saved_);
        struct rlimit rl = saved_;
        rl.rlim_cur = address_space() + room;
        EXPECT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    struct rlimit saved_;
};

TEST(PastedText, OneThatFoundNoMemoryGoesInAsFarAsKeptAndSaysSo) {
    const size_t size = 4 << 20;
    start_sending(pasted(std::string(size, 'x')) + "y");
    int key;
    {
        AddressSpaceLimit limit(1 << 20);
        key = tgetc();
    }
    ASSERT_EQ(key, KEY_PASTE);
    EXPECT_TRUE(paste.incomplete);
    const size_t kept = paste.used;
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, size);
    EXPECT_EQ(at, sent.size() - 1);  // the rest of the paste was read and dropped

    EXPECT_EQ(execute(key, false, 1), STATUS_FALSE);
    EXPECT_TRUE(buffer_text() == std::string(kept, 'x') + "\n");
    EXPECT_EQ(message_line(), "[OUT OF MEMORY]");
    EXPECT_EQ(rec().beeps, 1);

    send(pasted("ok"));  // the next paste is whole again
    EXPECT_FALSE(paste.incomplete);
    EXPECT_EQ(rec().beeps, 1);
    EXPECT_TRUE(buffer_text() == std::string(kept, 'x') + "yok\n");
}

}  // namespace
