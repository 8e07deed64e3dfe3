/*
 * Holds the tunable values in one static record and fills it from two sources through the same
 * path, Apply. On first use the record loads the catalogue's initial values; later a finished
 * fetch runs the cloud's values over them. Apply finds the key in a table, checks the value
 * against its catalogue range, then calls the key's setter and logs the result. A value out of
 * range is skipped and the run goes on, while an exception ends the run of fetched keys. The coin
 * packages have no keys of their own and follow the promotion percentage.
 */
#include "player/MyRemoteConfig.h"

#include <cmath>
#include <exception>
#include <regex>

#include "contract/RemoteValues.h"
#include "platform/CloudService.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "player/Encodings.h"
#include "player/PromotionError.h"

namespace {
using engine::ConfigValue;
using engine::Log;
using M = MyRemoteConfig;

// Each remote key's setter and the line that logs the value it set.
struct RemoteKey {
    const char* key;
    // Reads the value as the type this key needs and stores it; the typed read may throw.
    void (*set)(const ConfigValue& value);
    // Reads the value back through its getter, so the log shows what was stored, after any
    // conversion. Null for a key that is not logged.
    std::string (*line)();
};

// The keys the game reads. A new key needs a row here and an entry in the catalogue: without the
// row Apply returns false, and without the entry it is neither given an initial value nor range
// checked. The catalogue's type decides how the range check reads a value and the row decides how
// the setter does, so the two must agree.
const RemoteKey kRemoteKeys[] = {
    {"ad_watch_free_coins", [](const ConfigValue& v) { M::SetAdWatchFreeCoins(v.DoubleValue()); },
     [] { return "PLIM: AdWatchFreeCoins: " + Encodings::FormatGeneral(M::AdWatchFreeCoins()); }},
    {"free_spin_cooldown_hours", [](const ConfigValue& v) { M::SetFreeSpinCooldownHours(v.DoubleValue()); },
     [] { return "PLIM: FreeSpinCooldownHours: " + Encodings::FormatGeneral(M::FreeSpinCooldownHours()); }},
    {"store_more_coins_percent", [](const ConfigValue& v) { M::SetStoreMoreCoinsPercent(v.DoubleValue()); },
     [] { return "PLIM: StoreMoreCoinsPercent: " + Encodings::FormatGeneral(M::StoreMoreCoinsPercent()); }},
    {"allow_ad_watch", [](const ConfigValue& v) { M::SetAllowAdWatch(v.BooleanValue()); },
     [] { return "PLIM: AllowAdWatch: " + Encodings::FormatBool(M::AllowAdWatch()); }},
    {"allow_free_spins", [](const ConfigValue& v) { M::SetAllowFreeSpins(v.BooleanValue()); },
     [] { return "PLIM: AllowFreeSpins: " + Encodings::FormatBool(M::AllowFreeSpins()); }},
    {"starting_coins", [](const ConfigValue& v) { M::SetStartingCoins(v.DoubleValue()); },
     [] { return "PLIM: StartingCoins: " + Encodings::FormatGeneral(M::StartingCoins()); }},
    {"micropack_coins", [](const ConfigValue& v) { M::SetMicroPackCoins(v.DoubleValue()); },
     [] { return "PLIM: MicroPackCoins: " + Encodings::FormatGeneral(M::MicroPackCoins()); }},
    {"micropack_sku", [](const ConfigValue& v) { M::SetMicroPackSKUAndPrice(v.StringValue()); }, nullptr},
    {"ad_cooldown_minutes", [](const ConfigValue& v) { M::SetAdCooldownMinutes(static_cast<float>(v.LongValue())); },
     [] { return "PLIM: AdCooldownMinutes: " + Encodings::FormatGeneralFloat(M::AdCooldownMinutes()); }},
    {"no_ad_free_coins", [](const ConfigValue& v) { M::SetNoAdFreeCoins(static_cast<float>(v.LongValue())); },
     [] { return "PLIM: NoAdFreeCoins: " + Encodings::FormatGeneralFloat(M::NoAdFreeCoins()); }},
    {"allow_free_coins", [](const ConfigValue& v) { M::SetAllowFreeCoins(v.BooleanValue()); },
     [] { return "PLIM: AllowFreeCoins: " + Encodings::FormatBool(M::AllowFreeCoins()); }},
    {"no_ad_free_coins_cooldown_minutes",
     [](const ConfigValue& v) { M::SetNoAdFreeCoinsCooldownMinutes(static_cast<float>(v.LongValue())); },
     [] {
         return "PLIM: NoAdFreeCoinsCooldownMinutes: " +
                Encodings::FormatGeneralFloat(M::NoAdFreeCoinsCooldownMinutes());
     }},
};

// Turns a catalogue initial into the same value type a fetch delivers, so that both go through
// Apply.
ConfigValue FromJson(const nlohmann::json& value) {
    if (value.is_boolean()) return ConfigValue(value.get<bool>());
    // Must come before the general number test, which is also true for integers: 5 stays an
    // integer, 5.5 falls through to the double.
    if (value.is_number_integer()) return ConfigValue(value.get<std::int64_t>());
    if (value.is_number()) return ConfigValue(value.get<double>());
    if (value.is_string()) return ConfigValue(value.get<std::string>());
    // Null, arrays and objects become a value with no content.
    return ConfigValue();
}

}  // namespace

MyRemoteConfig::Values& MyRemoteConfig::V() {
    static Values values;
    static bool initialised = false;
    if (!initialised) {
        // Set before the call below, because SetInitialValues and the setters it reaches call V()
        // again; with the flag still false they would recurse without end.
        initialised = true;
        SetInitialValues();
    }
    return values;
}

void MyRemoteConfig::SetInitialValues() {
    // Clears everything to zero, false and empty first, so a value whose key has no catalogue
    // entry does not keep what an earlier fetch set.
    V() = Values{};
    // Not logged, since these are defaults. The promotion percentage is among the table's keys,
    // and applying it also fills the four package amounts, which are 0 until then.
    for (const auto& spec : server::RemoteValueCatalogue()) Apply(spec.Key, FromJson(spec.Initial), false);
}

namespace {
// Why a value is outside its catalogue range; empty when it is inside. A value
// that cannot be read as its type throws, as its setter would.
std::string OutOfRange(const server::RemoteValueSpec& spec, const ConfigValue& value) {
    using T = server::RemoteValueType;
    const std::string range = "[" + Encodings::FormatGeneral(spec.Min) + ", " + Encodings::FormatGeneral(spec.Max) + "]";
    switch (spec.Type) {
        case T::Double:
        case T::Integer: {
            const double n =
                spec.Type == T::Double ? value.DoubleValue() : static_cast<double>(value.LongValue());
            // Both bounds are inclusive. With a range of 0 to 100, a value of 100 passes and 150
            // returns "150 is outside [0, 100]". NaN and infinities are refused whatever the
            // bounds.
            if (std::isfinite(n) && n >= spec.Min && n <= spec.Max) return {};
            return Encodings::FormatGeneral(n) + " is outside " + range;
        }
        case T::Text: {
            const std::string text = value.StringValue();
            // For a text the bounds limit its length in bytes. This comes before the pattern, so
            // the expression runs only on a text of accepted length.
            if (static_cast<double>(text.size()) < spec.Min || static_cast<double>(text.size()) > spec.Max)
                return "a text of " + std::to_string(text.size()) + " characters is outside " + range;
            // The whole text has to match, not just a part of it; an empty pattern means no such
            // check.
            if (!spec.Pattern.empty() && !std::regex_match(text, std::regex(spec.Pattern)))
                return "\"" + text + "\" does not match its pattern";
            return {};
        }
        // Nothing to compare, and the value is not read here: one that is not a boolean throws
        // later, in the setter.
        case T::Boolean: return {};
    }
    return {};
}
}  // namespace

// The result only says whether the key is known, not whether the value was taken. The range check
// runs before the setter, so a value that cannot be read throws with the old one still in place.
bool MyRemoteConfig::Apply(std::string_view key, const ConfigValue& value, bool log) {
    for (const RemoteKey& entry : kRemoteKeys) {
        if (key != entry.key) continue;
        // The same ranges the console checks an operator's set with: a value out
        // of them keeps the previous one, and the keys after it still apply.
        if (const server::RemoteValueSpec* spec = server::FindRemoteValue(key)) {
            if (const std::string why = OutOfRange(*spec, value); !why.empty()) {
                Log::Warning("PLIM: Remote value \"" + std::string(key) + "\" refused (" + why +
                             "); keeping the previous value");
                // Still true, because the key is known. No exception is thrown, which is what lets
                // ApplyFetchedValues carry on with the next key.
                return true;
            }
        }
        entry.set(value);
        if (log && entry.line) Log::Info(entry.line());
        return true;
    }
    return false;
}

// In the order of the table, which need not be the catalogue's order.
std::vector<std::string> MyRemoteConfig::AppliedKeys() {
    std::vector<std::string> keys;
    for (const RemoteKey& entry : kRemoteKeys) keys.emplace_back(entry.key);
    return keys;
}

void MyRemoteConfig::ResetForTests() { SetInitialValues(); }

// The setters from here on store what they are given; the range check is in Apply alone, so a
// direct caller must keep to the range itself.
double MyRemoteConfig::AdWatchFreeCoins() { return V().AdWatchFreeCoins; }
void MyRemoteConfig::SetAdWatchFreeCoins(double value) { V().AdWatchFreeCoins = value; }
double MyRemoteConfig::FreeSpinCooldownHours() { return V().FreeSpinCooldownHours; }
void MyRemoteConfig::SetFreeSpinCooldownHours(double value) { V().FreeSpinCooldownHours = value; }
double MyRemoteConfig::StoreMoreCoinsPercent() { return V().mStoreMoreCoins; }

void MyRemoteConfig::SetStoreMoreCoinsPercent(double value) {
    V().mStoreMoreCoins = value;
    // Paired by position with server::kCoinPackages: the first setter gets the first package's
    // base amount, and so on. The assertion compares only the counts, so a reordering on either
    // side has to be repeated on the other.
    void (*const setters[])(std::int32_t) = {SetMiniPackageCoins, SetStandardPackageCoins, SetAdvancePackageCoins,
                                             SetGoldPackageCoins};
    static_assert(std::size(setters) == std::size(server::kCoinPackages));
    for (std::size_t i = 0; i < std::size(setters); ++i)
        setters[i](ConvertCoinsAfterPromotion(server::kCoinPackages[i].BaseCoins, value));
}

bool MyRemoteConfig::AllowAdWatch() { return V().AllowAdWatch; }
void MyRemoteConfig::SetAllowAdWatch(bool value) { V().AllowAdWatch = value; }
bool MyRemoteConfig::AllowFreeSpins() { return V().AllowFreeSpins; }
void MyRemoteConfig::SetAllowFreeSpins(bool value) { V().AllowFreeSpins = value; }
double MyRemoteConfig::StartingCoins() { return V().StartingCoins; }
void MyRemoteConfig::SetStartingCoins(double value) { V().StartingCoins = value; }
double MyRemoteConfig::MicroPackCoins() { return V().MicroPackCoins; }
void MyRemoteConfig::SetMicroPackCoins(double value) { V().MicroPackCoins = value; }
std::string MyRemoteConfig::MicroPackSKUAndPrice() { return V().MicroPackSKUAndPrice; }
void MyRemoteConfig::SetMicroPackSKUAndPrice(const std::string& value) { V().MicroPackSKUAndPrice = value; }
float MyRemoteConfig::AdCooldownMinutes() { return V().AdCooldownMinutes; }
void MyRemoteConfig::SetAdCooldownMinutes(float value) { V().AdCooldownMinutes = value; }
float MyRemoteConfig::NoAdFreeCoins() { return V().NoAdFreeCoins; }
void MyRemoteConfig::SetNoAdFreeCoins(float value) { V().NoAdFreeCoins = value; }
bool MyRemoteConfig::AllowFreeCoins() { return V().AllowFreeCoins; }
void MyRemoteConfig::SetAllowFreeCoins(bool value) { V().AllowFreeCoins = value; }
float MyRemoteConfig::NoAdFreeCoinsCooldownMinutes() { return V().NoAdFreeCoinsCooldownMinutes; }
void MyRemoteConfig::SetNoAdFreeCoinsCooldownMinutes(float value) { V().NoAdFreeCoinsCooldownMinutes = value; }

// Derived amounts: they change when the percentage is set, and at 0 percent they equal the
// packages' base coins.
std::int32_t MyRemoteConfig::MiniPackageCoins() { return V().MiniPackageCoins; }
std::int32_t MyRemoteConfig::StandardPackageCoins() { return V().StandardPackageCoins; }
std::int32_t MyRemoteConfig::AdvancePackageCoins() { return V().AdvancePackageCoins; }
std::int32_t MyRemoteConfig::GoldPackageCoins() { return V().GoldPackageCoins; }
void MyRemoteConfig::SetMiniPackageCoins(std::int32_t value) { V().MiniPackageCoins = value; }
void MyRemoteConfig::SetStandardPackageCoins(std::int32_t value) { V().StandardPackageCoins = value; }
void MyRemoteConfig::SetAdvancePackageCoins(std::int32_t value) { V().AdvancePackageCoins = value; }
void MyRemoteConfig::SetGoldPackageCoins(std::int32_t value) { V().GoldPackageCoins = value; }

std::int32_t MyRemoteConfig::ConvertCoinsAfterPromotion(std::int32_t original, double multiplier) {
    // The multiplier is a percentage added on top of the original: 25 on 1000 coins gives 0.25 *
    // 1000 + 1000 = 1250.
    const double amount = multiplier / 100 * original + original;
    // Through the general text form, which absorbs rounding error a few units in
    // the last place below a whole number.
    const std::string text = Encodings::FormatGeneral(amount);
    // The 15-digit text turns 1149.9999999999998 into "1150", which parses. A real fraction stays
    // visible: 12.5 percent on 100 coins gives "112.5", which is no whole number and goes on to
    // the throw.
    if (auto whole = Encodings::ParseInt32(text)) return *whole;
    throw PromotionError("The promoted amount " + text + " of the package of " + std::to_string(original) +
                         " coins is not a whole number.");
}

namespace {

// Applies the keys in order; the first value that cannot be read (or a promotion
// that is not whole) ends it there, and the key is logged so that a file missing
// a key does not fail unnoticed.
void ApplyFetchedValues(const engine::CloudService& cloud) {
    // Follows the catalogue's order, so that order decides which keys are still applied when one
    // fails. The result of Apply is ignored: a catalogue key the game does not read is passed
    // over.
    for (const auto& spec : server::RemoteValueCatalogue()) {
        const ConfigValue value = cloud.GetValue(spec.Key);
        try {
            MyRemoteConfig::Apply(spec.Key, value);
        } catch (const std::exception& e) {
            // Tells a key the cloud has no value for from one whose value is of the wrong kind or
            // gives a broken promotion.
            const std::string why = value.HasValue() ? e.what() : "no value";
            Log::Warning(std::string("PLIM: Remote config stopped at key \"") + spec.Key + "\" (" + why +
                         "); the keys after it keep their values");
            // Nothing is rolled back: keys applied before this one keep their new values.
            return;
        }
    }
}
}  // namespace

void Helpers::FetchRemoteConfig() {
    Log::Info("PLIM: About to fetch remote config");
    // Without a cloud service the values stay as they are.
    if (!engine::Services::HasCloud()) return;
    engine::Services::Cloud().FetchAsync([](const engine::FetchTask& task) {
        Log::Info(std::string("PLIM: Finished fetching remote config. Canceled: ") +
                  Encodings::FormatBool(task.IsCanceled) + " Faulted: " + Encodings::FormatBool(task.IsFaulted));
        if (task.IsFaulted)
            for (const auto& message : task.InnerExceptionMessages) Log::Info("PLIM: Exception: " + message);
        // Looked up again because the completion captures nothing from the call that started the
        // fetch.
        engine::CloudService& cloud = engine::Services::Cloud();
        Log::Info(cloud.LastFetchStatus());
        // Has to come before the values are read, so that they come from the fetched set. A
        // canceled or faulted fetch gets here too; its outcome is only logged above.
        cloud.ActivateFetched();
        ApplyFetchedValues(cloud);
    });
}
