// Turns key spellings into the bytes a keyboard sends for them.
#include "keys.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace {

// The byte of a named key, or -1 when `word` is not a key name.
int named_key(const std::string& word) {
    if (word == "RET") return 0x0D;
    if (word == "LFD") return 0x0A;
    if (word == "TAB") return 0x09;
    if (word == "ESC") return 0x1B;
    if (word == "DEL") return 0x7F;
    if (word == "SPC") return 0x20;
    if (word == "BS") return 0x08;
    return -1;
}

// The control character typed as ^c: "^A" and "^a" are 0x01, "^?" is DEL,
// "^@" is NUL, "^[" is escape.
int control_of(char c) {
    if (c == '?') return 0x7F;
    unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < '@' || u > '_') return -1;
    return u - 0x40;
}

// The bytes of one key (without prefixes): a name, "^c", or one character.
bool one_key(const std::string& word, std::string& out) {
    int n = named_key(word);
    if (n >= 0) {
        out.push_back(static_cast<char>(n));
        return true;
    }
    if (word.size() == 1) {
        out.push_back(word[0]);
        return true;
    }
    if (word.size() == 2 && word[0] == '^') {
        int c = control_of(word[1]);
        if (c < 0) return false;
        out.push_back(static_cast<char>(c));
        return true;
    }
    return false;
}

std::string spell(const std::string& word) {
    std::string out;
    std::string rest = word;
    if (rest.size() > 2 && rest.compare(0, 2, "M-") == 0) {
        out.push_back('\x1b');
        rest.erase(0, 2);
    }
    // "^X" followed by more is the ^X prefix; "^X" alone is the key ^X.
    if (rest.size() > 2 && (rest.compare(0, 2, "^X") == 0 || rest.compare(0, 2, "^x") == 0)) {
        out.push_back('\x18');
        rest.erase(0, 2);
    }
    if (!one_key(rest, out)) throw std::invalid_argument("bad key spelling: \"" + word + "\"");
    return out;
}

}  // namespace

std::string keys(const std::string& spellings) {
    std::istringstream in(spellings);
    std::string word;
    std::string out;
    while (in >> word) out += spell(word);
    return out;
}
