// The coach's work per hand: the exact judgement of a hold, and the history's
// insert on a file already at its bound (the fold of the oldest hand included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cardlogic/MyExtentions.h"
#include "coach/DealPicker.h"
#include "coach/HistoryDb.h"

namespace {

namespace fs = std::filesystem;
using namespace coach;

// Built once on first use and shared by both benchmarks, since judging a hold needs a ready Coach.
const Coach& SharedCoach() {
    static const Coach coach(2);
    return coach;
}

// A local generator with seed 1 gives the same deals on each call, without touching any shared
// random state.
std::vector<DealtCodes> Deals(int n) {
    MyExtentions::Random rng(1);
    Deck deck(false);
    std::vector<DealtCodes> out;
    for (int i = 0; i < n; ++i) {
        deck.Initilize();
        MyExtentions::Shuffle(deck.InDeck(), rng);
        DealtCodes d{};
        TopFive(deck, d);
        out.push_back(d);
    }
    return out;
}

void BM_JudgeAHold(benchmark::State& state) {
    const auto deals = Deals(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        // The hold mask stays at 3 while the deals change, so differences between calls come from
        // the cards.
        const Judgement j = SharedCoach().Judge(deals[i++ & 1023], 0b00011);
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_JudgeAHold);

// One settled hand written to a history holding `keep` hands already.
void BM_RecordAtTheBound(benchmark::State& state) {
    const auto keep = static_cast<std::int64_t>(state.range(0));
    const fs::path file = fs::temp_directory_path() / ("vantorel-bench-history-" + std::to_string(::getpid()));
    // SQLite keeps its write-ahead log and shared memory beside the database under these suffixes.
    // An old log must go together with its main file, or it could be paired with the new one.
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
    const auto deals = Deals(1024);
    auto record = [&](std::size_t i) {
        HandRecord r;
        r.time = "2026-12-24T08:00:00";
        r.mode = "Practice";
        r.bet = 1.25;
        r.dealt = deals[i & 1023];
        // The low five bits of i run through the 32 hold masks 0 to 31, then repeat.
        r.hold = static_cast<std::uint8_t>(i & 31);
        r.final = r.dealt;
        r.judgement = SharedCoach().Judge(r.dealt, r.hold);
        return r;
    };
    {
        // This scope fills the file with keep hands, untimed, and closes it before the measured
        // HistoryDb opens it again.
        HistoryDb db(file, {}, keep);
        for (std::int64_t i = 0; i < keep; ++i) {
            HandRecord r = record(static_cast<std::size_t>(i));
            db.Record(r);
        }
    }
    HistoryDb db(file, {}, keep);
    std::size_t i = 0;
    for (auto _ : state) {
        // Making the record includes a Judge call, which is kept out of the time so that the
        // insert alone is measured.
        state.PauseTiming();
        HandRecord r = record(i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.Record(r));
    }
    for (const char* extra : {"", "-wal", "-shm"}) fs::remove(file.string() + extra);
}
BENCHMARK(BM_RecordAtTheBound)->Arg(HistoryDb::kKeepHands)->Unit(benchmark::kMicrosecond);

}  // namespace
