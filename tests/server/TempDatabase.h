#pragma once
// A fresh folder per test for the backend's database file, removed afterwards.

#include <filesystem>
#include <random>
#include <string>

class TempDatabase {
public:
    TempDatabase() {
        std::random_device rd;
        mFolder = std::filesystem::temp_directory_path() /
                  ("vantorel-backend-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(mFolder);
    }
    ~TempDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    std::filesystem::path Folder() const { return mFolder; }
    std::filesystem::path File() const { return mFolder / "backend.sqlite3"; }

private:
    std::filesystem::path mFolder;
};
