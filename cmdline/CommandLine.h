#pragma once
// The command-line conventions every program keeps: --opt=value and --opt value,
// -- before words that are not options, -h/--help, --version, and a usage error
// that names the option and ends with exit status 2.

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

// The house style on a new app: the help and version flags, the help's layout.
void Style(CLI::App& app);

// The help's usage line of app, a styled app or a subcommand of one, in place of
// the one made from its options ("vantorel-analyze ev [--json] CARDS").
void SetUsage(CLI::App& app, std::string usage);

struct Parsed {
    enum class Kind { Run, Help, Version, UsageError };
    Kind What = Kind::Run;
    std::string Text;  // Help: the help text; UsageError: the message
};

// Parses args (without the program's name); never throws for bad words.
Parsed Parse(CLI::App& app, const std::vector<std::string>& args);

// For anything but Run: prints the help or versionLine on out, or
// "PROGRAM: MESSAGE (see PROGRAM --help)" on err; returns the exit status (0 or 2).
int Report(const Parsed& parsed, std::string_view program, std::string_view versionLine, std::ostream& out,
           std::ostream& err);

// A check for a whole number in [low, high], its error naming the bounds.
CLI::Validator WholeNumber(long long low, long long high);

// Every long option app takes ("--name"), its subcommands' too: what its help and
// manual may name.
std::vector<std::string> LongOptions(const CLI::App& app);

}  // namespace cmdline
