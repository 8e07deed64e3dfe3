#pragma once
// A fresh folder per test for the backend's database file (and a fresh schema
// name for a database server), removed afterwards.

#include <filesystem>
#include <functional>
#include <random>
#include <string>

class TempDatabase {
public:
    TempDatabase() {
        std::random_device rd;
        const std::string tag = std::to_string(rd()) + "_" + std::to_string(rd());
        mFolder = std::filesystem::temp_directory_path() / ("vantorel-backend-" + tag);
        mSchema = "vantorel_test_" + tag;
        std::filesystem::create_directories(mFolder);
    }
    ~TempDatabase() {
        if (mCleanup) mCleanup();
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    std::filesystem::path Folder() const { return mFolder; }
    std::filesystem::path File() const { return mFolder / "backend.sqlite3"; }
    std::string Schema() const { return mSchema; }
    // Runs when the test's data goes (once, however often it is set).
    void OnCleanup(std::function<void()> cleanup) { mCleanup = std::move(cleanup); }

private:
    std::filesystem::path mFolder;
    std::string mSchema;
    std::function<void()> mCleanup;
};
