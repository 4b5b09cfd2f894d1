// The test programs of the editor layer run with the seams installed, as the
// editor installs them at start-up; the tests of the lower layers go without.
// Before every test the whole editor is put back to its state at start
// (editor_reset), so that the tests of a program also pass run one after
// another in one process.
#include <gtest/gtest.h>

#include "editor/loop/main.h"
#include "editor/loop/reset.h"

namespace {

struct ResetBeforeEach : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        editor_reset();
        install_seams();
    }
};

[[maybe_unused]] const bool installed = (install_seams(),
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEach), true);

}  // namespace
