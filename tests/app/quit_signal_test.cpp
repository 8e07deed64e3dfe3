// SIGTERM, SIGINT and SIGHUP end the game cleanly: the loop ends, the store is
// flushed, the program exits with status 0 and says why in its log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/FileStorage.h"
#include "tests/app/ChildProcess.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class QuitSignalTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vantorel-quit-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        FreshGameFolder(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Waits until the file holds `text` (the program got that far).
    static bool WaitForText(const fs::path& file, const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (ReadAll(file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    fs::path dir;
};
}  // namespace

// A headless script in a long wait: the signal ends it after the current frame,
// and what the game had stored is on the disk.
TEST_P(QuitSignalTest, AScriptEndsAndItsStoreIsFlushed) {
    const fs::path storage = dir / "storage.json";
    std::ofstream(dir / "long.script") << "clock 2026-06-01T12:00:00\nstorage " << storage.string()
                                       << "\nstart GamePlay\nframes 2\nclick DealButton\nscene\nframes 10000000\n";
    ChildProcess game({"--headless", "--verbose", "--script", (dir / "long.script").string()}, dir / "out",
                      dir / "err");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitForText(dir / "err", "PLIM: Hand Dealt")) << ReadAll(dir / "err");
    game.Signal(GetParam());
    int status = 0;
    ASSERT_TRUE(game.WaitFor(std::chrono::seconds(10), status)) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(ReadAll(dir / "err")
                  .find(std::string("Quit on ") + (GetParam() == SIGTERM  ? "SIGTERM"
                                                   : GetParam() == SIGINT ? "SIGINT"
                                                                          : "SIGHUP")),
              std::string::npos)
        << ReadAll(dir / "err");
    const auto stored = engine::FileStorage::Parse(ReadAll(storage));
    ASSERT_TRUE(stored.unusable.empty());
    EXPECT_TRUE(stored.values.count("Credit"));
}

#ifdef VANTOREL_WINDOW
// The window on the dummy video driver, idle at the main menu.
TEST_P(QuitSignalTest, TheWindowQuitsAndFlushes) {
    ChildProcess game({}, dir / "out", dir / "err");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitForText(dir / "err", "Window: first frame shown")) << ReadAll(dir / "err");
    fs::remove(dir / "data" / "storage.json");  // written again only by the quit's flush
    game.Signal(GetParam());
    int status = 0;
    ASSERT_TRUE(game.WaitFor(std::chrono::seconds(10), status)) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::exists(dir / "data" / "storage.json"));
    EXPECT_NE(ReadAll(dir / "err").find("Quit on "), std::string::npos) << ReadAll(dir / "err");
}

// A second copy on the same data folder says the game is already running and
// ends, leaving the first one's files to it; once the first has quit, a copy starts.
TEST(DataFolder, ASecondCopyOnTheSameFolderSaysTheGameIsAlreadyRunning) {
    const fs::path dir = fs::temp_directory_path() / ("vantorel-twice-" + std::to_string(::getpid()));
    FreshGameFolder(dir);
    auto waitFor = [](const fs::path& file, const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (ReadAll(file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ChildProcess first({}, dir / "first.out", dir / "first.err");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(waitFor(dir / "first.err", "Window: first frame shown")) << ReadAll(dir / "first.err");
    const std::string stored = ReadAll(dir / "data" / "storage.json");

    ChildProcess second({}, dir / "second.out", dir / "second.err");
    ASSERT_TRUE(second.Started());
    int status = 0;
    ASSERT_TRUE(second.WaitFor(std::chrono::seconds(10), status)) << "the second copy runs on";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(ReadAll(dir / "second.err").find("the game is already running on the data folder " +
                                               (dir / "data").string()),
              std::string::npos)
        << ReadAll(dir / "second.err");
    EXPECT_EQ(ReadAll(dir / "data" / "storage.json"), stored);

    first.Signal(SIGTERM);
    ASSERT_TRUE(first.WaitFor(std::chrono::seconds(10), status));
    ChildProcess third({"--frames", "3"}, dir / "third.out", dir / "third.err");
    ASSERT_TRUE(third.Started());
    ASSERT_TRUE(third.WaitFor(std::chrono::seconds(20), status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "third.err");
    fs::remove_all(dir);
}
#endif

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));
