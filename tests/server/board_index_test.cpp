// The boards a storage keeps in memory answer exactly what its SQL gives: on a
// board with ties, players without names, windows at both ends, players who are
// not on the board, renames and a season reset, on every storage kind.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "StorageKinds.h"
#include "server/BoardIndex.h"
#include "server/ConsoleStore.h"
#include "server/NoWaiting.h"
#include "server/PgConnection.h"
#include "server/SessionStore.h"

using namespace server;

namespace {

std::string Show(const std::vector<LeaderboardRow>& rows) {
    std::string out;
    for (const auto& r : rows)
        out += std::to_string(r.Position) + ":" + std::to_string(r.Value) + ":" + r.PlayerId + ":" + r.DisplayName +
               " ";
    return out;
}

std::string Show(const std::optional<BoardPlace>& place) {
    return place ? std::to_string(place->Position) + "/" + std::to_string(place->Size) : "none";
}

class BoardIndexTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE(GetParam());
        mMemory = MakeStorage(GetParam(), mTemp);
        ASSERT_TRUE(mMemory->MemoryBoards());
        mSql = MakeStorage(GetParam(), mTemp, false);
        ASSERT_FALSE(mSql->MemoryBoards());
        mReader = mMemory.get();
    }

    std::int64_t AddPlayer(int n, const std::string& name) {
        char id[17];
        std::snprintf(id, sizeof id, "%016X", 0xA000 + n);
        auto player = mMemory->CreatePlayer("hash-" + std::to_string(n), id);
        EXPECT_TRUE(player);
        if (!name.empty()) {
            EXPECT_EQ(mMemory->SetDisplayName(player->Row, name, ""), NameOutcome::Done);
        }
        mRows.push_back(player->Row);
        return player->Row;
    }

    void Post(std::int64_t row, const std::string& board, std::int32_t value) {
        EXPECT_EQ(mMemory->UpdateStatistics(row, {{board, value}}, 10), WriteOutcome::Done);
    }

    // Every read of every board, player, window and start, from memory and from SQL.
    void ExpectSame(const std::string& when) {
        // Changes heard from other connections may take a moment to arrive.
        for (int attempt = 0;; ++attempt) {
            const std::string mismatch = FirstMismatch();
            if (mismatch.empty()) return;
            if (attempt == 200) {
                ADD_FAILURE() << when << ": " << mismatch;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string FirstMismatch() {
        for (const std::string board : {"Top", "Second", "Lone", "Absent"}) {
            if (mReader->BoardSize(board) != mSql->BoardSize(board)) return board + " size";
            const std::int64_t size = mSql->BoardSize(board);
            for (const std::int64_t count : {1, 2, 3, 4, 10, 11, 100}) {
                for (const std::int64_t row : mRows) {
                    const auto a = Show(mReader->ReadAroundPlayer(board, row, count));
                    const auto b = Show(mSql->ReadAroundPlayer(board, row, count));
                    if (a != b) return board + " around " + std::to_string(row) + " x" + std::to_string(count) +
                                       ":\n  memory " + a + "\n  sql    " + b;
                }
                for (const std::int64_t start : {std::int64_t{0}, std::int64_t{1}, size / 2, size - 1, size, size + 3}) {
                    if (start < 0) continue;
                    const auto a = Show(mReader->ReadBoard(board, start, count));
                    const auto b = Show(mSql->ReadBoard(board, start, count));
                    if (a != b) return board + " from " + std::to_string(start) + " x" + std::to_string(count) +
                                       ":\n  memory " + a + "\n  sql    " + b;
                }
            }
            for (const std::int64_t row : mRows)
                if (Show(mReader->PlaceOf(board, row)) != Show(mSql->PlaceOf(board, row)))
                    return board + " place of " + std::to_string(row);
        }
        return {};
    }

    TempDatabase mTemp;
    std::unique_ptr<Storage> mMemory;
    std::unique_ptr<Storage> mSql;
    Storage* mReader = nullptr;  // whose boards are compared with the SQL
    std::vector<std::int64_t> mRows;
};

class SharedBoardIndexTest : public BoardIndexTest {};

TEST_P(BoardIndexTest, MemoryAnswersAsTheDatabaseDoesThroughPostsRenamesAndAReset) {
    // 30 players in five tied values, some without a name, one on no board.
    for (int i = 0; i < 30; ++i) AddPlayer(i, i % 4 == 0 ? "" : "Name " + std::to_string(i));
    AddPlayer(99, "Nowhere");
    for (int i = 0; i < 30; ++i) Post(mRows[static_cast<std::size_t>(i)], "Top", (i % 5) * 10);
    for (int i = 0; i < 30; i += 3) Post(mRows[static_cast<std::size_t>(i)], "Second", -i);
    Post(mRows[7], "Lone", 5);
    ExpectSame("after the first posts");

    // Raises move rows past their ties; a lower value keeps the earlier place.
    Post(mRows[3], "Top", 40);
    Post(mRows[4], "Top", 0);
    Post(mRows[12], "Top", 20);
    Post(mRows[29], "Top", 1000);
    ExpectSame("after raises");

    // Names change through the game and through the operator.
    EXPECT_EQ(mMemory->SetDisplayName(mRows[1], "A much longer name than before", ""), NameOutcome::Done);
    EXPECT_EQ(mMemory->SetDisplayName(mRows[2], "B", ""), NameOutcome::Done);
    auto console = GetParam() == "postgresql"
                       ? OpenConsolePostgresStore(dynamic_cast<PostgresStorage&>(*mMemory))
                       : OpenConsoleSqliteStore(mTemp.File(), mMemory.get());
    char id[17];
    std::snprintf(id, sizeof id, "%016X", 0xA000 + 5);
    EXPECT_EQ(console->SetDisplayName(id, std::string("Renamed"), "", "op"), ConsoleStore::Rename::Done);
    std::snprintf(id, sizeof id, "%016X", 0xA000 + 6);
    EXPECT_EQ(console->SetDisplayName(id, std::nullopt, "", "op"), ConsoleStore::Rename::Done);
    ExpectSame("after renames");

    // A new season empties one board; it fills again from its first post.
    EXPECT_EQ(console->ResetBoard("Top", "op"), 30);
    ExpectSame("after the reset");
    Post(mRows[8], "Top", 7);
    Post(mRows[9], "Top", 7);
    ExpectSame("after posts in the new season");
}

// Many raises in a random order leave the same board in memory as in the database.
TEST_P(BoardIndexTest, RandomRaisesKeepTheSameOrder) {
    for (int i = 0; i < 120; ++i) AddPlayer(i, "P" + std::to_string(i));
    std::mt19937 rng(11);
    for (int n = 0; n < 600; ++n) {
        const auto row = mRows[rng() % mRows.size()];
        Post(row, n % 3 == 0 ? "Second" : "Top", static_cast<std::int32_t>(rng() % 40));
    }
    ExpectSame("after random raises");
}

// A board filled from a file written by other means, as after a bulk load.
TEST(BoardIndex, BlocksSplitAndMergeWithoutLosingOrder) {
    BoardIndex index;
    index.Fill("B", [](const BoardIndex::RowSink& add) {
        for (int i = 0; i < 5000; ++i) add(10'000'000 - i, i + 1, "id" + std::to_string(i + 1), "");
    });
    index.SetReady(true);
    const auto none = [] { return BoardIndex::Player{}; };
    // Every fifth row climbs to the top, one after another.
    for (int i = 4999; i >= 0; i -= 5) index.Raise("B", i + 1, 20'000'000 + (4999 - i), none);
    const auto rows = index.Read("B", 0, 100);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 100u);
    EXPECT_EQ((*rows)[0].PlayerId, "id5");  // the last to climb holds the highest key
    EXPECT_EQ((*rows)[1].PlayerId, "id10");
    EXPECT_EQ((*rows)[99].PlayerId, "id500");
    EXPECT_EQ(index.Size("B"), 5000);
    for (int i = 0; i < 5000; i += 7) {
        const auto place = index.Place("B", i + 1);
        ASSERT_TRUE(place && *place);
        const auto at = index.Read("B", (*place)->Position, 1);
        ASSERT_EQ(at->size(), 1u);
        EXPECT_EQ((*at)[0].PlayerId, "id" + std::to_string(i + 1));
    }
}

// A read on a thread that must not wait does not wait for a board being read
// again: it answers nullopt (the request goes to a worker), and reads there wait.
TEST(BoardIndex, AReadThatMustNotWaitPassesABoardBeingFilled) {
    BoardIndex index;
    index.Fill("B", [](const BoardIndex::RowSink& add) { add(5, 1, "id1", ""); });
    index.SetReady(true);
    std::promise<void> filling, release;
    std::thread filler([&] {
        index.Fill("B", [&](const BoardIndex::RowSink& add) {
            filling.set_value();
            release.get_future().wait();
            add(7, 2, "id2", "");
        });
    });
    filling.get_future().wait();
    {
        NoWaiting here;
        EXPECT_FALSE(index.Read("B", 0, 10));
        EXPECT_FALSE(index.Around("B", 1, 10));
    }
    auto waited = std::async(std::launch::async, [&] { return index.Read("B", 0, 10); });
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    filler.join();
    const auto rows = waited.get();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].PlayerId, "id2");
}

// Two processes on one database: what one writes, the other's memory shows
// once the notice arrives; a ticket one closes stops working on the other.
TEST_P(SharedBoardIndexTest, AnotherProcesssChangesReachThisProcesssMemory) {
    auto other = MakeStorage(GetParam(), mTemp);
    mReader = other.get();
    for (int i = 0; i < 20; ++i) AddPlayer(i, i % 3 ? "N" + std::to_string(i) : "");
    for (int i = 0; i < 20; ++i) Post(mRows[static_cast<std::size_t>(i)], "Top", (i % 4) * 3);
    Post(mRows[2], "Top", 50);
    EXPECT_EQ(mMemory->SetDisplayName(mRows[4], "Someone else", ""), NameOutcome::Done);
    ExpectSame("after another process's posts and rename");
    auto console = OpenConsolePostgresStore(dynamic_cast<PostgresStorage&>(*mMemory));
    EXPECT_EQ(console->ResetBoard("Top", "op"), 20);
    Post(mRows[5], "Top", 1);
    ExpectSame("after another process's reset");

    const std::function<std::int64_t()> now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    auto here = mMemory->SharedSessions(SessionLimits{std::chrono::hours(1), std::chrono::hours(24)}, now);
    auto there = other->SharedSessions(SessionLimits{std::chrono::hours(1), std::chrono::hours(24)}, now);
    const std::string ticket = here->Open({mRows[0], "P"});
    EXPECT_TRUE(here->FindInMemory(ticket));
    EXPECT_FALSE(there->FindInMemory(ticket));  // not seen there yet
    EXPECT_TRUE(there->Find(ticket));
    EXPECT_TRUE(there->FindInMemory(ticket));
    here->Close(ticket);
    EXPECT_FALSE(here->FindInMemory(ticket));
    for (int i = 0; i < 200 && there->FindInMemory(ticket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(there->FindInMemory(ticket));
    EXPECT_FALSE(there->Find(ticket));
}

// Deployments on two schemas of one database, each chosen by its search_path
// alone: one's posts never reach the other's boards (their player rows are
// numbered alike, so a heard raise would land on the wrong player).
TEST_P(SharedBoardIndexTest, AnotherSchemasChangesStayOutOfThisOnesMemory) {
    const std::string url = *TestPostgres();
    TempDatabase otherTemp;
    for (TempDatabase* temp : {&mTemp, &otherTemp}) {
        { PgConnection create(url, temp->Schema()); }
        temp->OnCleanup([url, schema = temp->Schema()] {
            try {
                PostgresStorage::DropSchema(url, schema);
            } catch (const std::exception&) {
            }
        });
    }
    const auto open = [&](const TempDatabase& temp) {
        return std::make_unique<PostgresStorage>(
            PostgresOptions{url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
                                temp.Schema(),
                            "", 2, "vantorel-test"});
    };
    auto first = open(mTemp), second = open(otherTemp), secondsPeer = open(otherTemp);
    auto here = first->CreatePlayer("hash-here", "00000000000000A1");
    auto there = second->CreatePlayer("hash-there", "00000000000000B2");
    ASSERT_TRUE(here && there);
    ASSERT_EQ(here->Row, there->Row);
    ASSERT_EQ(first->UpdateStatistics(here->Row, {{"Top", 90}}, 10), WriteOutcome::Done);
    // A later post on the second schema, heard by its peer: anything heard from
    // the first schema would have come before it.
    ASSERT_EQ(secondsPeer->UpdateStatistics(there->Row, {{"Top", 7}}, 10), WriteOutcome::Done);
    std::vector<LeaderboardRow> rows;
    for (int i = 0; i < 200; ++i) {
        rows = second->ReadBoard("Top", 0, 10);
        if (!rows.empty() && rows[0].Value == 7) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PlayerId, "00000000000000B2");
    EXPECT_EQ(rows[0].Value, 7);
}

INSTANTIATE_TEST_SUITE_P(Storages, BoardIndexTest, ::testing::ValuesIn(StorageKinds()));
INSTANTIATE_TEST_SUITE_P(Shared, SharedBoardIndexTest, ::testing::Values(std::string("postgresql")));

}  // namespace
