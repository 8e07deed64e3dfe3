#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace analysis {

// Number of workers ParallelFor uses for `count` items.
inline unsigned WorkerCount(unsigned threads, int count) {
    return count <= 1 ? 1U : std::max(1U, std::min(threads, static_cast<unsigned>(count)));
}

// Runs work(i, worker) for every i in [0, count) on WorkerCount(threads,
// count) threads, handing out items one at a time so that uneven items still
// balance. worker (0..workers-1) names the thread, for per-thread results.
template <typename Work>
void ParallelForWorkers(unsigned threads, int count, Work&& work) {
    unsigned workers = WorkerCount(threads, count);
    if (workers == 1) {
        for (int i = 0; i < count; ++i) work(i, 0U);
        return;
    }
    std::atomic<int> next{0};
    auto run = [&](unsigned worker) {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            work(i, worker);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(run, t);
    run(0);
    for (auto& t : pool) t.join();
}

template <typename Work>
void ParallelFor(unsigned threads, int count, Work&& work) {
    ParallelForWorkers(threads, count, [&](int i, unsigned) { work(i); });
}

}  // namespace analysis
