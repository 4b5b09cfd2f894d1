// The test programs of the editor layer run with the seams installed, as the
// editor installs them at start-up; the tests of the lower layers go without.
#include "editor/loop/main.h"

namespace {

[[maybe_unused]] const bool installed = (install_seams(), true);

}  // namespace
