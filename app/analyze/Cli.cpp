#include "Cli.h"

#include <cerrno>
#include <exception>
#include <istream>
#include <ostream>

#include "InputError.h"
#include "JsonWriter.h"
#include "app/ProgramOutput.h"
#include "app/Version.h"

namespace {

constexpr std::string_view kProgram = "vantorel-analyze";

constexpr std::string_view kCardsHelp =
    "Cards: a rank (2-9, T or 10, J, Q, K, A) then a suit (c, d, h, s or \xE2\x99\xA3 \xE2\x99\xA6 \xE2\x99\xA5 "
    "\xE2\x99\xA0),\n"
    "letters in either case, separated by spaces or commas: \"Js Qs Ks 2h 7d\", \"10\xE2\x99\xA0,J\xE2\x99\xA0\".\n";

void PrintOverview(std::ostream& os) {
    os << kProgram
       << ": study Jacks or Better hands from the command line (the game's 9/6 pay table; ev and game take --pay).\n\n"
       << "Usage: " << kProgram << " COMMAND [OPTIONS] [CARDS...]\n\nCommands:\n";
    std::size_t width = 0;
    for (const auto& c : AllCommands()) width = std::max(width, c.name.size());
    for (const auto& c : AllCommands())
        os << "  " << c.name << std::string(width - c.name.size() + 3, ' ') << c.summary << '\n';
    os << '\n'
       << kCardsHelp << '\n'
       << "Every command takes --json (one JSON document), --batch (one hand per input line,\n"
       << "one JSON document per output line) and --help.\n"
       << "Run \"" << kProgram << " COMMAND --help\" for a command's details; \"" << kProgram
       << " --version\" prints the version.\n";
}

void PrintCommandHelp(std::ostream& os, const Command& c) {
    os << "Usage: " << kProgram << ' ' << c.usage << "\n\n" << c.help;
    if (!c.help.empty() && c.help.back() != '\n') os << '\n';
    os << '\n' << kCardsHelp << "\nOptions:\n";
    struct Line {
        std::string left;
        std::string_view help;
    };
    std::vector<Line> lines = {
        {"--json", "print one JSON document instead of text"},
        {"--batch", "read one hand per line from standard input; write one JSON document per line"},
        {"--help", "show this help"},
    };
    for (const auto& o : c.options)
        lines.push_back({"--" + std::string(o.name) + (o.takesValue ? " VALUE" : ""), o.help});
    std::size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.left.size());
    for (const auto& l : lines) os << "  " << l.left << std::string(width - l.left.size() + 3, ' ') << l.help << '\n';
}

// Fills inv from the words after the command name; throws InputError.
void ParseArguments(const Command& command, std::span<const std::string> words, Invocation& inv, bool& help) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--help" || w == "-h") {
            help = true;
        } else if (w == "--json") {
            inv.json = true;
        } else if (w == "--batch") {
            inv.batch = true;
        } else if (w.size() > 1 && w[0] == '-' && w != "-") {
            const std::size_t dashes = w.rfind("--", 0) == 0 ? 2 : 1;
            const std::size_t eq = w.find('=');
            const std::string name = w.substr(dashes, eq == std::string::npos ? std::string::npos : eq - dashes);
            const OptionSpec* spec = nullptr;
            for (const auto& o : command.options)
                if (dashes == 2 && o.name == name) spec = &o;
            if (!spec)
                throw InputError("unknown option " + w.substr(0, eq) + " (see " + std::string(kProgram) + " " +
                                 std::string(command.name) + " --help)");
            std::string value;
            if (spec->takesValue) {
                if (eq != std::string::npos) {
                    value = w.substr(eq + 1);
                } else if (i + 1 < words.size()) {
                    value = words[++i];
                } else {
                    throw InputError("option --" + name + " needs a value");
                }
            } else if (eq != std::string::npos) {
                throw InputError("option --" + name + " takes no value");
            }
            inv.options.emplace_back(name, value);
        } else {
            inv.cards.push_back(w);
        }
    }
}

void ErrorLine(std::string& buffer, std::string_view message) {
    JsonWriter json(buffer);
    json.BeginObject().Key("error").String(message).EndObject();
}

}  // namespace

int RunPerHand(const Invocation& inv, CommandIo& io, const HandFunction& fn) {
    if (!inv.batch) {
        const std::string result = fn(inv.CardsText(), inv.json);
        io.out << result;
        if (inv.json) io.out << '\n';
        if (!io.out.flush()) return ReportWriteFailure(kProgram, errno);
        return 0;
    }
    if (!inv.cards.empty())
        throw InputError("--batch reads hands from standard input; give no cards on the command line (got " +
                         inv.cards.front() + ")");

    std::string buffer;
    buffer.reserve(1 << 17);
    std::string line;
    std::size_t lines = 0;
    std::size_t bad = 0;
    while (std::getline(io.in, line)) {
        ++lines;
        try {
            buffer += fn(line, true);
        } catch (const InputError& e) {
            ++bad;
            ErrorLine(buffer, e.what());
        } catch (const std::exception& e) {
            ++bad;
            ErrorLine(buffer, std::string("internal error: ") + e.what());
        }
        buffer += '\n';
        if (buffer.size() >= (1 << 16)) {
            // A full disk ends the run: the rest of the input would be worked for nothing.
            if (!io.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())))
                return ReportWriteFailure(kProgram, errno);
            buffer.clear();
        }
    }
    if (!io.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())) || !io.out.flush())
        return ReportWriteFailure(kProgram, errno);
    if (bad > 0) {
        io.err << kProgram << ' ' << inv.command->name << ": " << bad << " of " << lines << " lines had errors\n";
        return 2;
    }
    return 0;
}

int RunCli(std::span<const std::string> args, CommandIo& io) {
    if (args.empty()) {
        PrintOverview(io.err);
        return 2;
    }
    const std::string& first = args[0];
    if (first == "--version") {
        io.out << BuildVersion::Line(kProgram) << '\n';
        return 0;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        if (first == "help" && args.size() > 1) {
            if (const Command* c = FindCommand(args[1])) {
                PrintCommandHelp(io.out, *c);
                return 0;
            }
            io.err << kProgram << ": unknown command " << args[1] << " (see " << kProgram << " --help)\n";
            return 2;
        }
        PrintOverview(io.out);
        return 0;
    }
    const Command* command = FindCommand(first);
    if (!command) {
        io.err << kProgram << ": unknown command " << first << " (see " << kProgram << " --help)\n";
        return 2;
    }

    Invocation inv;
    inv.command = command;
    bool help = false;
    try {
        ParseArguments(*command, args.subspan(1), inv, help);
        if (help) {
            PrintCommandHelp(io.out, *command);
            return 0;
        }
        return command->run(inv, io);
    } catch (const InputError& e) {
        io.err << kProgram << ' ' << command->name << ": " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        io.err << kProgram << ' ' << command->name << ": internal error: " << e.what() << '\n';
        return 1;
    }
}
