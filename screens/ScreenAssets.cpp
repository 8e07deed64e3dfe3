/*
 * Reads whole text files from the assets folder.
 */
#include "screens/ScreenAssets.h"

#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/Paths.h"

std::filesystem::path ScreenAssets::Folder() { return engine::Paths::AssetsFolder(); }

std::string ScreenAssets::ReadText(const std::string& name) {
    const auto path = Folder() / name;
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Could not read the resource " + path.string());
        return {};
    }
    std::ostringstream text;
    // An empty file also gives an empty string; only the log tells it from a failed read.
    text << in.rdbuf();
    return text.str();
}
