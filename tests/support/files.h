// Whole files for tests: what a file holds, byte for byte, and a file
// written with given bytes.
#pragma once

#include <sys/types.h>

#include <string>

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);
// Makes the file at `path` hold exactly `bytes` (created or truncated); a
// file that cannot be written fails the test.
void write_file(const std::string& path, const std::string& bytes);
// The same, and the file gets the permission bits `mode` whatever the umask.
void write_file(const std::string& path, const std::string& bytes, mode_t mode);
