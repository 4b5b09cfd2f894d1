// The search for startup and help files: the home directory, the working
// directory, each directory of PATH and the fixed directories, and for the
// help file the installed data directories. Candidate paths are built in
// fspec; a path found may be returned as a pointer into it.
#include "editor/files/flook.h"
#include "editor/files/fileio.h"
#include "state/edef.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// File names the search knows, and the fixed directories tried last.
const char* const pathname[] = {".tovikrc", "tovik.hlp", "/usr/local/", "/usr/lib/", ""};
constexpr int NPATHNAME = 5;
static_assert(sizeof pathname / sizeof pathname[0] == NPATHNAME);

bool regular(const char* fn) {
    struct stat st;
    return stat(fn, &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the search takes `fn` as found: a regular file the file layer can
// open for reading (closing it again), or something else that is not a
// directory (a FIFO, a device), which is never opened: the search's taker
// decides what it says of it.
static bool readable(const char* fn) {
    struct stat st;
    if (stat(fn, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return true;
    if (ffropen(fn, true) != FIO_SUCCESS) return false;
    ffclose();
    return true;
}

// Builds dir + sep + name in fspec; false when it does not fit.
static bool buildpath(const char* dir, int dirlen, const char* sep, const char* name) {
    int n = std::snprintf(fspec, sizeof fspec, "%.*s%s%s", dirlen, dir, sep, name);
    return n >= 0 && n < static_cast<int>(sizeof fspec);
}

const char* flookwith(const char* name, int use_home, const FlookTake& take) {
    if (use_home) {
        const char* home = std::getenv("HOME");
        if (home && buildpath(home, static_cast<int>(std::strlen(home)), "/", name) && readable(fspec)
            && take(fspec, true))
            return fspec;
    }

    if (readable(name) && take(name, false)) return name;

    if (const char* path = std::getenv("PATH")) {
        const char* sp = path;
        while (*sp) {
            const char* colon = std::strchr(sp, ':');
            int len = colon ? static_cast<int>(colon - sp) : static_cast<int>(std::strlen(sp));
            // an empty element stands for the current directory
            if (buildpath(sp, len, len ? "/" : "", name) && readable(fspec) && take(fspec, false))
                return fspec;
            if (!colon) break;
            sp = colon + 1;
        }
    }

    for (int i = 2; i < NPATHNAME; ++i) {
        if (buildpath(pathname[i], static_cast<int>(std::strlen(pathname[i])), "", name) && readable(fspec)
            && take(fspec, false))
            return fspec;
    }
    return nullptr;
}

const char* flook(const char* name, int use_home) {
    return flookwith(name, use_home, [](const char* path, bool) { return regular(path); });
}

const char* flook_data(const char* name) {
    char base[sizeof fspec];
    ssize_t n = readlink("/proc/self/exe", base, sizeof base - 1);
    int baselen = 0;  // length of the program's directory with its "/"
    if (n > 0) {
        base[n] = 0;
        if (const char* slash = std::strrchr(base, '/')) baselen = static_cast<int>(slash - base) + 1;
    }
    for (const char* const* dp = helpdirs; *dp; ++dp) {
        const char* dir = *dp;
        int len = 0;
        if (dir[0] != '/') {
            if (baselen == 0) continue;
            len = baselen;
            while (std::strncmp(dir, "../", 3) == 0 && len > 1) {
                --len;  // off the "/", then back to the one before
                while (len > 0 && base[len - 1] != '/') --len;
                dir += 3;
            }
        }
        char cand[sizeof fspec];
        int clen = std::snprintf(cand, sizeof cand, "%.*s%s%s", len, base, dir, name);
        if (clen <= 0 || clen >= NFILEN) continue;  // too long to be a buffer's file name
        std::memcpy(fspec, cand, static_cast<std::size_t>(clen) + 1);
        if (regular(fspec) && readable(fspec)) return fspec;
    }
    return nullptr;
}
