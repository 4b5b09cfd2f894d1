// Fuzz target: command lines of the macro language, parsed and run as a
// macro buffer on a buffer of text, in restricted mode (file and shell
// commands refused) with every save failing.
//
// Input: the lines of the macro. A small text is loaded into "main" first.
// Inputs that could run without end or leave the process are skipped: loops
// (!while, !goto), multiplication, counts of more than four digits, and the
// commands that leave, suspend or save; those paths have tests of their own.
#include <cctype>
#include <string>
#include <vector>

#include "editor/macro/exec.h"
#include "fuzz_support.h"
#include "screen/display.h"
#include "support/buffers.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

const char sample[] = "The quick brown fox\n"
                      "\tjumps over the lazy dog.\n"
                      "\n"
                      "int main() { return 0; }\n"
                      "last line";

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool refused(std::string_view input) {
    std::string s = lower(input);
    for (const char* word : {"!w", "!g", "&tim", "exit", "suspend", "save", "cfname", "/"})
        if (s.find(word) != std::string::npos) return true;
    int digits = 0;
    for (char c : s) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits > 4) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size > 4096 || refused(input)) return 0;
    fuzz_start();
    fuzz_reset();
    fuzz_load(sample);

    Buffer* macro = bfind("[fuzz]", true, BUF_INVISIBLE);
    if (!macro) fuzz_fail("cannot make the macro buffer");
    // The input's lines as a file holds them: a last newline ends the last line.
    std::vector<std::string> lines = split_lines(input);
    if (input.empty() || input.back() == '\n') lines.pop_back();
    load_buffer(macro, lines);

    try {
        dobuf(macro);
        update(true);
    } catch (const EditorLeft&) {
        // The editor tried to leave; nothing of it is left to check.
    }
    fuzz_lines();
    fuzz_check_windows();
    return 0;
}
