// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

int main(int argc, char** argv)
{
    // Hands the command line to the program's startup and returns its result as the exit code.
    return nalvor::runProgram(argc, argv);
}
