#pragma once
// The storages that the backend's tests run on, by name. Every kind must pass
// the same tests; a kind is added here with its factory. PostgreSQL needs a
// server: VANTOREL_TEST_PG names it (scripts/pg_test_cluster.sh starts one),
// and without it those tests are skipped.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

inline std::vector<std::string> StorageKinds() { return {"sqlite", "postgresql"}; }

// The test server's conninfo; nullopt when none is set.
inline std::optional<std::string> TestPostgres() {
    const char* url = std::getenv("VANTOREL_TEST_PG");
    if (!url || !*url) return std::nullopt;
    return std::string(url);
}

// Why the kind cannot run here; empty when it can.
inline std::string StorageUnavailable(const std::string& kind) {
    if (kind == "postgresql" && !TestPostgres())
        return "VANTOREL_TEST_PG is not set (eval \"$(scripts/pg_test_cluster.sh start)\" starts a test server)";
    return {};
}

// In a fixture's SetUp: skips the test when its storage kind cannot run here.
#define VANTOREL_SKIP_UNAVAILABLE(kind)                                                   \
    do {                                                                                  \
        if (const auto why = StorageUnavailable(kind); !why.empty()) GTEST_SKIP() << why; \
    } while (0)

// The test's own schema on the test server, dropped with the test's folder.
inline server::PostgresOptions TestPostgresOptions(const TempDatabase& temp, int connections = 4) {
    return server::PostgresOptions{TestPostgres().value_or(""), temp.Schema(), connections, temp.Schema()};
}

// A fresh or reopened storage of the kind on the test's own data; without
// memoryBoards, every board read is the database's.
inline std::unique_ptr<server::Storage> MakeStorage(const std::string& kind, TempDatabase& temp,
                                                    bool memoryBoards = true) {
    if (kind == "sqlite")
        return std::make_unique<server::SqliteStorage>(server::SqliteOptions{temp.File(), 2, false, memoryBoards});
    if (kind == "postgresql") {
        auto url = TestPostgres();
        if (!url) return nullptr;
        temp.OnCleanup([conninfo = *url, schema = temp.Schema()] {
            try {
                server::PostgresStorage::DropSchema(conninfo, schema);
            } catch (const std::exception&) {
                // The test server is thrown away with its cluster anyway.
            }
        });
        auto options = TestPostgresOptions(temp);
        options.MemoryBoards = memoryBoards;
        return std::make_unique<server::PostgresStorage>(options);
    }
    return nullptr;
}
