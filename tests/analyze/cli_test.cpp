// Runs the built vantorel-analyze as a user would: arguments, standard input,
// standard output, standard error and the exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CardText.h"
#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "cardlogic/MyExtentions.h"

namespace {

// The status stays -1 unless the program exits normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that line endings are compared as written. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Single-quotes a word for the shell.
std::string ShellWord(const std::string& word) {
    // Inside single quotes the shell treats only the quote itself specially, so each one closes
    // the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word
    // still comes out as a pair of quotes and remains an argument.
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program through the shell with its three standard streams redirected to files, waits
// for it to end, and returns the status and both outputs. Each argument is quoted separately, so
// spaces inside one reach the program unchanged.
Result RunAnalyze(const std::vector<std::string>& args, const std::string& input = "") {
    // The process id and the test name keep test processes that run side by side apart. Calls
    // within one test share the name, so they have to run one after another.
    const auto dir =
        std::filesystem::path(testing::TempDir()) / ("analyze_cli_" + std::to_string(::getpid()) + "_" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the input is completely
    // written before the program starts.
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::string command = ShellWord(VANTOREL_ANALYZE_BIN);
    for (const auto& a : args) command += ' ' + ShellWord(a);
    command += " <" + ShellWord((dir / "in").string()) + " >" + ShellWord((dir / "out").string()) + " 2>" +
               ShellWord((dir / "err").string());
    const int raw = std::system(command.c_str());
    Result r;
    // std::system returns a wait status and not the exit code, so the code has to be extracted. A
    // run that did not exit normally gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "out");
    r.err = ReadFile(dir / "err");
    // Both outputs have been read into memory by now, so the directory can go, and the next call
    // starts with an empty one.
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace

TEST(AnalyzeCli, JsonDocuments) {
    struct Row {
        std::vector<std::string> args;
        std::string out;
    };
    // The option may stand before or after the cards, and cards may come as separate words, as one
    // word with spaces or with commas. A pair of tens is Garbage after the draw because pairs pay
    // from jacks up.
    const Row rows[] = {
        {{"classify", "--json", "Js", "Qs", "Ks"},
         R"({"rank":170,"name":"ThreeToStraightFlushType1","text":"3 to Straight Flush","return":0.6207})"},
        {{"classify", "Ts,Js,As", "--json"},
         R"({"rank":120,"name":"ThreeToRoyalStraightFlush","text":"3 to Royal Flush","return":1.2868})"},
        {{"classify", "--json"}, R"({"rank":360,"name":"Garbage","text":"Garbage","return":0.3597})"},
        {{"final", "--json", "Jc Jd 3h 5s 9c"},
         R"({"rank":110,"name":"HighPair","text":"High Pair","return":1.5365,"win_per_unit":1})"},
        {{"final", "--json", "Ah", "Kh", "Qh", "Jh", "10h"},
         R"({"rank":10,"name":"RoyalStraightFlush","text":"Royal Straight Flush","return":800,"win_per_unit":800})"},
        {{"final", "--json", "Tc Td 3h 5s 9c"},
         R"({"rank":360,"name":"Garbage","text":"Garbage","return":0.3597,"win_per_unit":0})"},
    };
    for (const Row& r : rows) {
        const Result res = RunAnalyze(r.args);
        EXPECT_EQ(res.status, 0) << r.args[0];
        // Compares the text itself, so the order of the keys, the number format and the single
        // closing newline are all part of the check.
        EXPECT_EQ(res.out, r.out + "\n");
        EXPECT_EQ(res.err, "");
    }
}

TEST(AnalyzeCli, AdviseListsHoldsWithPositionsAndCards) {
    const Result res = RunAnalyze({"advise", "--json", "Qs Qd Js Jd 5c"});
    ASSERT_EQ(res.status, 0) << res.err;
    const auto doc = nlohmann::json::parse(res.out);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 7u);
    // Compared as parsed JSON, so spacing and key order do not matter here, unlike in the test
    // above.
    EXPECT_EQ(doc[0], nlohmann::json::parse(R"({"rank":100,"name":"TwoPairs","text":"Two Pairs","return":2.59574,
        "positions":[0,1,2,3],"cards":["Qs","Qd","Js","Jd"]})"));
    EXPECT_EQ(doc[2]["name"], "SuitedQJ");
    EXPECT_EQ(doc[2]["text"], "Suited JQ");
    // Positions count from zero in the order dealt: the Qs is at 0 and the Js at 2.
    EXPECT_EQ(doc[2]["positions"], nlohmann::json::parse("[0,2]"));
    // Discarding everything is the last entry, with both lists present but empty.
    EXPECT_EQ(doc[6], nlohmann::json::parse(R"({"rank":360,"name":"Garbage","text":"Garbage","return":0.3597,
        "positions":[],"cards":[]})"));
}

TEST(AnalyzeCli, TextOutputForPeople) {
    const Result classify = RunAnalyze({"classify", "Js", "Qs", "Ks"});
    EXPECT_EQ(classify.status, 0);
    // The whole text is compared, so a change to the column layout has to be made here as well.
    EXPECT_EQ(classify.out,
              "Cards:   Js Qs Ks\nRank:    170 ThreeToStraightFlushType1\nText:    3 to Straight Flush\n"
              "Return:  0.6207\n");

    const Result final = RunAnalyze({"final", "Kc Kd Kh 5s 5c"});
    EXPECT_EQ(final.status, 0);
    EXPECT_NE(final.out.find("Text:    Full House\n"), std::string::npos);
    EXPECT_NE(final.out.find("Win:     9 per unit bet\n"), std::string::npos);

    const Result advise = RunAnalyze({"advise", "2s 7d 9c 4h 5d"});
    EXPECT_EQ(advise.status, 0);
    // With nothing worth keeping, the table still has one row, for discarding all five.
    EXPECT_EQ(advise.out,
              "Dealt: 2s 7d 9c 4h 5d\n\n"
              "Rank  Hold           Return  Strategy  Name\n"
              " 360  (discard all)  0.3597  Garbage   Garbage\n");
}

TEST(AnalyzeCli, BadInputIsReportedOnStandardErrorWithStatusTwo) {
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // Covers bad tokens, wrong counts, unknown options and commands, and a missing command. The
    // last row shows that the usage text counts as an error when no command is given, whereas
    // asking for help succeeds.
    const Row rows[] = {
        {{"classify", "Js", "Xs"}, "\"Xs\""},
        {{"classify", "--json", "Jx"}, "unknown suit in card \"Jx\""},
        {{"classify", "Js", "js"}, "duplicate card \"js\""},
        {{"classify", "2c 3c 4c 5c 6c 7c"}, "\"7c\" is one too many"},
        {{"final", "Js", "Qs"}, "too few cards: 2 given (expected exactly 5)"},
        {{"final"}, "too few cards: 0 given"},
        {{"advise", "Js Qs Ks 2h 7d 8d"}, "\"8d\" is one too many"},
        {{"advise", "--json", "Js Qs Ks 2h 1d"}, "\"1d\""},
        {{"classify", "--pay", "9/6"}, "unknown option --pay"},
        {{"classify", "--batch", "Js"}, "give no cards on the command line"},
        {{"deal"}, "unknown command deal"},
        {{}, "Usage: vantorel-analyze COMMAND"},
    };
    for (const Row& r : rows) {
        const Result res = RunAnalyze(r.args);
        const std::string what = r.args.empty() ? "(no args)" : r.args[0];
        EXPECT_EQ(res.status, 2) << what;
        // Standard output must stay empty even with --json, so that a script reading it does not
        // take an error for a result.
        EXPECT_EQ(res.out, "") << what;
        EXPECT_NE(res.err.find(r.message), std::string::npos) << what << ": " << res.err;
    }
}

TEST(AnalyzeCli, HelpOnEveryCommand) {
    const Result overview = RunAnalyze({"--help"});
    EXPECT_EQ(overview.status, 0);
    for (const char* name : {"classify", "final", "advise"}) {
        EXPECT_NE(overview.out.find(std::string("  ") + name), std::string::npos) << name;
        // Three ways to ask for the same help. In the second, --help wins over the bad card before
        // it, so the card must not be reported.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{name, "--help"}, {name, "Zz", "--help"}, {"help", name}}) {
            const Result res = RunAnalyze(args);
            EXPECT_EQ(res.status, 0) << name;
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the output begins with the usage line.
            EXPECT_EQ(res.out.rfind(std::string("Usage: vantorel-analyze ") + name, 0), 0u) << res.out;
            EXPECT_NE(res.out.find("--batch"), std::string::npos);
            EXPECT_EQ(res.err, "");
        }
    }
}

TEST(AnalyzeCli, BatchGoesOnAfterBadLines) {
    // Six lines: a good one, an empty one, a bad card before a carriage return, a good one, a
    // duplicate, and a last line without a newline. The good lines are still answered, but the two
    // bad ones make the status 2.
    const Result res = RunAnalyze({"classify", "--batch"}, "Js Qs Ks\n\nXx Js\r\nJc Jd\nJs js\n10h,jh,AH");
    EXPECT_EQ(res.status, 2);
    std::istringstream lines(res.out);
    std::vector<nlohmann::json> docs;
    // There is one JSON document per input line, in input order, so the indexes below are line
    // numbers from zero.
    for (std::string line; std::getline(lines, line);) docs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(docs.size(), 6u) << res.out;
    EXPECT_EQ(docs[0]["rank"], 170);
    EXPECT_EQ(docs[1]["rank"], 360);  // the empty hold
    EXPECT_NE(docs[2]["error"].get<std::string>().find("\"Xx\""), std::string::npos);
    EXPECT_EQ(docs[3]["rank"], 110);
    EXPECT_NE(docs[4]["error"].get<std::string>().find("duplicate card \"js\""), std::string::npos);
    EXPECT_EQ(docs[5]["rank"], 120);  // last line without a newline
    // The summary goes to standard error, which leaves only JSON on standard output.
    EXPECT_NE(res.err.find("2 of 6 lines had errors"), std::string::npos);
}

// Malformed UTF-8 in a bad line must not make its error line invalid JSON.
TEST(AnalyzeCli, BatchErrorLinesAreValidJsonWhateverTheBytes) {
    // The lines hold an overlong form, a surrogate, a value above U+10FFFF and a five-byte
    // sequence, none of which is valid UTF-8.
    const Result res =
        RunAnalyze({"classify", "--batch"}, "J\xC0\xAF\nJ\xED\xA0\x80 Qs\n\xF4\x90\x80\x80s\n\xF8\x88\x80\x80\x80\n");
    std::istringstream lines(res.out);
    int errors = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto doc = nlohmann::json::parse(line);  // throws on invalid UTF-8
        EXPECT_TRUE(doc.contains("error")) << line;
        ++errors;
    }
    // One error per line, so that a line cannot be dropped silently.
    EXPECT_EQ(errors, 4);
}

// Deals written as text, advised by the program, read back and compared with
// the library's own advice.
TEST(AnalyzeCli, BatchRoundTripMatchesTheLibrary) {
    // A fixed seed makes the deals repeatable.
    MyExtentions::ThreadSafeRandom::Seed(31);
    Deck deck(false);
    std::vector<Hand> deals;
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        // The deck is set up and shuffled again for each deal, so one Deck object serves all
        // 2,000.
        deck.Initilize();
        deck.Shuffle();
        deals.push_back(deck.PullXTopCards(5, true));
        // The deals are kept as Hand objects and also written out as text; the objects later
        // supply the expected answers for the text.
        input += CardText::Format(deals.back()) + '\n';
    }
    const Result res = RunAnalyze({"advise", "--batch"}, input);
    ASSERT_EQ(res.status, 0) << res.err;
    std::istringstream lines(res.out);
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        // Guards the lookup of the deal in case the program prints more lines than it was given.
        ASSERT_LT(i, deals.size());
        const auto doc = nlohmann::json::parse(line);
        const auto advice = deals[i].GetBestHandsToHeld();
        // The sizes must match before the entries are compared in pairs, since the loop indexes
        // both lists with k.
        ASSERT_EQ(doc.size(), advice.size()) << line;
        for (std::size_t k = 0; k < advice.size(); ++k) {
            EXPECT_EQ(doc[k]["rank"], static_cast<int>(advice[k].first));
            EXPECT_EQ(doc[k]["text"], Hand::GetRankNameText(advice[k].first));
            std::string cards;
            // Joins the cards with single spaces, as CardText::Format does, so that both sides can
            // be compared as strings.
            for (const auto& c : doc[k]["cards"]) {
                if (!cards.empty()) cards += ' ';
                cards += c.get<std::string>();
            }
            EXPECT_EQ(cards, CardText::Format(advice[k].second));
            // Stops here when the lengths differ, because the loop below uses one index for both
            // lists.
            ASSERT_EQ(doc[k]["positions"].size(), doc[k]["cards"].size());
            // Each position must lead back to the dealt card that is printed at the same place in
            // the list.
            for (std::size_t p = 0; p < doc[k]["positions"].size(); ++p)
                EXPECT_EQ(CardText::Format(*deals[i][doc[k]["positions"][p].get<std::size_t>()]), doc[k]["cards"][p]);
        }
    }
    // Without this check, output that ended early would pass, since the loop compares only the
    // lines it finds.
    EXPECT_EQ(i, deals.size());

    // The same deals through final: one line each, in order.
    const Result finals = RunAnalyze({"final", "--batch"}, input);
    ASSERT_EQ(finals.status, 0);
    std::istringstream flines(finals.out);
    // The counter is reused and must start again at the first deal.
    i = 0;
    for (std::string line; std::getline(flines, line); ++i)
        EXPECT_EQ(nlohmann::json::parse(line)["rank"], static_cast<int>(deals[i].GetHandRankAfterDraw()));
    EXPECT_EQ(i, deals.size());
}
