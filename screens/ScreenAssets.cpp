#include "screens/ScreenAssets.h"

#include <fstream>

#include "platform/Log.h"
#include "platform/Paths.h"

std::filesystem::path ScreenAssets::Folder() { return engine::Paths::AssetsFolder(); }

std::string ScreenAssets::ReadText(const std::string& name) {
    const auto path = Folder() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Could not read the resource " + path.string());
        return {};
    }
    // One read of the whole file: a stream copied character by character is slow
    // in the browser build (a 40 KB list took 13 ms).
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    return text;
}
