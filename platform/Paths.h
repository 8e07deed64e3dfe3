#pragma once
// Where the game keeps its files: the user's data folder ($VANTOREL_DATA_DIR, else
// $XDG_DATA_HOME/vantorel, else ~/.local/share/vantorel). Created on first use.

#include <filesystem>

namespace engine {

class Paths {
public:
    static std::filesystem::path DataFolder();
    // Tests and scripts point the game at a folder of their own.
    static void SetDataFolder(const std::filesystem::path& folder);
    static void Reset();
};

}  // namespace engine
