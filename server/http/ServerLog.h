#pragma once
// The server's structured log: one JSON object a line (time, level, event and
// the event's fields) on a stream, written whole under a lock, or in order by a
// thread of its own (WriteInBackground). Callers put no tickets, receipts,
// tokens, custom identifiers or request bodies in it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <thread>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace server::http {

// The fields of a request's line; empty player and code are left out.
struct RequestLine {
    std::string_view Method;
    std::string_view Path;
    int Status = 0;
    double Ms = 0;
    std::string_view Address;
    std::string_view Player;
    std::string_view Code;
};

enum class LogLevel { Debug, Info, Warning, Error };
// "debug", "info", "warning" or "error"; nullopt for anything else.
std::optional<LogLevel> LogLevelNamed(std::string_view name);

class ServerLog {
public:
    explicit ServerLog(std::ostream& out);
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;
    // From now on a thread of the log's own writes the lines, in order, so a slow
    // stream (a busy disk, a busy journal) holds up no request's answer. Up to
    // kMostWaiting bytes wait for it; beyond that a caller waits, and no line is lost.
    void WriteInBackground();
    // Returns once every line logged before it is on the stream.
    void Flush();
    static constexpr std::size_t kMostWaiting = 8 * 1024 * 1024;
    // Lines below the level are left out (default info); safe from any thread.
    void SetLevel(LogLevel level) { mLevel = level; }
    // Each line starts with its syslog priority ("<6>" info), as the journal
    // reads a service's standard error.
    void UseJournalPrefixes(bool on) { mJournal = on; }
    void Debug(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Info(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Warning(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Error(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    // The line of one answered request (level error from status 500, debug for
    // health and metrics calls when `probe`), written straight: it is the line
    // of every request.
    void Request(const RequestLine& line, bool probe = false);

private:
    void Write(LogLevel level, const std::string& event, nlohmann::json fields);
    void WriteLine(LogLevel level, const std::string& text);
    void Writer();
    std::mutex mMutex;
    std::ostream& mOut;
    // The background writer's queue (guarded by mMutex).
    std::condition_variable mQueued, mRoom, mWritten;
    std::deque<std::string> mWaiting;
    std::size_t mWaitingBytes = 0;
    bool mBackground = false, mWriting = false, mStopping = false;
    std::thread mWriter;
    std::atomic<LogLevel> mLevel{LogLevel::Info};
    std::atomic<bool> mJournal{false};
};

}  // namespace server::http
