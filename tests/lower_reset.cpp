// The test programs of the text and display layers link no editor layer:
// around every test they give back what those layers own, put the state back
// to its initial values and restore the process's state, so that their tests
// also pass run one after another in one process.
#include "screen/release.h"
#include "state/edef.h"
#include "support/process_state.h"
#include "text/release.h"

namespace {

void reset() {
    text_release();
    screen_release();
    state_reset();
}

[[maybe_unused]] const bool installed = (reset_around_each_test(reset), true);

}  // namespace
