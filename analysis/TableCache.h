#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "analysis/HandTables.h"

namespace analysis {

// The hand tables kept in a file between runs, so that a process maps them in
// about a millisecond instead of building them. The file is a header (magic,
// format version, block size, checksum) and the tables' block; one that is
// missing, of another version or size, or damaged is rebuilt and replaced
// atomically. A folder that cannot be written only costs the build.
class TableCache {
public:
    static constexpr std::uint32_t kVersion = 1;

    enum class Source { Mapped, Built, BuiltAndWritten };

    struct Opened {
        std::shared_ptr<const HandTables> tables;
        Source source = Source::Built;
        std::string note;  // why the file was not used or not written; empty when all went well
    };

    // $VANTOREL_CACHE_DIR, else $XDG_CACHE_HOME/vantorel, else
    // $HOME/.cache/vantorel; empty when none of them is set.
    static std::string DefaultFolder();
    // The tables' file in a folder.
    static std::string FileIn(const std::string& folder);

    // The tables from `file`, or built (threads > 1 shares the work) and
    // written there. An empty file name only builds.
    static Opened Open(const std::string& file, unsigned threads = 1);

    // The process's tables from the default folder, opened once and never
    // freed (HandTables::Shared). Thread-safe.
    static const Opened& Shared(unsigned threads = 1);

    // A block of `bytes` from a cache file whose header has this magic, the
    // current version and this key (what the block was computed from), and
    // whose checksum holds; else nullptr and, unless the file is missing, why.
    static std::shared_ptr<const std::uint8_t> MapBlock(const std::string& file, const char (&magic)[8],
                                                        std::uint64_t key, std::size_t bytes, std::string& note);
    // Writes such a file atomically; false and why when it cannot.
    static bool WriteBlock(const std::string& file, const char (&magic)[8], std::uint64_t key,
                           std::span<const std::uint8_t> block, std::string& note);

    // The checksum the header keeps of the block.
    static std::uint64_t Checksum(std::span<const std::uint8_t> bytes);
};

}  // namespace analysis
