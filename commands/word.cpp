#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int inword() { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int capword(int, int) { return notavail(); }
int lowerword(int, int) { return notavail(); }
int upperword(int, int) { return notavail(); }
int wordcount(int, int) { return notavail(); }
int delfword(int, int) { return notavail(); }
int delbword(int, int) { return notavail(); }
int fillpara(int, int) { return notavail(); }
int killpara(int, int) { return notavail(); }
int forwword(int, int) { return notavail(); }
int backword(int, int) { return notavail(); }
int wrapword(int, int) { return notavail(); }
