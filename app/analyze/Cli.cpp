/*
 * Turns the words of a command line into one command's run. RunCli rewrites and screens the words,
 * has Parser build a CLI11 subcommand for each entry of AllCommands(), copies what was parsed into
 * an Invocation and calls that command's run function. Commands that answer one text at a time
 * come back through RunPerHand, which calls their function once or for each line of input. Results
 * go to io.out and complaints to io.err, and every path ends in a returned exit status.
 */
#include "Cli.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <istream>
#include <ostream>

#include "InputError.h"
#include "cmdline/CommandLine.h"
#include "JsonWriter.h"
#include "app/ProgramOutput.h"
#include "app/Version.h"

namespace {

constexpr std::string_view kProgram = "vantorel-analyze";

constexpr std::string_view kCardsHelp =
    "Cards: a rank (2-9, T or 10, J, Q, K, A) then a suit (c, d, h, s or \xE2\x99\xA3 \xE2\x99\xA6 \xE2\x99\xA5 "
    "\xE2\x99\xA0),\n"
    "letters in either case, separated by spaces or commas: \"Js Qs Ks 2h 7d\", \"10\xE2\x99\xA0,J\xE2\x99\xA0\".\n";

// The value's name the usage line gives an option ("--pay R,SF,..." -> "R,SF,...").
std::string ValueName(std::string_view usage, const std::string& flag);

// Goes to standard output with status 0 when help was asked for, and to the error stream with
// status 2 when no command was given; the caller picks the stream and the status.
void PrintOverview(std::ostream& os) {
    os << kProgram
       << ": study Jacks or Better hands from the command line (the game's 9/6 pay table; ev and game take --pay).\n\n"
       << "Usage: " << kProgram << " COMMAND [OPTIONS] [CARDS...]\n\nCommands:\n";
    // A first pass finds the longest name so that the summaries line up: with a width of 7, a name
    // of 4 letters is followed by 7 - 4 + 3 = 6 spaces.
    std::size_t width = 0;
    for (const auto& c : AllCommands()) width = std::max(width, c.name.size());
    for (const auto& c : AllCommands())
        os << "  " << c.name << std::string(width - c.name.size() + 3, ' ') << c.summary << '\n';
    // Each command's own options, with the commands that take them.
    struct Line {
        std::string left, commands;
        std::string_view help;
    };
    std::vector<Line> lines;
    for (const auto& c : AllCommands())
        for (const auto& o : c.options) {
            const std::string flag = "--" + std::string(o.name);
            const std::string left = o.takesValue ? flag + " " + ValueName(c.usage, flag) : flag;
            // Entries merge only when both the flag and its value's name agree. ev and game both
            // spell --pay with the same list, so they share one entry that names both commands.
            // The help shown is that of the first command to bring the option, so a later
            // command's different wording would not appear.
            auto same = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.left == left; });
            if (same == lines.end())
                lines.push_back({left, std::string(c.name), o.help});
            else
                same->commands += ", " + std::string(c.name);
        }
    os << "\nOptions of the commands (\"" << kProgram << " COMMAND --help\" tells more):\n"
       << "  --json    every command: print one JSON document instead of text\n"
       << "  --batch   all but history: read one hand per line from standard input, write one\n"
       << "            JSON document per line\n";
    for (const auto& l : lines) os << "  " << l.left << "\n            " << l.commands << ": " << l.help << '\n';
    os << '\n'
       << kCardsHelp << '\n'
       << "Options:\n"
       << "  -h, --help    show this help (\"" << kProgram << " help COMMAND\": a command's)\n"
       << "  --version     print the version\n";
}

// The value's name the usage line gives an option ("--pay R,SF,..." -> "R,SF,...").
std::string ValueName(std::string_view usage, const std::string& flag) {
    // The space after the flag keeps it from matching a longer flag that starts the same way. In
    // "[--threads N] [--pay ...]" the flag --threads matches, start lands on N and the closing
    // bracket ends the value, giving "N". A usage line that doesn't show the option with a value
    // gives "VALUE".
    const auto at = usage.find(flag + " ");
    if (at == std::string_view::npos) return "VALUE";
    const auto start = at + flag.size() + 1;
    const auto end = usage.find_first_of(" ]", start);
    return std::string(usage.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The command line: one subcommand a command, each with --json, --batch (where
// the command takes it), its own options and the cards.
struct Parser {
    CLI::App app;
    // What one subcommand's parse fills in. CLI11 keeps references to json, batch, cards and the
    // elements of values, so a Sub must stay at one address; that is why subs holds pointers and
    // not the structs themselves.
    struct Sub {
        const Command* command = nullptr;
        CLI::App* app = nullptr;
        bool json = false, batch = false;
        std::vector<std::string> cards;
        std::vector<std::pair<const OptionSpec*, CLI::Option*>> options;
        std::vector<std::string> values;  // one per option
        std::vector<bool> flags;
    };
    std::vector<std::unique_ptr<Sub>> subs;

    Parser() {
        app.name(std::string(kProgram));
        cmdline::Style(app);
        for (const auto& c : AllCommands()) {
            auto sub = std::make_unique<Sub>();
            sub->command = &c;
            sub->app = app.add_subcommand(std::string(c.name));
            cmdline::SetUsage(*sub->app, std::string(kProgram) + " " + std::string(c.usage));
            sub->app->add_flag("--json", sub->json, "print one JSON document instead of text");
            if (c.takesBatch)
                sub->app->add_flag("--batch", sub->batch,
                                   "read one hand per line from standard input; write one JSON document per line");
            // Sized before the loop binds an option to values[i]. Growing the vector afterwards
            // could move the strings and leave the options writing to freed memory.
            sub->values.resize(c.options.size());
            sub->flags.resize(c.options.size());
            for (std::size_t i = 0; i < c.options.size(); ++i) {
                const OptionSpec& o = c.options[i];
                const std::string flag = "--" + std::string(o.name);
                CLI::Option* option = nullptr;
                if (o.takesValue) {
                    option = sub->app->add_option(flag, sub->values[i], std::string(o.help))
                                 ->type_name(ValueName(c.usage, flag));
                } else {
                    // The callback has nothing to store: RunCli asks the option's count() whether
                    // the flag was given.
                    option = sub->app->add_flag_callback(flag, [] {}, std::string(o.help));
                }
                sub->options.emplace_back(&o, option);
            }
            // Commands without cards take them too, to say so in their own words.
            auto* cards = sub->app->add_option("CARDS", sub->cards, "the cards (see below)")->type_name("");
            // An empty group name hides the positional from the help while still accepting it, so
            // the command itself can refuse the cards.
            if (c.usage.find("CARDS") == std::string_view::npos) cards->group("");
            std::string footer(c.help);
            if (!footer.empty() && footer.back() != '\n') footer += '\n';
            // Whether a command's help explains card notation hangs on the word CARDS in its usage
            // line, the same test that hides the positional above.
            if (c.usage.find("CARDS") != std::string_view::npos) footer += "\n" + std::string(kCardsHelp);
            sub->app->footer(footer);
            subs.push_back(std::move(sub));
        }
    }

    // Null until a parse has reached a subcommand, as with a bare --help. The pointer belongs to
    // this Parser and must not outlive it.
    const Sub* Chosen() const {
        for (const auto& sub : subs)
            if (sub->app->parsed()) return sub.get();
        return nullptr;
    }
};

void ErrorLine(std::string& buffer, std::string_view message) {
    JsonWriter json(buffer);
    json.BeginObject().Key("error").String(message).EndObject();
}

}  // namespace

// Without --batch, an InputError from fn passes through to RunCli, which prints it and returns 2.
// With --batch, the error becomes that line's JSON answer and the run goes on, so answers stay in
// step with the input lines. fn's text form brings its own final newline; its JSON form doesn't,
// so one is added here.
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
    // Twice the size at which the loop writes, 131,072 bytes against 65,536, so the result that
    // crosses the mark usually fits without a reallocation.
    buffer.reserve(1 << 17);
    std::string line;
    std::size_t lines = 0;
    std::size_t bad = 0;
    while (std::getline(io.in, line)) {
        ++lines;
        try {
            // fn returns a finished string before anything is appended, so a throw leaves no
            // half-written result in front of the error object.
            buffer += fn(line, true);
        } catch (const InputError& e) {
            ++bad;
            ErrorLine(buffer, e.what());
        } catch (const std::exception& e) {
            ++bad;
            ErrorLine(buffer, std::string("internal error: ") + e.what());
        }
        buffer += '\n';
        // Collecting results saves a write per line. Nothing is flushed here, so output reaches
        // the reader in blocks and the rest at the end of the input.
        if (buffer.size() >= (1 << 16)) {
            // A full disk ends the run: the rest of the input would be worked for nothing.
            if (!io.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())))
                return ReportWriteFailure(kProgram, errno);
            buffer.clear();
        }
    }
    // The flush belongs to the check: a stream may accept the last bytes and fail only when it
    // passes them on.
    if (!io.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())) || !io.out.flush())
        return ReportWriteFailure(kProgram, errno);
    // Counted after the results are out. A single bad line is enough for status 2, though the good
    // lines were all answered.
    if (bad > 0) {
        io.err << kProgram << ' ' << inv.command->name << ": " << bad << " of " << lines << " lines had errors\n";
        return 2;
    }
    return 0;
}

// Builds the parser only to list its options and parses nothing. A name that matches no command
// gives an empty list, not an error.
std::vector<std::string> AnalyzeLongOptions(std::string_view command) {
    Parser parser;
    if (command.empty()) return cmdline::LongOptions(parser.app);
    for (const auto& sub : parser.subs)
        if (sub->command->name == command) return cmdline::LongOptions(*sub->app);
    return {};
}

int RunCli(std::span<const std::string> args, CommandIo& io) {
    if (args.empty()) {
        PrintOverview(io.err);
        return 2;
    }
    std::vector<std::string> words(args.begin(), args.end());
    // "help COMMAND" is "COMMAND --help".
    if (words[0] == "help") {
        words.erase(words.begin());
        // "help" alone becomes "--help", and "help ev" becomes "ev --help", so the parser needs no
        // help command of its own.
        if (words.empty()) words.push_back("--help");
        else words.insert(words.begin() + 1, "--help");
    }
    // Taken only after the rewriting above, since erase and insert would leave an earlier
    // reference invalid.
    const std::string& first = words[0];
    // Checked before parsing so that the message can name the unknown word. Words that start with
    // a dash go on to the parser, which knows the options.
    if (!first.starts_with("-") && !FindCommand(first)) {
        io.err << kProgram << ": unknown command " << first << " (see " << kProgram << " --help)\n";
        return 2;
    }
    Parser parser;
    const auto parsed = cmdline::Parse(parser.app, words);
    const Parser::Sub* chosen = parser.Chosen();
    std::string program(kProgram);
    if (chosen) program += " " + std::string(chosen->command->name);
    // Help without a command gets the overview above instead of the library's own layout, so this
    // test must come before Report handles the other kinds.
    if (parsed.What == cmdline::Parsed::Kind::Help && !chosen) {
        PrintOverview(io.out);
        return 0;
    }
    if (parsed.What != cmdline::Parsed::Kind::Run)
        return cmdline::Report(parsed, program, BuildVersion::Line(kProgram), io.out, io.err);
    if (!chosen) {
        PrintOverview(io.err);
        return 2;
    }

    Invocation inv;
    inv.command = chosen->command;
    inv.json = chosen->json;
    inv.batch = chosen->batch;
    inv.cards = chosen->cards;
    // Copies only options that were given, so a command can tell an absent option from a given one
    // and apply its own default.
    for (std::size_t i = 0; i < chosen->options.size(); ++i)
        if (chosen->options[i].second->count() > 0)
            inv.options.emplace_back(std::string(chosen->options[i].first->name), chosen->values[i]);
    try {
        return inv.command->run(inv, io);
    } catch (const InputError& e) {
        io.err << program << ": " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        io.err << program << ": internal error: " << e.what() << '\n';
        return 1;
    }
}
