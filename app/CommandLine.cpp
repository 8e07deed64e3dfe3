/*
 * Gives a CLI11 app one house style and turns its parse results into exit codes and one-line
 * messages. Style sets up help, version and the handling of unknown words, and Parse relies on
 * that: the words CLI11 lets through are the ones it reports itself.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <memory>

namespace cmdline {
namespace {

// "-h, --help" and "--script FILE", as manual pages write them.
class HouseFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (positional) return opt->get_name(true, false);
        std::string names;
        for (const auto& s : opt->get_snames()) names += (names.empty() ? "-" : ", -") + s;
        for (const auto& l : opt->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
        return names;
    }
    // Type size 0 marks a flag, which takes no value and so shows none.
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_size() == 0) return {};
        return " " + opt->get_type_name();
    }
};

void CollectLong(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* opt : app.get_options())
        for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
    // Without a filter CLI11 returns only the subcommands chosen in a parse; the one that accepts
    // everything brings in the rest.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) CollectLong(*sub, names);
}

}  // namespace

// CLI11 subcommands copy the formatter, help flag and extras setting when they are added, so call
// this before adding them.
void Style(CLI::App& app, std::string_view versionLine) {
    auto formatter = std::make_shared<HouseFormatter>();
    formatter->column_width(30);
    formatter->label("OPTIONS", "OPTION");
    app.formatter(formatter);
    app.set_help_flag("-h,--help", "show this help");
    app.add_flag_callback(
        "--version", [line = std::string(versionLine)] { throw CLI::CallForVersion(line, 0); }, "print the version");
    // Unknown words are reported here, by name, rather than in the library's words.
    app.allow_extras();
}

// Returns nothing when the program should carry on, otherwise its exit code: 0 after help or
// version, 2 for a usage error.
std::optional<int> Parse(CLI::App& app, std::string_view program, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err) {
    const std::string name(program);
    const auto usageError = [&](const std::string& message) {
        err << name << ": " << message << " (see " << name << " --help)\n";
        return 2;
    };
    try {
        // CLI11 takes a vector of arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            app.exit(e, out, err);
            return 0;
        }
        return usageError(e.what());
    }
    CLI::App* deepest = &app;
    // Follows the first chosen subcommand at each level down to the innermost one.
    for (CLI::App* sub = &app; sub;) {
        deepest = sub;
        const auto chosen = sub->get_subcommands();
        sub = chosen.empty() ? nullptr : chosen.front();
    }
    const auto extra = deepest->remaining(true);
    if (!extra.empty()) {
        const std::string& word = extra.front();
        // Cuts the value off, so --colour=red is reported as --colour. A lone dash counts as an
        // argument.
        if (word.size() > 1 && word[0] == '-') return usageError("unknown option " + word.substr(0, word.find('=')));
        return usageError("unexpected argument " + word);
    }
    return std::nullopt;
}

std::vector<std::string> LongOptions(const CLI::App& app) {
    std::vector<std::string> names;
    CollectLong(app, names);
    // Names such as --help can recur in subcommands, and unique removes only neighbouring
    // duplicates, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace cmdline
