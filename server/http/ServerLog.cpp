/*
 * Formats events and requests as JSON lines and puts them on one stream. Write and Request drop
 * lines below the level and build the text, then WriteLine either writes it at once under the
 * mutex or, after WriteInBackground, queues it for the Writer thread. Three conditions join the
 * two sides: mQueued wakes the writer, mRoom the callers held back by a full queue, and mWritten
 * those waiting in Flush. The destructor lets the writer empty the queue and joins it, so the
 * stream must outlive the log.
 */
#include "server/http/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <thread>

#include "contract/Wire.h"

namespace server::http {
namespace {
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the caller's own tm, so threads that log at once share no buffer.
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}
}  // namespace

// Both tables are indexed by LogLevel's value, so their order must stay that of the enum.
constexpr const char* kLevelNames[] = {"debug", "info", "warning", "error"};
// syslog's priorities: debug 7, info 6, warning 4, error 3.
constexpr const char* kJournalPrefixes[] = {"<7>", "<6>", "<4>", "<3>"};

std::optional<LogLevel> LogLevelNamed(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (name == kLevelNames[i]) return static_cast<LogLevel>(i);
    return std::nullopt;
}

ServerLog::ServerLog(std::ostream& out) : mOut(out) {}

ServerLog::~ServerLog() {
    {
        // Set under the lock, so the writer cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mQueued.notify_all();
    if (mWriter.joinable()) mWriter.join();
}

void ServerLog::WriteInBackground() {
    std::lock_guard lock(mMutex);
    // A second call must not assign over a running thread, which would end the program.
    if (mBackground) return;
    mBackground = true;
    mWriter = std::thread([this] { Writer(); });
}

void ServerLog::Flush() {
    std::unique_lock lock(mMutex);
    // mWriting covers the batch that has left the queue but is not yet on the stream. Without a
    // writer thread both conditions hold at once and the call returns.
    mWritten.wait(lock, [this] { return mWaiting.empty() && !mWriting; });
}

// Takes every waiting line at once and writes them with one flush.
constexpr std::chrono::milliseconds kGather{2};
void ServerLog::Writer() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mQueued.wait(lock, [this] { return mStopping || !mWaiting.empty(); });
        // Empty here means stopping: lines still waiting are written before the thread ends.
        if (mWaiting.empty()) return;
        std::deque<std::string> batch;
        batch.swap(mWaiting);
        mWaitingBytes = 0;
        mWriting = true;
        // The stream is written without the lock, so callers can queue lines during a slow write.
        // Those waiting for room can go on now, as the swap has emptied the queue.
        lock.unlock();
        mRoom.notify_all();
        for (const auto& line : batch) mOut << line;
        mOut << std::flush;
        lock.lock();
        mWriting = false;
        mWritten.notify_all();
        if (mStopping) continue;
        // Lines gather for a moment before the next batch: under load the writer
        // wakes a few hundred times a second, not once for every request.
        lock.unlock();
        std::this_thread::sleep_for(kGather);
        lock.lock();
    }
}

void ServerLog::Debug(const std::string& event, nlohmann::json fields) {
    Write(LogLevel::Debug, event, std::move(fields));
}
void ServerLog::Info(const std::string& event, nlohmann::json fields) { Write(LogLevel::Info, event, std::move(fields)); }
void ServerLog::Warning(const std::string& event, nlohmann::json fields) {
    Write(LogLevel::Warning, event, std::move(fields));
}
void ServerLog::Error(const std::string& event, nlohmann::json fields) {
    Write(LogLevel::Error, event, std::move(fields));
}

void ServerLog::Write(LogLevel level, const std::string& event, nlohmann::json fields) {
    if (level < mLevel.load(std::memory_order_relaxed)) return;
    nlohmann::json line = {
        {"time", UtcNow()}, {"level", kLevelNames[static_cast<int>(level)]}, {"event", event}};
    // Fields are laid over the line, so one named time, level or event replaces the value set
    // above.
    if (fields.is_object())
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    // Bytes that are not UTF-8 are replaced; by default dump would throw on them.
    WriteLine(level, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ServerLog::Request(const RequestLine& r, bool probe) {
    // The status is tested first, so a failing probe is still logged as an error.
    const LogLevel level = r.Status >= 500 ? LogLevel::Error : probe ? LogLevel::Debug : LogLevel::Info;
    if (level < mLevel.load(std::memory_order_relaxed)) return;
    // The keys in the order the Json writer puts them, as every other line.
    std::string text = "{\"address\":";
    wire::AppendString(text, r.Address);
    if (!r.Code.empty()) {
        text += ",\"code\":";
        wire::AppendString(text, r.Code);
    }
    text += ",\"event\":\"request\",\"level\":\"";
    text += kLevelNames[static_cast<int>(level)];
    text += "\",\"method\":";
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
    WriteLine(level, text);
}

void ServerLog::WriteLine(LogLevel level, const std::string& text) {
    std::unique_lock lock(mMutex);
    const char* prefix = mJournal.load(std::memory_order_relaxed) ? kJournalPrefixes[static_cast<int>(level)] : "";
    if (!mBackground) {
        mOut << prefix << text << '\n' << std::flush;
        return;
    }
    // A line is let in while the total is below the limit, so the queue can pass the limit by part
    // of one line.
    mRoom.wait(lock, [this] { return mWaitingBytes < kMostWaiting; });
    std::string line;
    line.reserve(std::char_traits<char>::length(prefix) + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    mWaitingBytes += line.size();
    mWaiting.push_back(std::move(line));
    lock.unlock();
    mQueued.notify_one();
}

}  // namespace server::http
