// A text store checked against a plain string: each operation is done on
// both, then the store's invariants are checked, and (when asked) its whole
// text, its line and byte lookups are compared with the string's.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state/lines.h"
#include "text/store.h"

struct StoreModel {
    TextStore ts{};
    std::string text;  // every line followed by '\n'

    StoreModel() { store_init(&ts); }
    ~StoreModel() { store_free(&ts); }
    StoreModel(const StoreModel&) = delete;
    StoreModel& operator=(const StoreModel&) = delete;

    long lines() const { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }
    // Byte position of the start of line `line` in the model.
    size_t start(long line) const {
        size_t p = 0;
        for (long i = 0; i < line; ++i) p = text.find('\n', p) + 1;
        return p;
    }
    int length(long line) const {
        size_t s = start(line);
        return static_cast<int>(text.find('\n', s) - s);
    }

    // Each op takes its (line, off) modulo what exists.
    bool insert(long line, int off, const std::string& s) {
        if (lines() == 0) return put_line(0, s);
        line %= lines();
        off %= length(line) + 1;
        if (!store_insert(&ts, line, off, s.data(), s.size())) return false;
        text.insert(start(line) + static_cast<size_t>(off), s);
        return true;
    }
    bool put_line(long at, std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
        at %= lines() + 1;
        if (!store_put_line(&ts, at, s.data(), s.size())) return false;
        text.insert(start(at), s + "\n");
        return true;
    }
    bool erase(long line, int off, long span, int off2) {
        if (lines() == 0) return true;
        line %= lines();
        off %= length(line) + 1;
        long line2 = line + span % (lines() - line + 1);
        if (line2 >= lines()) {
            off = 0;
            off2 = 0;
        } else {
            off2 %= length(line2) + 1;
            if (line2 == line && off2 < off) std::swap(off, off2);
        }
        if (!store_erase(&ts, line, off, line2, off2)) return false;
        size_t a = start(line) + static_cast<size_t>(off);
        size_t b = line2 >= lines() ? text.size() : start(line2) + static_cast<size_t>(off2);
        text.erase(a, b - a);
        return true;
    }

    bool append(const std::string& s) { return put_line(lines(), s); }
    bool erase_to_end(long line) {
        if (lines() == 0) return true;
        line %= lines();
        if (!store_erase(&ts, line, 0, ts.nlines, 0)) return false;
        text.erase(start(line));
        return true;
    }

    // "" when the store holds the model's text and finds its lines and bytes
    // as the model does; else what differs.
    std::string differs() const {
        const char* bad = store_check(&ts);
        if (*bad) return bad;
        if (ts.nlines != lines()) return "line count";
        if (ts.nbytes != static_cast<long long>(text.size())) return "byte count";
        std::string got(text.size(), '\0');
        store_copy(&ts, 0, static_cast<long long>(text.size()), got.data());
        if (got != text) return "text";
        size_t p = 0;
        for (long l = 0; l < ts.nlines; ++l) {
            if (store_byte(&ts, l, 0) != static_cast<long long>(p)) return "byte of line " + std::to_string(l);
            long fl;
            int fo;
            store_at_byte(&ts, static_cast<long long>(p), &fl, &fo);
            if (fl != l || fo != 0) return "line at byte " + std::to_string(p);
            size_t e = text.find('\n', p);
            int b = store_block_of(&ts, l);
            const TextBlock& blk = ts.blocks[b];
            uint32_t i = static_cast<uint32_t>(l - ts.first_line[b]);
            if (std::memcmp(blk.text + blk.starts[i], text.data() + p, e - p) != 0) return "line " + std::to_string(l);
            p = e + 1;
        }
        return "";
    }
};
