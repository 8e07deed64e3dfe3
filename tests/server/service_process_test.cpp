// vantorel-server as systemd runs it: readiness, reload, stop and watchdog
// notices on the notify socket; SIGHUP reloads and keeps serving; a database
// down at start is waited for; a malformed request's line has its address and a
// true duration.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "ServerProcess.h"
#include "TempDatabase.h"
#include "contract/Wire.h"

namespace route = server::route;

using Json = nlohmann::json;

namespace {

// The notify socket systemd gives a Type=notify service.
class NotifySocket {
public:
    explicit NotifySocket(const std::filesystem::path& path) : mPath(path) {
        mFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        timeval wait{0, 100'000};
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NotifySocket() { close(mFd); }
    // Reads notices until one holds `line` (or 10 s pass); answers whether it came.
    bool WaitFor(const std::string& line) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            char buffer[4096];
            const ssize_t n = recv(mFd, buffer, sizeof buffer, 0);
            if (n <= 0) continue;
            const std::string notice(buffer, static_cast<std::size_t>(n));
            mSeen.push_back(notice);
            if (("\n" + notice + "\n").find("\n" + line + "\n") != std::string::npos) return true;
        }
        return false;
    }
    std::string Seen() const {
        std::string all;
        for (const auto& s : mSeen) all += "[" + s + "] ";
        return all;
    }

private:
    std::filesystem::path mPath;
    int mFd = -1;
    std::vector<std::string> mSeen;
};

std::vector<Json> LogLines(const std::filesystem::path& log) {
    std::vector<Json> lines;
    std::istringstream in(ReadText(log));
    for (std::string line; std::getline(in, line);) {
        auto doc = Json::parse(line, nullptr, false);
        if (!doc.is_discarded()) lines.push_back(doc);
    }
    return lines;
}

const Json* Event(const std::vector<Json>& lines, const std::string& event) {
    for (const auto& l : lines)
        if (l.value("event", "") == event) return &l;
    return nullptr;
}

// The log is written by a thread of its own, so a line may land a moment after
// what it reports has happened.
std::optional<Json> WaitForEvent(const std::filesystem::path& log, const std::string& event) {
    for (int i = 0; i < 500; ++i) {
        const auto lines = LogLines(log);
        if (const Json* found = Event(lines, event)) return *found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(ServiceProcessTest, TellsSystemdItIsReadyReloadsOnSighupAndStops) {
    TempDatabase temp;
    const auto socketPath = temp.Folder() / "notify";
    NotifySocket notify(socketPath);
    const int port = FreePort();
    const auto log = temp.Folder() / "server.log";
    ServerProcess server(port, "sqlite:" + temp.File().string(), log, {"--rate-limit-address", "50"},
                         {{"NOTIFY_SOCKET", socketPath.string()}, {"WATCHDOG_USEC", "200000"}});
    ASSERT_TRUE(notify.WaitFor("READY=1")) << notify.Seen() << ReadText(log);
    ASSERT_TRUE(server.WaitReady());
    EXPECT_TRUE(notify.WaitFor("WATCHDOG=1")) << notify.Seen();
    const std::string ticket = LoginTicket(port, "device-reload");
    ASSERT_FALSE(ticket.empty());

    // Reload: the process goes on, the session stays, the log says what was applied.
    ASSERT_EQ(server.Send(SIGHUP), 0);
    EXPECT_TRUE(notify.WaitFor("RELOADING=1")) << notify.Seen();
    EXPECT_TRUE(notify.WaitFor("READY=1")) << notify.Seen();
    EXPECT_EQ(Call(port, "GET", route::MyProfile, ticket).Status, 200);
    const auto reloaded = WaitForEvent(log, "reloaded");
    ASSERT_TRUE(reloaded) << ReadText(log);
    EXPECT_EQ((*reloaded)["need_restart"], Json::array());
    for (const char* applied : {"rate_limits", "operator_token", "log_level"})
        EXPECT_NE(std::find((*reloaded)["applied"].begin(), (*reloaded)["applied"].end(), applied),
                  (*reloaded)["applied"].end())
            << applied;

    EXPECT_EQ(server.Signal(SIGTERM), 0);
    EXPECT_TRUE(notify.WaitFor("STOPPING=1")) << notify.Seen();
    EXPECT_NE(Event(LogLines(log), "stopped"), nullptr);
}

// A settings file changed under the server: what a reload cannot apply is named.
TEST(ServiceProcessTest, AReloadNamesTheSettingsThatNeedARestart) {
    TempDatabase temp;
    const auto settings = temp.Folder() / "server.json";
    std::ofstream(settings) << R"({"title_id": "vantorel-local", "log_level": "info"})";
    const int port = FreePort();
    const auto log = temp.Folder() / "server.log";
    ServerProcess server(port, "sqlite:" + temp.File().string(), log, {"--config", settings.string()});
    ASSERT_TRUE(server.WaitReady());
    std::ofstream(settings) << R"({"title_id": "vantorel-live", "log_level": "debug"})";
    ASSERT_EQ(server.Send(SIGHUP), 0);
    const auto reloaded = WaitForEvent(log, "reloaded");
    ASSERT_TRUE(reloaded) << ReadText(log);
    EXPECT_EQ((*reloaded)["need_restart"], Json::array({"title_id"}));
    // The new level applies at once: health calls are logged at debug from now on.
    ASSERT_EQ(Call(port, "GET", route::Health).Status, 200);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    bool debugHealth = false;
    for (const auto& l : LogLines(log))
        debugHealth = debugHealth || (l.value("path", "") == route::Health && l.value("level", "") == "debug");
    EXPECT_TRUE(debugHealth) << ReadText(log);
}

// A shared database that does not answer at start is waited for, not given up
// on; a stop during the wait ends the process cleanly.
TEST(ServiceProcessTest, ADatabaseDownAtStartIsRetriedUntilStopped) {
    TempDatabase temp;
    const auto log = temp.Folder() / "server.log";
    const int deadPort = FreePort();
    ServerProcess server(FreePort(), "postgresql://vantorel@127.0.0.1:" + std::to_string(deadPort) + "/vantorel", log,
                         {}, {{"PGCONNECT_TIMEOUT", "2"}});
    std::vector<Json> lines;
    int retries = 0;
    for (int i = 0; i < 600 && retries < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lines = LogLines(log);
        retries = 0;
        for (const auto& l : lines) retries += l.value("event", "") == "database_unavailable" && l.contains("retry_in_s");
    }
    ASSERT_GE(retries, 2) << ReadText(log);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Signal(SIGTERM), 0) << ReadText(log);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Requests the engine refuses itself are logged like any other: the caller's
// address and the time since their first byte, not since some other moment.
TEST(ServiceProcessTest, AMalformedRequestIsLoggedWithItsAddressAndATrueDuration) {
    TempDatabase temp;
    const int port = FreePort();
    const auto log = temp.Folder() / "server.log";
    ServerProcess server(port, "sqlite:" + temp.File().string(), log);
    ASSERT_TRUE(server.WaitReady());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server has been up a while
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string garbage = "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: nope\r\n\r\n";
    ASSERT_EQ(send(s, garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
    char buffer[512];
    EXPECT_GT(recv(s, buffer, sizeof buffer, 0), 0);
    close(s);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    const Json* refused = nullptr;
    const auto lines = LogLines(log);
    for (const auto& l : lines)
        if (l.value("event", "") == "request" && l.value("status", 0) == 400) refused = &l;
    ASSERT_NE(refused, nullptr) << ReadText(log);
    EXPECT_EQ((*refused)["address"], "127.0.0.1");
    EXPECT_LT((*refused)["ms"].get<double>(), 200.0) << refused->dump();
}

}  // namespace
