/*
 * Works out the folders for user data and for assets from environment variables, with fallbacks.
 * The environment is read again on each call and nothing is cached; only the data folder override
 * is stored, under a mutex. Asset lookup ignores that override.
 */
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
    // A variable that is set but empty counts as unset here and below.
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
    // Failure is swallowed through ec, so the returned folder may not exist; callers find out when
    // they open a file in it.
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

std::filesystem::path Paths::AssetsFolder() {
    if (const char* dir = std::getenv("VANTOREL_ASSETS_DIR"); dir && *dir) return dir;
    std::error_code ec;
    // If the link cannot be read, the result is an empty path, which AssetsFolderFor answers with
    // the source tree's folder.
    return AssetsFolderFor(std::filesystem::read_symlink("/proc/self/exe", ec));
}

std::filesystem::path Paths::AssetsFolderFor(const std::filesystem::path& program) {
    if (!program.empty()) {
        const auto installed = (program.parent_path() / VANTOREL_ASSETS_FROM_PROGRAM).lexically_normal();
        std::error_code ec;
        // The error_code overload turns a missing or unreadable folder into false instead of an
        // exception.
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return VANTOREL_SOURCE_ASSETS_DIR;
}

}  // namespace engine
