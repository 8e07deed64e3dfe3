/*
 * Supplies the hand tables by mapping a cache file or, failing that, by building them and trying
 * to write the file for the next run. A file problem never stops Open from going on to build; it
 * ends up in the note.
 */
#include "analysis/TableCache.h"

#include "cachefile/CacheFile.h"

namespace analysis {

namespace {

constexpr char kTablesMagic[8] = {'V', 'N', 'T', 'R', 'H', 'T', 'B', 'L'};

}  // namespace

// An empty folder gives an empty name, which Open takes as build only.
std::string TableCache::FileIn(const std::string& folder) {
    return folder.empty() ? "" : folder + "/hand-tables-v" + std::to_string(kVersion) + ".bin";
}

TableCache::Opened TableCache::Open(const std::string& file, unsigned threads) {
    Opened opened;
    if (!file.empty()) {
        if (auto block = cachefile::CacheFile::MapBlock(file, kTablesMagic, 0, HandTables::kBytes, opened.note)) {
            // The tables keep the block's mapping alive.
            opened.tables = std::shared_ptr<const HandTables>(HandTables::View(block.get()).release(),
                                                              [block](const HandTables* tables) { delete tables; });
            opened.source = Source::Mapped;
            return opened;
        }
    }
    auto built = std::make_shared<const HandTables>(threads);
    opened.tables = built;
    opened.source = Source::Built;
    if (file.empty()) return opened;
    std::string writeNote;
    if (cachefile::CacheFile::WriteBlock(file, kTablesMagic, 0, built->Bytes(), writeNote)) {
        // The note is kept here, so it can still say why the old file was not mapped.
        opened.source = Source::BuiltAndWritten;
    } else {
        opened.note = opened.note.empty() ? writeNote : opened.note + "; " + writeNote;
    }
    return opened;
}

// Only the first call's threads value counts; later calls get the tables already opened.
const TableCache::Opened& TableCache::Shared(unsigned threads) {
    // Leaked on purpose: nothing at exit needs the 6 MB unmapped or freed.
    static const Opened* shared = new Opened(Open(FileIn(cachefile::CacheFile::DefaultFolder()), threads));
    return *shared;
}

const HandTables& HandTables::Shared(unsigned threads) { return *TableCache::Shared(threads).tables; }

}  // namespace analysis
