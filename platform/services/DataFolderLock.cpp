/*
 * Claims a data folder by holding a non-blocking flock on a file in it, for as long as the
 * returned object keeps the descriptor open.
 */
#include "platform/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::filesystem::path& folder, Result& result,
                                                     std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    // With O_CLOEXEC a started program does not inherit the descriptor; an inherited one would
    // keep the lock after the game ends.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        result = Result::NotLockable;
        why = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            result = Result::HeldByAnother;
            why = "the game is already running on the data folder " + folder.string();
        } else {
            result = Result::NotLockable;
            why = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        return nullptr;
    }
    result = Result::Taken;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Closing the only descriptor releases the lock; the file itself stays for the next run.
DataFolderLock::~DataFolderLock() { ::close(mFd); }

}  // namespace engine
