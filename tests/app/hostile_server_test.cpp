// The game in its window (dummy video driver) against a scripted hostile server
// on a loopback port whose answers carry display names of ten megabytes and of
// 300,000 characters: the name is refused on arrival, the leaderboard's labels
// lay out only what they can hold, and the game goes on and ends promptly.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "contract/Wire.h"
#include "tests/app/ChildProcess.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class HostileServer {
public:
    explicit HostileServer(std::string name) : mName(std::move(name)) {
        const auto json = [](httplib::Response& res, const nlohmann::json& body) {
            res.set_content(body.dump(), "application/json");
        };
        mServer.Post("/v1/login", [json](const httplib::Request&, httplib::Response& res) {
            json(res, server::wire::ToJson(server::LoginResponse{"p1", false, "ticket"}));
        });
        mServer.Get(R"(/v1/(me|players/[^/]+)/profile)", [this, json](const httplib::Request&, httplib::Response& res) {
            json(res, server::wire::ToJson(server::ProfileResponse{"p1", mName}));
        });
        mServer.Get(R"(/v1/leaderboards/.*)", [this, json](const httplib::Request&, httplib::Response& res) {
            server::LeaderboardResponse board;
            for (int i = 0; i < 3; ++i) board.Rows.push_back({i, 100 - i, mName, "p" + std::to_string(i)});
            json(res, server::wire::ToJson(board));
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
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
}  // namespace

#ifdef VANTOREL_WINDOW
TEST(HostileServer, HugeDisplayNamesAreRefusedAndNoLabelLaysThemOut) {
    struct Case {
        const char* what;
        std::string name;
    };
    std::string wide;
    for (int i = 0; i < 300000; ++i) wide += "\xc3\xa9";  // 300,000 characters of two bytes
    const Case cases[] = {{"ten megabytes", std::string(10 << 20, 'W')}, {"300,000 characters", wide}};
    const fs::path dir = fs::temp_directory_path() / ("vantorel-hostile-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        ::setenv("VANTOREL_DATA_DIR", (dir / "data").c_str(), 1);
        ::setenv("VANTOREL_ASSETS_DIR", VANTOREL_ASSETS_DIR, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        HostileServer server(c.name);
        std::ofstream(dir / "play.script") << "service backend server http://127.0.0.1:" << server.Port()
                                           << "\nstart MainMenu\nsleep 3\nclick LoadLeaderboard\nsleep 3\nprefs\n";
        const auto started = std::chrono::steady_clock::now();
        ChildProcess game({"--script", (dir / "play.script").string(), "--verbose"}, dir / "out", dir / "err");
        ASSERT_TRUE(game.Started());
        int status = 0;
        ASSERT_TRUE(game.WaitFor(std::chrono::seconds(60), status)) << "the window froze";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadAll(dir / "out");
        const std::string err = ReadAll(dir / "err");
        EXPECT_NE(err.find("is not a player's name"), std::string::npos) << err.substr(0, 4000);
        const std::string out = ReadAll(dir / "out");
        EXPECT_EQ(out.find("WWWWWWWWWW"), std::string::npos);
        EXPECT_EQ(out.find(wide.substr(0, 40)), std::string::npos);
        EXPECT_LT(seconds, 30.0);
        std::cout << c.what << ": " << seconds << " s\n";
    }
    fs::remove_all(dir);
}
#endif
