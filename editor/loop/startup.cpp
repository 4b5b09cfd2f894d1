// Startup files and the help file: running the startup file at start and
// on request (a file found outside the home directory runs only when its
// owner and, in the working directory, its text are trusted), and showing
// the help file in a window of its own.
#include "editor/loop/startup.h"
#include "editor/files/file.h"
#include "editor/files/flook.h"
#include "editor/files/trust.h"
#include "editor/macro/exec.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/undo.h"
#include "text/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int startup(const char* name) {
    if (!name || !*name) name = pathname[0];
    const char* fname = flook(name, true);
    if (!fname) return STATUS_TRUE;
    return dofile(fname);
}

// The absolute path of `path` with its directory resolved but not its last
// component: a symbolic link in the working directory stays there, wherever
// it points. "" when the directory cannot be resolved.
static std::string absolute(const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::string dir = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
    char* real = realpath(dir.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string abs = real;
    std::free(real);
    if (abs != "/") abs += '/';
    return abs + (slash == nullptr ? path : slash + 1);
}

// True when the file at absolute path `abs` is in the working directory (or
// when either cannot be resolved: the stricter side).
static bool incwd(const std::string& abs) {
    char* cwd = realpath(".", nullptr);
    if (abs.empty() || cwd == nullptr) {
        std::free(cwd);
        return true;
    }
    size_t dirlen = abs.rfind('/');
    if (dirlen == 0) dirlen = 1;  // a file in "/"
    bool here = dirlen == std::strlen(cwd) && abs.compare(0, dirlen, cwd) == 0;
    std::free(cwd);
    return here;
}

// Shows a message on a screen already drawn: before the first redisplay the
// screen is still to be cleared and would take the message with it.
static void startmsg(const char* fmt, const char* arg = "") {
    if (sgarbf) update(true);
    mlwrite(fmt, arg);
}

// Asks whether the current directory's startup file may run; "y" is yes,
// "n" and the abort key no.
static bool askrun(const char* shown) {
    for (;;) {
        startmsg("Run startup file %s from this directory? (y/n)", shown);
        int c = tgetc();
        if (c == 'y' || c == 'Y') return true;
        if (c == 'n' || c == 'N' || c == ectoc(abortc)) return false;
    }
}

int autostartup(const char* name) {
    if (!name || !*name) name = pathname[0];
    int status = STATUS_TRUE;
    std::vector<std::string> passed;  // files already skipped, by absolute path
    flookwith(name, true, [&](const char* path, bool from_home) {
        char found[NFILEN];
        std::snprintf(found, sizeof found, "%s", path);  // fspec is reused by later searches
        std::string abs = absolute(found);
        if (std::find(passed.begin(), passed.end(), abs) != passed.end()) return false;
        bool here = !from_home && incwd(abs);
        const char* leaf = std::strrchr(found, '/');
        std::string shown = here ? std::string("./") + (leaf ? leaf + 1 : found) : std::string(found);
        // A FIFO or a device would hold the editor in its first read.
        if (!regular(found)) {
            passed.push_back(abs);
            startmsg("[Startup file %s is not a regular file: skipped]", shown.c_str());
            return false;
        }
        if (from_home) {
            status = dofile(found);  // the user's own
            return true;
        }
        if (here && restflag) {  // restricted mode runs no foreign startup file
            passed.push_back(abs);
            startmsg("[Startup file skipped]");
            return false;
        }
        if (!safeowner(found)) {
            passed.push_back(abs);
            startmsg("[Startup file %s not trusted: skipped]", shown.c_str());
            return false;
        }
        Buffer* bp;
        status = readcmdfile(found, &bp);
        if (status != STATUS_TRUE) return true;
        if (here) {
            std::string hash = sha256hex(undo_text(bp, lfirst(bp), lheader(bp)));
            if (!trusted(abs, hash)) {
                if (!askrun(shown.c_str())) {
                    dropcmdfile(bp);
                    passed.push_back(abs);
                    startmsg("[Startup file skipped]");
                    return false;
                }
                mlerase();
                remember(abs, hash);
            }
        }
        status = runcmdfile(bp);
        return true;
    });
    return status;
}

int help(int, int) {
    Buffer* bp = bfind(pathname[1], false, 0);
    const char* fname = nullptr;
    char path[sizeof fspec];
    if (!bp) {
        fname = flook(pathname[1], false);
        if (!fname) fname = flook_data(pathname[1]);
        if (!fname) {
            mlwrite("[Help file is not online]");
            return STATUS_FALSE;
        }
        std::snprintf(path, sizeof path, "%s", fname);  // fspec is reused by later searches
    }

    if (splitwind(false, 1) != STATUS_TRUE) return STATUS_FALSE;

    if (bp) {
        if (swbuffer(bp) != STATUS_TRUE) return STATUS_FALSE;
    } else if (getfile(path, false) != STATUS_TRUE) {
        return STATUS_FALSE;
    }

    curbp->modes |= MODE_VIEW;
    curbp->flags |= BUF_INVISIBLE;
    upmode();
    return STATUS_TRUE;
}
