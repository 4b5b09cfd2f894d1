#pragma once

#include "state/edef.h"

#include <string>

// The key decoder: turns the byte sequences terminals send for cursor,
// editing and function keys into key codes with KEY_SPEC, and bracketed
// pastes into KEY_PASTE.

// Where the decoder takes its bytes: `wait` blocks for one byte (or returns
// KEY_RESIZE), `within` waits at most ms milliseconds and returns -1 when
// nothing came.
struct KeySource {
    int (*wait)();
    int (*within)(int ms);
};

// Forgets the terminal description's key strings and any bytes held back.
void kmclear();
// Adds the key string `seq` of a terminal description for the key `code`;
// only strings that begin with ESC and go on are used (a description that
// names a control byte for a key would take that byte from its command).
void kmadd(const char* seq, int code);
// Reads the key strings of the termcap entry loaded now (`getstr` fetches
// one capability, null when absent) and the ESCDELAY setting.
void kmload(const char* (*getstr)(const char* id));
// Sets escdelay from the text of ESCDELAY (milliseconds); null, empty or
// not a number leaves the default of 25.
void kmsetdelay(const char* text);
// The key code of a complete sequence (ESC included): a description string
// first, then the forms xterm, tmux, screen, the Linux console and rxvt
// send. KEY_UNKNOWN when it names no key.
int kmlookup(const std::string& seq);
// Reads one key: a byte, a decoded key, KEY_UNKNOWN for a complete but
// unknown sequence (consumed whole), KEY_PASTE with the text in `paste`,
// KEY_MOUSE with the event in `mouseev` (a report in the SGR form, or CSI M
// and its three bytes), or KEY_RESIZE. A lone ESC, or ESC and a byte that does not follow at once as
// "[" or "O" and begins no description string, is returned as ESC (the meta
// prefix) and the byte after it is the next key.
int kmread(const KeySource& src);

// Sequence codes of the paste markers (only kmlookup returns them).
constexpr int KM_PASTE_BEGIN = KEY_SPEC | 0xFB;
constexpr int KM_PASTE_END = KEY_SPEC | 0xFA;
// How long a paste may pause before its end is taken as lost (ms).
constexpr int KM_PASTE_GAP = 2000;
