#pragma once
// Text resources of the screens (the names list), read from the assets folder.

#include <filesystem>
#include <string>

class ScreenAssets {
public:
    // The game's assets folder (engine::Paths::AssetsFolder).
    static std::filesystem::path Folder();
    // The whole file; empty (and an error in the log) when it cannot be read.
    static std::string ReadText(const std::string& name);
};
