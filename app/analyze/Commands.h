#pragma once

// What a subcommand of vantorel-analyze is made of, and the shared helpers a
// command uses. Adding a command: write CmdName.cpp defining
// `Command NameCommand()` and add one VANTOREL_COMMAND line to CommandList.h.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cardlogic/HandRank.h"

class JsonWriter;

struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// An option beyond --json, --batch and --help, given as --name, --name VALUE or --name=VALUE.
struct OptionSpec {
    std::string_view name;  // without the dashes
    bool takesValue = false;
    std::string_view help;  // one line for the command's --help
};

struct Command;

// A parsed command line.
struct Invocation {
    const Command* command = nullptr;
    bool json = false;
    bool batch = false;
    std::vector<std::string> cards;                            // positional words, as given
    std::vector<std::pair<std::string, std::string>> options;  // extra options in the order given

    bool Has(std::string_view name) const;
    // The last value given for the option.
    std::optional<std::string> Value(std::string_view name) const;
    // The positional words joined by spaces, ready for CardText::Parse.
    std::string CardsText() const;
};

struct Command {
    std::string_view name;
    std::string_view summary;  // one line for the overview
    std::string_view usage;    // what follows the program name, e.g. "classify [--json] [--batch] [CARDS...]"
    std::string_view help;     // the body of the command's --help
    std::vector<OptionSpec> options;
    // Runs the command; returns the exit status. InputError thrown here is
    // reported on standard error with exit status 2.
    int (*run)(const Invocation& invocation, CommandIo& io) = nullptr;
    bool takesBatch = true;  // --batch: one hand (or pay table) per input line
};

// The commands, in the order of the overview.
const std::vector<Command>& AllCommands();
const Command* FindCommand(std::string_view name);

// One hand's result: a JSON document without newline when json, otherwise
// text for people ending in a newline. Throws InputError for bad input.
using HandFunction = std::function<std::string(std::string_view cardsText, bool json)>;

// Without --batch: runs fn on the command line's cards and prints the result.
// With --batch: runs fn on each input line and writes one JSON document per
// line; a bad line gives {"error":"..."} and the run goes on, ending with exit
// status 2.
int RunPerHand(const Invocation& invocation, CommandIo& io, const HandFunction& fn);

// "rank", "name", "text" and "return" of a rank, into the open object.
void WriteRankFields(JsonWriter& json, HandRank rank);
