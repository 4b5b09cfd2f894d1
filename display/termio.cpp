#include "core/editor.h"
#include "display/termio.h"

// PLACEHOLDER: raw mode is not built yet.
void ttopen() {}
void ttclose() {}
int ttgetc() { return 0; }
void ttputc(int) {}
void ttflush() {}
int typahead() { return 0; }
