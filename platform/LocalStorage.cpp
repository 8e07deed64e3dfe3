#include "platform/LocalStorage.h"

#include "platform/Log.h"

namespace engine {
namespace {
std::shared_ptr<LocalStorage>& CurrentSlot() {
    static std::shared_ptr<LocalStorage> current = std::make_shared<MemoryStorage>();
    return current;
}
}  // namespace

const char* StoredValueKind(const StoredValue& value) {
    // The cases follow the order of the types in StoredValue, so reordering the variant means
    // changing them too.
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "text";
    }
}

bool LocalStorage::HasKey(const std::string& key) const { return mValues.contains(key); }

std::int32_t LocalStorage::GetInt(const std::string& key, std::int32_t fallback) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return fallback;
    // No conversion between kinds: an integer 5 read with GetFloat gives the fallback.
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return fallback;
}

float LocalStorage::GetFloat(const std::string& key, float fallback) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string LocalStorage::GetString(const std::string& key, const std::string& fallback) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

// Assignment also replaces the kind, so a key that held text becomes an integer.
void LocalStorage::SetInt(const std::string& key, std::int32_t value) { mValues[key] = value; }
void LocalStorage::SetFloat(const std::string& key, float value) { mValues[key] = value; }
void LocalStorage::SetString(const std::string& key, const std::string& value) { mValues[key] = value; }
void LocalStorage::DeleteKey(const std::string& key) { mValues.erase(key); }
void LocalStorage::DeleteAll() { mValues.clear(); }

void LocalStorage::FlushIfRequested() {
    if (!mFlushRequested) return;
    if (mFramesToSkip > 0) {
        --mFramesToSkip;
        return;
    }
    mFlushRequested = false;
    if (Flush()) return;
    mFlushRequested = true;
    mFramesToSkip = kRetryFrames;
}

void LocalStorage::DropEntries(const std::vector<std::string>& keys, const std::string& why) {
    for (const auto& key : keys) {
        if (mValues.erase(key) != 0) Log::Error("LocalStorage: dropped the entry \"" + key + "\": " + why);
    }
}

LocalStorage& LocalStorage::Current() { return *CurrentSlot(); }

void LocalStorage::Install(std::shared_ptr<LocalStorage> storage) {
    // Null installs a new, empty memory store, which keeps Current from dereferencing null. Values
    // are not carried over from the previous store.
    CurrentSlot() = storage ? std::move(storage) : std::make_shared<MemoryStorage>();
}

}  // namespace engine
