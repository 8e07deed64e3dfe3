#pragma once
// The server's structured log: one JSON object a line (time, level, event and
// the event's fields) on a stream, written whole under a lock. Callers put no
// tickets, receipts, tokens, custom identifiers or request bodies in it.

#include <iosfwd>
#include <mutex>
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

class ServerLog {
public:
    explicit ServerLog(std::ostream& out);
    void Info(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Warning(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    void Error(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    // The line of one answered request (level error from status 500), written
    // straight: it is the line of every request.
    void Request(const RequestLine& line);

private:
    void Write(const char* level, const std::string& event, nlohmann::json fields);
    void WriteLine(const std::string& text);
    std::mutex mMutex;
    std::ostream& mOut;
};

}  // namespace server::http
