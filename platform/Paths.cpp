#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace engine {
namespace {
std::mutex gMutex;
std::optional<std::filesystem::path> gOverride;

std::filesystem::path DefaultFolder() {
    if (const char* dir = std::getenv("VANTOREL_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vantorel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vantorel";
    return std::filesystem::current_path() / "vantorel-data";
}
}  // namespace

std::filesystem::path Paths::DataFolder() {
    std::lock_guard lock(gMutex);
    std::filesystem::path folder = gOverride ? *gOverride : DefaultFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void Paths::SetDataFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(gMutex);
    gOverride = folder;
}

void Paths::Reset() {
    std::lock_guard lock(gMutex);
    gOverride.reset();
}

}  // namespace engine
