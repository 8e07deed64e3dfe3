#pragma once
// The storages that the backend's tests run on, by name. Every kind must pass
// the same tests; a kind is added here with its factory.

#include <memory>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "server/SqliteStorage.h"

inline std::vector<std::string> StorageKinds() { return {"sqlite"}; }

// A fresh or reopened storage of the kind on the test's own data.
inline std::unique_ptr<server::Storage> MakeStorage(const std::string& kind, const TempDatabase& temp) {
    if (kind == "sqlite") return std::make_unique<server::SqliteStorage>(server::SqliteOptions{temp.File(), 2, false});
    return nullptr;
}
