#include "core/editor.h"

// PLACEHOLDER: the commands below are not built yet.
int newsize(int, int) { return notavail(); }
int newwidth(int, int) { return notavail(); }
int refresh(int, int) { return notavail(); }
int onlywind(int, int) { return notavail(); }
int delwind(int, int) { return notavail(); }
int enlargewind(int, int) { return notavail(); }
int mvdnwind(int, int) { return notavail(); }
int mvupwind(int, int) { return notavail(); }
int nextwind(int, int) { return notavail(); }
int prevwind(int, int) { return notavail(); }
int reposition(int, int) { return notavail(); }
int resize(int, int) { return notavail(); }
int restwnd(int, int) { return notavail(); }
int savewnd(int, int) { return notavail(); }
int scrnextup(int, int) { return notavail(); }
int scrnextdw(int, int) { return notavail(); }
int shrinkwind(int, int) { return notavail(); }
int splitwind(int, int) { return notavail(); }
