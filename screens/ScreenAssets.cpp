#include "screens/ScreenAssets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

#ifndef VANTOREL_ASSETS_DIR
#define VANTOREL_ASSETS_DIR "assets"
#endif

std::filesystem::path ScreenAssets::Folder() {
    if (const char* dir = std::getenv("VANTOREL_ASSETS_DIR"); dir && *dir) return dir;
    return VANTOREL_ASSETS_DIR;
}

std::string ScreenAssets::ReadText(const std::string& name) {
    const auto path = Folder() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Could not read the resource " + path.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
