#pragma once
// The built vantorel-server program run as a child process on a free loopback
// port, its log on a file, and small HTTP helpers for talking to it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoginId.h"
#include "PlainBoard.h"
#include "contract/Wire.h"

namespace route = server::route;

namespace {

inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flags that give a server the plain boards of PlainBoard.h, through a settings
// file written in `folder`.
inline std::vector<std::string> PlainBoardFlags(const std::filesystem::path& folder) {
    const auto file = folder / "plain-boards.json";
    std::ofstream(file) << nlohmann::json{{"statistics", WithPlainBoard().Statistics}}.dump();
    return {"--config", file.string()};
}

class ServerProcess {
public:
    // database: the --db value; extra: more flags; environment: variables set
    // for the child only (on top of the test's own).
    // prefix: a command that runs the server (e.g. as another user).
    ServerProcess(int port, const std::string& database, const std::filesystem::path& log,
                  std::vector<std::string> extra = {},
                  std::vector<std::pair<std::string, std::string>> environment = {},
                  std::vector<std::string> prefix = {})
        : mPort(port) {
        const std::string server = std::string(VANTOREL_BINARY_DIR) + "/app/vantorel-server";
        std::vector<std::string> args = prefix;
        for (const std::string& a : {server, std::string("--listen"), "127.0.0.1:" + std::to_string(port),
                                     std::string("--db"), database})
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string binary = args.front();
        // Everything is made before fork: the child only execs.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& kv : environment) replaced = replaced || entry.starts_with(kv.first + "=");
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string logFile = log.string();
        mPid = fork();
        if (mPid == 0) {
            const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(fd, 2);
            execve(binary.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~ServerProcess() {
        if (mPid > 0) Signal(SIGKILL);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return mPort; }
    bool WaitReady() {
        httplib::Client client("127.0.0.1", mPort);
        for (int i = 0; i < 1000; ++i) {
            if (auto r = client.Get(route::Health); r && r->status == 200) return true;
            if (mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == mPid) {
                mPid = -1;  // it ended on its own (its log says why)
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends a signal the server goes on after (SIGHUP); answers kill's result.
    int Send(int signal) { return kill(mPid, signal); }
    // Sends the signal and waits; answers the exit status (or -signal).
    int Signal(int signal) {
        kill(mPid, signal);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    int mPort;
    pid_t mPid = -1;
};

struct Answer {
    int Status = 0;  // 0: no answer
    nlohmann::json Body;
    std::string Code() const {
        return Body.is_object() && Body.contains("error") ? Body["error"].value("code", "") : "";
    }
};

// One request to the server on the port; bearer is a ticket or operator token.
inline Answer Call(int port, const std::string& method, const std::string& path, const std::string& bearer = "",
                   const std::optional<nlohmann::json>& body = std::nullopt, int timeoutSeconds = 10) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(timeoutSeconds, 0);
    client.set_write_timeout(timeoutSeconds, 0);
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    const std::string text = body ? body->dump() : std::string();
    httplib::Result r = method == "GET"    ? client.Get(path.c_str(), headers)
                        : method == "POST" ? client.Post(path.c_str(), headers, text, "application/json")
                        : method == "PUT"  ? client.Put(path.c_str(), headers, text, "application/json")
                                           : client.Delete(path.c_str(), headers);
    Answer answer;
    if (!r) return answer;
    answer.Status = r->status;
    answer.Body = nlohmann::json::parse(r->body, nullptr, false);
    return answer;
}

// Logs in, creating the player; answers the ticket (empty on failure).
inline std::string LoginTicket(int port, const std::string& customId, std::string* playerId = nullptr) {
    const auto a =
        Call(port, "POST", route::Login, "",
             nlohmann::json{{"title_id", "vantorel-local"}, {"custom_id", LoginId(customId)}, {"create_account", true}});
    if (a.Status != 200) return {};
    if (playerId) *playerId = a.Body.value("player_id", "");
    return a.Body.value("session_ticket", "");
}

}  // namespace
