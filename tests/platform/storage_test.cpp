/*
 * These tests check a key-value store kept in a JSON file, using real files in a folder of their
 * own. Most write through one store object and read back through a second one on the same path, so
 * the values must have gone through the disk. Others damage, replace or block the file first and
 * check that the old content stays available, either in place or as a copy set aside. The last one
 * kills a writing process again and again and expects a complete file each time. A log capture in
 * the fixture shows which problems were reported.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "platform/Log.h"
#include "platform/services/FileStorage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class FileStorageTest : public ::testing::Test {
protected:
    // Process id and test name together give every test its own folder. Leftovers are removed
    // first, because a stray copy would upset the tests that count the files set aside.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantorel-storage-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "storage.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a store opens it. Binary mode keeps the bytes as given.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Finds the copies the store set aside by the ".corrupt-" in their names. Directory order is
    // unspecified, so callers check that there is exactly one before they use the first.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
        return out;
    }
    fs::path dir, file;
    LogCapture log;
};
}  // namespace

TEST_F(FileStorageTest, ValuesOfEveryKindSurviveAReopenExactly) {
    // The fixed seed gives the same 200 values in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-1e7f, 1e7f);
    // The awkward floats: 0.1 has no exact binary form, minus zero equals plus zero, 1e-38 is
    // already below the smallest normal float, 3.4028235e38 is the largest one, and JSON has no
    // number for infinity.
    std::vector<float> floats = {0.1f,
                                 100.25f,
                                 -0.0f,
                                 1e-38f,
                                 3.4028235e38f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::denorm_min()};
    for (int i = 0; i < 200; ++i) floats.push_back(any(rng));
    {
        FileStorage s(file);
        s.SetInt("Min", std::numeric_limits<std::int32_t>::min());
        s.SetInt("Max", std::numeric_limits<std::int32_t>::max());
        s.SetString("Text", "line\n\"quoted\" \\ tab\t é ♠");
        s.SetString("Empty", "");
        s.SetString("Key with \"quotes\"", "x");
        s.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        for (size_t i = 0; i < floats.size(); ++i) s.SetFloat("F" + std::to_string(i), floats[i]);
        ASSERT_TRUE(s.Flush());
    }
    FileStorage r(file);
    EXPECT_EQ(r.GetInt("Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.GetInt("Max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(r.GetString("Text"), "line\n\"quoted\" \\ tab\t é ♠");
    // HasKey tells a stored empty text from a missing key, which the text alone might not.
    EXPECT_TRUE(r.HasKey("Empty"));
    EXPECT_EQ(r.GetString("Key with \"quotes\""), "x");
    // NaN is unequal even to itself, so it is checked by kind and not by value.
    EXPECT_TRUE(std::isnan(r.GetFloat("NaN")));
    for (size_t i = 0; i < floats.size(); ++i) {
        // The fallback is none of the fixed values above, so a lost key shows as a mismatch.
        // Comparing bytes catches a minus zero that came back as plus zero, which == would accept.
        const float got = r.GetFloat("F" + std::to_string(i), 12345.0f);
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << floats[i];
    }
    EXPECT_TRUE(Aside().empty());
    EXPECT_TRUE(log.Lines().empty());
}

// A flush with nothing changed since the file was read or written leaves it be
// (a start writes nothing); a change, or a file gone, is written.
TEST_F(FileStorageTest, AFlushWritesOnlyWhatChanged) {
    // The inode number tells whether a flush wrote: the store puts a new file in place of the old
    // one, and a new file made while the old one still exists has another number. A missing file
    // gives 0.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    {
        FileStorage s(file);
        s.SetInt("HandPlayed", 3);
        ASSERT_TRUE(s.Flush());
    }
    const auto written = inode();
    FileStorage s(file);
    // Setting the value already held does not count as a change.
    s.SetInt("HandPlayed", 3);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(inode(), written);
    s.SetInt("HandPlayed", 4);
    ASSERT_TRUE(s.Flush());
    const auto changed = inode();
    EXPECT_NE(changed, written);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(inode(), changed);
    fs::remove(file);
    // Nothing has changed in memory since the last flush, yet the file is gone, so this flush must
    // write it again.
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(FileStorage(file).GetInt("HandPlayed"), 4);
}

TEST_F(FileStorageTest, TheFileIsReadableJsonWithTypedValues) {
    FileStorage s(file);
    s.SetFloat("Credit", 100.25f);
    s.SetInt("HandPlayed", 3);
    s.SetString("SoundFX", "True");
    s.Flush();
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The type stands beside each value, so the text "True" stays a text and a float is not read
    // back as an int.
    EXPECT_NE(text.find("\"Credit\": {\"type\": \"float\", \"value\": 100.25}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"HandPlayed\": {\"type\": \"int\", \"value\": 3}"), std::string::npos);
    EXPECT_NE(text.find("\"SoundFX\": {\"type\": \"text\", \"value\": \"True\"}"), std::string::npos);
}

TEST_F(FileStorageTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // Broken off, empty, not an object, without a format, with a format of the wrong kind, with
    // values that are no object, and binary. The binary case passes its length of 10 because the
    // zero byte would otherwise end the string.
    const std::string cases[] = {"{\"format\": \"vantorel-storage\", \"values\": {",
                                 "",
                                 "[1,2,3]",
                                 "{\"values\": {}}",
                                 "{\"format\": 5, \"values\": {}}",
                                 "{\"format\": [\"vantorel-storage\"], \"values\": {}}",
                                 "{\"format\": \"vantorel-storage\", \"values\": []}",
                                 std::string("\xff\xfe\x00garbage", 10),
                                 // Nested far deeper than the format ever is.
                                 "{\"format\": \"vantorel-storage\", \"values\": {\"A\": " + std::string(200000, '[') +
                                     std::string(200000, ']') + "}}",
                                 // Far larger than any player's settings.
                                 "{\"format\": \"vantorel-storage\", \"values\": {\"A\": {\"type\": \"text\", \"value\": \"" +
                                     std::string(FileStorage::kMaxFileBytes, 'x') + "\"}}}"};
    for (const auto& text : cases) {
        // Earlier cases leave their copy behind. Without this the count of one below would fail
        // from the second case on.
        for (const auto& p : Aside()) fs::remove(p);
        Write(text);
        log.Clear();
        FileStorage s(file);
        EXPECT_TRUE(s.Entries().empty());
        const auto aside = Aside();
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_FALSE(fs::exists(file));
        std::ifstream in(aside[0], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), text);  // nothing lost
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // The store must stay usable after the bad file was moved: it writes a new one under the
        // old name.
        s.SetInt("A", 1);
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(FileStorage(file).GetInt("A"), 1);
    }
}

// A player who keeps the file elsewhere and links to it keeps the link.
TEST_F(FileStorageTest, ALinkInPlaceOfTheFileIsWrittenThrough) {
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "kept.json";
    {
        FileStorage seed(target);
        seed.SetInt("A", 1);
        ASSERT_TRUE(seed.Flush());
    }
    // A relative link is resolved from the folder that holds it, so this one leads to the target
    // whatever the working directory is.
    fs::create_symlink(fs::path("elsewhere") / "kept.json", file);
    FileStorage s(file);
    EXPECT_EQ(s.GetInt("A"), 1);
    s.SetInt("A", 2);
    ASSERT_TRUE(s.Flush());
    // Renaming a new file over the link would replace the link itself and leave the target at 1.
    // The store has to replace the file the link leads to.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(FileStorage(target).GetInt("A"), 2);
    EXPECT_EQ(FileStorage(file).GetInt("A"), 2);
}

TEST_F(FileStorageTest, AFolderInPlaceOfTheFileIsLeftAlone) {
    fs::create_directories(file / "inside");
    FileStorage s(file);
    EXPECT_TRUE(s.Entries().empty());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_TRUE(Aside().empty());
    s.SetInt("A", 1);
    // The value is accepted in memory, but a folder cannot be replaced by the file, so the flush
    // reports failure and leaves the folder's content alone.
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(FileStorageTest, BadEntriesAreDroppedKeepingTheRestAndACopy) {
    // Two of the nine entries are valid. 4294967296 is 2^32 and too big for a 32-bit int, the next
    // two lie one step outside the unsigned-free 64-bit range or far beyond it, 1e300 overflows a
    // float either way, and the last two have a value of the wrong kind or no type.
    Write(R"({"format": "vantorel-storage", "version": 1, "values": {
        "Good": {"type": "int", "value": 5},
        "TooBig": {"type": "int", "value": 4294967296},
        "BeyondInt64": {"type": "int", "value": 18446744073709551615},
        "BelowInt64": {"type": "int", "value": -9223372036854775809},
        "HugeFloat": {"type": "float", "value": 1e300},
        "HugeNegativeFloat": {"type": "float", "value": -1e300},
        "Fine": {"type": "float", "value": 3.4028234e38},
        "WrongKind": {"type": "text", "value": 3},
        "NoType": {"value": 1}}})");
    FileStorage s(file);
    EXPECT_EQ(s.Entries().size(), 2u);
    EXPECT_EQ(s.GetInt("Good"), 5);
    EXPECT_EQ(s.GetFloat("Fine"), 3.4028234e38f);
    EXPECT_TRUE(log.Contains("LocalStorage: dropped unreadable entry \"BeyondInt64\""));
    EXPECT_TRUE(log.Contains("LocalStorage: dropped unreadable entry \"HugeFloat\""));
    // Unlike a file that cannot be read at all, this one stays in place, and the copy preserves
    // the dropped entries.
    EXPECT_EQ(Aside().size(), 1u);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileStorageTest, EntriesDroppedAsImpossibleKeepACopyOfTheFile) {
    {
        FileStorage seed(file);
        seed.SetInt("HandPlayed", -1);
        seed.SetInt("Other", 3);
        ASSERT_TRUE(seed.Flush());
    }
    FileStorage s(file);
    // -1 is a valid int to the store. Only the caller can know it is impossible, so it names the
    // keys and the reason.
    s.DropEntries({"HandPlayed"}, "a value no play can make");
    EXPECT_FALSE(s.HasKey("HandPlayed"));
    EXPECT_EQ(s.GetInt("Other"), 3);
    ASSERT_EQ(Aside().size(), 1u);
    EXPECT_EQ(FileStorage(Aside()[0]).GetInt("HandPlayed"), -1);  // what was there is kept
}

TEST_F(FileStorageTest, AFailedFlushIsReportedAndKeepsTheOldFile) {
    FileStorage s(file);
    s.SetInt("A", 1);
    ASSERT_TRUE(s.Flush());
    // The temporary file's name is taken by a folder: the write fails (even as root).
    fs::path blocker = file;
    // This must match the name the store gives its temporary file, the file's own name plus
    // ".tmp-" and the process id. Otherwise nothing is blocked and the flush succeeds.
    blocker += ".tmp-" + std::to_string(::getpid());
    fs::create_directories(blocker);
    s.SetInt("A", 2);
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(log.Lines().back().level, LogLevel::Error);
    fs::remove_all(blocker);
    EXPECT_EQ(FileStorage(file).GetInt("A"), 1);
    // A failed flush must not mark the change as written: with the folder gone, the same store
    // still has the 2 to write.
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(FileStorage(file).GetInt("A"), 2);
}

// A real crash: a child process flushes in a loop and is killed with SIGKILL at
// a random moment; the file must then hold one complete generation.
TEST_F(FileStorageTest, KillDuringFlushLeavesTheOldOrTheNewContentNeverAMix) {
    constexpr int kKeys = 300;
    std::mt19937 rng(42);
    int sawProgress = 0;
    // The file stays from round to round, so later children start from the generation already
    // stored and replace a full file.
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherits the parent's log sinks and drops them. Its loop has no exit, so
            // only the kill ends it and it cannot fall through into the test's checks or TearDown,
            // which would delete the folder.
            Log::RemoveAllSinks();
            FileStorage s(file);
            int gen = s.GetInt("Generation");
            for (;;) {
                ++gen;
                for (int k = 0; k < kKeys; ++k)
                    s.SetString("K" + std::to_string(k), std::to_string(gen) + std::string(40, 'x'));
                s.SetInt("Generation", gen);
                s.Flush();
            }
        }
        // Waits between 2 and just under 32 ms. The seed fixes these waits, but where in a flush
        // the kill lands still varies.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        FileStorage r(file);
        ASSERT_TRUE(Aside().empty()) << "round " << round;
        if (!r.HasKey("Generation")) continue;  // killed before the first flush
        ++sawProgress;
        const int gen = r.GetInt("Generation");
        // 300 texts and the generation number make 301 entries. Every text starts with its
        // generation, so a file mixed from two flushes would show a wrong number in one of them.
        ASSERT_EQ(static_cast<int>(r.Entries().size()), kKeys + 1);
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(r.GetString("K" + std::to_string(k)), std::to_string(gen) + std::string(40, 'x'));
    }
    // Without this the test could pass with every child killed before its first flush and nothing
    // checked.
    EXPECT_GT(sawProgress, 0);
    for (const auto& e : fs::directory_iterator(dir))  // the killed writers' temporaries were cleared
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}
