// The installed editor: `cmake --install` into a private DESTDIR puts the
// program, its help file and its manual page where they belong, and the
// installed program finds its help file there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

TEST(Install, InstalledProgramFindsItsHelpFile) {
    std::string destdir = make_temp_dir();
    // A prefix of its own, so that the compiled-in data directory (the
    // configured prefix) cannot be what is found.
    const std::string prefix = "/opt/brindlepad-install-test";
    std::string cmd = "DESTDIR='" + destdir
        + "' '" BRINDLE_CMAKE "' --install '" BRINDLE_BUILD_DIR "' --prefix " + prefix + " >'" + destdir
        + "/log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(destdir + "/log");
    std::string root = destdir + prefix;

    struct stat st;
    ASSERT_EQ(stat((root + "/bin/brindlepad").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    std::string help = read_file(BRINDLE_SOURCE_DIR "/doc/tovik.hlp");
    EXPECT_EQ(read_file(root + "/share/brindlepad/tovik.hlp"), help);
    EXPECT_EQ(
        read_file(root + "/share/man/man1/brindlepad.1"), read_file(BRINDLE_SOURCE_DIR "/doc/brindlepad.1"));

    ScreenOptions o = fresh();
    o.program = root + "/bin/brindlepad";
    Screen s(o);
    s.key("M-?");
    EXPECT_EQ(s.row(0), help.substr(0, help.find('\n')));
    EXPECT_NE(s.row(10).find("tovik.hlp"), std::string::npos) << s.row(10);
}

}  // namespace
