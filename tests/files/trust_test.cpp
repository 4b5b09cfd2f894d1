// The trust checks for startup files: the hash, the trust list and its
// place, and the owner and mode check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "editor/files/trust.h"
#include "support/files.h"
#include "support/screen.h"

namespace {

// Sets an environment variable (or unsets it, for nullopt) while it lives,
// then puts back what was there.
struct EnvIs {
    // An empty old means the variable was unset, which differs from set to an empty string; the
    // destructor unsets it only in the first case.
    std::string name;
    std::optional<std::string> old;
    EnvIs(const char* n, std::optional<std::string> value)
        : name(n) {
        // Copied before the environment changes, since setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* v = std::getenv(n)) old = v;
        if (value)
            setenv(n, value->c_str(), 1);
        else
            unsetenv(n);
    }
    ~EnvIs() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

TEST(Trust, Sha256OfKnownTexts) {
    // The million bytes fill exactly 15625 blocks of 64, so the padding there takes a block of its
    // own.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(sha256hex(text), want) << text.size() << " bytes";
}

TEST(Trust, ListPlace) {
    EnvIs home("HOME", "/h");
    {
        EnvIs state("XDG_STATE_HOME", "/s");
        EXPECT_EQ(trustpath(), "/s/brindlepad/trust");
    }
    {
        EnvIs state("XDG_STATE_HOME", "relative");  // not absolute: ignored
        EXPECT_EQ(trustpath(), "/h/.local/state/brindlepad/trust");
    }
    EnvIs state("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(trustpath(), "/h/.local/state/brindlepad/trust");
    // Overrides the outer home within the same scope. Destruction runs in reverse, so this puts
    // "/h" back first and home then restores the value from before the test.
    EnvIs nohome("HOME", std::nullopt);
    EXPECT_EQ(trustpath(), "");
    // With neither variable there is no list to write, and remember has to report that as failure.
    EXPECT_FALSE(remember("/x/.tovikrc", sha256hex("x")));
}

TEST(Trust, RememberedEntryReplacesTheEarlierOneOfItsPath) {
    std::string dir = make_temp_dir();
    EnvIs state("XDG_STATE_HOME", dir + "/state");
    std::string a = sha256hex("a"), b = sha256hex("b");
    EXPECT_FALSE(trusted("/p/.tovikrc", a));
    ASSERT_TRUE(remember("/p/.tovikrc", a));
    ASSERT_TRUE(remember("/q/.tovikrc", a));
    EXPECT_TRUE(trusted("/p/.tovikrc", a));
    EXPECT_FALSE(trusted("/p/.tovikrc", b)) << "another text of the same file";
    EXPECT_FALSE(trusted("/p", a)) << "another path";
    ASSERT_TRUE(remember("/p/.tovikrc", b));
    EXPECT_FALSE(trusted("/p/.tovikrc", a));
    EXPECT_TRUE(trusted("/p/.tovikrc", b));
    EXPECT_TRUE(trusted("/q/.tovikrc", a));
    std::string list = dir + "/state/brindlepad/trust";
    EXPECT_EQ(read_file(list), a + " /q/.tovikrc\n" + b + " /p/.tovikrc\n");
    struct stat st;
    ASSERT_EQ(stat(list.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir + "/state/brindlepad").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A path with a line break cannot be one line of the list.
    EXPECT_FALSE(remember("/p/x\n" + a + " /r", a));
    EXPECT_FALSE(trusted("/r", a));
}

TEST(Trust, OwnerAndModeCheck) {
    std::string dir = make_temp_dir();
    std::string f = dir + "/rc";
    write_file(f, "x\n");
    const std::pair<mode_t, bool> cases[]
        = {{0644, true}, {0600, true}, {0664, false}, {0646, false}, {0444, true}};
    for (const auto& [mode, safe] : cases) {
        ASSERT_EQ(chmod(f.c_str(), mode), 0);
        EXPECT_EQ(safeowner(f.c_str()), safe) << std::oct << mode;
    }
    EXPECT_FALSE(safeowner((dir + "/missing").c_str()));
    if (getuid() == 0) {  // only root can give a file away
        ASSERT_EQ(chmod(f.c_str(), 0644), 0);
        ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(safeowner(f.c_str()));
    }
}
