#pragma once
// A multicast event: listeners are added and removed by handle, and raised in the
// order they were added.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id AddListener(Handler handler) {
        const Id id = ++mLastId;
        mListeners.push_back({id, std::move(handler)});
        return id;
    }

    void RemoveListener(Id id) {
        std::erase_if(mListeners, [id](const Entry& e) { return e.id == id; });
    }

    int ListenerCount() const { return static_cast<int>(mListeners.size()); }

    // Works on a copy so a listener may add or remove listeners (itself included).
    void Raise(Args... args) const {
        const auto snapshot = mListeners;
        for (const auto& e : snapshot) e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    std::vector<Entry> mListeners;
    Id mLastId = 0;
};

}  // namespace engine
