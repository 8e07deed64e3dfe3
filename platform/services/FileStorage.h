#pragma once
// Local storage kept in a JSON file a person can read:
//   {"format": "vantorel-storage", "version": 1,
//    "values": {"Credit": {"type": "float", "value": 100.25}, ...}}
// Flush writes a temporary file next to it, syncs it, renames it over the old file
// and syncs the folder, so a crash at any moment leaves the old or the new
// content, and a link in the place of the file is written through. A file whose
// content is damaged (not JSON, not a storage file, nested far too deep, far larger
// than any real one) is moved aside as <name>.corrupt-<timestamp> (logged as an
// error) and the store starts empty; entries that cannot be read are logged and
// dropped, with a copy of the file kept aside the same way. A file that cannot be
// opened or read (permissions, I/O errors) is left untouched: the store starts
// empty, never writes it, and the player is told the data folder cannot be used.
// A write that fails (a full disk) is told to the player until one succeeds.

#include <cstdint>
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
    void DropEntries(const std::vector<std::string>& keys, const std::string& why) override;
    const std::filesystem::path& File() const { return mFile; }
    // Why the file is not used (it could not be read); empty when it is.
    const std::string& Unusable() const { return mUnusable; }

    // Files beyond these are damage, not a player's settings.
    static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
    static constexpr int kMaxDepth = 16;
    // The notices' topics.
    static constexpr const char* kUnusableTopic = "data folder";
    static constexpr const char* kSavingTopic = "saving";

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

    void SaveFailed(const std::string& why);

    std::filesystem::path mFile;
    std::string mUnusable;
    std::string mLastSaveError;
    std::string mOnDisk;  // the file's text as last read or written whole
};

}  // namespace engine
