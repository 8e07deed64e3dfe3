#pragma once
// Local storage kept in a JSON file a person can read:
//   {"format": "vantorel-storage", "version": 1,
//    "values": {"Credit": {"type": "float", "value": 100.25}, ...}}
// Flush writes a temporary file next to it, syncs it, renames it over the old file
// and syncs the folder, so a crash at any moment leaves the old or the new
// content. A file that cannot be read is moved aside as <name>.corrupt-<timestamp>
// (logged as an error) and the store starts empty; entries that cannot be read are
// logged and dropped, with a copy of the file kept aside the same way.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/LocalStorage.h"

namespace engine {

class FileStorage : public LocalStorage {
public:
    // Reads the file if it exists (never throws).
    explicit FileStorage(std::filesystem::path file);

    bool Flush() override;
    const std::filesystem::path& File() const { return mFile; }

    // The game's file in the data folder.
    static std::filesystem::path DefaultFile();

    // A storage file's text read into values (never throws).
    struct Contents {
        std::string unusable;  // why the whole text cannot be used; empty when it can
        std::map<std::string, StoredValue> values;
        std::vector<std::string> dropped;  // keys of the entries that cannot be read
    };
    static Contents Parse(const std::string& text);
    static std::string Serialize(const std::map<std::string, StoredValue>& values);

private:
    void Load();
    void RemoveStaleTemporaries();
    void MoveAside(const char* why);
    void CopyAside(const char* why);
    std::filesystem::path AsideName() const;

    std::filesystem::path mFile;
};

}  // namespace engine
