/*
 * Moves whole files through binary streams: an unreadable file gives an empty string, while a
 * failed write or chmod marks the running test failed and lets it go on.
 */
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes, so late write errors show in the check below.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

void write_file(const std::string& path, const std::string& bytes, mode_t mode) {
    write_file(path, bytes);
    if (chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "cannot change the mode of " << path;
}
