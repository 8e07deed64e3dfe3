#pragma once
// Reads the folder of installed SVG card decks: one sub-folder per deck with an
// "index.desktop" (its name and the SVG file's name) and the SVG file itself.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct DeckEntry {
    std::string id;  // the sub-folder's name
    std::string name;
    std::filesystem::path svg;
};

class DeckIndex {
public:
    // $VANTOREL_CARDDECKS_DIR, else the system package's folder.
    static std::filesystem::path SystemFolder();

    // The usable decks under `folder`, by name; a missing folder gives none.
    static std::vector<DeckEntry> Read(const std::filesystem::path& folder);

    // One deck's sub-folder; false (and why) when it has no index or no SVG file.
    static bool ReadOne(const std::filesystem::path& dir, DeckEntry& out, std::string& error);
};

}  // namespace engine
