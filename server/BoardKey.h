#pragma once
// The order of a leaderboard and the counts that make its ranks cheap, shared by
// every Storage implementation.
//
// Order: a row's key packs its value above the order in which the value was
// reached (a number that only grows), so a higher key is a better place and
// keys never tie.
//
// Counts: a tree of per-value counts. Level 0 counts the rows of each value;
// level L counts the rows whose values share (value >> 4L), up to level 7; the
// board's size is kept apart. The rows with a higher value than v are then the
// sum, over the eight levels, of at most 15 sibling counts: a cost set by the
// width of a value, not by the number of rows. Rows of the same value are
// ordered by the key itself.

#include <algorithm>
#include <cstdint>

namespace server::board {

constexpr int kSequenceBits = 31;
constexpr std::int64_t kMaxSequence = (std::int64_t{1} << kSequenceBits) - 1;
constexpr int kFanoutBits = 4;
constexpr int kLevels = 8;  // 8 x 4 bits cover a 32-bit value
constexpr std::int64_t kSiblingMask = (std::int64_t{1} << kFanoutBits) - 1;

// The value as an unsigned 32-bit number in the same order.
constexpr std::int64_t Unsigned(std::int32_t value) { return std::int64_t{value} + (std::int64_t{1} << 31); }

// sequence: 1 .. kMaxSequence, larger for later achievements.
constexpr std::int64_t Key(std::int32_t value, std::int64_t sequence) {
    return (Unsigned(value) << kSequenceBits) | (kMaxSequence - sequence);
}
constexpr std::int32_t ValueOf(std::int64_t key) {
    return static_cast<std::int32_t>((key >> kSequenceBits) - (std::int64_t{1} << 31));
}
// The best (highest) key any row of this value can hold.
constexpr std::int64_t HighestKeyOf(std::int32_t value) { return (Unsigned(value) << kSequenceBits) | kMaxSequence; }

constexpr std::int64_t Prefix(std::int32_t value, int level) { return Unsigned(value) >> (kFanoutBits * level); }

// The first position of a window of `count` rows that holds the row at
// `position`: the row in the middle (for an even count one more row below than
// above), slid to stay on a board of `size` rows.
constexpr std::int64_t WindowStart(std::int64_t position, std::int64_t size, std::int64_t count) {
    const std::int64_t shown = std::min(count, size);
    return std::clamp<std::int64_t>(position - (shown - 1) / 2, 0, size - shown);
}

}  // namespace server::board
