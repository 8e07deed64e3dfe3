#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cachefile {

// A block kept between runs in a file of the user's cache folder: a header
// (magic, format version, block size, key, checksum) and the block. A reader
// maps it and gets it only when all of these match; a writer replaces the file
// atomically, so a reader sees the old block or the new one, never a part.
class CacheFile {
public:
    static constexpr std::uint32_t kVersion = 1;

    // $VANTOREL_CACHE_DIR, else $XDG_CACHE_HOME/vantorel, else
    // $HOME/.cache/vantorel; empty when none of them is set.
    static std::string DefaultFolder();

    // A block of `bytes` from a cache file whose header has this magic, the
    // current version and this key (what the block was computed from), and
    // whose checksum holds; else nullptr and, unless the file is missing, why.
    static std::shared_ptr<const std::uint8_t> MapBlock(const std::string& file, const char (&magic)[8],
                                                        std::uint64_t key, std::size_t bytes, std::string& note);
    // The same for a block of any key and size, whose size goes to `bytes`:
    // the caller checks what it holds.
    static std::shared_ptr<const std::uint8_t> MapAnyBlock(const std::string& file, const char (&magic)[8],
                                                           std::size_t& bytes, std::string& note);
    // Writes such a file atomically; false and why when it cannot.
    static bool WriteBlock(const std::string& file, const char (&magic)[8], std::uint64_t key,
                           std::span<const std::uint8_t> block, std::string& note);

    // The checksum the header keeps of the block.
    static std::uint64_t Checksum(std::span<const std::uint8_t> bytes);
};

}  // namespace cachefile
