/*
 * Checks how the player's settings are loaded, stored and reconciled with the backend's copy.
 * Loading happens in Launch, so a test puts its stored values and backend data in place first;
 * start-up drops impossible values, fills the gaps with defaults and builds the settings object.
 * Setters write to storage at once but leave flushing to other steps such as SaveAll. Settle then
 * delivers the login and the remote data, and the side with more hands played wins: a higher
 * remote count is adopted and flushed, a higher local one is uploaded, and a tie changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/UserSettings.h"
#include "tests/player/PlayerTestWorld.h"

using engine::MakeLocalTime;
using Keys = Consts::StorageKeys;

namespace {
class UserSettingsTest : public PlayerTestWorld {
protected:
    // The reference points into GameState::Settings, so it is valid only until that object is
    // reset or replaced.
    UserSettings& Launch() {
        StartUp::InitStartUp();
        return *GameState::Settings;
    }
    // A restart: the settings object is made again from what was stored.
    UserSettings Restart() { return UserSettings(); }
};
}  // namespace

TEST_F(UserSettingsTest, FirstLaunchDefaults) {
    UserSettings& s = Launch();
    EXPECT_EQ(s.GetBet(), 1.25);
    EXPECT_EQ(s.GetCredit(), 100);
    EXPECT_EQ(s.GetLifeTimeHandPlayed(), 0);
    EXPECT_TRUE(s.GetSoundFX());
    EXPECT_TRUE(s.GetShowTip());
    EXPECT_FALSE(s.GetDontShowBJBannerAgain());
    EXPECT_FALSE(s.GetDontShowRateUsBannerAgain());
    EXPECT_EQ(s.GetLastFreeSpin(), MakeLocalTime(2026, 2, 28, 10, 15, 30));
    EXPECT_EQ(s.GetLastTimeShowAd(), MakeLocalTime(2026, 2, 28, 10, 15, 30));
    EXPECT_TRUE(
        log->Contains("PLIM: UserSettings: About to initilize setting - Bet:1.25 LastTimeWachedAd: 2026-02-28T10:15:30 "
                      "LastFreeSpin: 2026-02-28T10:15:30 Credit: 100 HandPlayed 0 "));
}

TEST_F(UserSettingsTest, UnreadableSwitchResetsAllFour) {
    // "yes" can't be read as a switch, and one unreadable switch resets all four. The other three
    // hold the opposite of their defaults, so their reset shows.
    storage->SetString(Keys::SoundFX, "yes");
    storage->SetString(Keys::ShowTip, "False");
    storage->SetString(Keys::DontShowBJBannerAgain, "True");
    storage->SetString(Keys::DontShowRateUSBannerAgain, "True");
    UserSettings& s = Launch();
    EXPECT_EQ(storage->GetString(Keys::ShowTip), "True");
    EXPECT_EQ(storage->GetString(Keys::SoundFX), "True");
    EXPECT_EQ(storage->GetString(Keys::DontShowBJBannerAgain), "False");
    EXPECT_EQ(storage->GetString(Keys::DontShowRateUSBannerAgain), "False");
    EXPECT_TRUE(s.GetSoundFX());
    EXPECT_TRUE(s.GetShowTip());
    EXPECT_FALSE(s.GetDontShowBJBannerAgain());
    EXPECT_FALSE(s.GetDontShowRateUsBannerAgain());
}

TEST_F(UserSettingsTest, ReadableSwitchesAreKept) {
    // Reading ignores case and surrounding spaces, so " false " and "FALSE" both count as off.
    storage->SetString(Keys::SoundFX, " false ");
    storage->SetString(Keys::ShowTip, "FALSE");
    storage->SetString(Keys::DontShowBJBannerAgain, "true");
    UserSettings& s = Launch();
    EXPECT_FALSE(s.GetSoundFX());
    EXPECT_FALSE(s.GetShowTip());
    EXPECT_TRUE(s.GetDontShowBJBannerAgain());
    EXPECT_EQ(storage->GetString(Keys::SoundFX), " false ");  // nothing rewritten
}

TEST_F(UserSettingsTest, CreditRoundTripsThroughTheStoredFloat) {
    UserSettings& s = Launch();
    s.SetCredit(100.25);
    EXPECT_EQ(Restart().GetCredit(), 100.25);
    // 100.25 fits a float exactly and comes back unchanged; 0.1 does not. The live object still
    // gives 0.1, but after a restart the nearest float shows up as 0.100000001490116.
    s.SetCredit(0.1);
    EXPECT_EQ(s.GetCredit(), 0.1);  // the field keeps the double
    EXPECT_EQ(Encodings::FormatGeneral(Restart().GetCredit()), "0.100000001490116");
}

TEST_F(UserSettingsTest, DatesDropMilliseconds) {
    UserSettings& s = Launch();
    s.SetLastFreeSpin(MakeLocalTime(2026, 4, 1, 9, 0, 1, 500));
    EXPECT_EQ(storage->GetString(Keys::LastFreeSpin), "2026-04-01T09:00:01");
    EXPECT_EQ(Restart().GetLastFreeSpin(), MakeLocalTime(2026, 4, 1, 9, 0, 1));
    // The milliseconds are cut off, not rounded: 999 of them still store 09:00:01, not 09:00:02.
    s.SetLastTimeShowAd(MakeLocalTime(2026, 4, 2, 9, 0, 1, 999));
    EXPECT_EQ(storage->GetString(Keys::LastTimeWatchedAd), "2026-04-02T09:00:01");
}

TEST_F(UserSettingsTest, SettersWriteAtOnceWithoutFlushing) {
    UserSettings& s = Launch();
    const int flushes = storage->FlushCount();
    s.SetBet(5);
    s.AddWinningToCredit(12.5);
    // Takes no value: it adds one to the count, here from 0 to 1.
    s.SetLifeTimeHandPlayed();
    s.SetSoundFX(false);
    s.SetDontShowRateUsBannerAgain(true);
    EXPECT_EQ(storage->GetFloat(Keys::Bet), 5.0f);
    EXPECT_EQ(storage->GetFloat(Keys::Credit), 112.5f);
    EXPECT_EQ(storage->GetInt(Keys::HandPlayed), 1);
    EXPECT_EQ(storage->GetString(Keys::SoundFX), "False");
    // The key is written out here to pin the name used in storage. If that name changed, the
    // choice saved by existing players would no longer be found.
    EXPECT_EQ(storage->GetString("DontShowRateUsBannerAgain"), "True");
    EXPECT_EQ(storage->FlushCount(), flushes);
}

TEST_F(UserSettingsTest, BetLargerThanCreditStoresANegativeCredit) {
    UserSettings& s = Launch();
    // The credit is not held at zero: 100 - 150 gives -50, in the object and in storage alike.
    s.SetBet(150);
    s.ReductBetFromCredit();
    EXPECT_EQ(s.GetCredit(), -50);
    EXPECT_EQ(storage->GetFloat(Keys::Credit), -50.0f);
}

// Stage one failing part-way must not lose the stored balances.
TEST_F(UserSettingsTest, UnreadableDateKeepsStoredCreditAndHands) {
    storage->SetFloat(Keys::Credit, 2500.5f);
    storage->SetInt(Keys::HandPlayed, 321);
    storage->SetFloat(Keys::Bet, 5.0f);
    // Only this entry is unreadable; the values around it differ from the defaults, so losing one
    // of them would show.
    storage->SetString(Keys::LastTimeWatchedAd, "not a date");
    storage->SetString(Keys::LastFreeSpin, "2026-03-30T08:00:00");
    UserSettings& s = Launch();
    EXPECT_EQ(s.GetCredit(), 2500.5);
    EXPECT_EQ(s.GetLifeTimeHandPlayed(), 321);
    EXPECT_EQ(s.GetBet(), 5);
    EXPECT_EQ(s.GetLastFreeSpin(), MakeLocalTime(2026, 3, 30, 8, 0, 0));
    // An unreadable date becomes the current time, not the month-ago default that a missing key
    // gets. The exact comparison relies on a test clock that stands still between the two reads.
    EXPECT_EQ(s.GetLastTimeShowAd(), engine::Clock::Now());
    EXPECT_EQ(log->Count("UserSettings: Could not initilize user settings... Message: The text \"not a date\" stored "
                         "under \"LastTimeWatchedAd\" was not recognized as a valid date-time."),
              1);
}

TEST_F(UserSettingsTest, SaveAllWithoutBackendFlushesOnly) {
    UserSettings& s = Launch();
    // Taken after Launch, because start-up flushes too and only the flush made by SaveAll should
    // count.
    const int flushes = storage->FlushCount();
    s.SaveAll(false);
    EXPECT_EQ(storage->FlushCount(), flushes + 1);
    EXPECT_TRUE(log->Contains("UserSettings: Saving all settings to local storage"));
    EXPECT_EQ(backend->Script().CallCount("update_data"), 0);
}

TEST_F(UserSettingsTest, SaveAllToVaultryWhileLoggedOutIsDropped) {
    backend->Configure("login", "fail:offline");
    UserSettings& s = Launch();
    // Lets the failed login arrive first, so that the save below meets a player who is known to be
    // logged out.
    Settle();
    s.SaveAll(true);
    // The log writes the date as 02/28/2026 10:15:30, whereas storage and uploads use
    // 2026-02-28T10:15:30.
    EXPECT_TRUE(
        log->Contains("UserSettings: Saving all settings to Vaultry storage. Credit: 100, HandPlayed: 0, "
                      "LastFreeSpin: 02/28/2026 10:15:30"));
    EXPECT_TRUE(log->Contains("Vaultry: Skipping saving user data to vaultry because user not logedin to vaultry"));
    // The save is dropped rather than queued, so no backend call is made.
    EXPECT_EQ(backend->Script().CallCount("update_data"), 0);
}

TEST_F(UserSettingsTest, SaveAllToVaultrySendsDoublePrecisionCredit) {
    UserSettings& s = Launch();
    Settle();
    // Login and reconciliation may already have sent an update, and LastCall must not pick that
    // one up.
    backend->Script().ClearCalls();
    s.SetCredit(0.1);
    s.SaveAll(true);
    const auto* call = backend->Script().LastCall("update_data");
    ASSERT_NE(call, nullptr);
    // The upload takes the credit from the double in the object. Taken from the stored float it
    // would read 0.100000001490116.
    EXPECT_EQ(call->Field("Data.Credit"), "0.1");
    EXPECT_EQ(call->Field("Data.HandPlayed"), "0");
    EXPECT_EQ(call->Field("Data.LastFreeSpin"), "2026-02-28T10:15:30");
}

// Reconciliation after login: remote hand counts against 100 stored locally.
struct ReconcileCase {
    // Kept as text because the backend stores text, which also allows a count that is not a
    // number.
    const char* remoteHands;
    std::int32_t localHands;
    const char* line;
    // Whether the remote values replace the local ones. This is not the opposite of uploaded: on a
    // tie both are false.
    bool adopted;
    bool uploaded;
};

// UserSettingsTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ReconcileTest : public UserSettingsTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileTest, MoreHandsWins) {
    const ReconcileCase c = GetParam();
    storage->SetInt(Keys::HandPlayed, c.localHands);
    // No local credit is stored, so it takes the default of 100, which can't be mistaken for the
    // remote 555.5.
    backend->UserData = {{"HandPlayed", c.remoteHands}, {"Credit", "555.5"}, {"LastFreeSpin", "2026-03-01T08:00:00"}};
    UserSettings& s = Launch();
    // Counted between Launch and Settle, so the flushes of start-up are left out and only those of
    // the reconciliation remain.
    const int flushes = storage->FlushCount();
    Settle();
    EXPECT_TRUE(log->Contains(c.line)) << c.remoteHands;
    if (c.adopted) {
        EXPECT_EQ(s.GetCredit(), 555.5);
        // The literal 120 is the remote count of the one row that adopts; another adopting row
        // with a different count would need its own expected value.
        EXPECT_EQ(s.GetLifeTimeHandPlayed(), 120);
        EXPECT_EQ(s.GetLastFreeSpin(), MakeLocalTime(2026, 3, 1, 8, 0, 0));
        EXPECT_EQ(storage->GetInt(Keys::HandPlayed), 120);
        EXPECT_EQ(storage->FlushCount(), flushes + 1);
    } else {
        EXPECT_EQ(s.GetCredit(), 100);
        EXPECT_EQ(s.GetLifeTimeHandPlayed(), c.localHands);
        // Neither a tie nor an upload changes the local values, so there is nothing to flush.
        EXPECT_EQ(storage->FlushCount(), flushes);
    }
    const auto* upload = backend->Script().LastCall("update_data");
    EXPECT_EQ(upload != nullptr, c.uploaded);
    // The EXPECT above does not stop the test, so the pointer is checked again before it is used.
    if (c.uploaded && upload) {
        EXPECT_EQ(upload->Field("Data.HandPlayed"), std::to_string(c.localHands));
        EXPECT_EQ(upload->Field("Data.Credit"), "100");
        EXPECT_EQ(upload->Field("Data.LastFreeSpin"), "2026-02-28T10:15:30");
        // The fake keeps what is uploaded, so after the upload its own count matches the local
        // one.
        EXPECT_EQ(backend->UserData["HandPlayed"], std::to_string(c.localHands));
    }
}

// Against 100 local hands, 120 is adopted, 100 is a tie and 90 is overwritten. "abc" counts as 0:
// it ties with 0 local hands and loses to 5.
INSTANTIATE_TEST_SUITE_P(
    Branches, ReconcileTest,
    ::testing::Values(
        ReconcileCase{"120", 100, "UserSettings: Override local settings with Vaultry Settings", true, false},
        ReconcileCase{"100", 100, "UserSettings: No need to override settings", false, false},
        ReconcileCase{"90", 100, "UserSettings: Override Vaultry settings with Local Settings", false, true},
        ReconcileCase{"abc", 0, "UserSettings: No need to override settings", false, false},
        ReconcileCase{"abc", 5, "UserSettings: Override Vaultry settings with Local Settings", false, true}));

TEST_F(UserSettingsTest, ComparisonLine) {
    storage->SetInt(Keys::HandPlayed, 100);
    // The hand count is all that the comparison line needs, so the other remote keys are left out.
    backend->UserData = {{"HandPlayed", "120"}};
    Launch();
    Settle();
    EXPECT_TRUE(log->Contains("UserSettings: Comparing vaultry handplayed with local. Vaultry:120. Local: 100"));
}

TEST_F(UserSettingsTest, RemoteWithoutHandCountGetsTheLocalValues) {
    // Without a hand count nothing shows that the remote side is ahead, so its 9999 coins are not
    // adopted. The local credit, count and date are uploaded over them instead.
    backend->UserData = {{"Credit", "9999"}};
    UserSettings& s = Launch();
    Settle();
    EXPECT_TRUE(log->Contains("UserSettings: No HandPlayed data in vaultry when trying to compare to local storage!"));
    EXPECT_EQ(s.GetCredit(), 100);
    EXPECT_EQ(backend->UserData["Credit"], "100");
    EXPECT_EQ(backend->UserData["HandPlayed"], "0");
    EXPECT_EQ(backend->UserData["LastFreeSpin"], "2026-02-28T10:15:30");
}

TEST_F(UserSettingsTest, RemoteWithoutCreditKeepsTheLocalCreditAndSendsIt) {
    storage->SetInt(Keys::HandPlayed, 10);
    // The remote side wins by 50 hands to 10 but has no credit to adopt, so the local 100 stays.
    backend->UserData = {{"HandPlayed", "50"}, {"LastFreeSpin", "2026-03-01T08:00:00"}};
    UserSettings& s = Launch();
    Settle();
    EXPECT_EQ(s.GetCredit(), 100);
    EXPECT_EQ(s.GetLifeTimeHandPlayed(), 50);
    const auto* upload = backend->Script().LastCall("update_data");
    ASSERT_NE(upload, nullptr);
    // Only the key the backend lacked is sent, not a full save of all the settings.
    EXPECT_EQ(upload->Fields.size(), 1u);
    EXPECT_EQ(upload->Field("Data.Credit"), "100");
}

TEST_F(UserSettingsTest, UnreadableRemoteCreditEndsTheAdoptionThere) {
    storage->SetInt(Keys::HandPlayed, 10);
    // Adoption takes the date first, then the credit, and the hand count after that, so "lots"
    // stops it half-way with the date already taken.
    backend->UserData = {{"HandPlayed", "50"}, {"LastFreeSpin", "2026-03-01T08:00:00"}, {"Credit", "lots"}};
    UserSettings& s = Launch();
    const int flushes = storage->FlushCount();
    Settle();
    EXPECT_EQ(s.GetLastFreeSpin(), MakeLocalTime(2026, 3, 1, 8, 0, 0));  // adopted before the bad key
    EXPECT_EQ(s.GetCredit(), 100);
    // Because the count stays at 10, the remote 50 is still ahead, and a later login with the same
    // data would attempt the adoption again.
    EXPECT_EQ(s.GetLifeTimeHandPlayed(), 10);
    EXPECT_EQ(storage->FlushCount(), flushes);
    EXPECT_TRUE(
        log->Contains("UserSettings: Could not override local settings with Vaultry settings. Message: "
                      "\"lots\" is not a valid Credit number."));
}

// The mirror's copy of the credit reads back as the same float: adopting it
// later must not change the player's coins.
TEST_F(UserSettingsTest, TheMirroredCreditReadsBackExactly) {
    // Exact equality is intended. With only six significant digits 123456.75 would be written as
    // 123457, and adopting that copy would change the balance.
    for (float credit : {123456.75f, 0.1f, 16777215.0f, 99999.99f}) {
        EXPECT_EQ(Encodings::ParseFloat(Encodings::FormatExactFloat(credit)), credit);
    }
    EXPECT_EQ(Encodings::FormatExactFloat(123456.75f), "123456.75");
}

// Balances no play can make (a hand-edited file) are dropped as unreadable before
// the new-player defaults fill the gaps; the balances beside them are kept.
TEST_F(UserSettingsTest, ImpossibleStoredValuesAreDroppedAndTheRestKept) {
    struct Case {
        const char* name;
        // Damages one entry after the healthy values have been written.
        std::function<void(engine::MemoryStorage&)> edit;
        // Points at the key whose removal has to be logged.
        const std::string* dropped;
        // What the settings must hold after Launch, not what is stored beforehand.
        double credit, bet;
        std::int32_t hands;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Only the damaged value falls back to its default: credit to 100, bet to 1.25, hands to 0.
    // The others keep 640.5, 2.5 and 12. A zero bet is refused like a negative one.
    const Case cases[] = {
        {"NaN coins", [&](auto& s) { s.SetFloat(Keys::Credit, nan); }, &Keys::Credit, 100, 2.5, 12},
        {"infinite coins", [&](auto& s) { s.SetFloat(Keys::Credit, inf); }, &Keys::Credit, 100, 2.5, 12},
        {"minus infinite coins", [&](auto& s) { s.SetFloat(Keys::Credit, -inf); }, &Keys::Credit, 100, 2.5, 12},
        {"negative bet", [](auto& s) { s.SetFloat(Keys::Bet, -50.0f); }, &Keys::Bet, 640.5, 1.25, 12},
        {"zero bet", [](auto& s) { s.SetFloat(Keys::Bet, 0.0f); }, &Keys::Bet, 640.5, 1.25, 12},
        {"NaN bet", [&](auto& s) { s.SetFloat(Keys::Bet, nan); }, &Keys::Bet, 640.5, 1.25, 12},
        {"hand count -1", [](auto& s) { s.SetInt(Keys::HandPlayed, -1); }, &Keys::HandPlayed, 640.5, 2.5, 0},
        {"negative earned coins", [](auto& s) { s.SetFloat(Keys::CoinsEarnedBeforeFirstHand, -5000.0f); },
         &Keys::CoinsEarnedBeforeFirstHand, 640.5, 2.5, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start-up runs once per process, so without this reset the later cases would not load
        // their storage at all.
        ResetGameStatics();
        storage->DeleteAll();
        log->Clear();
        // These three differ from the defaults, so a value that was kept can't be confused with
        // one that was filled in again.
        storage->SetFloat(Keys::Credit, 640.5f);
        storage->SetFloat(Keys::Bet, 2.5f);
        storage->SetInt(Keys::HandPlayed, 12);
        // Has to come after the healthy values, or they would overwrite the damage.
        c.edit(*storage);
        const UserSettings& s = Launch();
        EXPECT_TRUE(log->Contains("LocalStorage: dropped the entry \"" + *c.dropped + "\": a value no play can make"));
        EXPECT_DOUBLE_EQ(s.GetCredit(), c.credit);
        EXPECT_DOUBLE_EQ(s.GetBet(), c.bet);
        EXPECT_EQ(s.GetLifeTimeHandPlayed(), c.hands);
        // The coins beside a dropped count are not taken for a new player's.
        EXPECT_EQ(UserSettings::HandCountWasDropped(), *c.dropped == Keys::HandPlayed);
        EXPECT_TRUE(std::isfinite(s.GetCoinsEarnedBeforeFirstHand()) && s.GetCoinsEarnedBeforeFirstHand() >= 0);
    }
}

// Names are checked on arrival with the backend's rule (1 to 25 characters after
// trimming): from the backend's answer and from the settings file.
TEST_F(UserSettingsTest, DisplayNamesAreCheckedOnArrival) {
    struct Case {
        std::string name;
        const char* stored;  // what the store keeps afterwards
    };
    // "Before" as the result means that the name was refused. 25 characters pass and 26 do not,
    // three spaces trim to nothing, and a line break is refused although that name is short
    // enough.
    const Case cases[] = {
        {"  Ann Lee  ", "Ann Lee"},
        {std::string(25, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxx"},
        {std::string(26, 'x'), "Before"},
        {"   ", "Before"},
        {std::string(10 << 20, 'W'), "Before"},
        {"Bad\nName", "Before"},
    };
    for (const Case& c : cases) {
        // Put back for each case, so that a refusal shows as this name and not as one accepted
        // earlier.
        storage->SetString(Keys::Username, "Before");
        GameState::SetUsername(c.name);
        // The failure message shows only the first 40 characters, because one of the names is
        // 10485760 characters long.
        EXPECT_EQ(storage->GetString(Keys::Username), c.stored) << c.name.substr(0, 40);
    }
    // The second way in: a stored name that is too long is removed at launch, not cut to fit.
    storage->SetString(Keys::Username, std::string(300, 'y'));
    Launch();
    EXPECT_FALSE(storage->HasKey(Keys::Username));
    EXPECT_TRUE(log->Contains("LocalStorage: dropped the entry \"Username\": not a player's name"));
}

// A hand count at the top of its range (hand-edited) stays there rather than wrapping
// (found by the sanitizer build).
TEST_F(UserSettingsTest, AHandCountAtTheTopOfItsRangeStaysThere) {
    // The maximum is 2147483647. Adding one to it would overflow a signed integer, which C++
    // leaves undefined, so the setter has to stop there.
    storage->SetInt(Keys::HandPlayed, std::numeric_limits<std::int32_t>::max());
    UserSettings& s = Launch();
    s.SetLifeTimeHandPlayed();
    EXPECT_EQ(s.GetLifeTimeHandPlayed(), std::numeric_limits<std::int32_t>::max());
    // Storage is checked as well as the object, since the next launch loads the count from there.
    EXPECT_EQ(storage->GetInt(Keys::HandPlayed), std::numeric_limits<std::int32_t>::max());
}
