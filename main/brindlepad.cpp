// The program's entry point; everything else lives in the editor library.
#include "editor/loop/main.h"

int main(int argc, char** argv) { brindlepad_main(argc, argv); }
