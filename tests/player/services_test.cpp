/*
 * Drives the fake and file-backed platform services directly, without the game on top of them. The
 * services answer through callbacks queued on the main thread, so a test makes a call, runs
 * engine::MainThread::Drain and only then checks what the callback left in its locals. Remote
 * values need one step more: a fetch has to complete and then be activated before GetValue returns
 * them. Fixture tests work in a scratch folder of their own, which also lets them play a restart
 * by opening a second object on the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/fakes/FakeBackendClient.h"
#include "platform/fakes/FakeCloudService.h"
#include "platform/fakes/FakeFacebookClient.h"
#include "platform/services/DataFolderDevice.h"
#include "platform/services/FileCloudService.h"

namespace fs = std::filesystem;

namespace {
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main-thread queue is static and outlives a test. Callbacks here capture test locals
        // by reference, so none may run once the body has returned; hence the reset both before
        // and after.
        engine::MainThread::Reset();
        // The process id and the test name keep runs apart when several test processes share the
        // temporary folder. Process 812 running HeldResultsComeOnRelease, say, would use
        // vantorel-services-812-HeldResultsComeOnRelease.
        dir = fs::temp_directory_path() / ("vantorel-services-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that died before TearDown may have left this folder
        // behind. remove_all does nothing if the path is missing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine::MainThread::Reset();
        fs::remove_all(dir);
    }
    fs::path dir;
};

// Returns an empty list if the file can't be opened, as the first getline then fails. A newline at
// the end of the file adds no extra empty entry, so the size equals the number of reports written.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

TEST_F(ServicesTest, FakeResultsWaitForTheirFrames) {
    engine::FakeBackendClient backend;
    // A delay of 2 lets two drains pass without a result and delivers on the third, so the count
    // reads 0, 0 and then 1.
    backend.Configure("login.delay", "2");
    int results = 0;
    backend.LoginWithCustomId(
        {"t", true, "id"}, [&](const engine::LoginResult&) { ++results; }, nullptr);
    EXPECT_EQ(results, 0);  // never synchronous
    engine::MainThread::Drain();
    engine::MainThread::Drain();
    EXPECT_EQ(results, 0);
    engine::MainThread::Drain();
    EXPECT_EQ(results, 1);
}

TEST_F(ServicesTest, HeldResultsComeOnRelease) {
    engine::FakeBackendClient backend;
    // "hold" parks the result under its call's name until a "release" setting names that call. The
    // five drains below show that it is not just a long delay.
    backend.Configure("get_data.delay", "hold");
    backend.Configure("data.Credit", "55");
    std::string credit;
    backend.GetUserData(
        {{"Credit"}}, [&](const engine::GetUserDataResult& r) { credit = r.Data.at("Credit"); }, nullptr);
    for (int i = 0; i < 5; ++i) engine::MainThread::Drain();
    EXPECT_EQ(credit, "");
    EXPECT_EQ(backend.Script().HeldCount("get_data"), 1);
    backend.Configure("release", "get_data");
    engine::MainThread::Drain();
    EXPECT_EQ(credit, "55");
}

TEST_F(ServicesTest, FakeFailuresAndBadSettings) {
    engine::FakeBackendClient backend;
    // The text after "fail:" reaches the failure callback as ErrorMessage.
    backend.Configure("leaderboard", "fail:Board closed");
    std::string error;
    backend.GetLeaderboard({"Top 3 minutes", 0, 3}, nullptr,
                           [&](const engine::BackendError& e) { error = e.ErrorMessage; });
    engine::MainThread::Drain();
    EXPECT_EQ(error, "Board closed");
    // Bad settings throw from Configure itself, so a typing mistake can't pass unnoticed: an
    // unknown name, a delay that is not a number, and a board row with two fields where three are
    // needed.
    EXPECT_THROW(backend.Configure("nonsense", "1"), std::invalid_argument);
    EXPECT_THROW(backend.Configure("login.delay", "soon"), std::invalid_argument);
    EXPECT_THROW(backend.Configure("board.Top_3_minutes", "1:2"), std::invalid_argument);
    // Semicolons part the rows and colons the fields. Underscores in the setting's name become
    // spaces, so both rows land under "Top 3 minutes".
    backend.Configure("board.Top_3_minutes", "0:90:Ann;1:80:Bo");
    EXPECT_EQ(backend.Boards["Top 3 minutes"].size(), 2u);
    engine::FakeFacebookClient facebook;
    EXPECT_THROW(facebook.Configure("share", "maybe"), std::invalid_argument);
}

TEST_F(ServicesTest, FakeCloudActivatesOnlyAFreshFetch) {
    engine::FakeCloudService cloud;
    cloud.Configure("remote.starting_coins", "250");
    cloud.Configure("remote.micropack_sku", "text:micro_1.99");
    cloud.FetchAsync(nullptr);
    // The fetch has been neither delivered nor activated yet, so the configured 250 must not show.
    EXPECT_FALSE(cloud.GetValue("starting_coins").HasValue());
    engine::MainThread::Drain();
    cloud.ActivateFetched();
    EXPECT_EQ(cloud.GetValue("starting_coins").LongValue(), 250);
    EXPECT_EQ(cloud.GetValue("micropack_sku").StringValue(), "micro_1.99");
    // The second fetch fails, so the ActivateFetched after it has nothing fresh to apply: 999
    // stays unseen and 250 remains active.
    cloud.Configure("fetch", "fail:offline");
    cloud.Configure("remote.starting_coins", "999");
    cloud.FetchAsync(nullptr);
    engine::MainThread::Drain();
    cloud.ActivateFetched();
    EXPECT_EQ(cloud.GetValue("starting_coins").LongValue(), 250);
    EXPECT_EQ(cloud.LastFetchStatus(), "Failure");
}

TEST_F(ServicesTest, FileCloudWithoutAFileHasNoValues) {
    // Neither file exists in the new folder. A missing values file counts as a fetch that
    // succeeded with no values, so the task is not faulted, and the error appears only when a
    // value is read.
    engine::FileCloudService cloud(dir / "remote-config.json", dir / "analytics.jsonl");
    bool ready = false;
    cloud.CheckDependencies([&](engine::DependencyStatus s) { ready = s == engine::DependencyStatus::Available; });
    engine::FetchTask task;
    cloud.FetchAsync([&](const engine::FetchTask& t) { task = t; });
    engine::MainThread::Drain();
    EXPECT_TRUE(ready);
    EXPECT_FALSE(task.IsFaulted);
    cloud.ActivateFetched();
    EXPECT_THROW(cloud.GetValue("starting_coins").DoubleValue(), engine::ConfigReadError);
}

TEST_F(ServicesTest, FileCloudReadsTypedValues) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the service reads it.
    std::ofstream(dir / "remote-config.json")
        << R"({"starting_coins": 250, "free_spin_cooldown_hours": 6.5, "allow_ad_watch": false, "micropack_sku": "micro_1.99",)"
        << R"( "micropack_coins": 18446744073709551615})";
    engine::FileCloudService cloud(dir / "remote-config.json", dir / "analytics.jsonl");
    cloud.FetchAsync(nullptr);
    engine::MainThread::Drain();
    cloud.ActivateFetched();
    EXPECT_EQ(cloud.GetValue("starting_coins").LongValue(), 250);
    EXPECT_EQ(cloud.GetValue("free_spin_cooldown_hours").DoubleValue(), 6.5);
    EXPECT_FALSE(cloud.GetValue("allow_ad_watch").BooleanValue());
    EXPECT_EQ(cloud.GetValue("micropack_sku").StringValue(), "micro_1.99");
    // A whole number beyond a signed 64-bit integer keeps its sign and size.
    EXPECT_EQ(cloud.GetValue("micropack_coins").DoubleValue(), 18446744073709551615.0);
    // 18446744073709551615 is above the signed 64-bit maximum of 9223372036854775807, so the
    // integer read throws instead of wrapping to a negative number.
    EXPECT_THROW(cloud.GetValue("micropack_coins").LongValue(), engine::ConfigReadError);
    EXPECT_EQ(cloud.LastFetchStatus(), "Success");
}

TEST_F(ServicesTest, FileCloudFaultsOnABrokenFileAndKeepsTheActiveSet) {
    // A good file is activated first, so that there is an active set for the broken fetch to lose.
    std::ofstream(dir / "remote-config.json") << R"({"starting_coins": 250})";
    engine::FileCloudService cloud(dir / "remote-config.json", dir / "analytics.jsonl");
    cloud.FetchAsync(nullptr);
    engine::MainThread::Drain();
    cloud.ActivateFetched();
    // The same service object reads the file again on each fetch, so replacing its contents is
    // enough to make the next one fault.
    std::ofstream(dir / "remote-config.json", std::ios::trunc) << "{ not json";
    engine::FetchTask task;
    cloud.FetchAsync([&](const engine::FetchTask& t) { task = t; });
    engine::MainThread::Drain();
    cloud.ActivateFetched();
    EXPECT_TRUE(task.IsFaulted);
    ASSERT_EQ(task.InnerExceptionMessages.size(), 1u);
    EXPECT_EQ(cloud.GetValue("starting_coins").LongValue(), 250);
}

TEST_F(ServicesTest, FileCloudAppendsOneReportALine) {
    engine::FileCloudService cloud(dir / "remote-config.json", dir / "analytics.jsonl");
    // The four calls give four lines in call order, which is why the spin is lines[1]. The file is
    // read with the service still open and no drain, so each report must be written out during its
    // call.
    cloud.LogEvent("store_popup");
    cloud.LogEvent("free_wheel_spin", "win", engine::AnalyticsValue{250});
    cloud.SetUserProperty("bet", "2.5");
    cloud.SetCurrentScreen("Store", "");
    const auto lines = ReadLines(dir / "analytics.jsonl");
    // Stops the test here if lines are missing, since the indexing below would run past the end.
    ASSERT_EQ(lines.size(), 4u);
    const auto spin = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(spin["name"], "free_wheel_spin");
    // A numeric parameter stays a JSON number, while the user property below stays the text it was
    // given.
    EXPECT_EQ(spin["parameters"]["win"], 250);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["value"], "2.5");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["kind"], "screen");
}

TEST_F(ServicesTest, DeviceIdentifierIsStableAndNeverLogged) {
    // Created before the first device, so that lines logged while an identifier is being made are
    // searched too.
    engine::LogCapture log;
    std::string first;
    {
        // This device is gone before the next one opens the same path, so an equal identifier
        // there must have come from the file.
        engine::DataFolderDevice device(dir / "device-id");
        first = device.DeviceUniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(device.DeviceUniqueIdentifier(), first);
        EXPECT_FALSE(device.AndroidStaticStringField("android.os.Build", "SERIAL").has_value());
    }
    engine::DataFolderDevice again(dir / "device-id");
    EXPECT_EQ(again.DeviceUniqueIdentifier(), first);
    // This text is not a usable identifier, so the device makes a new one of 32 characters. The
    // old one can't be recovered, hence made differs from first.
    std::ofstream(dir / "device-id", std::ios::trunc) << "garbage";
    engine::DataFolderDevice repaired(dir / "device-id");
    const std::string made = repaired.DeviceUniqueIdentifier();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_NE(made, first);
    for (const auto& line : log.Texts()) {
        EXPECT_EQ(line.find(first), std::string::npos);
        EXPECT_EQ(line.find(made), std::string::npos);
    }
}

TEST_F(ServicesTest, DeviceOpensLinksThroughItsOpener) {
    std::vector<std::string> opened;
    // OpenURL hands the link to this function, so the test records it and no browser starts.
    engine::DataFolderDevice device(dir / "device-id", [&](const std::string& url) { opened.push_back(url); });
    device.OpenURL("https://example.org/app");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/app"});
    EXPECT_FALSE(device.QuitRequested());
    // Quit only records the request; the process goes on and the owner has to ask QuitRequested.
    device.Quit();
    EXPECT_TRUE(device.QuitRequested());
}

// A remote values file far larger or deeper than any real one is refused before
// it is parsed, as a broken file is.
TEST(FileCloudLimits, HugeOrDeepFilesAreRefusedBeforeParsing) {
    // The first text is over the size limit, with a single string of 2097152 characters. The
    // second has only about 200000 characters but nests 100000 arrays, which could exhaust the
    // stack of code that recurses once per level.
    const std::string cases[] = {
        "{\"starting_coins\": \"" + std::string(2u << 20, 'x') + "\"}",
        "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (const std::string& text : cases) {
        try {
            engine::FileCloudService::ParseRemoteValues(text);
            // Records the failure and carries on, so the second case still runs. Only the size is
            // printed, as the text itself would flood the output.
            ADD_FAILURE() << "parsed " << text.size() << " bytes";
        } catch (const std::runtime_error& e) {
            // rfind from position 0 can match only at the start, so this is a prefix test. It
            // tells a refusal by the limits from other runtime errors.
            EXPECT_EQ(std::string(e.what()).rfind("the file is ", 0), 0u) << e.what();
        }
    }
    // An ordinary small file still has to pass the same limits.
    EXPECT_EQ(engine::FileCloudService::ParseRemoteValues("{\"starting_coins\": 5}").size(), 1u);
}
