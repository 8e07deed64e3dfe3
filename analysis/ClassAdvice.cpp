/*
 * Works out the advised hold of each suit class once and keeps the answers in one flat block,
 * mapped from a cache file or built in memory. The block opens with kChunks + 1 running class
 * numbers, then has one advice byte a class. No class is named in it, so a reader must walk a
 * chunk in the order SuitClasses::EnumerateChunk gives.
 */
#include "analysis/ClassAdvice.h"

#include <cstring>
#include <vector>

#include "analysis/HoldEvaluator.h"
#include "analysis/TableCache.h"

namespace analysis {

namespace {

constexpr char kAdviceMagic[8] = {'V', 'N', 'T', 'R', 'A', 'D', 'V', 'C'};

std::shared_ptr<const std::uint8_t> Build(const StrategyAdvisor& advisor) {
    std::shared_ptr<std::uint8_t[]> block(new std::uint8_t[ClassAdvice::kBytes]());
    std::uint8_t* advice = block.get() + ClassAdvice::kStartsBytes;
    std::vector<SuitClasses::Class> classes;
    std::uint32_t start = 0;
    for (int chunk = 0; chunk < SuitClasses::kChunks; ++chunk) {
        // Stored before the chunk is filled: if chunk 0 had 100 classes, entry 0 would be 0 and
        // entry 1 would be 100.
        std::memcpy(block.get() + sizeof start * static_cast<std::size_t>(chunk), &start, sizeof start);
        classes.clear();
        SuitClasses::EnumerateChunk(chunk, classes);
        HoldEvaluator::Deal deal;
        for (const SuitClasses::Class& c : classes) {
            HoldEvaluator::Prepare(c.cards, deal);
            advice[start++] = advisor.Advice(deal);
        }
    }
    // The extra entry marks where the last chunk ends.
    std::memcpy(block.get() + sizeof start * SuitClasses::kChunks, &start, sizeof start);
    // Shares ownership with the array pointer, so the block is still freed with delete[] though
    // the type now points at a single byte.
    return std::shared_ptr<const std::uint8_t>(block, block.get());
}

}  // namespace

ClassAdvice::ClassAdvice(std::shared_ptr<const std::uint8_t> block) : mBlock(std::move(block)) {}

ClassAdvice::ClassAdvice(const StrategyAdvisor& advisor) : mBlock(Build(advisor)) {}

std::uint32_t ClassAdvice::Start(int chunk) const {
    std::uint32_t start;
    std::memcpy(&start, mBlock.get() + sizeof start * static_cast<std::size_t>(chunk), sizeof start);
    return start;
}

std::shared_ptr<const ClassAdvice> ClassAdvice::Open(const std::string& file, const StrategyAdvisor& advisor) {
    std::string note;
    if (!file.empty()) {
        // A null block falls through to a fresh build, which then writes the file.
        if (auto block = cachefile::CacheFile::MapBlock(file, kAdviceMagic, advisor.Fingerprint(), kBytes, note)) {
            return std::shared_ptr<const ClassAdvice>(new ClassAdvice(std::move(block)));
        }
    }
    std::shared_ptr<const ClassAdvice> built(new ClassAdvice(Build(advisor)));
    if (!file.empty()) {
        cachefile::CacheFile::WriteBlock(file, kAdviceMagic, advisor.Fingerprint(), {built->mBlock.get(), kBytes}, note);
    }
    return built;
}

const ClassAdvice& ClassAdvice::Shared(const StrategyAdvisor& advisor) {
    // Leaked on purpose, as the hand tables are.
    static const auto* shared = new std::shared_ptr<const ClassAdvice>(Open(
        [] {
            // No cache folder gives an empty name, and Open then touches no file.
            const std::string folder = cachefile::CacheFile::DefaultFolder();
            return folder.empty() ? std::string() : folder + "/advice-v" + std::to_string(TableCache::kVersion) + ".bin";
        }(),
        advisor));
    return **shared;
}

}  // namespace analysis
