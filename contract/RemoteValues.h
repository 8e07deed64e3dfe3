#pragma once
// The remote values the game reads, one list for both sides: each key with its
// type, the game's initial value, the range it must stay in and a description,
// in the order the game applies them. The console checks an operator's set
// against it, and the game takes its initial values from it. Also the coin
// packages whose amounts the promotion percentage raises.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class RemoteValueType { Double, Integer, Boolean, Text };
const char* RemoteValueTypeName(RemoteValueType type);

struct RemoteValueSpec {
    std::string Key;
    RemoteValueType Type = RemoteValueType::Double;
    nlohmann::json Initial;
    std::string Description;
    double Min = 0;  // numbers: the allowed range; texts: the length range
    double Max = 0;
    std::string Pattern;      // texts: a whole-text pattern (ECMAScript), empty for any
    std::string PatternHelp;  // the message when the pattern does not match
};

// Every key the game reads, in the order it applies them.
const std::vector<RemoteValueSpec>& RemoteValueCatalogue();
const RemoteValueSpec* FindRemoteValue(std::string_view key);

// The store's packages: each gets its base amount raised by the promotion
// percentage (store_more_coins_percent), converted in this order.
struct CoinPackage {
    const char* Name;
    const char* ProductId;
    std::int32_t BaseCoins;
};
inline constexpr CoinPackage kCoinPackages[] = {
    {"mini", "mini_2.99", 550},
    {"standard", "standard_4.99", 1000},
    {"advance", "advance_9.99", 2250},
    {"gold", "gold_49.99", 12550},
};

}  // namespace server
