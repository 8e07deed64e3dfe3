#include "platform/embedded/EmbeddedBackendClient.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "server/BackendService.h"

namespace engine {
namespace {

AsyncBackendClient::Opener OpenInProcess(server::BackendSettings settings) {
    if (settings.DatabasePath.empty())
        settings.DatabasePath = Paths::DataFolder() / EmbeddedBackendClient::DatabaseFileName;
    return [settings]() -> server::Outcome<std::unique_ptr<server::Backend>> {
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
    settings.SessionIdleTimeout = std::chrono::seconds(0);
    settings.SessionLifetime = std::chrono::seconds(0);
    settings.ReportInternalError = [](const std::string& detail) { Log::Error("Embedded game backend: " + detail); };
    return settings;
}

EmbeddedBackendClient::EmbeddedBackendClient(server::BackendSettings settings)
    : AsyncBackendClient(OpenInProcess(std::move(settings)), "The embedded game backend failed") {}

}  // namespace engine
