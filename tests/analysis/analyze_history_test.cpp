// The history command of vantorel-analyze over a small recorded history.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../coach/CoachFixture.h"
#include "AnalyzeRun.h"
#include "analysis/EvText.h"
#include "coach/HistoryDb.h"

namespace {

namespace fs = std::filesystem;

using Result = AnalyzeResult;
using coach::testing::Deal;

// Gives each test a new database of five hands with the same deal. The expected figures follow
// from it: three mistakes out of five, with bets of 1.25, 25 and 5.
class HistoryCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side off each other's file.
        mFile = fs::temp_directory_path() / ("vantorel-analyze-history-" + std::to_string(::getpid()) + ".sqlite");
        // Leftover rows from an earlier run would change every count.
        Clean();
        // Local to SetUp, so the database is closed before a test runs the command on the file.
        coach::HistoryDb db(mFile);
        // Three lone kings instead of the suited three, at growing bets, and two good holds.
        const double bets[] = {1.25, 25, 5, 1.25, 1.25};
        for (int i = 0; i < 5; ++i) {
            coach::HandRecord r;
            // The minute follows the index, 07:20 to 07:24, which lets a test tell the hands apart
            // by time.
            r.time = "2026-12-24T07:2" + std::to_string(i) + ":00";
            r.mode = "Practice";
            r.bet = bets[i];
            r.dealt = Deal("Js Qs Ks 2h 7d");
            // Bits count from the first dealt card: 0b00100 is Ks alone, 0b00111 is Js Qs Ks.
            r.hold = i < 3 ? 0b00100 : 0b00111;
            r.final = r.dealt;
            r.judgement = coach::testing::SharedCoach().Judge(r.dealt, r.hold);
            db.Record(r);
        }
    }
    void TearDown() override { Clean(); }
    void Clean() {
        // SQLite can keep a write-ahead log and its index beside the database; one left behind
        // must not meet a new file of the same name. Removing a file that does not exist is no
        // error here.
        for (const char* extra : {"", "-wal", "-shm"}) fs::remove(mFile.string() + extra);
    }
    fs::path mFile;
};

TEST_F(HistoryCommand, JsonSummaryAndWorstHands) {
    const Result r = Analyze({"history", "--json", "--db", mFile.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("hands"), 5);
    EXPECT_EQ(doc.at("optimal"), 2);
    // Two best holds out of five hands.
    EXPECT_DOUBLE_EQ(doc.at("accuracy").get<double>(), 0.4);
    // The lone king gives up 1.532840 - 0.435511 per coin bet.
    const double lost = 1.532840 - 0.435511;
    // Only the three mistakes count: 1.25 + 25 + 5 = 31.25 coins bet.
    EXPECT_NEAR(doc.at("given_up").get<double>(), lost * 31.25, 1e-4);
    // The three mistakes share the held and the best rank, so they form one situation.
    ASSERT_EQ(doc.at("situations").size(), 1u);
    EXPECT_EQ(doc.at("situations")[0].at("held").at("name"), "KOnly");
    EXPECT_EQ(doc.at("situations")[0].at("mistakes"), 3);
    const auto& worst = doc.at("worst");
    // Ordered by coins lost. The loss per coin is the same for all three, so the larger bet comes
    // first, and the two good holds are not listed.
    ASSERT_EQ(worst.size(), 3u);
    EXPECT_EQ(worst[0].at("bet"), 25);
    EXPECT_EQ(worst[1].at("bet"), 5);
    EXPECT_EQ(worst[0].at("hold"), nlohmann::json::parse(R"(["Ks"])"));
    EXPECT_EQ(worst[0].at("best_hold"), nlohmann::json::parse(R"(["Js","Qs","Ks"])"));
    EXPECT_NEAR(worst[0].at("ev").get<double>(), 0.435511, 1e-6);
}

// Hands of another pay table and hands played after a hint are reported apart.
TEST_F(HistoryCommand, PerPayTableAndHintedHands) {
    {
        // The inner scope closes the database before the command reads it.
        coach::HistoryDb db(mFile);
        coach::HandRecord r;
        r.time = "2026-12-24T08:00:00";
        r.mode = "Practice";
        r.bet = 1.25;
        r.pay = "8/5";
        // The hold is a mistake on purpose: if it were judged, the accuracy would fall from 2/5 to
        // 2/6.
        r.hinted = true;
        r.dealt = Deal("Js Qs Ks 2h 7d");
        r.hold = 0b00100;
        r.final = r.dealt;
        r.judgement = coach::testing::SharedCoach().Judge(r.dealt, r.hold);
        ASSERT_TRUE(db.Record(r));
    }
    const Result json = Analyze({"history", "--json", "--db", mFile.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc.at("hands"), 6);
    EXPECT_EQ(doc.at("hinted"), 1);
    EXPECT_DOUBLE_EQ(doc.at("accuracy").get<double>(), 0.4);  // the hinted hand is not judged
    const auto& tables = doc.at("tables");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].at("pay"), "8/5");
    EXPECT_EQ(tables[0].at("hands"), 1);
    // The hand is counted for its table but not judged.
    EXPECT_EQ(tables[0].at("judged"), 0);
    EXPECT_EQ(tables[1].at("pay"), "9/6");
    EXPECT_EQ(tables[1].at("hands"), 5);
    const Result text = Analyze({"history", "--db", mFile.string()});
    EXPECT_NE(text.out.find("Hints:      1 hands played after a hint"), std::string::npos) << text.out;
    // With no judged hand there is nothing to divide by; the line reads 100 % and no coins lost.
    EXPECT_NE(text.out.find("By pay table:\n  8/5: 1 hands, 100.00 % at the best exact value, 0.00 coins given up"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  9/6: 5 hands, 40.00 % at the best exact value"), std::string::npos) << text.out;
}

TEST_F(HistoryCommand, TextNamesTheWorstSituation) {
    // With a single hand to list, it is the one at bet 25, recorded second: hence #2 and 07:21.
    const Result r = Analyze({"history", "--db", mFile.string(), "--limit", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Hands:      5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Accuracy:   40.00 %"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("held King only (KOnly) where 3 to Straight Flush (ThreeToStraightFlushType1) was best"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("#2 2026-12-24T07:21:00  Js Qs Ks 2h 7d  held Ks (EV 0.4355), best Js,Qs,Ks (EV 1.5328)"),
              std::string::npos)
        << r.out;
}

TEST_F(HistoryCommand, AMissingFileOrBadOptionIsAnInputError) {
    EXPECT_EQ(Analyze({"history", "--db", mFile.string() + ".none"}).status, 2);
    EXPECT_EQ(Analyze({"history", "--db", mFile.string(), "--limit", "x"}).status, 2);
    // SQLite creates a missing database when it opens one by default, so this checks that the
    // failed read left no file behind.
    EXPECT_FALSE(fs::exists(mFile.string() + ".none"));
}

}  // namespace

// A bet of hundreds of digits (a hand-edited history) prints whole in the text
// report, the same on every run: never cut short, never stray bytes.
TEST(HistoryCommandHugeBet, PrintsEveryDigitTheSameEachRun) {
    // A file of its own, apart from the fixture's five hands.
    const fs::path file = fs::temp_directory_path() / ("vantorel-huge-bet-" + std::to_string(::getpid()) + ".sqlite");
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
    {
        coach::HistoryDb db(file);
        coach::HandRecord r;
        r.time = "2026-12-24T07:20:00";
        r.mode = "Practice";
        // Written out, this bet has 301 digits.
        r.bet = 1e300;
        r.dealt = Deal("Js Qs Ks 2h 7d");
        r.hold = 0b00100;
        r.final = r.dealt;
        r.judgement = coach::testing::SharedCoach().Judge(r.dealt, r.hold);
        ASSERT_TRUE(db.Record(r));
    }
    const Result first = Analyze({"history", "--db", file.string()});
    // Stray bytes from memory could differ between runs, so the same report is made twice and
    // compared.
    const Result second = Analyze({"history", "--db", file.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Room for the 301 digits and the closing zero.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", 1e300);
    const std::string bet = std::string("at bet ") + digits + "\n";
    // Checks the test's own expectation first: 7 characters, 301 digits and a line break make 309.
    ASSERT_GT(bet.size(), 300u);
    const std::size_t at = first.out.find(bet);
    ASSERT_NE(at, std::string::npos) << first.out;
    // The cost before it, in full too: "<301 digits>.00 coins".
    const std::size_t coins = first.out.rfind(" coins ", at);
    // Steps back from " coins " over digits and points to the first character of the number. The
    // full cost has 301 digits and ".00", 304 characters.
    const std::size_t start = first.out.find_last_not_of("0123456789.", coins - 1) + 1;
    EXPECT_GT(coins - start, 300u) << first.out.substr(start, coins - start);
    // Only line breaks and printable ASCII may appear.
    for (const char c : first.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(c);
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
}

// Values no hold can have (a hand-edited history) leave the row unread and never
// overflow a text: kept as found by the sanitizer build.
TEST(HistoryHostileValues, RowsBeyondAnyHoldsValueAreSkippedAndTotalsPrintWhole) {
    EXPECT_EQ(analysis::EvText(std::numeric_limits<std::int64_t>::max(), 4), "1202573510009.8212");
    const fs::path file = fs::temp_directory_path() / ("vantorel-hostile-values-" + std::to_string(::getpid()) + ".sqlite");
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
    {
        coach::HistoryDb db(file);
        // In the first pair, best minus hold is 2^64 - 1, which does not fit a signed 64-bit
        // number. The second pair is an ordinary row that must still be read beside it.
        for (const auto& [hold, best] : {std::pair{std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::max()},
                                         std::pair{std::int64_t{1}, std::int64_t{2}}}) {
            coach::HandRecord r;
            r.time = "2026-12-24T07:20:00";
            r.mode = "Practice";
            r.bet = 1;
            r.dealt = Deal("Js Qs Ks 2h 7d");
            r.final = r.dealt;
            r.judgement.holdValue = hold;
            r.judgement.bestValue = best;
            // Both rows are accepted on writing, so it is the reading below that leaves the first
            // one out.
            ASSERT_TRUE(db.Record(r));
        }
        const auto hands = db.Last(10);
        // Only the row with the values 1 and 2 comes back, from the latest hands and from the
        // worst hands alike.
        ASSERT_EQ(hands.size(), 1u);
        EXPECT_EQ(hands[0].judgement.bestValue, 2);
        EXPECT_EQ(db.WorstHands(10).size(), 1u);
    }
    const Result r = Analyze({"history", "--db", file.string()});
    // Either a normal report or a plain read error will do; what must not happen is a crash or a
    // failure without that message.
    EXPECT_TRUE(r.status == 0 || r.err.find("History: cannot read") != std::string::npos) << r.err;
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
}
