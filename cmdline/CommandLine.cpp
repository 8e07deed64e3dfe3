/*
 * Wraps CLI11 so that programs share one help layout and one way of reporting usage errors. A
 * program calls Style on a new app, adds its options and subcommands, then hands the words to
 * Parse and the result to Report, which prints and gives the exit status. Style comes before
 * SetUsage because it installs the formatter that stores the usage lines.
 */
#include "cmdline/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

namespace cmdline {
namespace {

// "-h, --help" and "--script FILE", as manual pages write them.
class HouseFormatter : public CLI::Formatter {
public:
    // Short names come before long ones, and the separator is chosen by whether anything has been
    // written yet.
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (positional) return opt->get_name(true, false);
        std::string names;
        for (const auto& s : opt->get_snames()) names += (names.empty() ? "-" : ", -") + s;
        for (const auto& l : opt->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
        return names;
    }
    std::string make_option_opts(const CLI::Option* opt) const override {
        // A flag takes no value and has type size 0, so nothing follows its name.
        if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return {};
        return " " + opt->get_type_name();
    }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        const auto found = usages.find(app);
        if (found == usages.end()) return CLI::Formatter::make_usage(app, std::move(name));
        return "Usage: " + found->second + "\n";
    }
    // Keyed by address, as one formatter serves an app and its subcommands; an app must stay where
    // it is once its usage is set.
    std::map<const CLI::App*, std::string> usages;
};

// The filter that accepts everything is needed: without one, CLI11 returns just the subcommands
// met while parsing, not those declared.
void CollectLong(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* opt : app.get_options())
        for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) CollectLong(*sub, names);
}

}  // namespace

void SetUsage(CLI::App& app, std::string usage) {
    // A subcommand takes over its parent's formatter when it is added, so it has to be added after
    // Style. With another formatter the call does nothing.
    if (auto* house = dynamic_cast<HouseFormatter*>(app.get_formatter().get())) house->usages[&app] = std::move(usage);
}

void Style(CLI::App& app) {
    auto formatter = std::make_shared<HouseFormatter>();
    formatter->column_width(30);
    app.formatter(formatter);
    app.set_help_flag("-h,--help", "show this help");
    // The exception leaves the parse at once and is turned into Kind::Version by Parse.
    app.add_flag_callback(
        "--version", [] { throw CLI::CallForVersion("", 0); }, "print the version");
    // Unknown words are reported by Parse, by name.
    app.allow_extras();
}

Parsed Parse(CLI::App& app, const std::vector<std::string>& args) {
    try {
        // CLI11 takes a vector of words last first, as it pops them from the back.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(std::move(reversed));
    } catch (const CLI::CallForVersion&) {
        return {Parsed::Kind::Version, {}};
    } catch (const CLI::CallForHelp&) {
        // The help of the subcommand named, if any.
        return {Parsed::Kind::Help, app.help()};
    } catch (const CLI::ArgumentMismatch& e) {
        // "--pay: 1 required VALUE missing" says less than it should.
        const std::string text = e.what();
        // "--pay: 1 required VALUE missing" is cut at the colon and becomes "option --pay needs a
        // value".
        const auto colon = text.find(':');
        if (text.ends_with(" missing") && colon != std::string::npos)
            return {Parsed::Kind::UsageError, "option " + text.substr(0, colon) + " needs a value"};
        return {Parsed::Kind::UsageError, text};
    } catch (const CLI::ParseError& e) {
        // Base class of the exceptions caught above, so this handler has to stay last.
        return {Parsed::Kind::UsageError, e.what()};
    }
    // Words after -- are arguments, whatever they look like.
    bool afterDashes = false;
    // Extras were let through by Style, and the first one found here decides the error. Only the
    // first "--" is skipped; a later one is an unexpected argument.
    for (const std::string& word : app.remaining(true)) {
        if (word == "--" && !afterDashes) {
            afterDashes = true;
            continue;
        }
        // "--foo=3" is reported as "--foo", without its value. A lone "-" is too short to be an
        // option and counts as an argument.
        if (!afterDashes && word.size() > 1 && word[0] == '-')
            return {Parsed::Kind::UsageError, "unknown option " + word.substr(0, word.find('='))};
        return {Parsed::Kind::UsageError, "unexpected argument " + word};
    }
    return {};
}

int Report(const Parsed& parsed, std::string_view program, std::string_view versionLine, std::ostream& out,
           std::ostream& err) {
    switch (parsed.What) {
        case Parsed::Kind::Run:
            return 0;
        case Parsed::Kind::Help:
            out << parsed.Text;
            return 0;
        case Parsed::Kind::Version:
            out << versionLine << '\n';
            return 0;
        case Parsed::Kind::UsageError:
            break;
    }
    // Only usage errors get here; they go to err, so out carries nothing but requested text.
    err << program << ": " << parsed.Text << " (see " << program << " --help)\n";
    return 2;
}

CLI::Validator WholeNumber(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& value) -> std::string {
            long long n = 0;
            // Requiring end to be the end of the text refuses "12x", and a number too large for
            // long long comes back as an error. An empty result tells CLI11 that the value is
            // accepted.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (error == std::errc() && end == value.data() + value.size() && n >= low && n <= high) return {};
            return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                   value + "\"";
        },
        "");
}

std::vector<std::string> LongOptions(const CLI::App& app) {
    std::vector<std::string> names;
    CollectLong(app, names);
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring repeats, hence the sort before it; an app and its subcommands
    // can share names such as --help.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace cmdline
