/*
 * Holds three places to one catalogue of remote values: the game's own getters, the console's
 * check and the table in the player's guide. The fixture tests read the game through kGameValue, a
 * map from key to getter, and put values in through the test world's cloud, a fetch and a settle.
 * The game's values sit behind static calls, so they are reset before a test relies on them. The
 * last test needs only the source tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "contract/RemoteValues.h"
#include "player/MyRemoteConfig.h"
#include "server/ConsoleRemoteValues.h"
#include "tests/player/PlayerTestWorld.h"

namespace {

using nlohmann::json;
using server::RemoteValueCatalogue;
using server::RemoteValueType;

// What the game holds for each key, read back through its own getters.
const std::map<std::string, std::function<json()>> kGameValue = {
    {"ad_watch_free_coins", [] { return json(MyRemoteConfig::AdWatchFreeCoins()); }},
    {"free_spin_cooldown_hours", [] { return json(MyRemoteConfig::FreeSpinCooldownHours()); }},
    {"store_more_coins_percent", [] { return json(MyRemoteConfig::StoreMoreCoinsPercent()); }},
    {"allow_ad_watch", [] { return json(MyRemoteConfig::AllowAdWatch()); }},
    {"allow_free_spins", [] { return json(MyRemoteConfig::AllowFreeSpins()); }},
    {"starting_coins", [] { return json(MyRemoteConfig::StartingCoins()); }},
    {"micropack_coins", [] { return json(MyRemoteConfig::MicroPackCoins()); }},
    {"micropack_sku", [] { return json(MyRemoteConfig::MicroPackSKUAndPrice()); }},
    {"ad_cooldown_minutes", [] { return json(MyRemoteConfig::AdCooldownMinutes()); }},
    {"no_ad_free_coins", [] { return json(MyRemoteConfig::NoAdFreeCoins()); }},
    {"allow_free_coins", [] { return json(MyRemoteConfig::AllowFreeCoins()); }},
    {"no_ad_free_coins_cooldown_minutes", [] { return json(MyRemoteConfig::NoAdFreeCoinsCooldownMinutes()); }},
};

// The order of the branches matters: is_number is also true for integers, so the integer case must
// come first or 5 would be sent as a double. What is left must be text, since get throws on
// another type.
engine::ConfigValue Typed(const json& value) {
    if (value.is_boolean()) return engine::ConfigValue(value.get<bool>());
    if (value.is_number_integer()) return engine::ConfigValue(value.get<std::int64_t>());
    if (value.is_number()) return engine::ConfigValue(value.get<double>());
    return engine::ConfigValue(value.get<std::string>());
}

// The values at the edges of a key's range that the console must accept.
std::vector<json> Edges(const server::RemoteValueSpec& spec) {
    switch (spec.Type) {
        case RemoteValueType::Boolean: return {false, true};
        case RemoteValueType::Text:
            // For text the range is a length: 3 to 5 would give "aaa" and "99999".
            return {std::string(static_cast<std::size_t>(spec.Min), 'a'),
                    std::string(static_cast<std::size_t>(spec.Max), '9')};
        case RemoteValueType::Integer:
            return {static_cast<std::int64_t>(spec.Min), static_cast<std::int64_t>(spec.Max)};
        // The midpoint is tried as well because it may be a fraction, as 0.5 between 0 and 1.
        case RemoteValueType::Double: return {spec.Min, spec.Max, (spec.Min + spec.Max) / 2};
    }
    // Reached only by a type outside the cases; the caller's loop then has nothing to try.
    return {};
}

class RemoteValuesTest : public PlayerTestWorld {};

}  // namespace

// Both lists are sorted because their order is free, and compared whole, so a key missing, extra
// or doubled on one side shows.
TEST_F(RemoteValuesTest, TheGameAppliesExactlyTheCataloguedKeysAndStartsFromTheirInitialValues) {
    std::vector<std::string> catalogued;
    for (const auto& spec : RemoteValueCatalogue()) catalogued.push_back(spec.Key);
    auto applied = MyRemoteConfig::AppliedKeys();
    std::sort(catalogued.begin(), catalogued.end());
    std::sort(applied.begin(), applied.end());
    EXPECT_EQ(applied, catalogued);

    // Drops what an earlier fetch applied, so that the getters give their starting values.
    MyRemoteConfig::ResetForTests();
    for (const auto& spec : RemoteValueCatalogue()) {
        // Stops at a key without a getter, for which at would throw.
        ASSERT_TRUE(kGameValue.count(spec.Key)) << spec.Key;
        EXPECT_EQ(kGameValue.at(spec.Key)(), spec.Initial) << spec.Key;
    }
    json normalised;
    EXPECT_TRUE(server::ConsoleRemoteValues::Check(server::ConsoleRemoteValues::InitialSet(), normalised).empty());
}

TEST_F(RemoteValuesTest, EverySetTheConsoleAcceptsAtARangesEdgeTheGameAppliesWhole) {
    for (const auto& spec : RemoteValueCatalogue()) {
        for (const json& edge : Edges(spec)) {
            // One key at a time leaves its initial value, so a failure points at that key and that
            // edge.
            json set = server::ConsoleRemoteValues::InitialSet();
            set[spec.Key] = edge;
            json normalised;
            const auto problems = server::ConsoleRemoteValues::Check(set, normalised);
            // The message is built only on failure, when problems has a first entry to read.
            ASSERT_TRUE(problems.empty()) << spec.Key << "=" << edge << ": " << problems.begin()->second;

            // A value or log line left from the round before could hide a key the game did not
            // apply this time.
            MyRemoteConfig::ResetForTests();
            log->Clear();
            cloud->ServerValues.clear();
            // The console's normalised form is what gets sent, so the getter is compared with that
            // form below, not with the edge.
            for (const auto& [key, value] : normalised.items()) cloud->ServerValues[key] = Typed(value);
            Helpers::FetchRemoteConfig();
            Settle();
            for (const auto& line : log->Texts())
                EXPECT_EQ(line.find("stopped at key"), std::string::npos) << spec.Key << "=" << edge << ": " << line;
            EXPECT_EQ(kGameValue.at(spec.Key)(), normalised[spec.Key]) << spec.Key << "=" << edge;
        }
    }
}

// The table in docs/PLAYER.md is the catalogue, row for row.
TEST(RemoteValuesDoc, ThePlayersGuideListsTheCatalogue) {
    std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/docs/PLAYER.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    std::vector<std::string> rows;
    // The lookahead leaves the closing newline for the next match, which needs it as its start;
    // consuming it would skip every second row. The first cell must be a backticked name of
    // lower-case letters and underscores, which keeps heading and rule lines out.
    const std::regex row(R"(\n\| `([a-z_]+)` \| ([a-z]+) \| ([^|]*) \| ([^|]*) \| ([^|\n]*) \|(?=\n))");
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str() + " | " + (*it)[2].str() + " | " + (*it)[3].str() + " | " + (*it)[4].str() +
                       " | " + (*it)[5].str());
    std::vector<std::string> expected;
    for (const auto& spec : RemoteValueCatalogue()) {
        // Bounds are held as doubles; the cast makes 1.0 come out as "1", the way the guide writes
        // it.
        const auto number = [](double v) { return json(static_cast<std::int64_t>(v)).dump(); };
        std::string range = "true or false";
        if (spec.Type == RemoteValueType::Text)
            range = number(spec.Min) + " to " + number(spec.Max) + " characters of `" + spec.Pattern + "`";
        else if (spec.Type != RemoteValueType::Boolean)
            range = number(spec.Min) + " to " + number(spec.Max);
        expected.push_back(spec.Key + " | " + server::RemoteValueTypeName(spec.Type) + " | " + range + " | `" +
                           spec.Initial.dump() + "` | " + spec.Description);
    }
    // Order counts here. A guide that cannot be opened gives no rows and so fails against a
    // catalogue that has entries.
    EXPECT_EQ(rows, expected);
}
