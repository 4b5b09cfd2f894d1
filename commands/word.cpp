#include "core/editor.h"

#include <cstdlib>

// Word characters are the ASCII letters and digits only.
static bool iswordch(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// inword: true when dot stands on a word character of its line (never at
// the end of a line).
int inword()
{
    if (curwp->dot_offset >= curwp->dot_line->used)
        return STATUS_FALSE;
    return iswordch(static_cast<unsigned char>(curwp->dot_line->text[curwp->dot_offset]))
               ? STATUS_TRUE
               : STATUS_FALSE;
}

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
