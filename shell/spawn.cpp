#include "core/editor.h"

// PLACEHOLDER: the commands below are not built yet.
int execprg(int, int) { return notavail(); }
int filter(int, int) { return notavail(); }
int spawncli(int, int) { return notavail(); }
int pipecmd(int, int) { return notavail(); }
int spawn(int, int) { return notavail(); }
int bktoshell(int, int) { return notavail(); }
