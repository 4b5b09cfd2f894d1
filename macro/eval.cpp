#include "core/editor.h"

// PLACEHOLDER: there are no user variables yet, so there is nothing to free.
void varinit() {}

int matoi(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    if (*s == '+') ++s;
    unsigned value = 0;  // accumulated modulo 2^32, like the language's arithmetic
    // One foreign character discards the digits already read, a trailing blank included: "12"
    // gives 12 but "12 " gives 0. An empty string or a lone sign gives 0 as well.
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return 0;
        value = value * 10u + static_cast<unsigned>(*s - '0');
    }
    // The sign is applied in unsigned arithmetic, so "-2147483648" comes out right although its
    // positive form does not fit an int.
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

// PLACEHOLDER: the commands below are not built yet.
int setvar(int, int) { return notavail(); }
