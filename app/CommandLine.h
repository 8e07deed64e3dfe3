#pragma once
// The command-line conventions every program keeps: --opt=value and --opt value,
// -- before words that are not options, -h/--help, --version, and a usage error
// that names the option and ends with exit status 2.

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

// The house style on a new app: the help and version flags, the help's layout.
void Style(CLI::App& app, std::string_view versionLine);

// Parses args (without the program's name). nullopt: go on. Otherwise the exit
// status: 0 once the help or the version is printed on out, 2 after a usage error
// ("PROGRAM: MESSAGE (see PROGRAM --help)") on err.
std::optional<int> Parse(CLI::App& app, std::string_view program, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err);

// Every long option app takes ("--name"), its subcommands' too: what its help and
// manual may name.
std::vector<std::string> LongOptions(const CLI::App& app);

}  // namespace cmdline
