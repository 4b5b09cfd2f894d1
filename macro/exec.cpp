#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int nextarg(const char*, char*, int, int) { return 0; }
int macarg(char*) { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int execbuf(int, int) { return notavail(); }
int execcmd(int, int) { return notavail(); }
int execfile(int, int) { return notavail(); }
int cbuf1(int, int) { return notavail(); }
int cbuf2(int, int) { return notavail(); }
int cbuf3(int, int) { return notavail(); }
int cbuf4(int, int) { return notavail(); }
int cbuf5(int, int) { return notavail(); }
int cbuf6(int, int) { return notavail(); }
int cbuf7(int, int) { return notavail(); }
int cbuf8(int, int) { return notavail(); }
int cbuf9(int, int) { return notavail(); }
int cbuf10(int, int) { return notavail(); }
int cbuf11(int, int) { return notavail(); }
int cbuf12(int, int) { return notavail(); }
int cbuf13(int, int) { return notavail(); }
int cbuf14(int, int) { return notavail(); }
int cbuf15(int, int) { return notavail(); }
int cbuf16(int, int) { return notavail(); }
int cbuf17(int, int) { return notavail(); }
int cbuf18(int, int) { return notavail(); }
int cbuf19(int, int) { return notavail(); }
int cbuf20(int, int) { return notavail(); }
int cbuf21(int, int) { return notavail(); }
int cbuf22(int, int) { return notavail(); }
int cbuf23(int, int) { return notavail(); }
int cbuf24(int, int) { return notavail(); }
int cbuf25(int, int) { return notavail(); }
int cbuf26(int, int) { return notavail(); }
int cbuf27(int, int) { return notavail(); }
int cbuf28(int, int) { return notavail(); }
int cbuf29(int, int) { return notavail(); }
int cbuf30(int, int) { return notavail(); }
int cbuf31(int, int) { return notavail(); }
int cbuf32(int, int) { return notavail(); }
int cbuf33(int, int) { return notavail(); }
int cbuf34(int, int) { return notavail(); }
int cbuf35(int, int) { return notavail(); }
int cbuf36(int, int) { return notavail(); }
int cbuf37(int, int) { return notavail(); }
int cbuf38(int, int) { return notavail(); }
int cbuf39(int, int) { return notavail(); }
int cbuf40(int, int) { return notavail(); }
int namedcmd(int, int) { return notavail(); }
int execproc(int, int) { return notavail(); }
int storemac(int, int) { return notavail(); }
int storeproc(int, int) { return notavail(); }
