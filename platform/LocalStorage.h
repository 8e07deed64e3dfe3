#pragma once
// The device's persistent key/value store. A key holds one value of one kind: a
// 32-bit integer, a 32-bit float or a text. Reading a missing key, or a key of
// another kind, yields the fallback (0, 0.0 or the empty text). Writes take
// effect in memory at once and reach the disk on Flush().

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using StoredValue = std::variant<std::int32_t, float, std::string>;

const char* StoredValueKind(const StoredValue& value);  // "int", "float" or "text"

class LocalStorage {
public:
    virtual ~LocalStorage() = default;

    bool HasKey(const std::string& key) const;
    std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;

    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Everything stored, sorted by key.
    const std::map<std::string, StoredValue>& Entries() const { return mValues; }

    // Writes the values to their medium; false (and an error in the log) when that failed.
    virtual bool Flush() = 0;
    // Asks for a Flush when the current frame ends: many writes in a frame, one flush.
    void RequestFlush() { mFlushRequested = true; }
    bool FlushRequested() const { return mFlushRequested; }
    // The frame loop's end of frame: flushes when asked to since the last time. A
    // flush that failed stays asked for and is tried again every 60 frames (about a
    // second), so what could not be written reaches the disk once it can.
    void FlushIfRequested();

    // Removes entries whose stored values cannot be right (hand-edited or damaged),
    // logging each with why; a file store also keeps a copy of the file aside.
    virtual void DropEntries(const std::vector<std::string>& keys, const std::string& why);

    // The store the game uses (a memory store until one is installed).
    static LocalStorage& Current();
    static void Install(std::shared_ptr<LocalStorage> storage);

protected:
    std::map<std::string, StoredValue> mValues;

private:
    static constexpr int kRetryFrames = 60;
    bool mFlushRequested = false;
    int mFramesToSkip = 0;
};

// Keeps everything in memory: tests and the headless default.
class MemoryStorage : public LocalStorage {
public:
    bool Flush() override {
        ++mFlushCount;
        return true;
    }
    int FlushCount() const { return mFlushCount; }

private:
    int mFlushCount = 0;
};

}  // namespace engine
