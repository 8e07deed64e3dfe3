#pragma once
// The server's figures in Prometheus' text format (version 0.0.4): requests by
// route, method and status, their latency as histograms, and what the program
// adds at each scrape (open connections, queued requests, the database pool, the
// process's memory). Counting is cheap and safe from any thread.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace server::http {

class Metrics {
public:
    // The latency buckets' upper bounds, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   5};

    // One answered request; route is its pattern ("" when none matched);
    // fromMemory: answered on an I/O thread without a worker.
    void Observe(std::string_view method, std::string_view route, int status, double seconds, bool fromMemory = false);
    void CountDatabaseError();

    // One figure the program reads at the scrape.
    struct Sample {
        std::string Name;  // "vantorel_http_open_connections"
        std::string Type;  // "gauge" or "counter"
        std::string Help;
        double Value = 0;
    };
    std::string Text(const std::vector<Sample>& samples) const;

    // The process's resident memory in bytes (0 when unknown).
    static double ResidentBytes();

private:
    struct Latency {
        std::array<std::uint64_t, kBuckets.size()> Counts{};  // per bucket, not cumulative
        std::uint64_t Count = 0;
        double Sum = 0;
    };
    mutable std::mutex mMutex;
    std::map<std::tuple<std::string, std::string, int>, std::uint64_t> mRequests;
    std::map<std::string, Latency> mLatency;  // by route
    std::uint64_t mRateLimited = 0;
    std::uint64_t mFromMemory = 0;
    std::uint64_t mDatabaseErrors = 0;
};

}  // namespace server::http
