// Fuzz target: replace strings, compiled (MAGIC) or plain, through the
// replace-string and query-replace-string commands.
//
// Input: one byte of modes (bit 0 MAGIC, bit 1 EXACT, bit 2 query, bit 3 a
// count in the next byte), then NUL-separated: the pattern, the replacement,
// the keys answering the questions, and the text. The prompts are answered
// with an empty reply, which takes the pattern and the replacement as set.
// A plain replace-string of a pattern without a newline is checked against
// a straightforward replace-all of the same text; so is a MAGIC one whose
// pattern has every byte quoted and whose replacement has no "&" or "\".
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/search.h"
#include "fuzz_support.h"
#include "text/line.h"

namespace {

bool same(char a, char b, bool exact) {
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; };
    return exact ? a == b : up(a) == up(b);
}

// Replaces the occurrences of pattern in text from the start, left to
// right, never looking into text already inserted; at most count of them
// when count >= 0.
std::string replace_all(
    const std::string& text, const std::string& pattern, const std::string& with, bool exact, long count) {
    std::string out;
    size_t i = 0;
    long done = 0;
    while (i < text.size()) {
        bool hit = (count < 0 || done < count) && i + pattern.size() <= text.size();
        for (size_t k = 0; hit && k < pattern.size(); k++) hit = same(text[i + k], pattern[k], exact);
        if (hit) {
            out += with;
            i += pattern.size();
            done++;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string joined() {
    std::string s;
    std::vector<std::string> lines = fuzz_lines();
    for (size_t i = 0; i < lines.size(); i++) {
        if (i) s += '\n';
        s += lines[i];
    }
    return s;
}

// Runs one replace on `text`; the buffer's text afterwards.
std::string run(std::string_view text, int modes, const std::string& pattern, const std::string& with,
    bool query, bool has_arg, int count, std::string_view answers) {
    fuzz_reset();
    fuzz_load(text);
    curbp->modes = modes;
    std::strcpy(pat, pattern.c_str());
    std::strcpy(rpat, with.c_str());
    std::string keys = "\x1b\x1b";
    keys += answers;
    fuzz_keys(keys);
    replaces(query, has_arg, count);
    return joined();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_start();
    int flags = data[0];
    bool has_arg = flags & 8;
    int count = has_arg ? data[1] : 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string_view> parts;
    for (int i = 0; i < 3; i++) {
        size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) return 0;
        parts.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    std::string pattern(parts[0]), with(parts[1]);
    std::string_view answers = parts[2], text = rest;
    if (pattern.empty() || pattern.size() >= NPAT || with.size() >= NPAT || text.size() > 8192) return 0;
    bool query = flags & 4;
    bool exact = flags & 2;
    int modes = (flags & 1 ? MODE_MAGIC : 0) | (exact ? MODE_EXACT : 0);

    std::string before(text);
    std::string after = run(text, modes, pattern, with, query, has_arg, count, answers);

    bool plain_oracle = !query && pattern.find('\n') == std::string::npos;
    if (plain_oracle && !(modes & MODE_MAGIC)) {
        if (after != replace_all(before, pattern, with, exact, has_arg ? count : -1))
            fuzz_fail("plain replace-string differs from a replace-all");
    }
    if (plain_oracle && (modes & MODE_MAGIC) && 2 * pattern.size() < NPAT
        && with.find_first_of("&\\") == std::string::npos) {
        std::string quoted;
        for (char c : pattern) {
            quoted += '\\';
            quoted += c;
        }
        std::string magic_after = run(text, modes, quoted, with, false, has_arg, count, "");
        if (magic_after != replace_all(before, pattern, with, exact, has_arg ? count : -1))
            fuzz_fail("MAGIC replace-string of a quoted pattern differs from a replace-all");
    }
    return 0;
}
