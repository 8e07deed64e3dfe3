/*
 * Keeps the raised notices in one process-wide list, with at most one entry per topic. Entries
 * stand in the order their text last changed, so the back of the list is the newest one.
 */
#include "platform/Notices.h"

#include <algorithm>

#include "platform/Log.h"

namespace engine {
namespace {
std::vector<Notices::Notice>& List() {
    static std::vector<Notices::Notice> list;
    return list;
}
auto Find(const std::string& topic) {
    return std::find_if(List().begin(), List().end(), [&](const Notices::Notice& n) { return n.topic == topic; });
}
}  // namespace

void Notices::Raise(const std::string& topic, const std::string& text) {
    auto it = Find(topic);
    // Raising the same text again neither logs nor moves the notice. A new text is erased and
    // pushed again, which makes it the current one.
    if (it != List().end() && it->text == text) return;
    if (it != List().end()) List().erase(it);
    List().push_back({topic, text});
    Log::Error("Notice: " + text);
}

void Notices::Clear(const std::string& topic) {
    auto it = Find(topic);
    if (it == List().end()) return;
    Log::Info("Notice cleared: " + it->text);
    List().erase(it);
}

bool Notices::IsRaised(const std::string& topic) { return Find(topic) != List().end(); }

std::string Notices::Current() { return List().empty() ? std::string() : List().back().text; }

const std::vector<Notices::Notice>& Notices::All() { return List(); }

void Notices::ResetForTests() { List().clear(); }

}  // namespace engine
