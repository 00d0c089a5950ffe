// OrvOS, the program.
#include "orv/program.h"

int main(int argc, char** argv) { return OrvProgramMain(argc, argv); }
