// Each program's --help and manual page name the options it really takes: every
// option its parser defines is in both, and neither names one it does not take.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/analyze/Cli.h"
#include "app/game/GameCommandLine.h"
#include "server/http/ServerOptions.h"

namespace {

// Runs the built programs through a shell and compares the long options their output names with
// the list each parser reports. Output gathers the text of one command, Mentioned reduces it to a
// set of names, and Programs pairs each binary with its help arguments, manual path and parser
// list. Both tests compare in both directions, so an option missing from the text and one the
// parser lacks each fail. Output adds stderr to the text and ignores the exit status; if the pipe
// cannot be opened the text is empty, which shows up as missing options.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// The long options a text names ("--db", "--rate-limit-address"); in a manual,
// "\fB\-\-db\fR" counts as "--db".
std::set<std::string> Mentioned(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    // Font switches must go, since in "\fB--db" the letter B would stand right before the hyphens
    // and the pattern below would refuse the match.
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP]|\\[,/&])"), "");
    std::set<std::string> names;
    // The character before the hyphens may not be a letter, digit or hyphen, so "a--b" names
    // nothing. That character is part of the match, which is why only group 2 is kept.
    const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2].str());
    return names;
}

std::vector<std::string> GameOptionNames() {
    CLI::App app;
    GameOptions options;
    DefineGameCommandLine(app, options);
    return cmdline::LongOptions(app);
}

struct Program {
    const char* name;
    std::string binary;
    std::vector<std::string> helpArguments;  // each gives one help text
    std::string manual;                      // the page made in this build
    std::vector<std::string> options;        // what the parser takes
};

std::vector<Program> Programs() {
    const std::string man = std::string(VANTOREL_BINARY_DIR) + "/packaging/man/";
    Program analyze{"vantorel-analyze", VANTOREL_ANALYZE_BIN, {"--help"}, man + "vantorel-analyze.1.gz",
                    AnalyzeLongOptions()};
    // An option that only one command takes may be named only in that command's help, so each
    // command's text is read as well as the general one.
    for (const char* command : {"classify", "final", "advise", "ev", "game", "history"})
        analyze.helpArguments.push_back(std::string(command) + " --help");
    return {
        {"vantorel", VANTOREL_BIN, {"--help"}, man + "vantorel.6.gz", GameOptionNames()},
        analyze,
        {"vantorel-server", VANTOREL_SERVER_BIN, {"--help", "backup --help"}, man + "vantorel-server.1.gz",
         server::http::ServerLongOptions()},
    };
}

TEST(ProgramDocs, HelpAndManualNameExactlyTheOptionsTaken) {
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        // With an empty list the loops over the taken options would check nothing.
        ASSERT_FALSE(p.options.empty());
        const std::set<std::string> taken(p.options.begin(), p.options.end());
        // Gathers names over all help texts of the program: an option needs to be in just one of
        // them, while every text is checked for names the parser lacks.
        std::set<std::string> inHelp;
        for (const auto& args : p.helpArguments) {
            const std::string text = Output(p.binary + " " + args);
            for (const auto& name : Mentioned(text)) {
                EXPECT_TRUE(taken.count(name)) << args << " names " << name << ", which is no option";
                inHelp.insert(name);
            }
        }
        for (const auto& name : taken) EXPECT_TRUE(inHelp.count(name)) << "no --help names " << name;

        // Without this check zcat's error message would be read as the manual, and each option
        // would be reported as lacking.
        if (!std::filesystem::exists(p.manual)) {
            ADD_FAILURE() << "no manual page " << p.manual << " (help2man missing?)";
            continue;
        }
        const std::set<std::string> inManual = Mentioned(Output("zcat " + p.manual));
        for (const auto& name : inManual) EXPECT_TRUE(taken.count(name)) << "the manual names " << name;
        for (const auto& name : taken) EXPECT_TRUE(inManual.count(name)) << "the manual lacks " << name;
    }
}

// A command's help lists its own options and none of another's.
TEST(ProgramDocs, EachAnalyzerCommandsHelpNamesItsOwnOptions) {
    for (const char* command : {"classify", "final", "advise", "ev", "game", "history"}) {
        SCOPED_TRACE(command);
        const auto own = AnalyzeLongOptions(command);
        ASSERT_FALSE(own.empty());
        const std::set<std::string> taken(own.begin(), own.end());
        const auto named = Mentioned(Output(std::string(VANTOREL_ANALYZE_BIN) + " " + command + " --help"));
        for (const auto& name : named) EXPECT_TRUE(taken.count(name)) << "its help names " << name;
        for (const auto& name : taken) EXPECT_TRUE(named.count(name)) << "its help lacks " << name;
    }
    const auto history = AnalyzeLongOptions("history");
    // The comparison above would still pass if parser and help both gave this option to the
    // command, so its absence is checked by itself.
    EXPECT_EQ(std::count(history.begin(), history.end(), "--batch"), 0);
}

}  // namespace
