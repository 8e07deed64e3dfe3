/*
 * Fans each log line out to the registered sinks and provides a sink that stores lines for later
 * reading. Info, Warning and Error funnel into Write, which calls the sinks on the caller's thread
 * in the order they were added, so a slow sink holds up whoever logs. LogCapture registers such a
 * sink in its constructor and keeps the lines in a heap State with its own mutex. Write takes the
 * sink lock first and the State lock second; the readers take only the State lock.
 */
#include "platform/Log.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace engine {
namespace {
// Sinks run under this lock, so once RemoveSink returns no thread is inside the
// removed sink. Recursive: a sink may log, or remove a sink, on its own thread.
std::recursive_mutex gSinkMutex;
// Shared ownership keeps a sink's function object alive in Write's copy of the list, even when the
// sink removes itself while it is running.
std::vector<std::pair<int, std::shared_ptr<const Log::Sink>>> gSinks;
int gLastSinkId = 0;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum, such as a cast integer, so callers never get null.
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    const std::string line(text);
    std::lock_guard lock(gSinkMutex);
    // A copy: a sink that adds or removes sinks must not disturb this walk.
    const auto sinks = gSinks;
    for (const auto& [id, sink] : sinks) (*sink)(level, line);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(gSinkMutex);
    // Ids start at 1 and count up. RemoveAllSinks leaves the counter alone, so an old id held by a
    // caller does not match a sink added later.
    gSinks.emplace_back(++gLastSinkId, std::make_shared<const Sink>(std::move(sink)));
    return gLastSinkId;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(gSinkMutex);
    std::erase_if(gSinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::RemoveAllSinks() {
    std::lock_guard lock(gSinkMutex);
    gSinks.clear();
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
    // Index of the first line TakeNew has not handed out yet. It must stay at or below
    // lines.size(), because TakeNew adds it to begin().
    size_t taken = 0;
};

LogCapture::LogCapture() : mState(new State) {
    State* state = mState;
    mSinkId = Log::AddSink([state](LogLevel level, const std::string& text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    // The order matters: the sink holds a raw pointer to the State, so it must be gone from the
    // log before the State is deleted.
    Log::RemoveSink(mSinkId);
    delete mState;
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mState->mutex);
    return mState->lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mState->mutex);
    std::vector<std::string> out;
    for (const auto& l : mState->lines) out.push_back(l.text);
    return out;
}

std::vector<LogLine> LogCapture::TakeNew() {
    std::lock_guard lock(mState->mutex);
    std::vector<LogLine> out(mState->lines.begin() + static_cast<long>(mState->taken), mState->lines.end());
    mState->taken = mState->lines.size();
    return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mState->mutex);
    return static_cast<int>(
        std::count_if(mState->lines.begin(), mState->lines.end(), [text](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mState->mutex);
    mState->lines.clear();
    // Must go back to 0 together with the clear, or the next TakeNew would start past the end of
    // the list.
    mState->taken = 0;
}

}  // namespace engine
