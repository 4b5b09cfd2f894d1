// Fuzz target: the text store against a plain string.
//
// Input: edits of 5 bytes each: what (insert bytes, put a line, erase a
// range, erase to the end), a line (2 bytes), an offset and a size. Sizes
// grow with the square of their byte, so a few edits reach past a block and
// split and join blocks. After each edit the store's invariants must hold
// and its text, lines and bytes be the string's.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "support/store_model.h"

namespace {

std::string piece(uint8_t size, uint8_t seed) {
    size_t n = static_cast<size_t>(size) * size * 5;
    std::string s(n, static_cast<char>('a' + seed % 26));
    // Newlines every `every` bytes: none, a few, or many.
    size_t every = seed % 4 == 0 ? 0 : seed % 4 == 1 ? 1 + seed : seed % 4 == 2 ? 2 : 4096;
    if (every)
        for (size_t i = every - 1; i < n; i += every) s[i] = '\n';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StoreModel m;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        long line = data[i + 1] | data[i + 2] << 8;
        int off = data[i + 3] * 37;
        uint8_t arg = data[i + 4];
        bool ok = true;
        switch (data[i] % 4) {
        case 0: ok = m.insert(line, off, piece(arg, data[i])); break;
        case 1: ok = m.put_line(line, piece(arg % 64, data[i])); break;
        case 2: ok = m.erase(line, off, arg % 16 == 0 ? arg * 40 : arg % 4, data[i] * 101); break;
        default: ok = m.erase_to_end(line); break;
        }
        std::string d = ok ? m.differs() : "out of memory";
        if (!d.empty()) {
            std::fprintf(stderr, "edit %zu: %s\n", i / 5, d.c_str());
            std::abort();
        }
    }
    return 0;
}
