#pragma once
// The engine's log with three levels. Lines go to every sink; tests add a
// capturing sink, the window build a file and the console.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // All thread-safe. Sinks run one at a time under the log's lock; once
    // RemoveSink returns, no thread is inside the removed sink. A sink may log.
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void RemoveAllSinks();
};

// Collects every line logged while it lives (tests, the script driver's `log`).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    // Lines since the previous call of TakeNew.
    std::vector<LogLine> TakeNew();
    bool Contains(std::string_view text) const;  // a line equal to text
    int Count(std::string_view text) const;
    void Clear();

private:
    struct State;
    State* mState;
    int mSinkId;
};

}  // namespace engine
