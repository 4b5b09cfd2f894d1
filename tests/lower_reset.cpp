// The test programs of the text and display layers link no editor layer:
// before every test they give back what those layers own and put the state
// back to its initial values, so that their tests also pass run one after
// another in one process.
#include <gtest/gtest.h>

#include "screen/release.h"
#include "state/edef.h"
#include "text/release.h"

namespace {

struct ResetBeforeEach : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        text_release();
        screen_release();
        state_reset();
    }
};

[[maybe_unused]] const bool installed
    = (::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEach), true);

}  // namespace
