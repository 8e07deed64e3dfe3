/*
 * Judges a whole set of remote values against the catalogue and answers one message for a faulty
 * key. A first pass over the given set finds keys the catalogue lacks; a second pass over the
 * catalogue finds missing keys and tests the rest by type, copying the good ones to the normalised
 * set. Nothing is kept between calls. The normalised set is complete only when no problem was
 * reported.
 */
#include "server/ConsoleRemoteValues.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace server {
namespace {

using nlohmann::json;

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string RangeMessage(const RemoteValueSpec& spec) {
    return "Between " + Number(spec.Min) + " and " + Number(spec.Max) + ".";
}

// The game refuses a percentage that leaves any package's amount fractional;
// this mirrors its conversion: a result within a few units in the last place of
// a whole number counts as that number.
std::string PromotionProblem(double percent) {
    for (const auto& package : kCoinPackages) {
        // With 12.5 percent a package of 1000 coins gets 0.125 * 1000 + 1000 = 1125 and passes;
        // one of 100 coins gets 112.5 and is refused.
        const double amount = percent / 100 * package.BaseCoins + package.BaseCoins;
        const double whole = std::round(amount);
        // The tolerance grows with the amount: at 1,000,000 coins it is 0.001. The upper bound is
        // the largest signed 32-bit integer.
        if (std::fabs(amount - whole) > 1e-9 * std::max(1.0, std::fabs(amount)) || whole > 2147483647.0)
            return std::string("The ") + package.Name + " package would get " + Number(amount) +
                   " coins, not a whole number; an even whole percentage always works.";
    }
    return {};
}

}  // namespace

json ConsoleRemoteValues::InitialSet() {
    json set = json::object();
    for (const auto& spec : RemoteValueCatalogue()) set[spec.Key] = spec.Initial;
    return set;
}

std::map<std::string, std::string> ConsoleRemoteValues::Check(const json& values, json& normalised) {
    std::map<std::string, std::string> problems;
    normalised = json::object();
    if (!values.is_object()) {
        problems[""] = "The values must be an object of key to value.";
        return problems;
    }
    for (const auto& [key, value] : values.items())
        if (!FindRemoteValue(key)) problems[key] = "The game does not read this key.";
    for (const auto& spec : RemoteValueCatalogue()) {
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
                // The length is tested first, so the pattern runs only on a text within the
                // limits; regex_match needs the whole text to fit, not a part of it.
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
                // Both number types are judged as a double, so an integer key accepts 5.0 and
                // stores 5 but refuses 5.5. The finite and range tests come before the cast below,
                // which is undefined for a double that std::int64_t cannot hold.
                const double d = v.get<double>();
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
