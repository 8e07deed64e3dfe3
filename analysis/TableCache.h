#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/HandTables.h"
#include "cachefile/CacheFile.h"

namespace analysis {

// The hand tables kept in a cache file (cachefile/CacheFile.h) between runs, so
// that a process maps them in about a millisecond instead of building them; one
// that is missing, of another version or size, or damaged is rebuilt and
// replaced atomically. A folder that cannot be written only costs the build.
class TableCache {
public:
    static constexpr std::uint32_t kVersion = cachefile::CacheFile::kVersion;

    enum class Source { Mapped, Built, BuiltAndWritten };

    struct Opened {
        std::shared_ptr<const HandTables> tables;
        Source source = Source::Built;
        std::string note;  // why the file was not used or not written; empty when all went well
    };

    // The tables' file in a folder.
    static std::string FileIn(const std::string& folder);

    // The tables from `file`, or built (threads > 1 shares the work) and
    // written there. An empty file name only builds.
    static Opened Open(const std::string& file, unsigned threads = 1);

    // The process's tables from the default folder, opened once and never
    // freed (HandTables::Shared). Thread-safe.
    static const Opened& Shared(unsigned threads = 1);
};

}  // namespace analysis
