#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"

// vantorel-analyze without main(): args exclude the program name. Returns
// the exit status: 0 done, 2 bad input or usage, 1 an internal error.
int RunCli(std::span<const std::string> args, CommandIo& io);

// Every long option the program and its commands take (what its help and manual
// may name); with a command's name, that command's alone.
std::vector<std::string> AnalyzeLongOptions(std::string_view command = {});
