// The test programs of the editor layer run with the seams installed, as the
// editor installs them at start-up; the tests of the lower layers go without.
// Around every test the whole editor is put back to its state at start
// (editor_reset, then the seams again) and the process's state restored, so
// that the tests of a program also pass run one after another in one process.
#include "editor/loop/main.h"
#include "editor/loop/reset.h"
#include "support/process_state.h"

namespace {

void reset() {
    editor_reset();
    install_seams();
}

[[maybe_unused]] const bool installed = (install_seams(), reset_around_each_test(reset), true);

}  // namespace
