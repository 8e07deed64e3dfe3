// vantorel-attack: hostile clients against a running vantorel-server on
// loopback, one case at a time, each bounded in time and in connections. Prints
// what it measured and exits 1 when the server did not hold.
//
//   vantorel-attack CASE --port P [--pid PID] [--log FILE] [--token T] [--times check|report]
//
// Cases: slow, chunked, headers, framing, logflood, lockout, analytics, idle.
// bench/server/attack_suite.sh starts the servers each case needs, on both databases.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "contract/Wire.h"

namespace route = server::route;

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

struct Options {
    std::string Case;
    int Port = 0;
    int Pid = 0;
    std::string Log;
    std::string Token;
    int Connections = 0;  // 0: the case's own number
};

bool gFailed = false;
bool gReportTimes = false;  // --times report: a time target missed is shown, not failed
void Check(bool ok, const std::string& what) {
    std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) gFailed = true;
}
// Times depend on the machine's other load: a shared CI runner reports them.
void CheckTime(bool ok, const std::string& what) {
    if (ok || !gReportTimes) return Check(ok, what);
    std::printf("  miss %s (reported, not failed: --times report)\n", what.c_str());
}

// Resident memory of a process in MiB, from /proc.
double RssMiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A blocking TCP connection from a loopback source address of our choosing
// (127.0.0.x), so that many connections need not share one address's limit.
int Connect(int port, int source = 1) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(source));
    if (source != 1 && bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        close(fd);
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void SetTimeout(int fd, int ms) {
    timeval t{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

bool SendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything the server writes until it closes or is quiet for the timeout.
std::string ReadAll(int fd, int ms = 1000) {
    SetTimeout(fd, ms);
    std::string text;
    char buffer[8192];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The status of every answer in a stream of answers.
std::vector<int> Statuses(const std::string& text) {
    std::vector<int> statuses;
    for (std::size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1))
        statuses.push_back(std::atoi(text.c_str() + at + 9));
    return statuses;
}

std::string Request(const std::string& method, const std::string& path, const std::string& headers = "",
                    const std::string& body = "") {
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

std::string LoginBody(const std::string& id) {
    return Json{{"title_id", "vantorel-local"}, {"custom_id", id}, {"create_account", true}}.dump();
}

// 2,000 connections that hold the server's attention without finishing a
// request (silent, a header byte a second, a body that stops, a kept-alive
// one that never sends again) while 8 players keep playing.
void Slow(const Options& o) {
    const int total = o.Connections > 0 ? o.Connections : 2000;
    std::vector<int> held;
    held.reserve(static_cast<std::size_t>(total));
    int refused = 0;
    for (int i = 0; i < total; ++i) {
        // 250 connections per source address: the per-address limit is the
        // default 256, and the players keep 127.0.0.1 to themselves.
        const int fd = Connect(o.Port, 2 + i / 250);
        if (fd < 0) {
            ++refused;
            continue;
        }
        switch (i % 4) {
            case 0: break;  // silent
            case 1: SendAll(fd, "GET /v1/health HTTP/1.1\r\nHo"); break;
            case 2:
                SendAll(fd, "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: 100000\r\n\r\n{\"title_id\":");
                break;
            case 3: SendAll(fd, Request("GET", route::Health)); break;
        }
        held.push_back(fd);
    }
    std::printf("slow: %zu connections held (%d not opened)\n", held.size(), refused);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (std::size_t i = 1; i < held.size(); i += 4) send(held[i], "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int k = 0; k < 10 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::vector<std::thread> players;
    const auto until = Clock::now() + std::chrono::seconds(6);
    for (int p = 0; p < 8; ++p)
        players.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", o.Port);
            client.set_read_timeout(5, 0);
            client.set_keep_alive(true);
            // As the game's client: a request's body does not wait for the
            // acknowledgement of its head (40 ms of delayed ACK on Linux).
            client.set_tcp_nodelay(true);
            std::vector<double> mine;
            std::string ticket;
            int step = 0;
            while (Clock::now() < until) {
                const auto start = Clock::now();
                auto call = [&]() -> httplib::Result {
                    if (ticket.empty()) {
                        auto r = client.Post(route::Login,
                                             LoginBody("attack-player-" + std::to_string(p) + "-0123456789"),
                                             "application/json");
                        if (r && r->status == 200) ticket = Json::parse(r->body).value("session_ticket", "");
                        return r;
                    }
                    const httplib::Headers auth = {{"Authorization", "Bearer " + ticket}};
                    const int kind = step++ % 3;
                    if (kind == 0)
                        return client.Post(
                            route::MyStatistics, auth,
                            Json{{"statistics", {{{"name", "Top scores"}, {"value", 1000 + step}}}}}.dump(),
                            "application/json");
                    if (kind == 1) return client.Get(route::LeaderboardAroundMe.With("Top scores") + "?count=10", auth);
                    return client.Get(route::Leaderboard.With("Top scores") + "?start=0&count=10", auth);
                };
                const auto r = call();
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (!r || r->status != 200) ++failures;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : players) t.join();
    stop = true;
    trickle.join();
    const double p99 = Percentile(latencies, 0.99);
    std::printf("slow: players sent %zu requests, p50 %.2f ms, p99 %.2f ms, max %.2f ms, failed %d\n",
                latencies.size(), Percentile(latencies, 0.5), p99, Percentile(latencies, 1.0), failures.load());
    Check(held.size() == static_cast<std::size_t>(total), "every attacking connection was accepted");
    Check(failures == 0 && latencies.size() > 100, "every player request answered 200");
    CheckTime(p99 <= 50, "players' p99 within 50 ms");
    for (int fd : held) close(fd);
}

// Chunked bodies of 300 MB, three at once: 413 as soon as the limit is
// passed, and the server's memory stays within 64 MB of its idle figure.
void Chunked(const Options& o) {
    const double idle = RssMiB(o.Pid);
    std::atomic<double> peak{idle};
    std::atomic<bool> stop{false};
    std::thread sampler([&] {
        while (!stop) {
            peak = std::max(peak.load(), RssMiB(o.Pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    std::atomic<long long> sentInAll{0};
    const auto start = Clock::now();
    for (int s = 0; s < 3; ++s)
        senders.emplace_back([&] {
            const int fd = Connect(o.Port);
            if (fd < 0) return;
            SetTimeout(fd, 2000);
            SendAll(fd, "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n");
            const std::string chunk = "10000\r\n" + std::string(65536, 'a') + "\r\n";
            long long sent = 0;
            while (sent < 300LL * 1024 * 1024 && SendAll(fd, chunk)) sent += 65536;
            sentInAll += sent;
            const auto statuses = Statuses(ReadAll(fd));
            if (statuses == std::vector<int>{413}) ++refused;
            close(fd);
        });
    for (auto& t : senders) t.join();
    stop = true;
    sampler.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("chunked: idle %.1f MiB, peak %.1f MiB, %.1f MB sent before the server closed, %.2f s\n", idle,
                peak.load(), static_cast<double>(sentInAll) / 1e6, seconds);
    Check(refused == 3, "all three answered 413");
    Check(peak - idle <= 64, "memory within 64 MB of idle");
}

// 200,000 header lines of 1 kB: 431 without holding them.
void Headers(const Options& o) {
    const double idle = RssMiB(o.Pid);
    const int fd = Connect(o.Port);
    SetTimeout(fd, 2000);
    SendAll(fd, "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    const std::string line = "X-Filler: " + std::string(1000, 'h') + "\r\n";
    std::string block;
    for (int i = 0; i < 64; ++i) block += line;
    int sentLines = 0;
    while (sentLines < 200000 && SendAll(fd, block)) sentLines += 64;
    const auto statuses = Statuses(ReadAll(fd));
    close(fd);
    const double after = RssMiB(o.Pid);
    std::printf("headers: %d lines sent before the server closed; idle %.1f MiB, after %.1f MiB\n", sentLines, idle,
                after);
    Check(statuses == std::vector<int>{431}, "answered 431");
    Check(after - idle <= 64, "memory within 64 MB of idle");
}

// Pipelining and the framing conflicts.
void Framing(const Options& o) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> statuses;
    };
    const std::string post = "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    const Case cases[] = {
        {"three pipelined requests, three answers in order",
         Request("GET", route::Health) + Request("GET", "/v1/none") + Request("GET", route::Health, "Connection: close\r\n"),
         {200, 404, 200}},
        {"Content-Length and chunked: 400", post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         {400}},
        {"two different Content-Lengths: 400", post + "Content-Length: 2\r\nContent-Length: 4\r\n\r\n{}{}", {400}},
    };
    for (const auto& c : cases) {
        const int fd = Connect(o.Port);
        SendAll(fd, c.bytes);
        Check(Statuses(ReadAll(fd)) == c.statuses, c.what);
        close(fd);
    }
}

// 404s with long paths and a 429 flood for 3 s: the log grows by a bounded amount.
void LogFlood(const Options& o) {
    const auto before = std::filesystem::file_size(o.Log);
    const auto until = Clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> floods;
    std::atomic<long long> requests{0};
    for (int t = 0; t < 4; ++t)
        floods.emplace_back([&, t] {
            const std::string path = "/v1/" + std::string(4000, static_cast<char>('a' + t));
            const std::string one = Request("GET", path);
            std::string burst;
            for (int i = 0; i < 50; ++i) burst += one;
            while (Clock::now() < until) {
                const int fd = Connect(o.Port);
                if (fd < 0) continue;
                SendAll(fd, burst);
                SetTimeout(fd, 500);
                std::string text;
                char buffer[65536];
                int answers = 0;
                for (ssize_t n; answers < 50 && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                    text.assign(buffer, static_cast<std::size_t>(n));
                    answers += static_cast<int>(Statuses(text).size());
                }
                requests += answers;
                close(fd);
            }
        });
    for (auto& t : floods) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto grown = std::filesystem::file_size(o.Log) - before;
    std::printf("logflood: %lld requests answered in 3 s, the log grew by %.1f KB\n", requests.load(),
                static_cast<double>(grown) / 1000.0);
    Check(requests > 1000, "the flood was answered");
    Check(grown < 200 * 1000, "the log grew by less than 200 KB");
}

// Behind a trusted proxy (the attack's 127.0.0.1): the console's sign-in
// lockout and the failed-login limit are the forwarded client's, and failed
// game logins do not lock the operator out.
void Lockout(const Options& o) {
    httplib::Client c("127.0.0.1", o.Port);
    auto signIn = [&](const std::string& client, const std::string& token) {
        auto r = c.Post("/v1/console/session", {{"X-Forwarded-For", client}},
                        Json{{"operator", "ann"}, {"token", token}}.dump(), "application/json");
        return r ? r->status : 0;
    };
    int wrong = 0;
    for (int i = 0; i < 5; ++i) wrong += signIn("198.51.100.7", "wrong-token-000000") == 401;
    Check(wrong == 5, "five wrong sign-ins answered 401");
    Check(signIn("198.51.100.7", o.Token) == 429, "that client is locked out, even with the right token");
    Check(signIn("198.51.100.8", o.Token) == 200, "another client behind the same proxy signs in");
    const std::string wrongTitle = Json{{"title_id", "other"}, {"custom_id", "x"}, {"create_account", true}}.dump();
    for (int i = 0; i < 25; ++i) c.Post(route::Login, {{"X-Forwarded-For", "198.51.100.9"}}, wrongTitle, "application/json");
    auto locked = c.Post(route::Login, {{"X-Forwarded-For", "198.51.100.9"}}, LoginBody("lockout-player-0123456789"),
                         "application/json");
    Check(locked && locked->status == 429 && locked->has_header("Retry-After"),
          "25 failed game logins lock that client's logins (429 with Retry-After)");
    auto other = c.Post(route::Login, {{"X-Forwarded-For", "198.51.100.10"}}, LoginBody("lockout-player-0123456789"),
                        "application/json");
    Check(other && other->status == 200, "another client logs in");
    auto op = c.Get(route::OperatorRemoteValues,
                    {{"X-Forwarded-For", "198.51.100.9"}, {"Authorization", "Bearer " + o.Token}});
    Check(op && op->status == 200, "the operator's token still works from the locked-out client");
}

// One player sending batches of 100 analytics reports as fast as it can for
// 3 s, and coin values the game never grants: the budget stores a burst and a
// trickle, the rest is refused (429), and impossible coins are refused (400).
void Analytics(const Options& o) {
    httplib::Client c("127.0.0.1", o.Port);
    auto login = c.Post(route::Login, LoginBody("analytics-flood-0123456789"), "application/json");
    if (!login || login->status != 200) return Check(false, "log in");
    const httplib::Headers auth = {{"Authorization", "Bearer " + Json::parse(login->body).value("session_ticket", "")}};
    Json batch = {{"items", Json::array()}};
    for (int i = 0; i < 100; ++i)
        batch["items"].push_back({{"kind", "event"}, {"name", "hand_played"}, {"parameter", "gametype"}, {"value", "Practice"}});
    const std::string body = batch.dump();
    long long stored = 0, refused = 0;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        auto r = c.Post(route::Analytics, auth, body, "application/json");
        if (r && r->status == 200) stored += 100;
        else if (r && r->status == 429) ++refused;
    }
    const Json huge = {{"items", {{{"kind", "event"}, {"name", "free_refill"}, {"parameter", "coins"}, {"value", 1e300}}}}};
    auto bad = c.Post(route::Analytics, auth, huge.dump(), "application/json");
    std::printf("analytics: %lld reports stored in 3 s, %lld batches refused\n", stored, refused);
    Check(stored >= 5000 && stored <= 5000 + 3 * 10 + 100, "a burst of 5,000 and 10 a second stored, no more");
    Check(refused > 0, "the rest refused with 429");
    Check(bad && bad->status == 400, "coins of 1e300 refused");
}

// Idle keep-alive connections, as phones keep them: each sends one request
// and waits. Reports the server's memory; then each connection is used again.
void Idle(const Options& o) {
    const int total = o.Connections > 0 ? o.Connections : 10000;
    const double before = RssMiB(o.Pid);
    std::vector<int> fds;
    fds.reserve(static_cast<std::size_t>(total));
    const std::string request = Request("GET", route::Health);
    for (int i = 0; i < total; ++i) {
        const int fd = Connect(o.Port, 2 + i / 250);
        if (fd < 0) break;
        SendAll(fd, request);
        fds.push_back(fd);
    }
    // Read each first answer.
    int answered = 0;
    for (int fd : fds) {
        SetTimeout(fd, 5000);
        char buffer[1024];
        if (recv(fd, buffer, sizeof buffer, 0) > 0) ++answered;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double held = RssMiB(o.Pid);
    int again = 0;
    for (int fd : fds) SendAll(fd, request);
    for (int fd : fds) {
        char buffer[1024];
        if (recv(fd, buffer, sizeof buffer, 0) > 0) ++again;
    }
    std::printf("idle: %zu keep-alive connections open (%d answered, %d answered again after 3 s idle); server %.1f MiB "
                "before, %.1f MiB holding them (%.1f KiB each)\n",
                fds.size(), answered, again, before, held, (held - before) * 1024.0 / std::max<double>(1, fds.size()));
    Check(static_cast<int>(fds.size()) == total && answered == total && again == total,
          "every connection held and answered twice");
    for (int fd : fds) close(fd);
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: vantorel-attack slow|chunked|headers|framing|logflood|lockout|analytics|idle --port P [--pid PID] "
                 "[--log FILE] [--token T] [--connections N] [--times check|report]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Usage();
    Options o;
    o.Case = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--port") o.Port = std::atoi(value.c_str());
        else if (flag == "--pid") o.Pid = std::atoi(value.c_str());
        else if (flag == "--log") o.Log = value;
        else if (flag == "--token") o.Token = value;
        else if (flag == "--connections") o.Connections = std::atoi(value.c_str());
        else if (flag == "--times") gReportTimes = value == "report";
        else Usage();
    }
    if (o.Port <= 0) Usage();
    // Every connection is a descriptor.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::printf("%s:\n", o.Case.c_str());
    if (o.Case == "slow") Slow(o);
    else if (o.Case == "chunked") Chunked(o);
    else if (o.Case == "headers") Headers(o);
    else if (o.Case == "framing") Framing(o);
    else if (o.Case == "logflood") LogFlood(o);
    else if (o.Case == "lockout") Lockout(o);
    else if (o.Case == "idle") Idle(o);
    else if (o.Case == "analytics") Analytics(o);
    else Usage();
    return gFailed ? 1 : 0;
}
