#pragma once
// The server's structured log: one JSON object a line (time, level, event and
// the event's fields) on a stream, written whole under a lock. Callers put no
// tickets, receipts, tokens, custom identifiers or request bodies in it.

#include <iosfwd>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace server::http {

class ServerLog {
public:
    explicit ServerLog(std::ostream& out);
    void Info(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Warning(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Error(const std::string& event, nlohmann::json fields = nlohmann::json::object());

private:
    void Write(const char* level, const std::string& event, nlohmann::json fields);
    std::mutex mMutex;
    std::ostream& mOut;
};

}  // namespace server::http
