#include "server/http/ServerLog.h"

#include <chrono>
#include <ctime>
#include <ostream>

namespace server::http {
namespace {
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}
}  // namespace

ServerLog::ServerLog(std::ostream& out) : mOut(out) {}

void ServerLog::Info(const std::string& event, nlohmann::json fields) { Write("info", event, std::move(fields)); }
void ServerLog::Warning(const std::string& event, nlohmann::json fields) { Write("warning", event, std::move(fields)); }
void ServerLog::Error(const std::string& event, nlohmann::json fields) { Write("error", event, std::move(fields)); }

void ServerLog::Write(const char* level, const std::string& event, nlohmann::json fields) {
    nlohmann::json line = {{"time", UtcNow()}, {"level", level}, {"event", event}};
    if (fields.is_object())
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mMutex);
    mOut << text << '\n' << std::flush;
}

}  // namespace server::http
