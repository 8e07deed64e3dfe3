// The seeded 200-hand coach session (tests/scripts/coach_practice_200.script)
// through the real executable: the history keeps every hand with values the
// analyzer reproduces, the session panel agrees with it, the review lists the
// mistakes costliest first, a replay deals the same cards and the drills deal
// only what they promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../analysis/AnalyzeRun.h"
#include "coach/CoachState.h"
#include "coach/DealPicker.h"

namespace {

using Fields = std::map<std::string, std::string>;

// "id=3 mode=\"3 Minutes\" ..." into its fields.
Fields ParseRow(const std::string& line) {
    // Goes from one equals sign to the next. In id=3 mode="3 Minutes" the first value ends at the
    // space, while the second runs to its closing quote and so keeps the space inside it.
    Fields f;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::string value;
        std::size_t end;
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            end = line.find('"', eq + 2);
            value = line.substr(eq + 2, end - eq - 2);
            // Steps from the closing quote to the separator behind it, so both branches leave
            // `end` on the separator and the next key starts one further on.
            ++end;
        } else {
            end = line.find(' ', eq + 1);
            // The last field of a row has no space after it and ends with the line.
            if (end == std::string::npos) end = line.size();
            value = line.substr(eq + 1, end - eq - 1);
        }
        f[key] = value;
        i = end + 1;
    }
    return f;
}

coach::DealtCodes Cards(const std::string& commaList) {
    coach::DealtCodes out{};
    // Codes are two characters and a comma, so card i starts at i * 3: the third card is at
    // character 6. The list must hold five valid codes, because the parsed result is dereferenced
    // directly.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = *analysis::CardCode::FromText(commaList.substr(i * 3, 2));
    return out;
}

std::string SpacedCards(const std::string& commaList) {
    std::string s = commaList;
    for (char& c : s)
        if (c == ',') c = ' ';
    return s;
}

class CoachSession : public ::testing::Test {
protected:
    // The executable runs once for the whole suite; its exit status, output lines and the script's
    // deals go into statics that the tests below only read.
    static void SetUpTestSuite() {
        const std::string script = std::string(VANTOREL_SOURCE_DIR) + "/tests/scripts/coach_practice_200.script";
        const std::string command =
            std::string(VANTOREL_BINARY_DIR) + "/app/game/vantorel --headless --script " + script;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        std::string out;
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        // Closing the pipe waits for the program to end and returns its status, which the first
        // test requires to be 0.
        sStatus = ::pclose(pipe);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) sLines.push_back(line);
        std::ifstream source(script);
        for (std::string line; std::getline(source, line);)
            if (line.rfind("# hand ", 0) == 0) sDeals.push_back(line.substr(line.find(": ") + 2, 14));
    }

    // The rows of the n-th `history` block of the output.
    static std::vector<Fields> Block(int n) {
        // A block is an unbroken run of lines starting with id=, counted from 0, and any other
        // line ends it. A history that prints no rows therefore takes no number. In this session
        // block 0 is the 200 hands, 1 the replay, 2 the drill and 3 the tough deals.
        std::vector<Fields> rows;
        int block = -1;
        bool inBlock = false;
        for (const auto& line : sLines) {
            const bool row = line.rfind("id=", 0) == 0;
            if (row && !inBlock) ++block;
            inBlock = row;
            if (row && block == n) rows.push_back(ParseRow(line));
        }
        return rows;
    }
    // Returns the rest of the first line that starts with the prefix. The result is also empty
    // when no line does, so comparing it with a real value catches that case.
    static std::string LineAfter(const std::string& prefix) {
        for (const auto& line : sLines)
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        return {};
    }

    static inline int sStatus = -1;
    static inline std::vector<std::string> sLines;
    static inline std::vector<std::string> sDeals;
};

TEST_F(CoachSession, EveryHandIsRecordedWithValuesTheAnalyzerReproduces) {
    ASSERT_EQ(sStatus, 0);
    const auto rows = Block(0);
    ASSERT_EQ(rows.size(), 200u);
    ASSERT_EQ(sDeals.size(), 200u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Fields& r = rows[i];
        EXPECT_EQ(r.at("id"), std::to_string(i + 1));
        EXPECT_EQ(SpacedCards(r.at("dealt")), sDeals[i]) << "the script was made for other deals; regenerate it";
        // The analyzer works the hand out again from the dealt cards alone, independently of the
        // values the game recorded.
        const AnalyzeResult ev = Analyze({"ev", "--json", SpacedCards(r.at("dealt"))});
        ASSERT_EQ(ev.status, 0) << ev.err;
        const auto holds = nlohmann::json::parse(ev.out).at("holds");
        // Stays empty when none of the analyzer's holds equals the recorded one, and the
        // comparison below then fails. A hold of no cards is written as "-" in the history.
        std::string held;
        for (const auto& h : holds) {
            std::string cards;
            for (const auto& c : h.at("cards")) cards += (cards.empty() ? "" : ",") + c.get<std::string>();
            if ((cards.empty() ? "-" : cards) == r.at("hold")) held = coach::FixedText(h.at("ev").get<double>(), 6);
        }
        EXPECT_EQ(held, r.at("ev")) << i;
        // The first hold is taken as the best, so this also relies on the analyzer listing its
        // holds from best to worst. Values are compared as text with six decimals, the form used
        // in the history.
        EXPECT_EQ(coach::FixedText(holds[0].at("ev").get<double>(), 6), r.at("best_ev")) << i;
        // Every seventh hand is weak on purpose.
        if (i % 7 == 3) {
            // These are ids 4, 11, 18 and so on. Differing texts mean the chosen hold was worse
            // than the best one by enough to show in six decimals.
            EXPECT_NE(r.at("ev"), r.at("best_ev")) << i;
        }
    }
}

TEST_F(CoachSession, ThePanelAgreesWithTheHistory) {
    const auto rows = Block(0);
    int mistakes = 0;
    double cost = 0;
    for (const auto& r : rows) {
        // A mistake is a row whose two recorded values differ as text; the comparison adds 1 or 0.
        mistakes += r.at("ev") != r.at("best_ev");
        cost += std::stod(r.at("cost"));
    }
    EXPECT_EQ(LineAfter("Hands "), "200");
    EXPECT_EQ(LineAfter("Mistakes "), std::to_string(mistakes));
    // With 200 hands, the share of right holds in percent is the number of right holds divided by
    // 2: 29 mistakes would give 85.5.
    EXPECT_EQ(LineAfter("Accuracy "), coach::FixedText((200.0 - mistakes) / 2, 1) + " %");
    EXPECT_EQ(LineAfter("Given up "), coach::FixedText(cost, 2) + " coins");
    // The tip showed exact values (the first tip of the session).
    EXPECT_EQ(LineAfter("HAND HELD:(EV +").empty(), false);
}

TEST_F(CoachSession, TheReviewListsTheCostliestFirstAndAReplayDealsTheSameCards) {
    auto rows = Block(0);
    std::vector<double> costs;
    for (const auto& r : rows) costs.push_back(std::stod(r.at("cost")));
    // Sorting through reverse iterators puts the largest cost first.
    std::sort(costs.rbegin(), costs.rend());
    std::vector<double> listed;
    for (const auto& line : sLines)
        if (line.rfind("Cost ", 0) == 0) listed.push_back(std::stod(line.substr(5)));
    ASSERT_GE(listed.size(), 3u);
    // Just the first three entries are compared, as texts with two decimals, so tiny
    // floating-point differences do not matter.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(coach::FixedText(listed[i], 2), coach::FixedText(costs[i], 2));

    const auto replay = Block(1);
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_EQ(replay[0].at("deal"), "replay");
    // The costliest mistake, ties to the newest.
    std::string top;
    // Starting below zero lets even a mistake that cost nothing be chosen. The test with >= lets a
    // later row of equal cost replace an earlier one, and rows are in id order, so ties go to the
    // newest.
    double best = -1;
    for (const auto& r : rows)
        if (std::stod(r.at("cost")) >= best && r.at("ev") != r.at("best_ev"))
            best = std::stod(r.at("cost")), top = r.at("dealt");
    EXPECT_EQ(replay[0].at("dealt"), top);
}

TEST_F(CoachSession, DrillsDealWhatTheyPromise) {
    const coach::Coach& exact = coach::CoachState::WaitForTables();
    const coach::DealFilters filters(exact);
    std::set<coach::Situation> situations;
    // The replay was played before the drill, so a mistake made in it counts as a situation to
    // practise just like one from the main session.
    for (int block : {0, 1})
        for (const auto& r : Block(block)) {
            if (r.at("ev") == r.at("best_ev")) continue;
            coach::Situation s{};
            // The history stores rank names, so each name is turned back into its rank by
            // comparing it with all of them.
            for (HandRank rank : AllHandRanks) {
                if (HandRankName(rank) == r.at("best")) s.best = rank;
                if (HandRankName(rank) == r.at("held")) s.held = rank;
            }
            // The set keeps one entry for mistakes that share the same best and held ranks.
            situations.insert(s);
        }
    const auto drill = Block(2);
    ASSERT_EQ(drill.size(), 20u);
    int drilled = 0;
    for (const auto& r : drill) {
        EXPECT_EQ(r.at("mode"), "Practice");
        // A drill may mix in ordinary hands, but these must be marked as shuffled; at least half
        // of the 20 have to be real drill deals.
        if (r.at("deal") != "drill") {
            EXPECT_EQ(r.at("deal"), "shuffle");
            continue;
        }
        ++drilled;
        EXPECT_TRUE(filters.Poses(Cards(r.at("dealt")), situations)) << r.at("dealt");
    }
    EXPECT_GE(drilled, 10);
    const auto tough = Block(3);
    ASSERT_EQ(tough.size(), 5u);
    // Unlike the drill, this mode allows no ordinary hands in between: all five rows must be
    // marked tough and pass the filter.
    for (const auto& r : tough) {
        EXPECT_EQ(r.at("deal"), "tough");
        EXPECT_TRUE(filters.IsTough(Cards(r.at("dealt")))) << r.at("dealt");
    }
}

}  // namespace
