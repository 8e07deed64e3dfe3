#pragma once
// Every leaderboard in the server process's memory, so that a board read is
// answered without a database round trip: each board's rows in BoardKey order
// (server/BoardKey.h) in sorted blocks with the position of each block's first
// row, the players' ids and names once for all boards. Rank, a row at a
// position and a window cost O(log n) plus the rows read; a raise costs a
// block's shift and the blocks' positions (about a thousand at 1,000,000 rows).
//
// The storage fills it from the database at start and keeps it as the database
// is: its own writes are applied after they commit, other writers' changes as it
// hears of them. Until it is Ready() every read answers nullopt and the caller
// asks the database. Thread-safe: reads share a lock, changes take it alone; a
// read on a thread that must not wait (server/NoWaiting.h) answers nullopt
// rather than wait for a change (a board read again after a reset).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contract/BackendTypes.h"
#include "server/Storage.h"

namespace server {

class BoardIndex {
public:
    struct Player {
        std::string PlayerId;
        std::string DisplayName;  // empty when none
    };

    BoardIndex();
    ~BoardIndex();
    BoardIndex(const BoardIndex&) = delete;
    BoardIndex& operator=(const BoardIndex&) = delete;

    // Fills a board: `add` is called with a sink that takes the rows best first.
    // The board's earlier rows go. The index is not Ready() until SetReady(true).
    using RowSink = std::function<void(std::int64_t key, std::int64_t playerRow, std::string_view playerId,
                                       std::string_view displayName)>;
    void Fill(const std::string& board, const std::function<void(const RowSink&)>& add);
    void SetReady(bool ready);
    bool Ready() const;
    // Forgets every board (before filling them all again).
    void Clear();

    // Each board's epoch moves when the board is filled again (a reset). A
    // write that began at epoch E and commits later raises its row with
    // Raise(..., E): when the epoch moved meanwhile, `reread` answers the
    // player's key as the database holds it now (nullopt: no row), since the
    // fill may or may not have seen the write.
    std::uint64_t Epoch(const std::string& board) const;
    // A player's key rises to `key` (a lower key than the one held changes nothing).
    // `player` answers the player's id and name when the index does not know the player yet.
    void Raise(const std::string& board, std::int64_t playerRow, std::int64_t key,
               const std::function<Player()>& player, std::optional<std::uint64_t> epoch = std::nullopt,
               const std::function<std::optional<std::int64_t>()>& reread = {});
    // The player's name as `name` answers it, asked under the index's lock so
    // that the last of two renames applied is the database's newest.
    void Rename(std::int64_t playerRow, const std::function<std::optional<std::string>()>& name);

    // The same answers as the Storage calls of these names, or nullopt when not Ready().
    std::optional<std::vector<LeaderboardRow>> Read(const std::string& board, std::int64_t start,
                                                    std::int64_t count) const;
    std::optional<std::vector<LeaderboardRow>> Around(const std::string& board, std::int64_t playerRow,
                                                      std::int64_t count) const;
    std::optional<std::optional<BoardPlace>> Place(const std::string& board, std::int64_t playerRow) const;
    std::optional<std::int64_t> Size(const std::string& board) const;

    // Bytes held (rows, names and tables), for the operator's figures.
    std::size_t Bytes() const;

private:
    struct Entry {
        std::int64_t Key;
        std::uint32_t Slot;
    };
    struct Board;
    struct Slot {
        std::uint64_t At = 0;  // the id, then the name, in mText
        std::uint32_t IdLength = 0;
        std::uint32_t NameLength = 0;
    };
    static constexpr int kPageBits = 12;
    using Page = std::array<std::uint32_t, std::size_t{1} << kPageBits>;  // slot + 1; 0: none

    std::optional<std::uint32_t> SlotOf(std::int64_t playerRow) const;
    std::uint32_t AddSlot(std::int64_t playerRow, std::string_view playerId, std::string_view displayName);
    void SetName(std::uint32_t slot, std::string_view displayName);
    void AppendRows(const Board& board, std::int64_t start, std::int64_t count,
                    std::vector<LeaderboardRow>& rows) const;
    Board& BoardNamed(const std::string& board);
    const Board* FindBoard(const std::string& board) const;

    // A read's lock; on a thread that must not wait (NoWaiting), none while a
    // change holds the index (the read then answers nullopt).
    std::shared_lock<std::shared_mutex> ReadLock() const;

    mutable std::shared_mutex mMutex;
    std::atomic<bool> mReady{false};
    std::unordered_map<std::string, std::unique_ptr<Board>> mBoards;
    std::vector<Slot> mSlots;
    std::string mText;
    std::unordered_map<std::int64_t, std::unique_ptr<Page>> mPages;  // player row >> kPageBits
};

}  // namespace server
