// Helpers shared by the file tests: file status, directory listings, and
// running a check as an ordinary user.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state/edef.h"
#include "support/buffers.h"
#include "support/files.h"
#include "support/recording_driver.h"
#include "support/screen.h"

inline bool file_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline struct stat stat_of(const std::string& path) {
    struct stat st { };
    stat(path.c_str(), &st);
    return st;
}

// Names in a directory, "." and ".." left out, sorted.
std::vector<std::string> dir_entries(const std::string& dir);

// The buffer's lines, walked backwards from the header and put in order:
// an independent check of the prev links.
std::vector<std::string> buffer_lines_backwards(Buffer* bp);

// Runs `body` in a forked child as the user nobody (65534), in the
// directory `dir`; the child's exit status is `body`'s result. Returns -1
// when the child could not drop root (the caller skips), else the child's
// status. The body names its files relative to `dir`: nobody may not be
// able to reach it by its full path (under a TMPDIR only root may enter).
int as_nobody(const std::string& dir, const std::function<int()>& body);

// Gives a directory (and what is in it) to nobody.
void give_to_nobody(const std::string& path);
