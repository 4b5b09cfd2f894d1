#pragma once

#include <string>

// What decides whether a startup file the user did not name may run: who
// owns it and who may write it, and the trust list of current-directory
// startup files the user said yes to, each remembered with its absolute
// path and a hash of its text.
//
// The trust list is $XDG_STATE_HOME/brindlepad/trust (an absolute
// XDG_STATE_HOME only), else $HOME/.local/state/brindlepad/trust; one line
// per file: 64 hex digits of the SHA-256 of its text, a blank, its path.
// The list and its directories are private to the user (0600 and 0700).

// The editor's own state directory, which holds the trust list and the
// recovery journals: $XDG_STATE_HOME/brindlepad (an absolute XDG_STATE_HOME
// only), else $HOME/.local/state/brindlepad (an absolute HOME only); "" when
// neither gives one. Not created.
std::string statedir();
// Makes the directory `dir` and the missing ones above it, private to the
// user (0700); true when it exists afterwards.
bool makedirs(const std::string& dir);
// SHA-256 of `data` as 64 lowercase hex digits.
std::string sha256hex(const std::string& data);
// The trust list's path, "" when neither XDG_STATE_HOME nor HOME gives one.
std::string trustpath();
// True when the trust list holds `path` with `hash`.
bool trusted(const std::string& path, const std::string& hash);
// Puts `path` with `hash` in the trust list in place of any earlier entry of
// the path; false when the list cannot be written (or the path holds a
// newline, which a line of the list cannot).
bool remember(const std::string& path, const std::string& hash);
// True when the file `path` is owned by the user or by root and neither its
// group nor others may write it.
bool safeowner(const char* path);
