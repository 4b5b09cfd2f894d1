#include "editor/loop/reset.h"

#include <unistd.h>

#include <cstdlib>

#include "editor/files/journal.h"
#include "editor/loop/bind.h"
#include "editor/search/search.h"
#include "editor/shell/spawn.h"
#include "screen/release.h"
#include "text/release.h"

void editor_reset() {
    // The journals first: they belong to buffers that are about to go.
    journal_release();

    for (UserVariable& v : uv) std::free(v.value);
    mcclear();
    rmcclear();
    std::free(patmatch);

    // A file transfer cut short (an exception out of a test, an input of a
    // fuzz target): its descriptors and blocks.
    if (ffr.fd >= 0) ::close(ffr.fd);
    if (ffw.fd >= 0) ::close(ffw.fd);
    std::free(ffr.buf);
    std::free(ffw.buf);
    tmpremove();

    text_release();
    screen_release();
    state_reset();
    default_bindings();
}
