/*
 * Checks the two file-backed caches, the hand tables and the class advice, by opening them,
 * spoiling or blocking the file, and opening them again. Each test works in a folder of its own
 * that the fixture clears before and after. The source and note of an opened table tell which path
 * was taken: mapped from the file, built and written, or only built. Whatever the path, the bytes
 * must equal those of the tables built in memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Deals.h"
#include "analysis/ClassAdvice.h"
#include "analysis/SuitClasses.h"
#include "analysis/TableCache.h"

using analysis::ClassAdvice;
using analysis::HandTables;
using analysis::TableCache;

namespace {

class TableCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("vantorel-table-cache-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is removed but not created again, so the first test also shows that Open
        // makes it. Tests that need it earlier create it themselves.
        std::filesystem::remove_all(folder);
        file = TableCache::FileIn(folder.string());
    }
    void TearDown() override {
        std::error_code ec;
        // One test takes away write permission, and without it the folder's contents could not be
        // deleted. The error code keeps a folder that is absent or already gone from throwing
        // here.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(folder, ec);
    }

    // The length comes from the built tables, so the tables passed in must hold at least as many
    // bytes.
    static bool SameAsBuilt(const HandTables& tables) {
        const auto built = SharedTables().Bytes();
        return std::memcmp(tables.Bytes().data(), built.data(), built.size()) == 0;
    }

    void Poke(std::size_t offset, char value) {
        // Opening for both reading and writing keeps the rest of the file; output alone would
        // truncate it. The stream closes on return, so the byte is in the file before the next
        // Open.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(offset));
        f.put(value);
    }

    std::filesystem::path folder;
    std::string file;
};

}  // namespace

TEST_F(TableCacheTest, AMissingFileIsBuiltWrittenAndThenMapped) {
    const auto first = TableCache::Open(file, 2);
    EXPECT_EQ(first.source, TableCache::Source::BuiltAndWritten);
    EXPECT_EQ(first.note, "");
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto second = TableCache::Open(file);
    EXPECT_EQ(second.source, TableCache::Source::Mapped);
    EXPECT_EQ(second.note, "");
    EXPECT_TRUE(SameAsBuilt(*second.tables));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(TableCacheTest, AStaleOrDamagedFileIsRebuiltAndReplaced) {
    struct Case {
        const char* what;
        std::size_t offset;  // in the file: the header is 64 bytes
        const char* note;
    };
    const Case cases[] = {
        {"another version", 8, "not a table file of this version"},
        {"not ours", 0, "not a table file of this version"},
        {"a count changed", 64 + HandTables::kFourAt + 12345, "damaged (checksum)"},
        {"the last byte", 64 + HandTables::kBytes - 1, "damaged (checksum)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first round this builds the file. In later rounds it finds the one that the
        // previous round's rebuild put in place.
        TableCache::Open(file);  // a sound file to spoil
        // The value must differ from the byte already there, or nothing is spoiled. Offsets 0 and
        // 8 fall in the header, while offsets from 64 on fall in the table data that the checksum
        // covers.
        Poke(c.offset, 0x7f);
        const auto opened = TableCache::Open(file);
        EXPECT_EQ(opened.source, TableCache::Source::BuiltAndWritten);
        EXPECT_NE(opened.note.find(c.note), std::string::npos) << opened.note;
        EXPECT_TRUE(SameAsBuilt(*opened.tables));
        // Opening once more proves that the rebuilt tables replaced the damaged file and were not
        // merely returned.
        EXPECT_EQ(TableCache::Open(file).source, TableCache::Source::Mapped);
    }
}

TEST_F(TableCacheTest, ACutFileIsRebuilt) {
    TableCache::Open(file);
    // The header stays intact and half of the data is gone, so the length has to give the file
    // away; the note must speak of the size.
    std::filesystem::resize_file(file, 64 + HandTables::kBytes / 2);
    const auto opened = TableCache::Open(file);
    EXPECT_EQ(opened.source, TableCache::Source::BuiltAndWritten);
    EXPECT_NE(opened.note.find("size"), std::string::npos) << opened.note;
}

TEST_F(TableCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheBuild) {
    if (geteuid() == 0) {
        // Root writes anyway: a file in place of the folder stops it instead.
        std::ofstream(folder.string()) << "x";
    } else {
        std::filesystem::create_directories(folder);
        // Read and execute let the folder be searched but allow no new file in it, so the tables
        // are built and cannot be stored.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    const auto opened = TableCache::Open(file);
    EXPECT_EQ(opened.source, TableCache::Source::Built);
    EXPECT_NE(opened.note, "");
    EXPECT_TRUE(SameAsBuilt(*opened.tables));
}

TEST_F(TableCacheTest, TheClassAdviceIsTheAdvisorsAndIsKeyedByIt) {
    const analysis::StrategyAdvisor advisor;
    const std::string adviceFile = folder.string() + "/advice.bin";
    std::filesystem::create_directories(folder);
    // The order matters: the first call finds no file and leaves one behind for the second, so the
    // loop compares a fresh build and a reread copy with the advisor itself.
    const auto built = ClassAdvice::Open(adviceFile, advisor);
    const auto mapped = ClassAdvice::Open(adviceFile, advisor);
    std::vector<analysis::SuitClasses::Class> classes;
    std::uint32_t count = 0;
    int mismatches = 0;
    for (int chunk = 0; chunk < analysis::SuitClasses::kChunks; ++chunk) {
        classes.clear();
        analysis::SuitClasses::EnumerateChunk(chunk, classes);
        // Start must equal the number of classes in all earlier chunks, which makes Start(chunk) +
        // i the running index of class i.
        ASSERT_EQ(mapped->Start(chunk), count);
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const std::uint8_t advice = advisor.Advice(classes[i].cards);
            // Mismatches are counted, not reported one by one, so a wrong file gives a single
            // failure. A class counts once even if both copies differ.
            mismatches += mapped->Chunk(chunk)[i] != advice || built->Chunk(chunk)[i] != advice;
        }
        count += static_cast<std::uint32_t>(classes.size());
    }
    EXPECT_EQ(count, ClassAdvice::kClasses);
    EXPECT_EQ(mismatches, 0);
    // A file written for another strategy list is not read.
    std::string note;
    EXPECT_EQ(cachefile::CacheFile::MapBlock(adviceFile, {'V', 'N', 'T', 'R', 'A', 'D', 'V', 'C'}, advisor.Fingerprint() + 1,
                                   ClassAdvice::kBytes, note),
              nullptr);
    EXPECT_NE(note, "");
    // The same call with the true fingerprint succeeds, so the refusal above was due to the
    // fingerprint and not to the tag or the size.
    EXPECT_NE(cachefile::CacheFile::MapBlock(adviceFile, {'V', 'N', 'T', 'R', 'A', 'D', 'V', 'C'}, advisor.Fingerprint(),
                                   ClassAdvice::kBytes, note),
              nullptr);
}
