// Helpers shared by the core tests: run the command loop over typed keys,
// count and add bindings, and a probe command that records its arguments.
#pragma once

#include <string>

#include "editor/loop/main.h"
#include "state/edef.h"
#include "support/buffers.h"
#include "support/keys.h"
#include "support/recording_driver.h"

// Feeds `bytes` and turns the command loop until the input runs out.
inline void run_loop(const std::string& bytes) {
    feed(bytes);
    try {
        for (;;) command_loop_turn();
    } catch (NoMoreInput&) { }
}

// Number of bindings in keytab (entries before the terminator).
inline int binding_count() {
    int n = 0;
    while (keytab[n].fn) n++;
    return n;
}

// Appends a binding at the terminator.
inline void add_binding(int code, CommandFn fn) {
    int n = binding_count();
    keytab[n] = {code, fn};
    keytab[n + 1] = {0, nullptr};
}

// A command that records how it was called.
struct ProbeCalls {
    int calls = 0;
    int has_arg = -1;
    int count = -1;
};
inline ProbeCalls probe_calls;
inline int probe(int has_arg, int count) {
    probe_calls.calls++;
    probe_calls.has_arg = has_arg;
    probe_calls.count = count;
    return STATUS_TRUE;
}
