#pragma once

#include <span>
#include <string>

#include "Commands.h"

// vantorel-analyze without main(): args exclude the program name. Returns
// the exit status: 0 done, 2 bad input or usage, 1 an internal error.
int RunCli(std::span<const std::string> args, CommandIo& io);
