#pragma once
// The coach's part of the game's start: where the history lives, the tables
// started off the main thread, and the script commands `history memory|PATH`
// and `history [N]`.

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace CoachCommands {

// The history at file (HistoryDb::kMemory keeps it in memory); problems with
// the file are logged as errors.
void UseHistory(const std::filesystem::path& file);
// The script command, or nullopt when words[0] is not "history".
std::optional<std::string> Run(std::span<const std::string> words, std::ostream& out);

}  // namespace CoachCommands
