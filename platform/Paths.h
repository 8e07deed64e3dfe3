#pragma once
// Where the game keeps its files: the user's data folder ($VANTOREL_DATA_DIR, else
// $XDG_DATA_HOME/vantorel, else ~/.local/share/vantorel; created on first use), and
// where it reads its pictures, sounds and texts.

#include <filesystem>

namespace engine {

class Paths {
public:
    static std::filesystem::path DataFolder();
    // Tests and scripts point the game at a folder of their own.
    static void SetDataFolder(const std::filesystem::path& folder);
    static void Reset();

    // $VANTOREL_ASSETS_DIR, else AssetsFolderFor(this program).
    static std::filesystem::path AssetsFolder();
    // The installed assets beside the program (share/games/vantorel for games/vantorel)
    // when that folder exists, else the source tree's assets folder.
    static std::filesystem::path AssetsFolderFor(const std::filesystem::path& program);
};

}  // namespace engine
