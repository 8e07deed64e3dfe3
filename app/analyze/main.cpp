/*
 * Runs the command line, without the program's name, on the standard streams and hands the status
 * to FinishOutput.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "app/ProgramOutput.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandIo io{std::cin, std::cout, std::cerr};
    return FinishOutput("vantorel-analyze", RunCli(args, io));
}
