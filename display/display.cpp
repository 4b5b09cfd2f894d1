#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
void vtinit() {}
void vttidy() {}
void vtmove(int, int) {}
void vtputc(int) {}
void vteeol() {}
int update(int) { return 0; }
void modeline(Window*) {}
void upmode() {}
void movecursor(int, int) {}
void mlerase() {}
void mlwrite(const char*, ...) {}
void mlforce(const char*) {}
void mlputs(const char*) {}
void mlputi(int, int) {}
void mlputli(long, int) {}
void mlputf(int) {}
void vtresize() {}

// PLACEHOLDER: the commands below are not built yet.
int upscreen(int, int) { return notavail(); }
