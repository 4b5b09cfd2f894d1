#pragma once

#include <functional>

// The names the search knows: [0] the startup file ".tovikrc", [1] the help
// file "tovik.hlp", then the fixed directories tried last, "" ending them.
extern const char* const pathname[5];

// Told of each existing candidate of a search (from_home: it is the home
// directory's): a regular file that can be read, or anything else but a
// directory (a FIFO, a device), never opened. True takes it and ends the
// search.
using FlookTake = std::function<bool(const char* path, bool from_home)>;

// Walks the candidates of the startup search for `name` in order (the home
// directory's first when use_home) and calls take for each one that exists;
// the first path take accepts is returned, null when it accepts none.
const char* flookwith(const char* name, int use_home, const FlookTake& take);
// Finds a regular file by the startup search; null when not found.
const char* flook(const char* name, int use_home);
// True when `fn` is a regular file, through any symbolic links: the only
// kind a startup or help file may be, as a FIFO or a device could hold the
// editor in its first read.
bool regular(const char* fn);
// Looks for the regular file `name` in the installed data directories (helpdirs); a relative
// one is taken from the directory of the running program, its leading "../"
// going up from there, so the path stays short enough for a file name. The
// path in fspec, or null.
const char* flook_data(const char* name);
