#pragma once
// One copy of the game per data folder: a second copy on the same folder would
// write its stale state over the first's when it quits. The lock is an advisory
// lock on a file in the folder, held while the object lives and let go by the
// system when the process ends, however it ends.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DataFolderLock {
public:
    enum class Result { Taken, HeldByAnother, NotLockable };

    static constexpr const char* kFileName = "vantorel.lock";

    // Takes the folder's lock. HeldByAnother when another copy holds it; NotLockable
    // (with why) when the lock file cannot be made: the game then runs, and the
    // folder's own problems are told when its files are used.
    static std::unique_ptr<DataFolderLock> Take(const std::filesystem::path& folder, Result& result,
                                                std::string& why);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : mFd(fd) {}
    int mFd;
};

}  // namespace engine
