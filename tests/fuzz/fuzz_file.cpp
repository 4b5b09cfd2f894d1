// Fuzz target: the file reader.
//
// Input: one byte of options, then the file's bytes. Bit 0 of the options
// repeats the bytes (1 + the next byte) times, so a file can hold lines far
// longer than one read block; bit 1 inserts the file into a buffer that
// already holds text instead of reading it as the whole buffer. The file is
// an anonymous memory file, opened by its /proc name.
//
// The buffer must hold exactly the file's lines: split at each newline, a
// last line without one still a line, each line's text up to its first NUL.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/commands/basic.h"
#include "editor/files/file.h"
#include "fuzz_support.h"

namespace {

int memfd = -1;
char path[64];

std::vector<std::string> expected_lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        size_t end = nl == std::string::npos ? bytes.size() : nl;
        std::string line = bytes.substr(start, end - start);
        size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_start();
    fuzz_reset();
    if (memfd < 0) {
        memfd = memfd_create("brindle-fuzz-file", 0);
        if (memfd < 0) fuzz_fail("memfd_create failed");
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", memfd);
    }
    int options = data[0];
    int repeat = options & 1 ? 1 + data[1] : 1;
    std::string chunk(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string bytes;
    bytes.reserve(chunk.size() * repeat);
    for (int i = 0; i < repeat; i++) bytes += chunk;

    if (ftruncate(memfd, 0) != 0) fuzz_fail("ftruncate failed");
    if (pwrite(memfd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        fuzz_fail("pwrite failed");

    restflag = 0;  // the file commands are what is tested here
    std::vector<std::string> want = expected_lines(bytes);
    if (options & 2) {
        fuzz_load("first\nsecond");
        forwline(false, 1);  // insert above "second"
        if (ifile(path) != STATUS_TRUE) fuzz_fail("insert-file failed");
        want.insert(want.begin(), "first");
        want.push_back("second");
    } else {
        if (readin(path, false) != STATUS_TRUE) fuzz_fail("read-file failed");
    }
    if (fuzz_lines() != want) fuzz_fail("buffer differs from the file's lines");
    return 0;
}
