// vantorel-redis-load: the board's two hottest requests done the plainest way
// with Redis, as a yardstick for vantorel-server on the same cores. A sorted set
// of N players: around-player is ZREVRANK then ZREVRANGE of the ten around it
// (two round trips, a "pair"); a durable post is ZADD GT (with appendfsync
// always, each write is on disk before its answer).
//
//   vantorel-redis-load seed --port P --players N
//   vantorel-redis-load around|post --port P --players N --connections C --seconds S
//
// Prints pairs (or posts) a second and p50/p99/max in milliseconds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A blocking client on one connection. Replies carry no request number and arrive in the order of
// the commands, so each command sent needs exactly one Reply before the next answer can be
// matched. Nothing here is locked: each thread makes its own client. A failed connect, read or
// write ends the whole process.
class Redis {
public:
    explicit Redis(int port) {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            std::perror("connect");
            std::exit(1);
        }
        // Without this the kernel may hold back a small request until earlier data is
        // acknowledged, and that wait would show in the latencies.
        const int one = 1;
        setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Redis() { close(mFd); }

    // Each argument goes out with its length in bytes, so it needs no quoting: DEL board becomes
    // "*2\r\n$3\r\nDEL\r\n$5\r\nboard\r\n".
    static void Append(std::string& out, const std::vector<std::string>& args) {
        out += "*" + std::to_string(args.size()) + "\r\n";
        for (const auto& a : args) out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    }
    // A single write may take only part of the bytes, so it goes on from where the last one
    // stopped.
    void Send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const auto n = write(mFd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) std::exit(1);
            sent += static_cast<std::size_t>(n);
        }
    }
    // Reads one whole reply; answers its integer (for ":n") or -1.
    long long Reply() {
        // The first character of the line tells the kind of reply and so how much more has to be
        // read.
        const std::string line = Line();
        switch (line[0]) {
            case ':': return std::atoll(line.c_str() + 1);
            case '$': {
                const long long n = std::atoll(line.c_str() + 1);
                // The two extra bytes are the line end after the data: "$5" skips 7 bytes. A null
                // reply, "$-1", has no data and nothing to skip.
                if (n >= 0) Bytes(static_cast<std::size_t>(n) + 2);
                return -1;
            }
            case '*': {
                const long long n = std::atoll(line.c_str() + 1);
                // The elements are read only to be dropped, which leaves the stream at the start
                // of the next reply. Ten members with scores come as 20 elements.
                for (long long i = 0; i < n; ++i) Reply();
                return -1;
            }
            // An error is a single line, so the stream stays in step and the caller can go on
            // after it.
            case '-': std::fprintf(stderr, "redis: %s\n", line.c_str()); return -2;
            default: return -1;
        }
    }
    long long Call(const std::vector<std::string>& args) {
        std::string out;
        Append(out, args);
        Send(out);
        return Reply();
    }

private:
    // Drops the consumed bytes first, so the buffer does not grow with the length of the run. This
    // moves the unread bytes to the front, and a position taken before the call no longer holds
    // after it.
    void Fill() {
        if (mAt > 0) {
            mBuffer.erase(0, mAt);
            mAt = 0;
        }
        char chunk[65536];
        const auto n = read(mFd, chunk, sizeof chunk);
        if (n <= 0) std::exit(1);
        mBuffer.append(chunk, static_cast<std::size_t>(n));
    }
    std::string Line() {
        // The search starts again at mAt after each read, so a line end split between two reads is
        // still found.
        for (;;) {
            const auto end = mBuffer.find("\r\n", mAt);
            if (end != std::string::npos) {
                std::string line = mBuffer.substr(mAt, end - mAt);
                mAt = end + 2;
                return line;
            }
            Fill();
        }
    }
    // Waits until n unread bytes are there, then steps over them. mAt thus stays within the
    // buffer, and the unsigned subtraction cannot wrap.
    void Bytes(std::size_t n) {
        while (mBuffer.size() - mAt < n) Fill();
        mAt += n;
    }
    int mFd = -1;
    std::string mBuffer;
    // The start of the unread bytes in mBuffer; what lies before it has been consumed.
    std::size_t mAt = 0;
};

// Seeding and load must build the same names, or the ranks asked for would not exist.
std::string Member(long long i) { return "load-player-" + std::to_string(i); }

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantorel-redis-load seed|around|post --port P --players N [--connections C] "
                             "[--seconds S]\n");
        return 2;
    }
    const std::string command = argv[1];
    int port = 6379, connections = 16;
    long long players = 1000000;
    double seconds = 15;
    // Flags are read in pairs with their values; a last flag without a value is left out and its
    // default stays.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--port") port = std::atoi(argv[i + 1]);
        else if (flag == "--players") players = std::atoll(argv[i + 1]);
        else if (flag == "--connections") connections = std::atoi(argv[i + 1]);
        else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    }
    if (command == "seed") {
        // Scores as the load tool seeds them: around 20,000.
        Redis r(port);
        // Members of an earlier, larger seed would otherwise stay in the set.
        r.Call({"DEL", "board"});
        std::mt19937_64 rng(7);
        std::normal_distribution<double> score(20000, 6000);
        // A thousand members go in one ZADD, which saves round trips: 2500 players take three
        // commands, the last with 500.
        for (long long from = 1; from <= players; from += 1000) {
            std::vector<std::string> args = {"ZADD", "board"};
            for (long long i = from; i < from + 1000 && i <= players; ++i) {
                // ZADD takes the score before its member.
                args.push_back(std::to_string(std::max<long long>(0, static_cast<long long>(score(rng)))));
                args.push_back(Member(i));
            }
            r.Call(args);
        }
        std::printf("seeded %lld members\n", players);
        return 0;
    }
    const bool around = command == "around";
    std::mutex mutex;
    std::vector<double> all;
    std::atomic<long long> done{0};
    const auto start = Clock::now();
    // One deadline for all threads, however long each takes to connect.
    const auto until = start + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c)
        threads.emplace_back([&, c] {
            Redis r(port);
            // Each thread has its own fixed seed, so the threads ask for different players but a
            // rerun draws the same sequences.
            std::mt19937_64 rng(static_cast<unsigned>(c) + 1);
            std::uniform_int_distribution<long long> pick(1, players);
            std::normal_distribution<double> score(20000, 6000);
            // Kept per thread, so that no lock is taken inside the timed loop.
            std::vector<double> mine;
            // The deadline is checked between requests. One that has begun is finished and
            // counted, so the run may last a little longer than asked, and the rate is taken from
            // the measured time.
            while (Clock::now() < until) {
                const auto t0 = Clock::now();
                const std::string member = Member(pick(rng));
                if (around) {
                    const long long rank = r.Call({"ZREVRANK", "board", member});
                    // Ranks count from 0 and both range ends are included: rank 100 reads 95 to
                    // 104, while rank 2 is held at 0 and reads 0 to 9.
                    const long long from = std::max(0LL, rank - 5);
                    r.Call({"ZREVRANGE", "board", std::to_string(from), std::to_string(from + 9), "WITHSCORES"});
                } else {
                    // GT changes an existing member only when the new score is higher; a lower
                    // draw is still a full request and counts as a post.
                    r.Call({"ZADD", "board", "GT",
                            std::to_string(std::max<long long>(0, static_cast<long long>(score(rng)))), member});
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            done += static_cast<long long>(mine.size());
            std::lock_guard lock(mutex);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    // After the joins no thread writes to the samples, so they are read below without the lock.
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double p50 = Percentile(all, 0.5), p99 = Percentile(all, 0.99);
    const double slowest = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    std::printf("redis %s: %.0f %s a second, p50 %.3f ms, p99 %.3f ms, max %.3f ms (max/p99 %.1f)\n",
                around ? "around-player" : "durable post", static_cast<double>(done) / elapsed,
                around ? "pairs" : "posts", p50, p99, slowest, p99 > 0 ? slowest / p99 : 0);
    return 0;
}
