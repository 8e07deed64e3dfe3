/*
 * Supplies the base client with an opener that starts the backend service on a local SQLite file.
 * The opener first checks an existing file and moves a damaged one aside, then opens the service
 * and hands it over, or returns the failure with its code and a longer message.
 */
#include "platform/embedded/EmbeddedBackendClient.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "server/BackendService.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

namespace engine {
namespace {
// Whether the file's content is damaged (not a database, or failing SQLite's own
// check), as opposed to a file that cannot be opened at all.
bool IsDamaged(const std::filesystem::path& file) {
    // A file that does not exist yet is not damaged; opening the service comes next.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    try {
        server::SqliteDatabase db(file);
        server::SqliteStatement check = db.Prepare("PRAGMA quick_check");
        // A sound database answers with a single row "ok"; no row or other text counts as damage.
        return !check.Step() || check.Text(0) != "ok";
    } catch (const server::SqliteError& e) {
        // The low byte of an extended SQLite code is its primary code: SQLITE_CORRUPT_VTAB is 267,
        // and 267 & 0xff is 11, SQLITE_CORRUPT. Other errors, such as a locked file, return false
        // so that a good database is not moved away.
        const int primary = e.Code() & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    }
}

// Moves the file (and its log) aside as FILE.corrupt-STAMP.
bool MoveAside(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path aside = file;
    aside += std::string(".corrupt-") + stamp;
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Embedded game backend: " + file.string() +
                   " is damaged and cannot be moved aside: " + ec.message());
        return false;
    }
    // The log and shared-memory files belong to the old database and follow it under the new name;
    // left behind, they would sit beside the fresh file as if they were its own.
    for (const char* extra : {"-wal", "-shm"}) {
        std::filesystem::path from = file;
        from += extra;
        std::filesystem::path to = aside;
        to += extra;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
    }
    Log::Error("Embedded game backend: " + file.string() + " is damaged; moved it to " + aside.string() +
               " and starting a new one (the balances come back from the local settings)");
    return true;
}

BackendClient::Opener OpenInProcess(server::BackendSettings settings) {
    // The default path is settled here, before the opener copies the settings, so the check, the
    // move and the open use the same file.
    if (settings.DatabasePath.empty())
        settings.DatabasePath = Paths::DataFolder() / EmbeddedBackendClient::DatabaseFileName;
    return [settings]() -> server::Outcome<std::unique_ptr<server::Backend>> {
        // It only mirrors the local settings, so a damaged copy is rebuilt rather than kept failing.
        if (IsDamaged(settings.DatabasePath)) MoveAside(settings.DatabasePath);
        auto opened = server::BackendService::Open(settings);
        if (!opened.Ok()) {
            const std::string message = "The embedded game backend is not available: " + opened.Error().Message;
            Log::Error(message);
            return server::Fail(opened.Error().Code, message);
        }
        return std::unique_ptr<server::Backend>(std::move(opened.Value()));
    };
}

}  // namespace

server::BackendSettings EmbeddedBackendClient::DefaultSettings() {
    server::BackendSettings settings;
    // Zero means no limit for both the idle time and the whole life of a session.
    settings.SessionIdleTimeout = std::chrono::seconds(0);
    settings.SessionLifetime = std::chrono::seconds(0);
    settings.ReportInternalError = [](const std::string& detail) { Log::Error("Embedded game backend: " + detail); };
    return settings;
}

EmbeddedBackendClient::EmbeddedBackendClient(server::BackendSettings settings)
    : BackendClient(OpenInProcess(std::move(settings)), "The embedded game backend failed") {}

}  // namespace engine
