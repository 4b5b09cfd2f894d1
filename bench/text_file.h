// The ordinary text the benchmarks open: a file of lines of words.
#pragma once

#include <fstream>
#include <string>

// Lines of 20 to 134 bytes (about 77 on average), mixed text: `megabytes`
// million bytes at `path`; *lines, when asked for, gets the number of lines.
inline std::string make_text_file(const std::string& path, long megabytes, long* lines = nullptr) {
    long want = megabytes * 1000 * 1000;
    std::ofstream out(path, std::ios::binary);
    std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    unsigned seed = 12345;
    long written = 0;
    long count = 0;
    std::string buf;
    while (written < want) {
        seed = seed * 1103515245u + 12345u;
        long len = 20 + static_cast<long>((seed >> 8) % 115);
        if (written + len + 1 > want) len = want - written - 1;
        std::string line;
        size_t at = (seed >> 4) % words.size();
        while (static_cast<long>(line.size()) < len) line += words[at++ % words.size()];
        buf += line;
        buf += '\n';
        written += len + 1;
        ++count;
        if (buf.size() > (1 << 20)) {
            out << buf;
            buf.clear();
        }
    }
    out << buf;
    if (lines) *lines = count;
    return path;
}
