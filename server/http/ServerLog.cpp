#include "server/http/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>

#include "contract/Wire.h"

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
    WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ServerLog::Request(const RequestLine& r) {
    // The keys in the order the Json writer puts them, as every other line.
    std::string text = "{\"address\":";
    wire::AppendString(text, r.Address);
    if (!r.Code.empty()) {
        text += ",\"code\":";
        wire::AppendString(text, r.Code);
    }
    text += r.Status >= 500 ? ",\"event\":\"request\",\"level\":\"error\",\"method\":"
                            : ",\"event\":\"request\",\"level\":\"info\",\"method\":";
    wire::AppendString(text, r.Method);
    char ms[32];
    const int n = std::snprintf(ms, sizeof ms, "%.2f", r.Ms);
    std::string_view number(ms, n > 0 ? static_cast<std::size_t>(n) : 0);
    // 12.50 -> 12.5 and 3.00 -> 3.0, as the Json writer prints a rounded double.
    while (number.size() > 3 && number.back() == '0' && number[number.size() - 2] != '.') number.remove_suffix(1);
    text += ",\"ms\":";
    text += number;
    text += ",\"path\":";
    wire::AppendString(text, r.Path);
    if (!r.Player.empty()) {
        text += ",\"player\":";
        wire::AppendString(text, r.Player);
    }
    text += ",\"status\":";
    text += std::to_string(r.Status);
    text += ",\"time\":\"";
    text += UtcNow();
    text += "\"}";
    WriteLine(text);
}

void ServerLog::WriteLine(const std::string& text) {
    std::lock_guard lock(mMutex);
    mOut << text << '\n' << std::flush;
}

}  // namespace server::http
