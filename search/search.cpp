#include "core/editor.h"

// PLACEHOLDER: the commands below are not built yet.
int forwhunt(int, int) { return notavail(); }
int backhunt(int, int) { return notavail(); }
int qreplace(int, int) { return notavail(); }
int sreplace(int, int) { return notavail(); }
int forwsearch(int, int) { return notavail(); }
int backsearch(int, int) { return notavail(); }
