/*
 * Holds the table of remote values the operator may edit and checks a proposed set against it. The
 * same table supplies the initial set, the limits the console page shows and the rules a save must
 * pass, so a new key needs one row here. Check walks the table key by key, collects one message
 * per faulty key and builds a second set with the accepted values in the form they are stored in.
 */
#include "server/ConsoleRemoteValues.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace server {
namespace {

using nlohmann::json;

// The store's packages are these base amounts raised by the promotion percentage;
// the game refuses a percentage that leaves any of them fractional.
constexpr int kPackageBases[] = {550, 1000, 2250, 12550};
// Runs parallel to kPackageBases: the same index names the package of that base amount, so both
// lists change together.
constexpr const char* kPackageNames[] = {"mini", "standard", "advance", "gold"};

std::string Number(double value) {
    char text[64];
    // Fifteen significant digits print the limits and amounts without trailing zeros or an
    // exponent: 1000000000 stays as it is and 555.5 stays 555.5.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string RangeMessage(const RemoteValueSpec& spec) {
    return "Between " + Number(spec.Min) + " and " + Number(spec.Max) + ".";
}

// Mirrors the game's conversion: a result within a few units in the last place of
// a whole number counts as that number.
std::string PromotionProblem(double percent) {
    for (std::size_t i = 0; i < std::size(kPackageBases); ++i) {
        // At 100 percent the four amounts are 1100, 2000, 4500 and 25100, all whole. At 1 percent
        // the first is already 555.5, so the answer names the mini package. At 2 percent they are
        // 561, 1020, 2295 and 12801, which pass.
        const double amount = percent / 100 * kPackageBases[i] + kPackageBases[i];
        const double whole = std::round(amount);
        // Binary fractions such as percent / 100 are rarely exact, so the distance to a whole
        // number is judged relative to the amount. The result must also fit a signed 32-bit
        // number.
        if (std::fabs(amount - whole) > 1e-9 * std::max(1.0, std::fabs(amount)) || whole > 2147483647.0)
            return std::string("The ") + kPackageNames[i] + " package would get " + Number(amount) +
                   " coins, not a whole number; an even whole percentage always works.";
    }
    return {};
}

}  // namespace

const char* RemoteValueTypeName(RemoteValueType type) {
    switch (type) {
        case RemoteValueType::Double: return "double";
        case RemoteValueType::Integer: return "integer";
        case RemoteValueType::Boolean: return "boolean";
        case RemoteValueType::Text: return "text";
    }
    return "double";
}

const std::vector<RemoteValueSpec>& ConsoleRemoteValues::Catalogue() {
    using T = RemoteValueType;
    // Built once on the first call and never changed, so the pointers Find returns stay valid.
    // Each row follows the field order of RemoteValueSpec; the two numbers are a range for
    // numbers, a length for texts and unused for booleans.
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

const RemoteValueSpec* ConsoleRemoteValues::Find(const std::string& key) {
    for (const auto& spec : Catalogue())
        if (spec.Key == key) return &spec;
    return nullptr;
}

json ConsoleRemoteValues::InitialSet() {
    json set = json::object();
    for (const auto& spec : Catalogue()) set[spec.Key] = spec.Initial;
    return set;
}

// An empty answer means every key passed, and only then is the normalised set complete; faulty
// keys are left out of it. A set that is not an object is reported under the empty key, as no
// single key is to blame.
std::map<std::string, std::string> ConsoleRemoteValues::Check(const json& values, json& normalised) {
    std::map<std::string, std::string> problems;
    normalised = json::object();
    if (!values.is_object()) {
        problems[""] = "The values must be an object of key to value.";
        return problems;
    }
    for (const auto& [key, value] : values.items())
        if (!Find(key)) problems[key] = "The game does not read this key.";
    for (const auto& spec : Catalogue()) {
        const auto it = values.find(spec.Key);
        if (it == values.end()) {
            problems[spec.Key] = "A value is needed.";
            continue;
        }
        const json& v = *it;
        switch (spec.Type) {
            case RemoteValueType::Boolean:
                if (!v.is_boolean())
                    problems[spec.Key] = "Choose true or false.";
                else
                    normalised[spec.Key] = v;
                break;
            case RemoteValueType::Text: {
                if (!v.is_string()) {
                    problems[spec.Key] = "A text is needed.";
                    break;
                }
                const auto text = v.get<std::string>();
                // Length comes before the pattern, so the expression only runs on short texts. It
                // must match the whole text: micro_0.99 passes, while Micro fails on its capital
                // letter.
                if (text.size() < spec.Min || text.size() > spec.Max)
                    problems[spec.Key] = "Between " + Number(spec.Min) + " and " + Number(spec.Max) + " characters.";
                else if (!spec.Pattern.empty() && !std::regex_match(text, std::regex(spec.Pattern)))
                    problems[spec.Key] = spec.PatternHelp;
                else
                    normalised[spec.Key] = text;
                break;
            }
            case RemoteValueType::Double:
            case RemoteValueType::Integer: {
                if (!v.is_number()) {
                    problems[spec.Key] = spec.Type == RemoteValueType::Integer ? "A whole number." : "A number.";
                    break;
                }
                // Integers are read as doubles too, so 3.0 is accepted for an integer key and
                // stored as 3, while 2.5 is refused.
                const double d = v.get<double>();
                // Must come before the range test: a NaN compares false with both limits and would
                // pass it.
                if (!std::isfinite(d))
                    problems[spec.Key] = "A number.";
                else if (spec.Type == RemoteValueType::Integer && d != std::floor(d))
                    problems[spec.Key] = "A whole number.";
                else if (d < spec.Min || d > spec.Max)
                    problems[spec.Key] = RangeMessage(spec);
                else if (spec.Key == "store_more_coins_percent" && !PromotionProblem(d).empty())
                    problems[spec.Key] = PromotionProblem(d);
                else if (spec.Type == RemoteValueType::Integer)
                    normalised[spec.Key] = static_cast<std::int64_t>(d);
                else
                    normalised[spec.Key] = d;
                break;
            }
        }
    }
    return problems;
}

}  // namespace server
