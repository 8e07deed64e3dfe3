/*
 * Keeps the one table of remote values and answers questions about it. The table is built on the
 * first call of RemoteValueCatalogue and lives until the program ends, so the reference it returns
 * and the pointers FindRemoteValue takes from it stay valid. Row order is part of the contract,
 * because the game applies the values in that order.
 */
#include "contract/RemoteValues.h"

namespace server {

const char* RemoteValueTypeName(RemoteValueType type) {
    switch (type) {
        case RemoteValueType::Double: return "double";
        case RemoteValueType::Integer: return "integer";
        case RemoteValueType::Boolean: return "boolean";
        case RemoteValueType::Text: return "text";
    }
    return "double";
}

const std::vector<RemoteValueSpec>& RemoteValueCatalogue() {
    using T = RemoteValueType;
    // A row follows the member order of RemoteValueSpec, so a swapped pair of numbers still
    // compiles. An initial such as 100 is stored as a JSON integer even where the type is Double:
    // go by Type, not by the kind of the JSON number.
    static const std::vector<RemoteValueSpec> specs = {
        {"ad_watch_free_coins", T::Double, 100, "Coins for watching an advert in the store.", 0, 1000000, {}, {}},
        {"free_spin_cooldown_hours", T::Double, 12, "Hours between two spins of the free wheel.", 0, 720, {}, {}},
        {"store_more_coins_percent",
         T::Double,
         100,
         "Promotion: every coin package gives this many percent more coins (100 doubles them).",
         0,
         1000,
         {},
         {}},
        {"allow_ad_watch", T::Boolean, true, "The store offers coins for watching an advert.", 0, 0, {}, {}},
        {"allow_free_spins", T::Boolean, true, "The main menu offers the free wheel.", 0, 0, {}, {}},
        {"starting_coins", T::Double, 100, "Credit of a new player.", 0, 1000000000, {}, {}},
        {"micropack_coins",
         T::Double,
         1000,
         "Coins in the small package the out-of-coins popup offers.",
         0,
         1000000000,
         {},
         {}},
        {"micropack_sku", T::Text, "micro_0.99", "Store product of the small package.", 1, 100, "[a-z0-9][a-z0-9._]*",
         "Lower-case letters, digits, dots and underscores, starting with a letter or digit."},
        {"ad_cooldown_minutes", T::Integer, 3, "Minutes between two advert rewards.", 0, 100000, {}, {}},
        {"no_ad_free_coins", T::Integer, 50, "Coins of a free refill in the store.", 0, 1000000, {}, {}},
        {"allow_free_coins", T::Boolean, true, "The store offers free refills.", 0, 0, {}, {}},
        {"no_ad_free_coins_cooldown_minutes", T::Integer, 5, "Minutes between two free refills.", 0, 100000, {}, {}},
    };
    return specs;
}

const RemoteValueSpec* FindRemoteValue(std::string_view key) {
    // Compares whole keys, case included; an unknown key gives nullptr, which the caller must
    // check.
    for (const auto& spec : RemoteValueCatalogue())
        if (spec.Key == key) return &spec;
    return nullptr;
}

}  // namespace server
