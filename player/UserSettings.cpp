/*
 * Holds the player's balances and switches in fields backed by local storage keys, and reconciles
 * credit, hand count and last spin with the backend. The constructor fills the fields from the
 * store, so DropImpossibleValues has to run before it to have an effect on them; after that the
 * setters change field and key together. The coach, deal speed, pay table, coach panel and
 * transaction ids have no field and are read from the store at each call. Once the backend copy is
 * loaded, OverrideFromVaultryIfNeeded compares the hand counts and copies the balances one way or
 * the other.
 */
#include "player/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/VaultryEngine.h"
#include "cardlogic/PayTables.h"
#include "contract/BackendSettings.h"
#include "contract/TextRules.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"

namespace {
using Keys = Consts::StorageKeys;
using engine::Log;

engine::LocalStorage& Store() { return engine::LocalStorage::Current(); }

// Throws instead of choosing a default, so the caller decides what an unreadable date means; the
// constructor turns it into a warning and goes on.
engine::LocalTime ParseStoredDate(const std::string& key) {
    const std::string text = Store().GetString(key);
    if (auto t = Encodings::ParseDateTime(text)) return *t;
    throw std::runtime_error("The text \"" + text + "\" stored under \"" + key +
                             "\" was not recognized as a valid date-time.");
}

// Without a backend gateway the data is logged as skipped and not queued. The local store still
// has the values, and a later reconciliation can send them.
void SendToVaultry(const std::map<std::string, std::string>& data) {
    if (GameState::mVaultryEngine) {
        GameState::mVaultryEngine->SaveUserDataToVaultry(data);
    } else {
        Log::Info("Vaultry: Skipping saving user data to vaultry because user not logedin to vaultry");
    }
}
}  // namespace

// Both dates start as the current time, which is what a field keeps when its stored text cannot be
// parsed. The unreadable text itself stays in the store until the setter is next called.
UserSettings::UserSettings() : mLastFreeSpin(engine::Clock::Now()), mLastTimeWatchedAd(engine::Clock::Now()) {
    // Stage one. Each value is read on its own, so one unreadable date cannot keep
    // the credit and the hand count from being read (they would otherwise stay 0,
    // and the main menu's starting-credit rule would overwrite the real balance).
    Log::Info("PLIM: UserSettings: About to initilize setting - Bet:" +
              Encodings::FormatGeneralFloat(Store().GetFloat(Keys::Bet)) + " LastTimeWachedAd: " +
              Store().GetString(Keys::LastTimeWatchedAd) + " LastFreeSpin: " + Store().GetString(Keys::LastFreeSpin) +
              " Credit: " + Encodings::FormatGeneralFloat(Store().GetFloat(Keys::Credit)) + " HandPlayed " +
              std::to_string(Store().GetInt(Keys::HandPlayed)) + " ");
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            Log::Warning(std::string("UserSettings: Could not initilize user settings... Message: ") + e.what());
        }
    };
    guarded([this] { mBet = static_cast<double>(Store().GetFloat(Keys::Bet)); });
    guarded([this] { mLastTimeWatchedAd = ParseStoredDate(Keys::LastTimeWatchedAd); });
    guarded([this] { mLastFreeSpin = ParseStoredDate(Keys::LastFreeSpin); });
    guarded([this] { mCredit = static_cast<double>(Store().GetFloat(Keys::Credit)); });
    guarded([this] { mLifeTimeHandPlayed = Store().GetInt(Keys::HandPlayed); });

    // Stage two.
    const auto bj = Encodings::ParseBool(Store().GetString(Keys::DontShowBJBannerAgain));
    const auto rate = Encodings::ParseBool(Store().GetString(Keys::DontShowRateUSBannerAgain));
    const auto sound = Encodings::ParseBool(Store().GetString(Keys::SoundFX));
    const auto tip = Encodings::ParseBool(Store().GetString(Keys::ShowTip));
    // The four switches are taken together or not at all. The setters in the other branch also
    // write the defaults to the store, so the next launch can read them normally.
    if (bj && rate && sound && tip) {
        mDontShowNJBannerAgain = *bj;
        mDontShowRateUSbannerAgain = *rate;
        mSoundFX = *sound;
        mShowTip = *tip;
    } else {
        SetShowTip(true);
        SetSoundFX(true);
        SetDontShowBJBannerAgain(false);
        SetDontShowRateUsBannerAgain(false);
    }
}

double UserSettings::GetCredit() const { return mCredit; }

void UserSettings::SetCredit(double newCredit) {
    mCredit = newCredit;
    // The field is a double but the key holds a float, which represents each whole number exactly
    // only up to 16,777,216. A larger credit may therefore read back slightly different at the
    // next launch.
    Store().SetFloat(Keys::Credit, Encodings::ToStoredFloat(newCredit));
    // Written through, so a crash or a kill can neither lose coins nor take a bet back.
    Store().RequestFlush();
}

void UserSettings::ReductBetFromCredit() { SetCredit(mCredit - mBet); }
void UserSettings::AddWinningToCredit(double win) {
    // A hand's own win comes after the draw has counted it, so every gain seen
    // while the count is 0 came from outside the table.
    if (mLifeTimeHandPlayed == 0 && win > 0) {
        // Written before SetCredit, whose flush request then covers both keys. The count thus
        // reaches the disk together with the credit it explains.
        Store().SetFloat(Keys::CoinsEarnedBeforeFirstHand,
                         Encodings::ToStoredFloat(GetCoinsEarnedBeforeFirstHand() + win));
    }
    SetCredit(mCredit + win);
}

double UserSettings::GetCoinsEarnedBeforeFirstHand() const {
    return static_cast<double>(Store().GetFloat(Keys::CoinsEarnedBeforeFirstHand));
}

double UserSettings::GetBet() const { return mBet; }

// Unlike the credit, a new bet asks for no flush; it reaches the disk with the next one that
// something else causes.
void UserSettings::SetBet(double bet) {
    mBet = bet;
    Store().SetFloat(Keys::Bet, Encodings::ToStoredFloat(bet));
    AnalyticsEngine::SetUserBet(Encodings::FormatGeneral(bet));
}

std::int32_t UserSettings::GetLifeTimeHandPlayed() const { return mLifeTimeHandPlayed; }

// This count decides which copy wins in OverrideFromVaultryIfNeeded, so changing it outside play
// can make the local balances replace the backend's, or the reverse.
void UserSettings::SetLifeTimeHandPlayed(std::int32_t value) {
    mLifeTimeHandPlayed = value;
    Store().SetInt(Keys::HandPlayed, value);
    Store().RequestFlush();
}

void UserSettings::SetLifeTimeHandPlayed() {
    // A count at the top of its range (hand-edited) stays there rather than wrapping.
    if (mLifeTimeHandPlayed < std::numeric_limits<std::int32_t>::max())
        SetLifeTimeHandPlayed(mLifeTimeHandPlayed + 1);
}

engine::LocalTime UserSettings::GetLastFreeSpin() const { return mLastFreeSpin; }

// The sortable text is the form that ParseStoredDate reads back in the constructor, and also what
// is sent to the backend. A change of format has to suit both readers.
void UserSettings::SetLastFreeSpin(engine::LocalTime value) {
    mLastFreeSpin = value;
    Store().SetString(Keys::LastFreeSpin, Encodings::FormatSortable(value));
}

void UserSettings::SetLastFreeSpin() { SetLastFreeSpin(engine::Clock::Now()); }

engine::LocalTime UserSettings::GetLastTimeShowAd() const { return mLastTimeWatchedAd; }

void UserSettings::SetLastTimeShowAd(engine::LocalTime value) {
    mLastTimeWatchedAd = value;
    Store().SetString(Keys::LastTimeWatchedAd, Encodings::FormatSortable(value));
}

bool UserSettings::GetSoundFX() const { return mSoundFX; }
void UserSettings::SetSoundFX(bool value) {
    mSoundFX = value;
    Store().SetString(Keys::SoundFX, Encodings::FormatBool(value));
}

bool UserSettings::GetShowTip() const { return mShowTip; }
void UserSettings::SetShowTip(bool value) {
    mShowTip = value;
    Store().SetString(Keys::ShowTip, Encodings::FormatBool(value));
}

namespace {
constexpr const char* kCoachExact = "exact";
constexpr const char* kCoachList = "strategy list";
}  // namespace

// Any stored text other than "exact" counts as the strategy list, so an unknown value needs no
// repair.
bool UserSettings::GetCoachExact() const { return Store().GetString(Keys::Coach) == kCoachExact; }
void UserSettings::SetCoachExact(bool value) {
    if (value != GetCoachExact()) Store().SetString(Keys::Coach, value ? kCoachExact : kCoachList);
}

namespace {
// The order must follow DealSpeed, because the position is cast to the enum and back: "fast" at
// index 1 is DealSpeed::Fast. A new speed needs a text here and a higher loop bound in
// GetDealSpeed.
constexpr const char* kSpeedTexts[] = {"normal", "fast", "instant"};
}  // namespace

UserSettings::DealSpeed UserSettings::GetDealSpeed() const {
    const std::string stored = Store().GetString(Keys::DealSpeed);
    for (int i = 0; i < 3; ++i)
        if (stored == kSpeedTexts[i]) return static_cast<DealSpeed>(i);
    return DealSpeed::Normal;
}

void UserSettings::SetDealSpeed(DealSpeed value) {
    if (value != GetDealSpeed()) Store().SetString(Keys::DealSpeed, kSpeedTexts[static_cast<int>(value)]);
}

std::string UserSettings::DealSpeedName(DealSpeed value) {
    switch (value) {
        case DealSpeed::Fast: return "Fast";
        case DealSpeed::Instant: return "Instant";
        default: return "Normal";
    }
}

// A stored name that is not a known pay table reads as the default, but the key is left as it is.
std::string UserSettings::GetPayTable() const {
    const std::string stored = Store().GetString(Keys::PayTable);
    return PayTables::IsKnown(stored) ? stored : std::string(PayTables::kDefault);
}

// An unknown name is ignored without a message, and choosing the default while the key is missing
// writes nothing.
void UserSettings::SetPayTable(const std::string& name) {
    if (PayTables::IsKnown(name) && name != GetPayTable()) Store().SetString(Keys::PayTable, name);
}

bool UserSettings::GetCoachPanelShown() const {
    // The panel counts as shown until a readable stored value says otherwise.
    return Encodings::ParseBool(Store().GetString(Keys::CoachPanel)).value_or(true);
}
void UserSettings::SetCoachPanelShown(bool value) {
    if (value != GetCoachPanelShown()) Store().SetString(Keys::CoachPanel, Encodings::FormatBool(value));
}

bool UserSettings::GetDontShowBJBannerAgain() const { return mDontShowNJBannerAgain; }
void UserSettings::SetDontShowBJBannerAgain(bool value) {
    mDontShowNJBannerAgain = value;
    Store().SetString(Keys::DontShowBJBannerAgain, Encodings::FormatBool(value));
}

bool UserSettings::GetDontShowRateUsBannerAgain() const { return mDontShowRateUSbannerAgain; }
void UserSettings::SetDontShowRateUsBannerAgain(bool value) {
    mDontShowRateUSbannerAgain = value;
    Store().SetString(Keys::DontShowRateUSBannerAgain, Encodings::FormatBool(value));
}

namespace {
// The ids are stored one to a line, oldest first. AddProcessedTransaction relies on that order
// when it trims, and an id must not contain a line break or it would read back as two.
std::vector<std::string> ProcessedTransactions() {
    std::vector<std::string> ids;
    std::istringstream lines(Store().GetString(Keys::ProcessedTransactions));
    for (std::string id; std::getline(lines, id);)
        if (!id.empty()) ids.push_back(id);
    return ids;
}
}  // namespace

bool UserSettings::IsTransactionProcessed(const std::string& id) const {
    const auto ids = ProcessedTransactions();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void UserSettings::AddProcessedTransaction(const std::string& id) {
    auto ids = ProcessedTransactions();
    ids.push_back(id);
    // Drops the oldest ids from the front: with 64 kept, adding one makes 65 and the first goes.
    // An id trimmed this way is no longer recognised by IsTransactionProcessed.
    if (ids.size() > kProcessedTransactions)
        ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(kProcessedTransactions));
    std::string text;
    for (const auto& each : ids) text += each + "\n";
    Store().SetString(Keys::ProcessedTransactions, text);
    Store().RequestFlush();
}

namespace {
bool gHandCountDropped = false;

// Returns a copy, because the entry is about to be overwritten. An empty result means the key was
// absent, which is different from a stored 0.
std::optional<engine::StoredValue> StoredCopy(const std::string& key) {
    const auto& entries = Store().Entries();
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

// Restores the type as well as the value, since the store keeps integers, floats and strings
// apart. A key that was absent before is deleted, so no entry is left behind.
void PutBack(const std::string& key, const std::optional<engine::StoredValue>& value) {
    if (!value) {
        Store().DeleteKey(key);
        return;
    }
    if (auto* i = std::get_if<std::int32_t>(&*value))
        Store().SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&*value))
        Store().SetFloat(key, *f);
    else
        Store().SetString(key, std::get<std::string>(*value));
}
}  // namespace

void UserSettings::DropImpossibleValues() {
    gHandCountDropped = false;
    const auto& entries = Store().Entries();
    // Gives nothing for a missing key or a value of another type, so the float checks below leave
    // such entries alone.
    auto floatOf = [&](const std::string& key) -> std::optional<float> {
        const auto it = entries.find(key);
        if (it == entries.end()) return std::nullopt;
        if (auto* f = std::get_if<float>(&it->second)) return *f;
        return std::nullopt;
    };
    // The names are collected first and dropped in one call, so the map is not changed while it is
    // still being searched.
    std::vector<std::string> dropped;
    // Only finiteness is tested here: a credit of 0 or a negative one stays. The bet below must be
    // above 0, and the early coins may be 0 but not less.
    if (auto credit = floatOf(Keys::Credit); credit && !std::isfinite(*credit)) dropped.push_back(Keys::Credit);
    if (auto bet = floatOf(Keys::Bet); bet && !(std::isfinite(*bet) && *bet > 0)) dropped.push_back(Keys::Bet);
    if (auto earned = floatOf(Keys::CoinsEarnedBeforeFirstHand); earned && !(std::isfinite(*earned) && *earned >= 0))
        dropped.push_back(Keys::CoinsEarnedBeforeFirstHand);
    if (const auto it = entries.find(Keys::HandPlayed); it != entries.end()) {
        const auto* hands = std::get_if<std::int32_t>(&it->second);
        if (hands != nullptr && *hands < 0) {
            dropped.push_back(Keys::HandPlayed);
            gHandCountDropped = true;
        }
    }
    if (!dropped.empty()) Store().DropEntries(dropped, "a value no play can make");
    // A separate step with its own logged reason. The name must pass the shared name check,
    // including the backend's length limit.
    if (Store().HasKey(Keys::Username) &&
        server::CheckName(Store().GetString(Keys::Username), server::BackendLimits::MaxDisplayNameLength).Problem !=
            server::NameProblem::None)
        Store().DropEntries({Keys::Username}, "not a player's name");
}

bool UserSettings::HandCountWasDropped() { return gHandCountDropped; }

bool UserSettings::CreditPurchase(double coins, const std::string& transaction) {
    // Remembers the field and the three keys that the two calls below can change, so a failed
    // write can be undone completely. Any further key written in between would need a copy here
    // too.
    const double credit = mCredit;
    const auto storedCredit = StoredCopy(Keys::Credit);
    const auto earned = StoredCopy(Keys::CoinsEarnedBeforeFirstHand);
    const auto ids = StoredCopy(Keys::ProcessedTransactions);
    AddWinningToCredit(coins);
    // An empty id is not recorded; it would make a blank line, which the reader skips.
    if (!transaction.empty()) AddProcessedTransaction(transaction);
    Log::Info("UserSettings: Saving all settings to local storage");
    if (Store().Flush()) {
        // The backend hears of the purchase only after the disk has it. The result of this second
        // flush is ignored, because the credit is already saved.
        SaveAll(true);
        return true;
    }
    // Not on disk, so not credited: the state before it is what the disk should get.
    mCredit = credit;
    PutBack(Keys::Credit, storedCredit);
    PutBack(Keys::CoinsEarnedBeforeFirstHand, earned);
    PutBack(Keys::ProcessedTransactions, ids);
    Store().RequestFlush();
    return false;
}

// Does not copy the fields into the store, because the setters have done that already; locally it
// just flushes. The credit sent is the stored float rather than the field, so the backend gets the
// number that the next launch will read.
bool UserSettings::SaveAll(bool saveToVaultry) {
    if (saveToVaultry) {
        Log::Info("UserSettings: Saving all settings to Vaultry storage. Credit: " + Encodings::FormatGeneral(mCredit) +
                  ", HandPlayed: " + std::to_string(mLifeTimeHandPlayed) +
                  ", LastFreeSpin: " + Encodings::FormatGeneralDate(mLastFreeSpin));
        SendToVaultry({{Keys::LastFreeSpin, Encodings::FormatSortable(mLastFreeSpin)},
                       {Keys::HandPlayed, std::to_string(mLifeTimeHandPlayed)},
                       {Keys::Credit, Encodings::FormatExactFloat(Store().GetFloat(Keys::Credit))}});
    }
    Log::Info("UserSettings: Saving all settings to local storage");
    return Store().Flush();
}

void UserSettings::OverrideFromVaultryIfNeeded() {
    if (!GameState::mVaultryEngine || !GameState::Settings) return;
    const auto& remoteData = GameState::mVaultryEngine->mUserSettings;
    UserSettings& settings = *GameState::Settings;

    const auto handIt = remoteData.find(Keys::HandPlayed);
    // With no hand count there is nothing to compare, so the local values are sent as the
    // backend's first copy.
    if (handIt == remoteData.end()) {
        Log::Warning("UserSettings: No HandPlayed data in vaultry when trying to compare to local storage!");
        SaveAllDataToVaultry();
        return;
    }
    // An unreadable remote count is taken as 0, so a local count of 12 wins and replaces it, while
    // a local 0 is a tie and changes nothing.
    const std::int32_t remote = Encodings::ParseInt32(handIt->second).value_or(0);
    const std::int32_t local = Store().GetInt(Keys::HandPlayed);
    Log::Info("UserSettings: Comparing vaultry handplayed with local. Vaultry:" + std::to_string(remote) +
              ". Local: " + std::to_string(local));

    // With 120 hands in the backend and 80 here, last spin, credit and hand count are adopted in
    // that order. The count comes last on purpose of the comparison: if an unreadable value ends
    // the adoption early, the local count is still the lower one and the next reconciliation can
    // try again.
    if (remote > local) {
        Log::Info("UserSettings: Override local settings with Vaultry Settings");
        // An unreadable remote text ends the adoption at that key; what was
        // adopted before it stays.
        const auto spinIt = remoteData.find(Keys::LastFreeSpin);
        if (spinIt != remoteData.end()) {
            const auto spin = Encodings::ParseDateTime(spinIt->second);
            if (!spin) {
                Log::Warning("UserSettings: Could not override local settings with Vaultry settings. Message: \"" +
                             spinIt->second + "\" is not a valid LastFreeSpin date-time.");
                return;
            }
            settings.SetLastFreeSpin(*spin);
        } else {
            // A value missing from the backend is no error: the local one is sent to fill the gap
            // and the adoption goes on. The credit below is treated the same way.
            GameState::mVaultryEngine->SaveUserDataToVaultry(Keys::LastFreeSpin,
                                                             Encodings::FormatSortable(settings.mLastFreeSpin));
        }
        const auto creditIt = remoteData.find(Keys::Credit);
        if (creditIt != remoteData.end()) {
            const auto credit = Encodings::ParseFloat(creditIt->second);
            if (!credit) {
                Log::Warning("UserSettings: Could not override local settings with Vaultry settings. Message: \"" +
                             creditIt->second + "\" is not a valid Credit number.");
                return;
            }
            settings.SetCredit(static_cast<double>(*credit));
        } else {
            GameState::mVaultryEngine->SaveUserDataToVaultry(
                Keys::Credit, Encodings::FormatExactFloat(Store().GetFloat(Keys::Credit)));
        }
        // Parsed again because the value used in the comparison hides a failure as 0. That 0 can
        // exceed a negative local count, and this test keeps it from being adopted.
        const auto hands = Encodings::ParseInt32(handIt->second);
        if (!hands) {
            Log::Warning("UserSettings: Could not override local settings with Vaultry settings. Message: \"" +
                         handIt->second + "\" is not a valid HandPlayed number.");
            return;
        }
        settings.SetLifeTimeHandPlayed(*hands);
        // Flushes without mirroring, as the adopted values have just come from the backend.
        settings.SaveAll(false);
    } else if (remote == local) {
        Log::Info("UserSettings: No need to override settings");
    } else {
        Log::Info("UserSettings: Override Vaultry settings with Local Settings");
        SaveAllDataToVaultry();
    }
}

// Reads the store and not the fields, so it needs no instance. It sends the same three keys that
// the reconciliation reads.
void UserSettings::SaveAllDataToVaultry() {
    SendToVaultry({{Keys::LastFreeSpin, Store().GetString(Keys::LastFreeSpin)},
                   {Keys::Credit, Encodings::FormatExactFloat(Store().GetFloat(Keys::Credit))},
                   {Keys::HandPlayed, std::to_string(Store().GetInt(Keys::HandPlayed))}});
}
