/*
 * Checks where the game looks for its assets: the folder named by an environment variable, else an
 * installed folder near the program, else the compiled-in fallback. Each test works in a temporary
 * tree shaped like an installation.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"

namespace fs = std::filesystem;
using engine::Paths;

namespace {
class AssetsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's tree.
        mRoot = fs::temp_directory_path() / ("vantorel-paths-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "usr" / "games");
        mProgram = mRoot / "usr" / "games" / "vantorel";
        std::ofstream(mProgram) << "";
    }
    void TearDown() override {
        fs::remove_all(mRoot);
        // Done here as well, so that a failed test cannot leave the variable set for the next.
        unsetenv("VANTOREL_ASSETS_DIR");
    }
    fs::path mRoot;
    fs::path mProgram;
};
}  // namespace

TEST_F(AssetsFolderTest, AnInstalledGameReadsTheFolderBesideIt) {
    fs::create_directories(mRoot / "usr" / "share" / "games" / "vantorel");
    // The path is worked out from the program's: usr/games/vantorel leads to
    // usr/share/games/vantorel.
    EXPECT_EQ(Paths::AssetsFolderFor(mProgram), mRoot / "usr" / "share" / "games" / "vantorel");
}

TEST_F(AssetsFolderTest, WithoutAnInstalledFolderTheSourceTreeIsUsed) {
    EXPECT_EQ(Paths::AssetsFolderFor(mProgram), fs::path(VANTOREL_FALLBACK_ASSETS));
    // An empty program path also gives the fallback.
    EXPECT_EQ(Paths::AssetsFolderFor({}), fs::path(VANTOREL_FALLBACK_ASSETS));
    // A file where the folder should be is no assets folder.
    fs::create_directories(mRoot / "usr" / "share" / "games");
    std::ofstream(mRoot / "usr" / "share" / "games" / "vantorel") << "";
    EXPECT_EQ(Paths::AssetsFolderFor(mProgram), fs::path(VANTOREL_FALLBACK_ASSETS));
}

TEST_F(AssetsFolderTest, TheVariableWinsOverEverything) {
    setenv("VANTOREL_ASSETS_DIR", mRoot.c_str(), 1);
    EXPECT_EQ(Paths::AssetsFolder(), mRoot);
    unsetenv("VANTOREL_ASSETS_DIR");
    // This test program sits in the build tree, where nothing is installed beside it.
    EXPECT_EQ(Paths::AssetsFolder(), fs::path(VANTOREL_FALLBACK_ASSETS));
}
