// The interactive program: the whole program on the real machine (SDL window).
#include "shell/shell.h"

int main() { return RunProgram(); }
