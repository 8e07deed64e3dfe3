// vantorel-server's settings: the request rate limits, trusted proxies and the
// database timeout from flags and the settings file.

#include <gtest/gtest.h>

#include <fstream>

#include "TempDatabase.h"
#include "server/http/ServerOptions.h"

using namespace server::http;

namespace {

// One command line with an optional settings file, and the four limits that must come out of it.
struct RateCase {
    const char* What;
    std::vector<std::string> Args;
    std::string File;  // settings file text, empty: none
    double Address, AddressBurst, Player, PlayerBurst;
};

TEST(ServerOptionsTest, RateLimitsComeFromFlagsAndTheSettingsFile) {
    // Only rates are given; the bursts follow from them. The address burst is four times its rate
    // (70 gives 280) and the player burst three times (100 gives 300), so a rate of 0 also gives a
    // burst of 0. A rate that is not given keeps its default.
    const std::vector<RateCase> cases = {
        {"defaults", {}, "", 50, 200, 20, 60},
        {"flags", {"--rate-limit-address", "1000", "--rate-limit-player", "100"}, "", 1000, 4000, 100, 300},
        {"zero turns one off", {"--rate-limit-player", "0"}, "", 50, 200, 0, 0},
        {"both off", {"--no-rate-limits"}, "", 0, 0, 0, 0},
        {"file", {}, R"({"rate_limit_address": 500, "rate_limit_player": 0})", 500, 2000, 0, 0},
        {"flags win", {"--rate-limit-address", "70"}, R"({"rate_limit_address": 500})", 70, 280, 20, 60},
    };
    TempDatabase folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> args = c.Args;
        if (!c.File.empty()) {
            const auto file = (folder.Folder() / "settings.json").string();
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the parser reads it. Opening it also truncates what an earlier case wrote.
            std::ofstream(file) << c.File;
            // The file goes in front of the case's own flags. In the last case 70 comes after a
            // file that says 500, and 70 must win.
            args.insert(args.begin(), {"--config", file});
        }
        const auto parsed = ParseServerOptions(args);
        ASSERT_TRUE(parsed) << parsed.Error().Message;
        const ApiSettings& api = parsed.Value().Api;
        EXPECT_EQ(api.AddressPerSecond, c.Address);
        EXPECT_EQ(api.AddressBurst, c.AddressBurst);
        EXPECT_EQ(api.PlayerPerSecond, c.Player);
        EXPECT_EQ(api.PlayerBurst, c.PlayerBurst);
        // The login limits are not loosened by any of these.
        EXPECT_EQ(api.FailedLoginsPerMinute, ApiSettings{}.FailedLoginsPerMinute);
        // Compared with a default ApiSettings, so a changed default needs no edit here.
        EXPECT_EQ(api.AccountLoginsPerMinute, ApiSettings{}.AccountLoginsPerMinute);
    }
}

TEST(ServerOptionsTest, BadRateLimitsAndUnknownKeysAreRefused) {
    TempDatabase folder;
    const auto file = (folder.Folder() / "settings.json").string();
    // Valid JSON with text where a number belongs, so the refusal is about the value's type.
    std::ofstream(file) << R"({"rate_limit_player": "fast"})";
    const auto misspelt = (folder.Folder() / "misspelt.json").string();
    // The accepted key is trusted_proxies. If the misspelt one were skipped silently, the server
    // would start without the proxy its operator meant to trust.
    std::ofstream(misspelt) << R"({"title_id": "vantorel-live", "trusted_proxy": ["10.0.0.5"]})";
    const auto refused = ParseServerOptions({"--config", misspelt});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().Message.find("unknown key \"trusted_proxy\""), std::string::npos)
        << refused.Error().Message;
    // A negative number, a word, a fraction, a flag without its value, and the file with the text
    // rate.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--rate-limit-address", "-1"},
                                                                  {"--rate-limit-address", "many"},
                                                                  {"--rate-limit-player", "2.5"},
                                                                  {"--rate-limit-player"},
                                                                  {"--config", file}}) {
        const auto parsed = ParseServerOptions(args);
        EXPECT_FALSE(parsed) << args[0];
    }
}

TEST(ServerOptionsTest, TrustedProxiesAndTheDatabaseTimeout) {
    TempDatabase folder;
    const auto file = (folder.Folder() / "settings.json").string();
    std::ofstream(file) << R"({"trusted_proxies": ["10.0.0.5"], "db_timeout_ms": 1500})";
    // Proxies from the file and the flag add up, the file's first, whereas a rate limit flag
    // replaces the file's value.
    auto parsed = ParseServerOptions({"--config", file, "--trusted-proxy", "fd00::7"});
    ASSERT_TRUE(parsed) << parsed.Error().Message;
    EXPECT_EQ(parsed.Value().Api.TrustedProxies, (std::vector<std::string>{"10.0.0.5", "fd00::7"}));
    EXPECT_EQ(parsed.Value().DatabaseTimeoutMs, 1500);
    EXPECT_EQ(ParseServerOptions({"--db-timeout-ms", "250"}).Value().DatabaseTimeoutMs, 250);
    // With no settings at all, no proxy is trusted.
    EXPECT_TRUE(ParseServerOptions({}).Value().Api.TrustedProxies.empty());
    // A name would trust whatever it resolves to later; only addresses are taken.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--trusted-proxy", "proxy.example.org"}, {"--trusted-proxy", "10.0.0.0/8"}, {"--db-timeout-ms", "0"}})
        EXPECT_FALSE(ParseServerOptions(args)) << args[1];
}

}  // namespace
