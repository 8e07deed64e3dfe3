#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/StrategyAdvisor.h"
#include "analysis/SuitClasses.h"

namespace analysis {

// The advisor's hold for every suit class, chunk by chunk in the order
// SuitClasses gives them: a whole-game solve reads one byte a class instead of
// ranking 32 holds. It depends on the strategy list alone, so the cache folder
// keeps it beside the hand tables, keyed by the advisor's fingerprint.
class ClassAdvice {
public:
    // Runs the advisor over every class.
    explicit ClassAdvice(const StrategyAdvisor& advisor);
    ClassAdvice(const ClassAdvice&) = delete;
    ClassAdvice& operator=(const ClassAdvice&) = delete;

    // Read from the cache folder, else built and written there; opened once a
    // process and never freed. Thread-safe.
    static const ClassAdvice& Shared(const StrategyAdvisor& advisor);
    // From `file`, else built and written there (an empty name only builds).
    static std::shared_ptr<const ClassAdvice> Open(const std::string& file, const StrategyAdvisor& advisor);

    // Position masks of the advised holds of the chunk's classes, in order.
    const std::uint8_t* Chunk(int chunk) const { return mBlock.get() + kStartsBytes + Start(chunk); }
    std::uint32_t Start(int chunk) const;

    static constexpr std::uint32_t kClasses = 134459;
    static constexpr std::size_t kStartsBytes = (SuitClasses::kChunks + 1) * sizeof(std::uint32_t);
    static constexpr std::size_t kBytes = kStartsBytes + kClasses;

private:
    explicit ClassAdvice(std::shared_ptr<const std::uint8_t> block);

    std::shared_ptr<const std::uint8_t> mBlock;
};

}  // namespace analysis
