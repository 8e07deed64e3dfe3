/*
 * Keeps leaderboards in memory so that a page of rows or a player's position is found by binary
 * search. Players share one table of slots and one text buffer, while a board holds only keys and
 * slot numbers, in blocks sorted from the highest key down. Fill loads a board, SetReady(true)
 * opens the index to readers, and Raise and Rename then keep it current. Read, Around, Place and
 * Size answer nullopt until then, and also when the lock is taken while NoWaiting is active.
 * Writers hold mMutex exclusively; a board's epoch tells Raise that the board was refilled or
 * cleared in the meantime.
 */
#include "server/BoardIndex.h"

#include <algorithm>
#include <mutex>

#include "server/BoardKey.h"
#include "server/NoWaiting.h"

namespace server {

namespace {
// A block splits in two past twice this many rows; a block of a quarter or less
// is merged into the next.
constexpr std::size_t kBlockRows = 512;
// Lies below every key from 0 up, so Raise's "held key is lower" test also accepts a player
// without a row.
constexpr std::int64_t kNoKey = -1;
}  // namespace

// One board's rows. No block stays empty, since BlockFor reads back() of each block it tests;
// Starts matches Blocks one to one, and KeyOfSlot mirrors the entries, so a change to one must
// reach the others. Its methods take no lock: the caller holds mMutex.
struct BoardIndex::Board {
    std::vector<std::vector<Entry>> Blocks;  // best first; each block best first
    std::vector<std::int64_t> Starts;        // the position of each block's first row
    std::int64_t Size = 0;
    std::vector<std::int64_t> KeyOfSlot;  // kNoKey when the player has no row here
    // Goes up with each Fill and Clear and survives both, so a number taken earlier shows whether
    // the rows were replaced since.
    std::uint64_t Epoch = 0;

    std::int64_t KeyOf(std::uint32_t slot) const { return slot < KeyOfSlot.size() ? KeyOfSlot[slot] : kNoKey; }

    // Recomputes Starts from block `from` on, trusting the starts before it. Blocks of 512, 512
    // and 276 rows give 0, 512 and 1024.
    void Restart(std::size_t from) {
        std::int64_t at = from == 0 ? 0 : Starts[from - 1] + static_cast<std::int64_t>(Blocks[from - 1].size());
        Starts.resize(Blocks.size());
        for (std::size_t i = from; i < Blocks.size(); ++i) {
            Starts[i] = at;
            at += static_cast<std::int64_t>(Blocks[i].size());
        }
    }

    // The block that holds (or would hold) `key`: the first whose lowest key is at most `key`.
    std::size_t BlockFor(std::int64_t key) const {
        const auto it = std::partition_point(Blocks.begin(), Blocks.end(),
                                             [&](const std::vector<Entry>& b) { return b.back().Key > key; });
        const auto i = static_cast<std::size_t>(it - Blocks.begin());
        // A key below every row belongs at the end of the last block. The result is 0 for a board
        // without blocks, so callers that index with it need at least one.
        return i == Blocks.size() && i > 0 ? i - 1 : i;
    }

    static std::vector<Entry>::const_iterator InBlock(const std::vector<Entry>& block, std::int64_t key) {
        return std::partition_point(block.begin(), block.end(), [&](const Entry& e) { return e.Key > key; });
    }

    // The block's start plus the rows above the key inside it: a key at index 10 of a block that
    // starts at 512 has position 522. The board must not be empty.
    std::int64_t PositionOf(std::int64_t key) const {
        const std::size_t i = BlockFor(key);
        return Starts[i] + (InBlock(Blocks[i], key) - Blocks[i].begin());
    }

    void Insert(std::int64_t key, std::uint32_t slot) {
        if (Blocks.empty()) {
            Blocks.emplace_back(std::vector<Entry>{{key, slot}});
            Starts.assign(1, 0);
        } else {
            PutInBlock(key, slot);
        }
        ++Size;
        // Grows by at least a quarter, so a run of new slots does not reallocate each time; the
        // gaps read as no row.
        if (slot >= KeyOfSlot.size()) KeyOfSlot.resize(std::max<std::size_t>(slot + 1, KeyOfSlot.size() * 5 / 4), kNoKey);
        KeyOfSlot[slot] = key;
    }

    void PutInBlock(std::int64_t key, std::uint32_t slot) {
        const std::size_t i = BlockFor(key);
        auto& block = Blocks[i];
        block.insert(block.begin() + (InBlock(block, key) - block.begin()), Entry{key, slot});
        // At 1025 rows the block keeps its best 512 and the other 513 become the next block. They
        // are copied out first, because inserting into Blocks can move the vectors and leave
        // `block` dangling.
        if (block.size() > 2 * kBlockRows) {
            std::vector<Entry> lower(block.begin() + static_cast<std::ptrdiff_t>(kBlockRows), block.end());
            block.resize(kBlockRows);
            block.shrink_to_fit();
            Blocks.insert(Blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(lower));
        }
        // Every later block now starts one row further down, even without a split.
        Restart(i);
    }

    // The key must be on the board: the row is found by key alone and the slot is not compared, so
    // keys have to be unique within a board.
    void Erase(std::int64_t key, std::uint32_t slot) {
        std::size_t i = BlockFor(key);
        auto& block = Blocks[i];
        block.erase(block.begin() + (InBlock(block, key) - block.begin()));
        if (block.empty()) {
            // i now names the block that followed, if there was one.
            Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (block.size() <= kBlockRows / 4 && i + 1 < Blocks.size() &&
                   Blocks[i + 1].size() + block.size() <= 2 * kBlockRows) {
            // Merging happens at 128 rows or fewer, and only when the sum stays within 1024, so
            // the result does not need splitting at once.
            block.insert(block.end(), Blocks[i + 1].begin(), Blocks[i + 1].end());
            Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
        --Size;
        KeyOfSlot[slot] = kNoKey;
        // When the last block was removed, i is one past the end; the clamp still lets Restart
        // shorten Starts to the number of blocks.
        if (!Blocks.empty()) Restart(std::min(i, Blocks.size() - 1));
        else Starts.clear();
    }

    // Sets the slot's key (kNoKey: no row).
    void Set(std::uint32_t slot, std::int64_t key) {
        const std::int64_t held = KeyOf(slot);
        if (held == key) return;
        // The old row goes first, so the player never has two rows and the new position is counted
        // without the old one.
        if (held != kNoKey) Erase(held, slot);
        if (key != kNoKey) Insert(key, slot);
    }
};

BoardIndex::BoardIndex() = default;
BoardIndex::~BoardIndex() = default;

// The high bits of playerRow choose a page and the low kPageBits the cell in it. A cell holds the
// slot number plus one, so a zeroed page means that none of its players is known.
std::optional<std::uint32_t> BoardIndex::SlotOf(std::int64_t playerRow) const {
    const auto page = mPages.find(playerRow >> kPageBits);
    if (page == mPages.end()) return std::nullopt;
    const std::uint32_t slot = (*page->second)[static_cast<std::size_t>(playerRow & ((1 << kPageBits) - 1))];
    if (slot == 0) return std::nullopt;
    return slot - 1;
}

// Returns the player's slot, making one if needed; a known player only gets the name refreshed. Id
// and name lie back to back in mText: with At 100, an id of 4 bytes and a name of 3, the id is at
// 100 to 103 and the name at 104 to 106.
std::uint32_t BoardIndex::AddSlot(std::int64_t playerRow, std::string_view playerId, std::string_view displayName) {
    auto& page = mPages[playerRow >> kPageBits];
    if (!page) page = std::make_unique<Page>(Page{});
    auto& cell = (*page)[static_cast<std::size_t>(playerRow & ((1 << kPageBits) - 1))];
    if (cell != 0) {
        SetName(cell - 1, displayName);
        return cell - 1;
    }
    Slot slot;
    slot.At = mText.size();
    slot.IdLength = static_cast<std::uint32_t>(playerId.size());
    slot.NameLength = static_cast<std::uint32_t>(displayName.size());
    mText.append(playerId).append(displayName);
    mSlots.push_back(slot);
    cell = static_cast<std::uint32_t>(mSlots.size());
    return cell - 1;
}

void BoardIndex::SetName(std::uint32_t slot, std::string_view displayName) {
    Slot& s = mSlots[slot];
    if (std::string_view(mText).substr(s.At + s.IdLength, s.NameLength) == displayName) return;
    if (displayName.size() <= s.NameLength) {
        // Replaces exactly as many bytes as it writes, so mText keeps its length and the other
        // players' offsets stay valid.
        mText.replace(s.At + s.IdLength, displayName.size(), displayName);
    } else {
        // A longer name moves the player's text to the end; the old bytes stay unused.
        const std::string id(mText, s.At, s.IdLength);
        s.At = mText.size();
        mText.append(id).append(displayName);
    }
    s.NameLength = static_cast<std::uint32_t>(displayName.size());
}

BoardIndex::Board& BoardIndex::BoardNamed(const std::string& board) {
    auto& slot = mBoards[board];
    if (!slot) slot = std::make_unique<Board>();
    return *slot;
}

const BoardIndex::Board* BoardIndex::FindBoard(const std::string& board) const {
    const auto it = mBoards.find(board);
    return it == mBoards.end() ? nullptr : it->second.get();
}

// Replaces the board's rows with what `add` sends. `add` runs under the exclusive lock, so it must
// not call back into this index. Rows sent best first are appended without a search.
void BoardIndex::Fill(const std::string& name, const std::function<void(const RowSink&)>& add) {
    std::unique_lock lock(mMutex);
    Board& board = BoardNamed(name);
    // Kept aside because assigning a new Board resets Epoch to 0, which would hide the refill from
    // Raise.
    const std::uint64_t epoch = board.Epoch + 1;
    board = Board{};
    board.Epoch = epoch;
    add([&](std::int64_t key, std::int64_t playerRow, std::string_view playerId, std::string_view displayName) {
        const std::uint32_t slot = AddSlot(playerRow, playerId, displayName);
        if (board.KeyOf(slot) != kNoKey) return;  // not from one snapshot of the board
        if (board.Size > 0 && board.Blocks.back().back().Key <= key) {
            board.Insert(key, slot);  // out of order: placed where it belongs
            return;
        }
        // Rows in order fill blocks to 512, half of the splitting size, which leaves room for
        // later inserts. The new block starts at the current Size, so Restart is not needed.
        if (board.Blocks.empty() || board.Blocks.back().size() >= kBlockRows) {
            board.Blocks.emplace_back();
            board.Blocks.back().reserve(kBlockRows);
            board.Starts.push_back(board.Size);
        }
        board.Blocks.back().push_back({key, slot});
        ++board.Size;
        if (slot >= board.KeyOfSlot.size())
            board.KeyOfSlot.resize(std::max<std::size_t>(slot + 1, board.KeyOfSlot.size() * 2), kNoKey);
        board.KeyOfSlot[slot] = key;
    });
}

void BoardIndex::SetReady(bool ready) {
    std::unique_lock lock(mMutex);
    mReady = ready;
    if (!ready) return;
    // After a whole fill: the tables' room for growth goes.
    mText.shrink_to_fit();
    mSlots.shrink_to_fit();
    for (auto& [name, board] : mBoards) board->KeyOfSlot.shrink_to_fit();
}

bool BoardIndex::Ready() const { return mReady; }

// Callers must test owns_lock(): the lock comes back unowned when the index is not ready, or when
// waiting is not allowed and a writer is in.
std::shared_lock<std::shared_mutex> BoardIndex::ReadLock() const {
    if (!mReady) return {};
    std::shared_lock lock(mMutex, std::defer_lock);
    if (NoWaiting::Active()) {
        if (!lock.try_lock()) return lock;
    } else {
        lock.lock();
    }
    // Clear may have run while this thread waited, so readiness is tested again under the lock.
    if (!mReady) lock.unlock();
    return lock;
}

void BoardIndex::Clear() {
    std::unique_lock lock(mMutex);
    mReady = false;
    // The boards stay in the map, emptied, so that their epochs keep rising. Their KeyOfSlot must
    // go together with mSlots, because slot numbers start again from 0.
    for (auto& [name, board] : mBoards) {
        const std::uint64_t epoch = board->Epoch + 1;
        *board = Board{};
        board->Epoch = epoch;
    }
    mSlots.clear();
    mText.clear();
    mPages.clear();
}

std::uint64_t BoardIndex::Epoch(const std::string& board) const {
    std::shared_lock lock(mMutex);
    const Board* b = FindBoard(board);
    return b ? b->Epoch : 0;
}

// Lifts the player's key on a board, adding the player when unknown. `player` is called with no
// lock held, so a slow lookup does not block others. `reread` runs under the exclusive lock and,
// like `add` in Fill, must not call back into this index.
void BoardIndex::Raise(const std::string& name, std::int64_t playerRow, std::int64_t key,
                       const std::function<Player()>& player, std::optional<std::uint64_t> epoch,
                       const std::function<std::optional<std::int64_t>()>& reread) {
    std::optional<Player> fresh;
    {
        std::shared_lock lock(mMutex);
        if (!SlotOf(playerRow)) {
            lock.unlock();
            fresh = player();
        }
    }
    std::unique_lock lock(mMutex);
    auto known = SlotOf(playerRow);
    // The player was known at the first look, but a Clear came in between. The slot is looked up
    // again after relocking, since another thread may have added it.
    if (!known && !fresh) {
        lock.unlock();
        fresh = player();
        lock.lock();
        known = SlotOf(playerRow);
    }
    const std::uint32_t slot = known ? *known : AddSlot(playerRow, fresh->PlayerId, fresh->DisplayName);
    Board& board = BoardNamed(name);
    // The rows were replaced after the caller took its epoch, so its key may be out of date. The
    // reread key is set as it is, even if lower, and no key removes the row.
    if (epoch && *epoch != board.Epoch && reread) {
        board.Set(slot, reread().value_or(kNoKey));
        return;
    }
    // Concurrent calls can arrive in any order; a key that is not higher changes nothing.
    if (board.KeyOf(slot) < key) board.Set(slot, key);
}

void BoardIndex::Rename(std::int64_t playerRow, const std::function<std::optional<std::string>()>& name) {
    std::unique_lock lock(mMutex);
    const auto slot = SlotOf(playerRow);
    if (!slot) return;  // on no board: its name is read when it gets a row
    // The name is fetched under the exclusive lock, so two renames cannot store their names in the
    // opposite order to their fetches. An empty optional leaves the stored name.
    if (auto now = name()) SetName(*slot, *now);
}

void BoardIndex::AppendRows(const Board& board, std::int64_t start, std::int64_t count,
                            std::vector<LeaderboardRow>& rows) const {
    if (start < 0 || start >= board.Size || count <= 0) return;
    // The last block that starts at or before `start`: with starts 0, 512 and 1024, position 700
    // gives block 1 and, below, row 188 in it.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(board.Starts.begin(), board.Starts.end(), start) -
                                             board.Starts.begin()) -
                    1;
    std::size_t j = static_cast<std::size_t>(start - board.Starts[i]);
    const std::string_view text(mText);
    for (std::int64_t position = start; position < start + count && i < board.Blocks.size(); ++position) {
        const Entry& e = board.Blocks[i][j];
        const Slot& s = mSlots[e.Slot];
        LeaderboardRow row;
        row.Position = static_cast<int>(position);
        row.Value = board::ValueOf(e.Key);
        row.PlayerId = text.substr(s.At, s.IdLength);
        row.DisplayName = text.substr(s.At + s.IdLength, s.NameLength);
        rows.push_back(std::move(row));
        if (++j == board.Blocks[i].size()) {
            ++i;
            j = 0;
        }
    }
}

// No rows means an unknown board or a range outside it; nullopt means the index cannot answer now.
std::optional<std::vector<LeaderboardRow>> BoardIndex::Read(const std::string& name, std::int64_t start,
                                                            std::int64_t count) const {
    const auto lock = ReadLock();
    if (!lock.owns_lock()) return std::nullopt;
    std::vector<LeaderboardRow> rows;
    if (const Board* board = FindBoard(name)) AppendRows(*board, start, count, rows);
    return rows;
}

std::optional<std::vector<LeaderboardRow>> BoardIndex::Around(const std::string& name, std::int64_t playerRow,
                                                              std::int64_t count) const {
    const auto lock = ReadLock();
    if (!lock.owns_lock()) return std::nullopt;
    std::vector<LeaderboardRow> rows;
    const Board* board = FindBoard(name);
    const auto slot = SlotOf(playerRow);
    if (!board || !slot || board->KeyOf(*slot) == kNoKey) return rows;
    const std::int64_t position = board->PositionOf(board->KeyOf(*slot));
    const std::int64_t start = board::WindowStart(position, board->Size, count);
    rows.reserve(static_cast<std::size_t>(std::min(count, board->Size)));
    AppendRows(*board, start, std::min(count, board->Size), rows);
    return rows;
}

// The outer optional is empty when the index cannot answer now, the inner one when the player has
// no row on this board.
std::optional<std::optional<BoardPlace>> BoardIndex::Place(const std::string& name, std::int64_t playerRow) const {
    const auto lock = ReadLock();
    if (!lock.owns_lock()) return std::nullopt;
    const Board* board = FindBoard(name);
    const auto slot = SlotOf(playerRow);
    if (!board || !slot || board->KeyOf(*slot) == kNoKey) return std::optional<BoardPlace>{};
    return std::optional<BoardPlace>{BoardPlace{board->PositionOf(board->KeyOf(*slot)), board->Size}};
}

std::optional<std::int64_t> BoardIndex::Size(const std::string& name) const {
    const auto lock = ReadLock();
    if (!lock.owns_lock()) return std::nullopt;
    const Board* board = FindBoard(name);
    return board ? board->Size : 0;
}

// Counts reserved capacity, not just used bytes; the overhead of the maps and of the block vectors
// themselves is left out, so the true figure is higher.
std::size_t BoardIndex::Bytes() const {
    std::shared_lock lock(mMutex);
    std::size_t bytes = mText.capacity() + mSlots.capacity() * sizeof(Slot) + mPages.size() * sizeof(Page);
    for (const auto& [name, board] : mBoards) {
        bytes += board->KeyOfSlot.capacity() * sizeof(std::int64_t) + board->Starts.capacity() * sizeof(std::int64_t);
        for (const auto& block : board->Blocks) bytes += block.capacity() * sizeof(Entry);
    }
    return bytes;
}

}  // namespace server
