// The player's data on a disk that fills up, and files the game may not read.
// The full disk is a small tmpfs mounted for the test (skipped where no tmpfs can
// be mounted); the unreadable files are read by a child that runs as another user.

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "coach/CoachState.h"
#include "coach/HistoryDb.h"
#include "platform/LocalStorage.h"
#include "platform/Notices.h"
#include "platform/services/FileStorage.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "table/GamePlayController.h"
#include "table/HandLedger.h"
#include "tests/table/TableFixture.h"

namespace fs = std::filesystem;
using namespace tabletest;

namespace {
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool AnyNotice(const std::string& start) {
    const auto& all = engine::Notices::All();
    return std::any_of(all.begin(), all.end(), [&](const auto& n) { return n.text.starts_with(start); });
}

std::int64_t HandsOnDisk(const fs::path& file) { return coach::HistoryDb(file).Summary().hands; }

// Fills the file system of `folder` to the last byte.
void Fill(const fs::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

class FullDisk : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        dir = fs::temp_directory_path() / ("vantorel-full-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8m") != 0) {
            fs::remove(dir);
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
        }
        mounted = true;
    }
    void TearDown() override {
        coach::CoachState::ResetForTests();
        engine::LocalStorage::Install(nullptr);
        TableFixture::TearDown();
        if (mounted) ::umount(dir.c_str());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void PlayHand() {
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
    }

    fs::path dir;
    bool mounted = false;
};
}  // namespace

// While the disk is full the player is told, the hands wait, and a purchase is
// not confirmed to the store; once space returns all of it is written, once.
TEST_F(FullDisk, HandsAndAPurchaseWaitAndAreWrittenOnceSpaceReturns) {
    const fs::path storageFile = dir / "storage.json";
    const fs::path historyFile = dir / "history.sqlite";
    auto storage = std::make_shared<engine::FileStorage>(storageFile);
    engine::LocalStorage::Install(storage);
    coach::CoachState::UseHistory(historyFile);
    coach::CoachState::WaitForTables();
    StartTable(Consts::GameMode::ThreeMinutes, 500, 1.25);
    PlayHand();
    ASSERT_EQ(HandsOnDisk(historyFile), 1);
    ASSERT_FALSE(AnyNotice("Progress cannot be saved"));

    Fill(dir / "filler");
    PlayHand();
    PlayHand();
    EXPECT_TRUE(AnyNotice("Progress cannot be saved: ")) << engine::Notices::Current();
    EXPECT_EQ(HandLedger::Waiting(), 2u);
    EXPECT_EQ(HandsOnDisk(historyFile), 1);
    const double creditAfterHands = Credit();

    ASSERT_TRUE(app->StartScene("Store"));
    Frames(2);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(2);
    const auto& calls = store->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ProcessPurchase mini_2.99 -> Pending"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmPendingPurchase mini_2.99"), 0);
    EXPECT_DOUBLE_EQ(Credit(), creditAfterHands);
    EXPECT_TRUE(AnyNotice("Your purchase of 1100 coins is not saved yet")) << engine::Notices::Current();
    EXPECT_FALSE(IsShown("OnBuyFinishedAlert"));

    fs::remove(dir / "filler");
    Frames(130);  // a retry comes about a second later
    EXPECT_DOUBLE_EQ(Credit(), creditAfterHands + 1100);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmPendingPurchase mini_2.99"), 1);
    EXPECT_TRUE(engine::Notices::All().empty()) << engine::Notices::Current();
    ASSERT_TRUE(store->Redeliver());  // what a store may still do: it is credited once
    Frames(2);
    EXPECT_DOUBLE_EQ(Credit(), creditAfterHands + 1100);

    ASSERT_TRUE(app->StartScene("GamePlay"));
    Frames(70);
    EXPECT_EQ(HandLedger::Waiting(), 0u);
    EXPECT_EQ(HandsOnDisk(historyFile), 3);
    const engine::FileStorage reread(storageFile);
    EXPECT_EQ(reread.GetInt("HandPlayed"), 3);
    EXPECT_FLOAT_EQ(reread.GetFloat("Credit"), static_cast<float>(creditAfterHands + 1100));
    EXPECT_FALSE(reread.HasKey("UnrecordedHands"));
}

// A healthy history and settings file on a full disk are kept, never moved aside:
// the settings are read, the history (which needs room for its log to open) is
// told unusable and read again once space returns.
TEST_F(FullDisk, FilesOnAFullDiskAreKept) {
    {
        engine::FileStorage seed(dir / "storage.json");
        seed.SetFloat("Credit", 321.5f);
        ASSERT_TRUE(seed.Flush());
        coach::HistoryDb history(dir / "history.sqlite", [](const std::string& line) { ADD_FAILURE() << line; });
        for (int i = 0; i < 300; ++i) {
            coach::HandRecord r;
            r.time = "2026-06-01T12:00:00";
            r.mode = "Practice";
            r.dealt = {0, 1, 2, 3, 4};
            r.final = {0, 1, 2, 3, 4};
            ASSERT_TRUE(history.Record(r));
        }
    }
    Fill(dir / "filler");
    const engine::FileStorage storage(dir / "storage.json");
    EXPECT_FLOAT_EQ(storage.GetFloat("Credit"), 321.5f);
    {
        const coach::HistoryDb full(dir / "history.sqlite");
        if (full.Durable())
            EXPECT_EQ(full.Summary().hands, 300);
        else
            EXPECT_NE(full.Unusable().find("full"), std::string::npos) << full.Unusable();
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
    fs::remove(dir / "filler");
    EXPECT_EQ(coach::HistoryDb(dir / "history.sqlite").Summary().hands, 300);
}

// Files the player's account may not read (the game run as another user) are
// left byte for byte, and the player is told the data folder cannot be used.
TEST(UnreadableFiles, AreLeftAsTheyAreAndTold) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    const fs::path dir = fs::temp_directory_path() / ("vantorel-unreadable-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
    {
        engine::FileStorage seed(dir / "storage.json");
        seed.SetFloat("Credit", 777.0f);
        seed.SetInt("HandPlayed", 42);
        ASSERT_TRUE(seed.Flush());
        coach::HistoryDb history(dir / "history.sqlite");
        coach::HandRecord r;
        r.time = "2026-06-01T12:00:00";
        r.dealt = {0, 1, 2, 3, 4};
        r.final = {0, 1, 2, 3, 4};
        ASSERT_TRUE(history.Record(r));
    }
    for (const char* name : {"storage.json", "history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
        if (fs::exists(dir / name)) fs::permissions(dir / name, fs::perms::none);
    const std::string storageBefore = ReadAll(dir / "storage.json");

    struct Case {
        const char* file;
    };
    for (const Case c : {Case{"storage.json"}, Case{"history.sqlite"}}) {
        SCOPED_TRACE(c.file);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
            if (std::string(c.file) == "storage.json") {
                engine::FileStorage storage(dir / c.file);
                if (storage.Unusable().find("Permission denied") == std::string::npos) ::_exit(11);
                if (!engine::Notices::Current().starts_with("The data folder cannot be used: cannot read " +
                                                            (dir / c.file).string()))
                    ::_exit(12);
                storage.SetFloat("Credit", 100.0f);
                if (storage.Flush()) ::_exit(13);  // never written over
            } else {
                coach::HistoryDb history(dir / c.file);
                if (history.Unusable().empty() || history.Durable()) ::_exit(14);
                coach::HandRecord r;
                r.dealt = {0, 1, 2, 3, 4};
                r.final = {0, 1, 2, 3, 4};
                if (!history.Record(r)) ::_exit(15);  // this run's hands in memory
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child's check " << WEXITSTATUS(status);
    }
    EXPECT_EQ(ReadAll(dir / "storage.json"), storageBefore);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    for (const auto& name : names) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    fs::permissions(dir / "history.sqlite", fs::perms::owner_all);
    EXPECT_EQ(coach::HistoryDb(dir / "history.sqlite").Summary().hands, 1);
    fs::remove_all(dir);
}
