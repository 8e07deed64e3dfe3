/*
 * Counts answered requests and database errors, and writes the totals out as Prometheus text.
 * Observe and CountDatabaseError add to maps and counters under one mutex, and Text holds the same
 * mutex while it formats them, so a scrape sees a request in its count and its histogram together.
 * Latencies are kept per bucket and become running totals only when written. Figures kept
 * elsewhere reach Text as samples that the caller has read beforehand.
 */
#include "server/http/Metrics.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace server::http {
namespace {

// A label's value, escaped as the format asks (backslash, quote, newline).
std::string Label(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\' || c == '"') out += '\\';
        // A raw newline would end the sample's line, so it goes out as two characters and the
        // plain append is skipped.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Seventeen significant digits let a reader get the same double back: 0.25 prints as 0.25, 0.1 as
// 0.10000000000000001.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void Header(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

}  // namespace

void Metrics::Observe(std::string_view method, std::string_view route, int status, double seconds, bool fromMemory) {
    std::lock_guard lock(mMutex);
    if (fromMemory) ++mFromMemory;
    ++mRequests[{std::string(route), std::string(method), status}];
    Latency& latency = mLatency[std::string(route)];
    // The first bound not below the time takes it: 0.003 s passes 0.001 and 0.0025 and lands at
    // index 2 (0.005), as does 0.005 itself. Above 5 s no bucket counts it, only Count and Sum.
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    if (bucket < kBuckets.size()) ++latency.Counts[bucket];
    ++latency.Count;
    latency.Sum += seconds;
    if (status == 429) ++mRateLimited;
}

void Metrics::CountDatabaseError() {
    std::lock_guard lock(mMutex);
    ++mDatabaseErrors;
}

double Metrics::ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    // statm starts with the total size and then the resident size, both in pages; the first is
    // read only to get past it.
    double pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

std::string Metrics::Text(const std::vector<Sample>& samples) const {
    std::string out;
    out.reserve(8192);
    std::lock_guard lock(mMutex);
    Header(out, "vantorel_http_requests_total", "counter", "Requests answered, by route pattern, method and status.");
    for (const auto& [key, count] : mRequests) {
        const auto& [route, method, status] = key;
        out += "vantorel_http_requests_total{route=\"" + Label(route) + "\",method=\"" + Label(method) +
               "\",status=\"" + std::to_string(status) + "\"} " + std::to_string(count) + '\n';
    }
    Header(out, "vantorel_http_request_duration_seconds", "histogram",
           "Time from a whole request to its answer, by route pattern.");
    for (const auto& [route, latency] : mLatency) {
        const std::string label = "route=\"" + Label(route) + "\"";
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            // The format wants each bucket to hold all requests up to its bound: counts of 2, 0, 3
            // are written as 2, 2, 5.
            cumulative += latency.Counts[i];
            out += "vantorel_http_request_duration_seconds_bucket{" + label + ",le=\"" + Number(kBuckets[i]) + "\"} " +
                   std::to_string(cumulative) + '\n';
        }
        // Count includes the times above the last bound, which are in no bucket.
        out += "vantorel_http_request_duration_seconds_bucket{" + label + ",le=\"+Inf\"} " +
               std::to_string(latency.Count) + '\n';
        out += "vantorel_http_request_duration_seconds_sum{" + label + "} " + Number(latency.Sum) + '\n';
        out += "vantorel_http_request_duration_seconds_count{" + label + "} " + std::to_string(latency.Count) + '\n';
    }
    Header(out, "vantorel_http_rate_limited_total", "counter", "Requests refused by a rate limit (429).");
    out += "vantorel_http_rate_limited_total " + std::to_string(mRateLimited) + '\n';
    Header(out, "vantorel_http_answered_from_memory_total", "counter",
           "Requests answered on an I/O thread from memory, without a worker.");
    out += "vantorel_http_answered_from_memory_total " + std::to_string(mFromMemory) + '\n';
    Header(out, "vantorel_db_errors_total", "counter", "Database operations that failed.");
    out += "vantorel_db_errors_total " + std::to_string(mDatabaseErrors) + '\n';
    for (const auto& s : samples) {
        Header(out, s.Name.c_str(), s.Type.c_str(), s.Help.c_str());
        out += s.Name + ' ' + Number(s.Value) + '\n';
    }
    return out;
}

}  // namespace server::http
