/*
 * Checks the start-up sequence: the defaults it writes, the identifier it logs in with, and how
 * the cloud readiness check switches analytics on or off. StartUp::InitStartUp handles storage and
 * issues its service calls at once, while the answers arrive only in Settle, so checks on answers
 * come after it. The sequence runs once per process, so a test that plays a second launch first
 * calls StartUp::ResetForTests and clears the game state it wants rebuilt, leaving storage as it
 * was.
 */
#include <gtest/gtest.h>

#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "player/MyRemoteConfig.h"
#include "tests/player/PlayerTestWorld.h"

using Keys = Consts::StorageKeys;

namespace {
class StartUpTest : public PlayerTestWorld {};
}  // namespace

TEST_F(StartUpTest, FirstLaunchWritesTheDefaultsWithTheirLines) {
    StartUp::InitStartUp();
    const std::vector<std::string> expected = {
        "PLIM: UserSettings: Checking if need to initilize players settings on local storage",
        "PLIM: UserSettings: Missing bet on local storage. set it to 1.25.",
        "PLIM: UserSettings: Missing credit on local storage. set it to 100",
        "PLIM: UserSettings: Missing handplayed on local storage. set it to 0.",
        "PLIM: UserSettings: Missing soundfx on local storage. set it to true.",
        "PLIM: UserSettings: Missing showtip on local storage. set it to true.",
        "PLIM: UserSettings: Missing lasttimeshowad on local storage. set it to month ago.",
        "PLIM: UserSettings: Missing lastfreespin on local storage. set it to month ago.",
    };
    const auto texts = log->Texts();
    ASSERT_GE(texts.size(), expected.size());
    // Only the opening lines are compared, because later steps of the sequence may log as well.
    // The size assertion above keeps the end iterator inside texts.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(storage->GetString(Keys::LastTimeWatchedAd), "2026-02-28T10:15:30");
    EXPECT_EQ(storage->GetString(Keys::LastFreeSpin), "2026-02-28T10:15:30");
    // The two banner switches get their defaults as well, although the list above has no "Missing"
    // line for them.
    EXPECT_EQ(storage->GetString(Keys::DontShowBJBannerAgain), "False");
    EXPECT_EQ(storage->GetString(Keys::DontShowRateUSBannerAgain), "False");
    EXPECT_EQ(storage->GetFloat(Keys::Bet), 1.25f);
    EXPECT_EQ(storage->GetFloat(Keys::Credit), 100.0f);
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 0);
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 10 minutes"), 0);
    EXPECT_NE(GameState::Settings, nullptr);
    EXPECT_NE(GameState::mVaultryEngine, nullptr);
    EXPECT_GE(storage->FlushCount(), 1);
}

TEST_F(StartUpTest, LaunchWithEveryKeyChangesNothing) {
    StartUp::InitStartUp();
    const auto before = storage->Entries();
    // A value other than the initial 0, so that a launch that set the statistics up afresh would
    // show.
    GameState::PlayerStatistics["Top 3 minutes"] = 40;
    StartUp::ResetForTests();
    GameState::Settings.reset();
    // With the clock moved, a date written again would differ from the stored one and break the
    // comparison of entries.
    engine::Clock::Set(engine::MakeLocalTime(2026, 5, 5, 5, 5, 5));
    log->Clear();
    const int flushes = storage->FlushCount();
    StartUp::InitStartUp();
    EXPECT_EQ(storage->Entries(), before);
    EXPECT_EQ(log->Texts().front(),
              "PLIM: UserSettings: Checking if need to initilize players settings on local storage");
    // The settings summary comes right after the opening line, so no "Missing" line stands between
    // them.
    EXPECT_EQ(log->Texts()[1].rfind("PLIM: UserSettings: About to initilize setting - ", 0), 0u);
    // Start-up flushes once even when it had nothing to add.
    EXPECT_EQ(storage->FlushCount(), flushes + 1);
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 40);
}

TEST_F(StartUpTest, LoginUsesTheSerialUnlessUnknown) {
    struct Case {
        const char* serial;  // nullptr: no Android bridge
        const char* expected;
    } cases[] = {
        {"SER123", "SER123"}, {"unknown", "fake-device-0001"}, {"", "fake-device-0001"}, {nullptr, "fake-device-0001"}};
    for (const auto& c : cases) {
        // Both resets are needed in each pass; without them InitStartUp would not run its sequence
        // again and the previous case's login would be checked.
        StartUp::ResetForTests();
        GameState::ResetForTests();
        // A null pointer can't be passed as setting text, so "none" tells the fake device that
        // there is no Android bridge.
        device->Configure("serial", c.serial ? c.serial : "none");
        if (c.serial && !*c.serial) device->Serial = "";
        StartUp::InitStartUp();
        // Read without a Settle, so the login has to be issued inside InitStartUp itself.
        EXPECT_EQ(backend->LastCustomId, c.expected);
        const auto* login = backend->Script().LastCall("login");
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->Field("TitleId"), "vantorel-local");
        EXPECT_EQ(login->Field("CreateAccount"), "true");
    }
}

// A short serial's account is given a strong identifier by the backend: it is
// kept, never logged, and the next start logs in with it.
TEST_F(StartUpTest, AnIdentifierTheBackendGivesIsKeptForTheNextLogin) {
    device->Configure("serial", "SER123");
    backend->Configure("new_custom_id", "GIVEN-0123456789abcdef0123456789");
    StartUp::InitStartUp();
    Settle();
    EXPECT_EQ(backend->LastCustomId, "SER123");
    EXPECT_EQ(engine::LocalStorage::Current().GetString(VaultryEngine::LoginIdKey), "GIVEN-0123456789abcdef0123456789");
    // Only the first part of the identifier is searched for, so a shortened form in the log is
    // caught too.
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find("GIVEN-0123"), std::string::npos) << line;

    backend->Configure("new_custom_id", "");
    // The resets clear the state in memory but not storage. The device still reports SER123, so
    // the second login shows that the stored identifier takes precedence over the serial.
    StartUp::ResetForTests();
    GameState::ResetForTests();
    StartUp::InitStartUp();
    Settle();
    EXPECT_EQ(backend->LastCustomId, "GIVEN-0123456789abcdef0123456789");
}

TEST_F(StartUpTest, TheDeviceIdentifierIsNeverLogged) {
    device->Configure("id", "SECRET-DEVICE-ID-42");
    StartUp::InitStartUp();
    Settle();
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find("SECRET-DEVICE-ID-42"), std::string::npos) << line;
    // Proves that the identifier was really read and used; otherwise its absence from the log
    // would mean nothing.
    EXPECT_EQ(backend->LastCustomId, "SECRET-DEVICE-ID-42");
}

TEST_F(StartUpTest, IsGameJustLoadedOnlyForTheFirstScreen) {
    StartUp::InitStartUp();
    EXPECT_TRUE(StartUp::IsGameJustLoaded());
    // A repeated call clears the just-loaded flag but skips the sequence, so after three calls
    // each service has still been started only once.
    StartUp::InitStartUp();
    EXPECT_FALSE(StartUp::IsGameJustLoaded());
    StartUp::InitStartUp();
    EXPECT_FALSE(StartUp::IsGameJustLoaded());
    EXPECT_EQ(cloud->Script().CallCount("check"), 1);  // the sequence ran once
    EXPECT_EQ(facebook->Script().CallCount("init"), 1);
}

TEST_F(StartUpTest, ReadinessCheck) {
    StartUp::InitStartUp();
    EXPECT_TRUE(log->Contains("PLIM: About to initilize cloudmere"));
    // The readiness answer is still queued here, so the flag may turn true only after Settle.
    EXPECT_FALSE(StartUp::IsCloudmereInitilized);
    Settle();
    EXPECT_TRUE(StartUp::IsCloudmereInitilized);
    EXPECT_TRUE(log->Contains("PLIM: Cloudmere initilize successfully"));
    EXPECT_EQ(facebook->ActivateAppCount, 1);
}

TEST_F(StartUpTest, FailedReadinessCheckSilencesAnalyticsForTheProcess) {
    cloud->Configure("status", "UnavailableMissing");
    StartUp::InitStartUp();
    Settle();
    EXPECT_FALSE(StartUp::IsCloudmereInitilized);
    EXPECT_TRUE(log->Contains("PLIM: Cloudmere DID NOT initilize successfully"));
    const auto lines = log->Lines();
    // The text alone is not enough: found becomes true only if the matching line was logged at
    // Error level.
    bool found = false;
    for (const auto& l : lines)
        if (l.text == "Could not resolve all Cloudmere dependencies: UnavailableMissing")
            found = l.level == engine::LogLevel::Error;
    EXPECT_TRUE(found);
    GameState::Settings->SetBet(2.5);
    // The reporting calls may still be made after a failed check. They return normally and leave
    // no report, so callers need no check of their own.
    AnalyticsEngine::LogHandPlayed();
    AnalyticsEngine::PostToFacebookSuggested();
    EXPECT_TRUE(cloud->Reports().empty());
}

TEST_F(StartUpTest, TvModeStaysOnOnceSet) {
    EXPECT_FALSE(AndroidTvChecker::IsAndroidOrFireTv());
    // Set before the launch, so the test would catch a start-up that puts the mode back to its
    // initial value.
    AndroidTvChecker::SetAndroidTV();
    StartUp::InitStartUp();
    StartUp::InitStartUp();
    EXPECT_TRUE(AndroidTvChecker::IsAndroidOrFireTv());
}
