// The game in its window (dummy video driver) against a scripted hostile server
// on a loopback port whose answers carry display names of ten megabytes and of
// 300,000 characters: the name is refused on arrival, the leaderboard's labels
// lay out only what they can hold, and the game goes on and ends promptly.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "contract/Wire.h"
#include "tests/app/ChildProcess.h"

namespace route = server::route;

namespace fs = std::filesystem;

namespace {
// A file that is missing or cannot be opened reads as an empty string, so callers can poll a log
// before anything is in it.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Plays the game's backend with valid JSON in which only the display name is out of bounds. The
// same name goes into the profile answer and into all three leaderboard rows.
class HostileServer {
public:
    explicit HostileServer(std::string name) : mName(std::move(name)) {
        // The handlers capture this helper by value because they run long after the constructor's
        // locals are gone.
        const auto json = [](httplib::Response& res, const nlohmann::json& body) {
            res.set_content(body.dump(), "application/json");
        };
        mServer.Post(route::Login, [json](const httplib::Request&, httplib::Response& res) {
            json(res, server::wire::ToJson(server::LoginResponse{"p1", false, "ticket", ""}));
        });
        mServer.Get(R"(/v1/(me|players/[^/]+)/profile)", [this, json](const httplib::Request&, httplib::Response& res) {
            json(res, server::wire::ToJson(server::ProfileResponse{"p1", mName}));
        });
        mServer.Get(R"(/v1/leaderboards/.*)", [this, json](const httplib::Request&, httplib::Response& res) {
            server::LeaderboardResponse board;
            for (int i = 0; i < 3; ++i) board.Rows.push_back({i, 100 - i, mName, "p" + std::to_string(i)});
            json(res, server::wire::ToJson(board));
        });
        // Binding before the thread starts makes the port known at once. The constructor then
        // waits until the server runs, so a game started next can connect and a stop in the
        // destructor takes effect.
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        // Stopping makes the listening call return; only then can the join finish.
        mServer.stop();
        mThread.join();
    }
    int Port() const { return mPort; }

private:
    std::string mName;
    httplib::Server mServer;
    int mPort = 0;
    std::thread mThread;
};
// A server that takes connections and then never answers, or answers one byte a
// second; it stops (closing every connection) when the test ends.
class StuckServer {
public:
    explicit StuckServer(bool trickle) : mTrickle(trickle) {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one, and getsockname reads back which it
        // was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        ::listen(mListen, 16);
        // The thread starts last because Run needs the socket already listening.
        mThread = std::thread([this] { Run(); });
    }
    ~StuckServer() {
        // Run sees the flag after at most one poll timeout of about 100 ms. The join must come
        // before the closing, since until then the thread still uses the listening socket and the
        // list of clients.
        mStop = true;
        mThread.join();
        for (int fd : mClients) ::close(fd);
        ::close(mListen);
    }
    int Port() const { return mPort; }
    int Accepted() const { return mAccepted.load(); }

private:
    void Run() {
        // The header line never ends and no blank line follows, so the answer stays incomplete
        // however much is sent. At one byte a second its 1025 bytes would take some 17 minutes,
        // longer than the loop lives.
        const std::string answer = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(1000, 'a');
        // One offset serves all connections; a connection taken later gets its bytes from that
        // point on.
        std::size_t sent = 0;
        auto nextByte = std::chrono::steady_clock::now();
        for (int round = 0; !mStop && round < 3000; ++round) {  // at most 5 minutes
            // The timeout paces the loop, so the stop flag and the next byte are looked at even
            // when nobody connects.
            pollfd p{mListen, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const int fd = ::accept(mListen, nullptr, nullptr);
                if (fd >= 0) mClients.push_back(fd), ++mAccepted;
            }
            if (mTrickle && std::chrono::steady_clock::now() >= nextByte && sent < answer.size()) {
                // MSG_NOSIGNAL turns a connection closed by the game into an ignored error;
                // otherwise SIGPIPE could end the test program.
                for (int fd : mClients) (void)::send(fd, answer.data() + sent, 1, MSG_NOSIGNAL);
                ++sent;
                // Adding to the planned time, not to the current one, keeps the pace from
                // drifting.
                nextByte += std::chrono::seconds(1);
            }
        }
    }
    bool mTrickle;
    int mListen = -1;
    int mPort = 0;
    // Touched only by the Run thread until the destructor has joined it, so it needs no lock.
    std::vector<int> mClients;
    // Atomic because the test polls it while Run is counting.
    std::atomic<int> mAccepted{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
}  // namespace

#ifdef VANTOREL_WINDOW
// Closing the window with a request stuck at the server: every request has a
// total deadline and quitting ends what is in flight, so the process ends at once.
TEST(HostileServer, QuitEndsPromptlyWithAStuckServer) {
    const fs::path dir = fs::temp_directory_path() / ("vantorel-stuck-" + std::to_string(::getpid()));
    // The two modes differ for a client: a byte each second keeps renewing a timeout that measures
    // only silence.
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "a byte a second" : "never answers");
        FreshGameFolder(dir);
        // Declared before the game, so on an early return the child is killed first and the server
        // closes afterwards.
        StuckServer server(trickle);
        ::setenv("VANTOREL_SERVER", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        // The child gets its copy of the environment when it is spawned, so the address is set
        // just before and can be removed right after, out of reach of later children.
        ChildProcess game({"--verbose"}, dir / "out", dir / "err");
        ::unsetenv("VANTOREL_SERVER");
        ASSERT_TRUE(game.Started());
        // Waits up to 10 seconds, 1000 rounds of 10 ms, for both a connection at the server and
        // the first frame in the verbose log.
        for (int i = 0; i < 1000 && (server.Accepted() == 0 || ReadAll(dir / "err").find("Window: first frame shown") ==
                                                                   std::string::npos);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without a connection no request would be in flight and a quick exit would prove nothing.
        ASSERT_GT(server.Accepted(), 0) << ReadAll(dir / "err");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the requests are well stuck
        const auto quit = std::chrono::steady_clock::now();
        game.Signal(SIGTERM);
        int status = 0;
        // If the limit passes, the assertion leaves the test and the ChildProcess destructor kills
        // the game.
        ASSERT_TRUE(game.WaitFor(std::chrono::seconds(8), status)) << "still running after the quit";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - quit).count();
        // A game merely struck down by SIGTERM would count as signalled, so this demands that it
        // handled the signal and ended by itself with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::cout << (trickle ? "a byte a second" : "never answers") << ": ended " << seconds << " s after the quit\n";
    }
    fs::remove_all(dir);
}

TEST(HostileServer, HugeDisplayNamesAreRefusedAndNoLabelLaysThemOut) {
    struct Case {
        const char* what;
        std::string name;
    };
    std::string wide;
    for (int i = 0; i < 300000; ++i) wide += "\xc3\xa9";  // 300,000 characters of two bytes
    // The first name is 10,485,760 single-byte characters. The second has far fewer characters but
    // 600,000 bytes, so counting bytes and counting characters give different lengths for it.
    const Case cases[] = {{"ten megabytes", std::string(10 << 20, 'W')}, {"300,000 characters", wide}};
    const fs::path dir = fs::temp_directory_path() / ("vantorel-hostile-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshGameFolder(dir);
        HostileServer server(c.name);
        // The server comes first because the script needs its port. The temporary stream closes at
        // the end of the statement, so the script is complete before the game reads it.
        std::ofstream(dir / "play.script") << "service backend server http://127.0.0.1:" << server.Port()
                                           << "\nstart MainMenu\nsleep 3\nclick LoadLeaderboard\nsleep 3\nprefs\n";
        const auto started = std::chrono::steady_clock::now();
        ChildProcess game({"--script", (dir / "play.script").string(), "--verbose"}, dir / "out", dir / "err");
        ASSERT_TRUE(game.Started());
        int status = 0;
        // The 60 seconds only catch a hang; the stricter limit of 30 below judges the speed, with
        // 6 seconds of it spent in the script's own sleeps.
        ASSERT_TRUE(game.WaitFor(std::chrono::seconds(60), status)) << "the window froze";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadAll(dir / "out");
        const std::string err = ReadAll(dir / "err");
        // Shows that the name really arrived and was turned down; without this the checks on the
        // output could pass because nothing was ever fetched. The excerpt keeps a failure message
        // short.
        EXPECT_NE(err.find("is not a player's name"), std::string::npos) << err.substr(0, 4000);
        const std::string out = ReadAll(dir / "out");
        EXPECT_EQ(out.find("WWWWWWWWWW"), std::string::npos);
        // Forty bytes are twenty whole characters, enough to spot the name even if it was printed
        // cut short.
        EXPECT_EQ(out.find(wide.substr(0, 40)), std::string::npos);
        EXPECT_LT(seconds, 30.0);
        std::cout << c.what << ": " << seconds << " s\n";
    }
    fs::remove_all(dir);
}
#endif
