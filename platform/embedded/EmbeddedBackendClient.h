#pragma once
// The game backend on this machine: the backend's logic (BackendService) runs
// in process on a SQLite file in the user's data folder, behind the one
// asynchronous client, so the game sees its answers on a later frame, as with
// a remote service.

#include "contract/BackendSettings.h"
#include "platform/BackendClient.h"

namespace engine {

class EmbeddedBackendClient : public BackendClient {
public:
    static constexpr const char* DatabaseFileName = "backend.sqlite3";

    // An empty settings.DatabasePath means DatabaseFileName in Paths::DataFolder().
    // Sessions do not time out unless the settings say so. The database opens on
    // the worker; when it cannot, every call answers with that error.
    explicit EmbeddedBackendClient(server::BackendSettings settings = DefaultSettings());

    static server::BackendSettings DefaultSettings();
};

}  // namespace engine
