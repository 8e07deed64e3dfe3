// GET /metrics after a scripted load, read back with a small parser of the text
// format: every line parses, each counter agrees with what the load did, the
// histograms are whole, and only the configured peers may read it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDatabase.h"
#include "contract/Wire.h"
#include "server/BackendService.h"
#include "server/http/ApiServer.h"

namespace route = server::route;

namespace server::http {
namespace {

// Runs an ApiServer in the test process over a temporary database, sends it real HTTP requests and
// compares the scrape with what was sent. A test fills in its ApiSettings and calls Start before
// any request, because the limits and the peer list are fixed there. Get gives just a status. The
// scrape's text goes through Exposition's constructor, which sorts it into types and series, and
// the assertions then query those. TearDown ends the serving thread.
struct Series {
    std::map<std::string, std::string> Labels;
    double Value = 0;
};

// The exposition format's lines: "# HELP", "# TYPE", and samples
// "name{label="value",...} number". Fails the test on any other line.
struct Exposition {
    // Keyed by family name. A sample is checked against it as its line is read, so a TYPE line has
    // to come before its samples.
    std::map<std::string, std::string> Types;
    std::map<std::string, std::vector<Series>> Samples;

    explicit Exposition(const std::string& text) {
        // Group 1 is the name, 3 the text between the braces (empty without labels), 4 the number.
        static const std::regex sample(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+)$)");
        // A backslash is consumed together with the character after it, so an escaped quote does
        // not end the value. Escapes stay undecoded in Labels.
        static const std::regex label(R"re(([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)"(,|$))re");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# HELP ", 0) == 0) continue;
            if (line.rfind("# TYPE ", 0) == 0) {
                std::istringstream words(line.substr(7));
                std::string name, type;
                words >> name >> type;
                EXPECT_TRUE(type == "counter" || type == "gauge" || type == "histogram") << line;
                Types[name] = type;
                continue;
            }
            std::smatch m;
            if (!std::regex_match(line, m, sample)) {
                ADD_FAILURE() << "not a sample: " << line;
                continue;
            }
            Series series;
            const std::string labels = m[3].str();
            for (auto it = std::sregex_iterator(labels.begin(), labels.end(), label); it != std::sregex_iterator(); ++it)
                series.Labels[(*it)[1].str()] = (*it)[2].str();
            series.Value = m[4].str() == "+Inf" ? INFINITY : std::stod(m[4].str());
            std::string family = m[1].str();
            // A histogram's TYPE line names the bare family while its samples carry a suffix, so
            // "x_bucket" is looked up as "x". A name declared in full keeps its ending.
            for (const char* suffix : {"_bucket", "_sum", "_count"})
                if (family.ends_with(suffix) && !Types.count(family)) family.resize(family.size() - std::strlen(suffix));
            EXPECT_TRUE(Types.count(family)) << "no TYPE for " << m[1].str();
            Samples[m[1].str()].push_back(series);
        }
    }

    // Sums the series that carry at least the given labels; no labels means the whole name. Asking
    // for route "" alone adds the 404s and 429s, 20 + 10 = 30. An absent name gives 0 too.
    double Value(const std::string& name, const std::map<std::string, std::string>& labels = {}) const {
        double sum = 0;
        if (auto it = Samples.find(name); it != Samples.end())
            for (const auto& s : it->second) {
                bool match = true;
                for (const auto& [k, v] : labels) match = match && s.Labels.count(k) && s.Labels.at(k) == v;
                if (match) sum += s.Value;
            }
        return sum;
    }
};

class MetricsTest : public ::testing::Test {
protected:
    void Start(ApiSettings api) {
        BackendSettings backend;
        backend.DatabasePath = mTemp.File();
        auto opened = BackendService::Open(backend);
        ASSERT_TRUE(opened.Ok());
        mService = std::move(opened.Value());
        // Port 0 lets the system pick a free one, which Bind reports.
        api.Port = 0;
        mServer = std::make_unique<ApiServer>(*mService, api, mLog);
        RegisterGameRoutes(*mServer);
        RegisterMetrics(*mServer, mMetrics, [] {
            return std::vector<Metrics::Sample>{{"vantorel_test_figure", "gauge", "A figure of the program.", 7}};
        });
        auto port = mServer->Bind();
        ASSERT_TRUE(port.Ok()) << port.Error().Message;
        mPort = port.Value();
        mServing = std::thread([this] { mServer->Run(); });
    }
    // Stop comes before join, which would otherwise wait on a Run that is still serving. The
    // checks cover a Start that ended early at a failed assertion.
    void TearDown() override {
        if (mServer) mServer->Stop();
        if (mServing.joinable()) mServing.join();
    }
    // 0 stands for no response at all, so it equals no HTTP status.
    int Get(const std::string& path) {
        httplib::Client client("127.0.0.1", mPort);
        auto r = client.Get(path.c_str());
        return r ? r->status : 0;
    }

    // Members are destroyed in reverse order, so the server goes before the service, metrics and
    // log it was given.
    TempDatabase mTemp;
    std::ostringstream mLogText;
    ServerLog mLog{mLogText};
    Metrics mMetrics;
    std::unique_ptr<BackendService> mService;
    std::unique_ptr<ApiServer> mServer;
    std::thread mServing;
    int mPort = 0;
};

TEST_F(MetricsTest, CountsTheLoadByRouteAndStatus) {
    ApiSettings api;
    // One request per 1000 seconds: the refill is negligible during the test.
    api.AddressPerSecond = 0.001;  // a burst of 20, then refused
    api.AddressBurst = 20;
    Start(api);
    int limited = 0, missing = 0, health = 0;
    for (int i = 0; i < 12; ++i) health += Get(route::Health) == 200;
    // The first 20 use up the burst and get 404; the other 10 get 429.
    for (int i = 0; i < 30; ++i) {
        const int status = Get("/v1/no-such-route");
        limited += status == 429;
        missing += status == 404;
    }
    ASSERT_EQ(health, 12);  // probes are never limited
    ASSERT_EQ(missing, 20);
    ASSERT_EQ(limited, 10);

    httplib::Client client("127.0.0.1", mPort);
    auto scrape = client.Get(route::Metrics);
    ASSERT_TRUE(scrape);
    ASSERT_EQ(scrape->status, 200);
    EXPECT_EQ(scrape->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const Exposition e(scrape->body);
    EXPECT_EQ(e.Value("vantorel_http_requests_total", {{"route", route::Health}, {"status", "200"}}), 12);
    // A path that matches no route is counted under an empty route label, even when the limiter
    // refused it.
    EXPECT_EQ(e.Value("vantorel_http_requests_total", {{"route", ""}, {"status", "404"}}), 20);
    EXPECT_EQ(e.Value("vantorel_http_requests_total", {{"route", ""}, {"status", "429"}}), 10);
    EXPECT_EQ(e.Value("vantorel_http_rate_limited_total"), 10);
    EXPECT_EQ(e.Types.at("vantorel_http_request_duration_seconds"), "histogram");
    // Each route's histogram: buckets never fall, +Inf is the count, the count is its requests.
    for (const std::string& path : {route::Health, std::string()}) {
        SCOPED_TRACE(path);
        double last = 0;
        int buckets = 0;
        // Series keep the order of the text, so this compares neighbouring buckets of one route.
        for (const auto& s : e.Samples.at("vantorel_http_request_duration_seconds_bucket")) {
            if (s.Labels.at("route") != path) continue;
            EXPECT_GE(s.Value, last);
            last = s.Value;
            ++buckets;
        }
        // The extra one is +Inf.
        EXPECT_EQ(buckets, static_cast<int>(Metrics::kBuckets.size()) + 1);
        const double count = e.Value("vantorel_http_request_duration_seconds_count", {{"route", path}});
        EXPECT_EQ(e.Value("vantorel_http_request_duration_seconds_bucket", {{"route", path}, {"le", "+Inf"}}), count);
        EXPECT_EQ(count, e.Value("vantorel_http_requests_total", {{"route", path}}));
        EXPECT_GT(e.Value("vantorel_http_request_duration_seconds_sum", {{"route", path}}), 0);
    }
    EXPECT_GE(e.Value("vantorel_http_open_connections"), 1);  // this scrape's
    EXPECT_EQ(e.Value("vantorel_http_queued_requests"), 0);
    EXPECT_GT(e.Value("process_resident_memory_bytes"), 1e6);
    EXPECT_EQ(e.Value("vantorel_test_figure"), 7);
    EXPECT_EQ(e.Value("vantorel_db_errors_total"), 0);
    // The scrape itself is counted by the next one, and never limited.
    EXPECT_EQ(Get(route::Metrics), 200);
}

TEST_F(MetricsTest, OnlyTheConfiguredPeersMayReadThem) {
    ApiSettings api;
    api.MetricsAddresses = {"10.9.9.9"};
    Start(api);
    EXPECT_EQ(Get(route::Metrics), 404);
    EXPECT_EQ(Get(route::Health), 200);
}

}  // namespace
}  // namespace server::http
