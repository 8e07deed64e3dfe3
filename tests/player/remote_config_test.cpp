/*
 * Checks how fetched values reach the game's settings, one key at a time in a fixed order, with a
 * log line for nearly each. A test configures the fake cloud, starts the fetch, lets it settle,
 * then reads the settings and the log. Two kinds of bad value behave differently: a missing or
 * unreadable one ends the handler at that key, while an out-of-range one is refused and the later
 * keys still apply. Settings are static, so what a key leaves behind stays until it is set again
 * or reset.
 */
#include <gtest/gtest.h>

#include <functional>

#include "player/MyRemoteConfig.h"
#include "player/PromotionError.h"
#include "tests/player/PlayerTestWorld.h"

namespace {
class RemoteConfigTest : public PlayerTestWorld {
protected:
    // Each value differs from its initial one, so a check can tell an applied key from an
    // untouched one. Entries under "remote." are what a successful fetch brings in, and those
    // under "active." are what was activated earlier. Tests that spoil a key do so after this
    // call, since it would overwrite their value.
    void ServeAll() {
        for (auto [k, v] :
             std::initializer_list<std::pair<const char*, const char*>>{{"ad_watch_free_coins", "150"},
                                                                        {"free_spin_cooldown_hours", "6.5"},
                                                                        {"store_more_coins_percent", "10"},
                                                                        {"allow_ad_watch", "false"},
                                                                        {"allow_free_spins", "false"},
                                                                        {"starting_coins", "250"},
                                                                        {"micropack_coins", "800"},
                                                                        {"micropack_sku", "text:micro_1.99"},
                                                                        {"ad_cooldown_minutes", "10"},
                                                                        {"no_ad_free_coins", "75"},
                                                                        {"allow_free_coins", "false"},
                                                                        {"no_ad_free_coins_cooldown_minutes", "7"}})
            cloud->Configure(std::string("remote.") + k, v);
    }
    // Smallest package first, which is also the order of the expected lists below.
    std::vector<int> Packages() {
        return {MyRemoteConfig::MiniPackageCoins(), MyRemoteConfig::StandardPackageCoins(),
                MyRemoteConfig::AdvancePackageCoins(), MyRemoteConfig::GoldPackageCoins()};
    }
};
}  // namespace

TEST_F(RemoteConfigTest, InitialValues) {
    EXPECT_EQ(MyRemoteConfig::AdWatchFreeCoins(), 100);
    EXPECT_EQ(MyRemoteConfig::FreeSpinCooldownHours(), 12);
    EXPECT_EQ(MyRemoteConfig::StoreMoreCoinsPercent(), 100);
    EXPECT_TRUE(MyRemoteConfig::AllowAdWatch());
    EXPECT_TRUE(MyRemoteConfig::AllowFreeSpins());
    EXPECT_EQ(MyRemoteConfig::StartingCoins(), 100);
    EXPECT_EQ(MyRemoteConfig::MicroPackCoins(), 1000);
    EXPECT_EQ(MyRemoteConfig::MicroPackSKUAndPrice(), "micro_0.99");
    EXPECT_EQ(MyRemoteConfig::AdCooldownMinutes(), 3.0f);
    EXPECT_EQ(MyRemoteConfig::NoAdFreeCoins(), 50.0f);
    EXPECT_TRUE(MyRemoteConfig::AllowFreeCoins());
    EXPECT_EQ(MyRemoteConfig::NoAdFreeCoinsCooldownMinutes(), 5.0f);
    // These already include the initial 100 percent extra: the base sizes 550, 1000, 2250 and
    // 12550, doubled.
    EXPECT_EQ(Packages(), (std::vector<int>{1100, 2000, 4500, 25100}));
}

// Each package is base * (1 + percent / 100): at 10 percent, 550 becomes 605 and 12550 becomes
// 13805. At 226 percent, 550 * 3.26 is exactly 1793 on paper, but 3.26 has no exact double, so the
// check for a whole result has to allow for rounding.
TEST_F(RemoteConfigTest, PromotionTable) {
    struct Case {
        double percent;
        std::vector<int> packages;
    } cases[] = {
        {0, {550, 1000, 2250, 12550}},
        {10, {605, 1100, 2475, 13805}},
        {100, {1100, 2000, 4500, 25100}},
        {226, {1793, 3260, 7335, 40913}},
    };
    for (const auto& c : cases) {
        MyRemoteConfig::SetStoreMoreCoinsPercent(c.percent);
        EXPECT_EQ(Packages(), c.packages) << c.percent;
    }
}

TEST_F(RemoteConfigTest, PromotionThatIsNotWholeFailsAtTheMiniPackage) {
    MyRemoteConfig::SetStoreMoreCoinsPercent(10);
    // 550 * 1.33 is 731.5, not a whole number of coins, so the first package already throws. The
    // percentage was stored before that and stays at 33, while the packages keep their sizes from
    // 10 percent.
    EXPECT_THROW(MyRemoteConfig::SetStoreMoreCoinsPercent(33), PromotionError);
    EXPECT_EQ(MyRemoteConfig::StoreMoreCoinsPercent(), 33);
    EXPECT_EQ(Packages(), (std::vector<int>{605, 1100, 2475, 13805}));
}

TEST_F(RemoteConfigTest, FetchAppliesEveryValueWithItsLine) {
    ServeAll();
    Helpers::FetchRemoteConfig();
    Settle();
    // Compared as a whole, so an extra, missing or reordered line fails. The pack's SKU is applied
    // without a line of its own, which is why it is read directly below.
    const std::vector<std::string> expected = {
        "PLIM: About to fetch remote config",
        "PLIM: Finished fetching remote config. Canceled: False Faulted: False",
        "Success",
        "PLIM: AdWatchFreeCoins: 150",
        "PLIM: FreeSpinCooldownHours: 6.5",
        "PLIM: StoreMoreCoinsPercent: 10",
        "PLIM: AllowAdWatch: False",
        "PLIM: AllowFreeSpins: False",
        "PLIM: StartingCoins: 250",
        "PLIM: MicroPackCoins: 800",
        "PLIM: AdCooldownMinutes: 10",
        "PLIM: NoAdFreeCoins: 75",
        "PLIM: AllowFreeCoins: False",
        "PLIM: NoAdFreeCoinsCooldownMinutes: 7",
    };
    EXPECT_EQ(log->Texts(), expected);
    EXPECT_EQ(MyRemoteConfig::MicroPackSKUAndPrice(), "micro_1.99");
    EXPECT_EQ(MyRemoteConfig::AdCooldownMinutes(), 10.0f);
    // Applying the percentage also resized the packages: these are the 10 percent sizes.
    EXPECT_EQ(Packages(), (std::vector<int>{605, 1100, 2475, 13805}));
}

TEST_F(RemoteConfigTest, FailedFetchLogsAndAppliesThePreviouslyActivatedValues) {
    ServeAll();
    // The served values are set too but must not get through, because the fetch fails. Just these
    // two keys have earlier values, and they are the first two the handler reads.
    cloud->Configure("active.ad_watch_free_coins", "120");
    cloud->Configure("active.free_spin_cooldown_hours", "3");
    // The bar separates two errors, and each gets its own exception line in the log.
    cloud->Configure("fetch", "fail:No network|Timed out");
    Helpers::FetchRemoteConfig();
    Settle();
    EXPECT_TRUE(log->Contains("PLIM: Finished fetching remote config. Canceled: False Faulted: True"));
    EXPECT_TRUE(log->Contains("PLIM: Exception: No network"));
    EXPECT_TRUE(log->Contains("PLIM: Exception: Timed out"));
    EXPECT_TRUE(log->Contains("Failure"));
    // 120 is the earlier activated value; 150 would mean the failed fetch had been applied.
    EXPECT_EQ(MyRemoteConfig::AdWatchFreeCoins(), 120);
    EXPECT_EQ(MyRemoteConfig::FreeSpinCooldownHours(), 3);
    // The next key has no value: the handler ends there and names it.
    EXPECT_EQ(MyRemoteConfig::StoreMoreCoinsPercent(), 100);
    EXPECT_FALSE(log->Contains("PLIM: StoreMoreCoinsPercent: 100"));
    EXPECT_EQ(log->Texts().back(),
              "PLIM: Remote config stopped at key \"store_more_coins_percent\" (no value); "
              "the keys after it keep their values");
}

TEST_F(RemoteConfigTest, UnreadableValueEndsTheHandler) {
    ServeAll();
    // Replaces the good value from ServeAll with text that is no boolean, halfway through the key
    // order, so there are keys on both sides to check.
    cloud->Configure("remote.allow_free_spins", "text:maybe");
    Helpers::FetchRemoteConfig();
    Settle();
    EXPECT_FALSE(MyRemoteConfig::AllowAdWatch());     // before it: applied
    EXPECT_TRUE(MyRemoteConfig::AllowFreeSpins());    // the bad one: unchanged
    EXPECT_EQ(MyRemoteConfig::StartingCoins(), 100);  // after it: not applied
    const auto lines = log->Texts();
    ASSERT_GE(lines.size(), 2u);
    // The line before the stop message comes from the last key that was applied, which shows that
    // the bad key logged no value.
    EXPECT_EQ(lines[lines.size() - 2], "PLIM: AllowAdWatch: False");
    EXPECT_EQ(lines.back(),
              "PLIM: Remote config stopped at key \"allow_free_spins\" (remote value cannot be read as "
              "a boolean); the keys after it keep their values");
}

TEST_F(RemoteConfigTest, FailingPromotionEndsTheHandlerAfterThePercentage) {
    ServeAll();
    // The number itself is readable and in range; it fails later, when the packages are worked out
    // from it.
    cloud->Configure("remote.store_more_coins_percent", "33");
    Helpers::FetchRemoteConfig();
    Settle();
    EXPECT_EQ(MyRemoteConfig::StoreMoreCoinsPercent(), 33);
    // Still the initial sizes: the exception came before a package was changed, although the
    // percentage above is already 33.
    EXPECT_EQ(Packages(), (std::vector<int>{1100, 2000, 4500, 25100}));
    EXPECT_TRUE(MyRemoteConfig::AllowAdWatch());
    const auto lines = log->Texts();
    ASSERT_GE(lines.size(), 2u);
    // The percentage was stored but its line is missing, since the exception comes before the line
    // is logged.
    EXPECT_EQ(lines[lines.size() - 2], "PLIM: FreeSpinCooldownHours: 6.5");
    // Searching from position 0 makes this a check on the start of the line, leaving the reason in
    // the brackets open.
    EXPECT_EQ(lines.back().rfind("PLIM: Remote config stopped at key \"store_more_coins_percent\" (", 0), 0u)
        << lines.back();
}

TEST_F(RemoteConfigTest, CancelledFetchIsLoggedAndStillApplies) {
    // Nothing is served here, so 90 can only be the value activated earlier: a cancelled fetch
    // still goes on to apply what is active.
    cloud->Configure("active.ad_watch_free_coins", "90");
    cloud->Configure("fetch", "cancel");
    Helpers::FetchRemoteConfig();
    Settle();
    EXPECT_TRUE(log->Contains("PLIM: Finished fetching remote config. Canceled: True Faulted: False"));
    EXPECT_EQ(MyRemoteConfig::AdWatchFreeCoins(), 90);
}

// A value outside the catalogue's range keeps the previous one (logged), and the
// keys after it still apply.
TEST_F(RemoteConfigTest, OutOfRangeValuesKeepThePreviousValue) {
    struct Case {
        const char* key;
        const char* served;
        // Called after the fetch, not when the table is built, so it sees the settings as the
        // handler left them.
        std::function<bool()> kept;  // the previous value still holds
        const char* why;
    };
    // The percentage case checks a package as well, because a refused percentage must not resize
    // anything. The reasons quote the value as formatted, so 1e300 appears as 1E+300 and nan as
    // NaN.
    const Case cases[] = {
        {"no_ad_free_coins", "-5000", [] { return MyRemoteConfig::NoAdFreeCoins() == 50; }, "-5000 is outside [0, 1000000]"},
        {"store_more_coins_percent", "-200",
         [] { return MyRemoteConfig::StoreMoreCoinsPercent() == 100 && MyRemoteConfig::MiniPackageCoins() == 1100; },
         "-200 is outside [0, 1000]"},
        {"starting_coins", "-1", [] { return MyRemoteConfig::StartingCoins() == 100; }, "-1 is outside [0, 1000000000]"},
        {"free_spin_cooldown_hours", "1e300", [] { return MyRemoteConfig::FreeSpinCooldownHours() == 12; },
         "1E+300 is outside [0, 720]"},
        {"micropack_coins", "nan", [] { return MyRemoteConfig::MicroPackCoins() == 1000; }, "NaN is outside [0, 1000000000]"},
        {"micropack_sku", "text:Micro 0.99!", [] { return MyRemoteConfig::MicroPackSKUAndPrice() == "micro_0.99"; },
         "\"Micro 0.99!\" does not match its pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The cases share one fixture. Without the reset, a setting applied in an earlier round
        // would pass for the previous value, and without the clear, old lines could satisfy the
        // log check. ServeAll then restores the key the last case spoiled.
        ResetGameStatics();
        log->Clear();
        ServeAll();
        cloud->Configure(std::string("remote.") + c.key, c.served);
        Helpers::FetchRemoteConfig();
        Settle();
        EXPECT_TRUE(c.kept());
        EXPECT_TRUE(log->Contains(std::string("PLIM: Remote value \"") + c.key + "\" refused (" + c.why +
                                  "); keeping the previous value"))
            << ::testing::PrintToString(log->Texts());
        // 7 is the served value and 5 the initial one, so this shows that the handler carried on
        // past the refused key to the end.
        EXPECT_EQ(MyRemoteConfig::NoAdFreeCoinsCooldownMinutes(), 7.0f);  // the last key still applied
    }
}
