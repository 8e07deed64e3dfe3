// The ev and game commands of vantorel-analyze, run in process.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AnalyzeRun.h"

using Result = AnalyzeResult;

// Five cards can be held in 2 to the power 5 = 32 ways. The loop goes through them once to check
// that values never rise, that one hold alone is the advice and that no set of positions appears
// twice.
TEST(EvCommand, JsonListsAll32HoldsBestFirst) {
    Result r = Analyze({"ev", "--json", "Tc", "Td", "Jh", "Qs", "Kc"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    const auto& holds = doc.at("holds");
    ASSERT_EQ(holds.size(), 32U);
    // T-J-Q-K with either ten: two best holds, in the advisor's option order,
    // and the advice is the first of them.
    EXPECT_EQ(holds[0].at("positions"), nlohmann::json::parse("[0,2,3,4]"));
    EXPECT_EQ(holds[0].at("cards"), nlohmann::json::parse(R"(["Tc","Jh","Qs","Kc"])"));
    EXPECT_EQ(holds[1].at("positions"), nlohmann::json::parse("[1,2,3,4]"));
    EXPECT_TRUE(holds[0].at("best") && holds[1].at("best"));
    EXPECT_FALSE(holds[2].at("best"));
    EXPECT_TRUE(holds[0].at("advice"));
    int advice = 0;
    // Starts far above the values expected here, so that the first comparison passes.
    double previous = 1e9;
    std::set<std::string> seen;
    for (const auto& h : holds) {
        advice += h.at("advice").get<bool>() ? 1 : 0;
        double ev = h.at("ev");
        EXPECT_LE(ev, previous);
        previous = ev;
        EXPECT_EQ(h.at("positions").size(), h.at("cards").size());
        seen.insert(h.at("positions").dump());
    }
    EXPECT_EQ(advice, 1);
    EXPECT_EQ(seen.size(), 32U);
    // With Tc Jh Qs Kc held, 47 cards can come. Four nines and four aces complete a straight
    // paying 4, and nine jacks, queens or kings make a pair paying 1, so the value is (32 + 9) /
    // 47 = 0.872340.
    EXPECT_NEAR(holds[0].at("ev").get<double>(), 41.0 / 47.0, 5e-7);
    // Six decimals, as printed.
    EXPECT_NE(r.out.find("\"ev\":0.872340,"), std::string::npos);
    EXPECT_NE(r.out.find("\"positions\":[],\"cards\":[],"), std::string::npos) << "the discard-all hold";
}

TEST(EvCommand, TextMarksBestAndAdvice) {
    Result r = Analyze({"ev", "Js", "Qs", "Ks", "2h", "7d"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Best and advice stand on the same row because the advisor and the exact values agree on this
    // hand.
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex(R"(\n 1  1\.532840  Js Qs Ks +best  advice  3 to Straight Flush\n)")))
        << r.out;
    EXPECT_NE(r.out.find("(discard all)"), std::string::npos);
    EXPECT_NE(r.out.find("a best hold"), std::string::npos);
    EXPECT_TRUE(r.err.empty());

    // Three to a royal beats the advisor's four to a flush.
    Result weak = Analyze({"ev", "9c", "Jd", "Qc", "Kc", "Ac"});
    ASSERT_EQ(weak.status, 0);
    // Of the 47 cards that can replace Jd, nine clubs complete the flush for 6 and nine queens,
    // kings or aces give a pair for 1: (54 + 9) / 47 = 1.340426. The row above is worth 1.369103,
    // and the difference is the 0.028677 given up.
    EXPECT_TRUE(std::regex_search(
        weak.out,
        std::regex(
            R"(\n 1  1\.369103  Qc Kc Ac +best +3 to Straight Flush\n 2  1\.340426  9c Qc Kc Ac +advice +4 to Flush\n)")))
        << weak.out;
    EXPECT_NE(weak.out.find("4 to Flush (FourToFlush), gives up 0.028677 per unit bet"), std::string::npos) << weak.out;
}

// The deal already holds four kings, so no draw can change the best value: it equals the pay for
// four of a kind, the third number of the pay table. The default pays 25, and the table passed
// here pays 40.
TEST(EvCommand, OtherPayTablesChangeTheValues) {
    Result nineSix = Analyze({"ev", "--json", "Kh", "Kd", "Ks", "Kc", "9h"});
    Result tenPlay = Analyze({"ev", "--json", "--pay", "800,50,40,9,6,4,3,2,1", "Kh", "Kd", "Ks", "Kc", "9h"});
    ASSERT_EQ(nineSix.status, 0);
    ASSERT_EQ(tenPlay.status, 0) << tenPlay.err;
    EXPECT_EQ(nlohmann::json::parse(nineSix.out)["holds"][0]["ev"], 25.0);
    EXPECT_EQ(nlohmann::json::parse(tenPlay.out)["holds"][0]["ev"], 40.0);
}

TEST(EvCommand, BatchWritesOneDocumentPerLineAndGoesOnAfterErrors) {
    // The second line repeats Js and the third is blank; both give an error document in their
    // place, so output lines still match input lines. The last line shows that commas separate
    // cards as well as spaces. Two bad lines are enough for status 2, though the others were
    // answered.
    Result r = Analyze({"ev", "--batch"}, "Js Qs Ks 2h 7d\nJs Js Qs Ks 2h\n\nAc,Ad,Ah,As,2c\n");
    EXPECT_EQ(r.status, 2);
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> docs;
    for (std::string line; std::getline(lines, line);) docs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(docs.size(), 4U);
    EXPECT_EQ(docs[0]["holds"].size(), 32U);
    EXPECT_NE(docs[1]["error"].get<std::string>().find("Js"), std::string::npos);
    EXPECT_TRUE(docs[2].contains("error"));
    EXPECT_EQ(docs[3]["holds"][0]["ev"], 25.0);
    EXPECT_NE(r.err.find("2 of 4 lines"), std::string::npos);
}

// Each case must end with status 2, an empty standard output and an error text containing the
// fragment, usually the offending word itself.
TEST(EvCommand, BadInputNamesTheProblemAndPrintsNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    const Case cases[] = {
        {{"ev", "Js", "Qs", "Ks", "2h"}, "too few"},
        {{"ev", "Js", "Qs", "Ks", "2h", "7d", "8d"}, "too many"},
        {{"ev", "Js", "Qs", "Ks", "2h", "7x"}, "7x"},
        {{"ev", "Js", "Qs", "Ks", "2h", "Js"}, "Js"},
        {{"ev", "--pay", "800,50,25", "Js", "Qs", "Ks", "2h", "7d"}, "got 3"},
        {{"ev", "--pay", "800,50,25,9,6,4,3,2,one", "Js", "Qs", "Ks", "2h", "7d"}, "'one'"},
        {{"ev", "--pay"}, "needs a value"},
        {{"game", "--threads", "0"}, "\"0\""},
        {{"game", "--threads", "four"}, "\"four\""},
        {{"game", "--pay", "-800,50,25,9,6,4,3,2,1"}, "'-800'"},
        {{"game", "Js"}, "no cards"},
        {{"game", "--batch", "--pay", "800,50,25,8,5,4,3,2,1"}, "one per line"},
    };
    for (const Case& c : cases) {
        Result r = Analyze(c.args);
        // The second argument labels a failed check, so each case needs at least two arguments.
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    }
}

TEST(GameCommand, JsonReportsTheWholeGame) {
    Result r = Analyze({"game", "--json", "--threads", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_NEAR(doc.at("optimal_return").get<double>(), 0.995439, 5e-7);
    // The fraction is compared as text, which catches an error too small to show in the six
    // decimals above.
    EXPECT_EQ(doc.at("optimal_return_exact"), "1653526326983/1661102543100");
    // 2598960 is the number of ways to choose 5 cards from 52. The final-hand counts below are far
    // larger because they cover outcomes after the draw.
    EXPECT_EQ(doc.at("deals"), 2598960);
    EXPECT_EQ(doc.at("tied_deals"), 876);
    EXPECT_EQ(doc.at("final_hands").at("RoyalStraightFlush"), 493512264);
    EXPECT_EQ(doc.at("final_hands").at("Garbage"), 10872274993896);
    EXPECT_EQ(doc.at("final_hands").size(), 10U);
    // The advice agrees with the best hold in over 99 percent of cases but not in all, so its
    // return must be lower and its loss above zero.
    EXPECT_LT(doc.at("advice_return").get<double>(), doc.at("optimal_return").get<double>());
    EXPECT_GT(doc.at("advice_agreement").get<double>(), 0.99);
    EXPECT_GT(doc.at("advice_loss_per_1000").get<double>(), 0.0);
    EXPECT_GT(doc.at("seconds").get<double>(), 0.0);
    for (const char* key : {"optimal_return", "advice_return", "advice_agreement", "advice_loss_per_1000", "tied_deals",
                            "final_hands", "deals", "seconds"})
        EXPECT_TRUE(doc.contains(key)) << key;
}

TEST(GameCommand, BatchSolvesOnePayTablePerLine) {
    // In this command a blank line stands for the default pay table: the second document has the
    // same exact fraction as the test above. The last line has eight pays instead of nine, which
    // gives an error document and status 2.
    Result r = Analyze({"game", "--batch", "--threads", "4"}, "800,50,25,8,5,4,3,2,1\n\n800,50,25,9,5,4,3,2\n");
    EXPECT_EQ(r.status, 2);
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> docs;
    for (std::string line; std::getline(lines, line);) docs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(docs.size(), 3U);
    // The expected value is written to five decimals, hence a wider tolerance than for the
    // six-decimal figures.
    EXPECT_NEAR(docs[0].at("optimal_return").get<double>(), 0.97298, 5e-6);
    EXPECT_EQ(docs[1].at("optimal_return_exact"), "1653526326983/1661102543100");
    EXPECT_NE(docs[2].at("error").get<std::string>().find("got 8"), std::string::npos);
}

TEST(GameCommand, PayTableAndText) {
    // Full house and flush pay 8 and 5 here instead of 9 and 6, which lowers the return from
    // 0.995439 to 0.972984.
    Result r = Analyze({"game", "--pay", "800,50,25,8,5,4,3,2,1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("0.972984"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Royal Straight Flush"), std::string::npos);
    // Deals that differ only by a renaming of suits are worth the same, and the 2598960 deals fall
    // into 134,459 such classes.
    EXPECT_NE(r.out.find("134,459 suit classes"), std::string::npos);
}
