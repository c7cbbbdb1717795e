#pragma once

// The whole program from start-up to shutdown, as its executable runs it: the executable's main
// and the tests that drive the program in-process share it.
int runProgram(int argc, char *argv[]);
