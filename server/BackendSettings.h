#pragma once
// How a backend instance is set up: where its database lives, which title it
// serves and the key that signs the store's receipts.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace server {

struct BackendSettings {
    static constexpr const char* DefaultTitleId = "vantorel-local";

    std::filesystem::path DatabasePath;
    // Logins naming another title are refused.
    std::string TitleId = DefaultTitleId;
    // The store's licence key that signs purchase receipts: base64 of the DER public
    // key (as the store console shows it) or a PEM block. Empty: validation fails
    // with a clear error.
    std::string GooglePlayPublicKey;
    // A session unused this long ends; zero keeps sessions for the life of the
    // process (one player on one machine).
    std::chrono::seconds SessionIdleTimeout = std::chrono::hours(24);
    // Tests move time forward; empty means the steady clock.
    std::function<std::chrono::steady_clock::time_point()> Now;
};

// What the backend accepts; longer or larger values are refused with an error.
struct BackendLimits {
    static constexpr int MaxDisplayNameLength = 25;  // characters, after trimming
    static constexpr int MaxCustomIdLength = 100;
    static constexpr int MaxUserDataKeyLength = 128;
    static constexpr int MaxUserDataValueBytes = 10000;
    static constexpr int MaxUserDataKeysPerRequest = 50;
    static constexpr int MaxStatisticNameLength = 128;
    static constexpr int MaxStatisticsPerRequest = 50;
    static constexpr int MaxLeaderboardResults = 100;
    static constexpr int MaxReceiptBytes = 64 * 1024;
};

}  // namespace server
