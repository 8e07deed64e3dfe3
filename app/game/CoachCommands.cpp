/*
 * Handles the typed history command: it either switches the record CoachState uses or prints the
 * latest hands from it.
 */
#include "app/game/CoachCommands.h"

#include <charconv>

#include "coach/CoachState.h"
#include "platform/Log.h"
#include "platform/Notices.h"

namespace CoachCommands {

using coach::CoachState;
using coach::HistoryDb;

void UseHistory(const std::filesystem::path& file) {
    CoachState::UseHistory(
        file, [](const std::string& line) { engine::Log::Error(line); },
        [](const std::string& why) { engine::Notices::Raise("history", "The data folder cannot be used: " + why); });
}

// Returns nullopt when the words are not a history command, an empty string when it was carried
// out, and the usage line when it was malformed.
std::optional<std::string> Run(std::span<const std::string> words, std::ostream& out) {
    if (words.empty() || words[0] != "history") return std::nullopt;
    constexpr const char* kUsage = "usage: history memory|PATH|[N]";
    if (words.size() > 2) return std::string(kUsage);
    long long count = 10;
    if (words.size() == 2) {
        const std::string& w = words[1];
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), count);
        // Whatever is not wholly a number is taken as a path: "25" is a count, "25x" a file.
        if (ec != std::errc{} || end != w.data() + w.size()) {
            if (w.empty()) return std::string(kUsage);
            UseHistory(w == "memory" ? std::filesystem::path(HistoryDb::kMemory) : std::filesystem::path(w));
            CoachState::History();  // opened now, so that its reports come at this line
            return std::string{};
        }
        if (count < 0) return std::string(kUsage);
    }
    // The cap keeps the cast to int from overflowing.
    for (const auto& r : CoachState::History().Last(static_cast<int>(std::min(count, 1000000LL))))
        out << coach::FormatRecord(r) << "\n";
    return std::string{};
}

}  // namespace CoachCommands
