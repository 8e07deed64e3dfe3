#include "sqlite/SqliteSharedMap.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace server {
namespace {

// One file's maps. The newest covers the most; older ones are kept because a
// reader may still hold a page of them. Neither they nor the descriptor are
// ever closed: closing any descriptor of a file drops every POSIX lock this
// process holds on it, SQLite's among them.
class Region {
public:
    explicit Region(int fd) : mFd(fd) {}
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // A pointer to [offset, end) of the file, or nullptr when it cannot be
    // mapped. The caller has checked that the file is at least `end` long.
    void* At(std::int64_t offset, std::int64_t end) {
        const Map* current = mCurrent.load(std::memory_order_acquire);
        if (!current || end > current->Length) {
            std::lock_guard lock(mGrowing);
            current = mCurrent.load(std::memory_order_acquire);
            if (!current || end > current->Length) current = Grow(end);
            if (!current) return nullptr;
        }
        return static_cast<char*>(current->Address) + offset;
    }

private:
    struct Map {
        void* Address;
        std::int64_t Length;
    };

    // Room for the file to double before the next map: a map may reach past the
    // file's end as long as nobody reads there.
    const Map* Grow(std::int64_t end) {
        constexpr std::int64_t kStep = 1 << 16;
        const std::int64_t length = (std::max<std::int64_t>(2 * end, 1 << 20) + kStep - 1) / kStep * kStep;
        void* address = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, mFd, 0);
        if (address == MAP_FAILED) return nullptr;
        mMaps.push_back(std::make_unique<Map>(Map{address, length}));
        mCurrent.store(mMaps.back().get(), std::memory_order_release);
        return mMaps.back().get();
    }

    int mFd;
    std::mutex mGrowing;
    std::atomic<const Map*> mCurrent{nullptr};
    std::vector<std::unique_ptr<Map>> mMaps;
};

// Every file mapped so far, by device and inode, for the life of the process
// (a held descriptor also keeps the inode from being reused by another file).
class Regions {
public:
    Region* Of(const char* path) {
        struct stat info {};
        if (stat(path, &info) != 0) return nullptr;
        const std::pair key{info.st_dev, info.st_ino};
        std::lock_guard lock(mMutex);
        auto& region = mOpen[key];
        if (region) return region.get();
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat opened {};
        // Replaced in between: not ours to close either, so it stays unused.
        if (fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) return nullptr;
        region = std::make_unique<Region>(fd);
        return region.get();
    }

private:
    std::mutex mMutex;
    std::map<std::pair<dev_t, ino_t>, std::unique_ptr<Region>> mOpen;
};

// Never destroyed: connections may still be open while statics are destroyed.
Regions& AllRegions() {
    static auto* regions = new Regions;
    return *regions;
}

sqlite3_vfs* gBase = nullptr;

// Our file wraps the default VFS's file, which follows it in the same block.
struct File {
    sqlite3_file Base;
    sqlite3_file* Inner;
    Region* Shared;          // main database files only; lives as long as the process
    bool Mapped;             // PRAGMA mmap_size above 0; the map covers the whole file
    std::int64_t KnownSize;  // -1: ask the file again
};

File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
sqlite3_file* Inner(sqlite3_file* file) { return Of(file).Inner; }
const sqlite3_io_methods& InnerMethods(sqlite3_file* file) { return *Inner(file)->pMethods; }

int Close(sqlite3_file* file) { return InnerMethods(file).xClose(Inner(file)); }
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return InnerMethods(file).xRead(Inner(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return InnerMethods(file).xWrite(Inner(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    Of(file).KnownSize = -1;
    return InnerMethods(file).xTruncate(Inner(file), size);
}
int Sync(sqlite3_file* file, int flags) { return InnerMethods(file).xSync(Inner(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return InnerMethods(file).xFileSize(Inner(file), size); }
int Lock(sqlite3_file* file, int level) { return InnerMethods(file).xLock(Inner(file), level); }
int Unlock(sqlite3_file* file, int level) { return InnerMethods(file).xUnlock(Inner(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) { return InnerMethods(file).xCheckReservedLock(Inner(file), out); }
int FileControl(sqlite3_file* file, int op, void* arg) {
    File& f = Of(file);
    // The default VFS must not map the file as well.
    if (op == SQLITE_FCNTL_MMAP_SIZE && f.Shared) {
        const sqlite3_int64 limit = *static_cast<sqlite3_int64*>(arg);
        if (limit >= 0) f.Mapped = limit > 0;
        return SQLITE_OK;
    }
    return InnerMethods(file).xFileControl(f.Inner, op, arg);
}
int SectorSize(sqlite3_file* file) { return InnerMethods(file).xSectorSize(Inner(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return InnerMethods(file).xDeviceCharacteristics(Inner(file)); }
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return InnerMethods(file).xShmMap(Inner(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return InnerMethods(file).xShmLock(Inner(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { InnerMethods(file).xShmBarrier(Inner(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return InnerMethods(file).xShmUnmap(Inner(file), deleteFlag); }

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    File& f = Of(file);
    *out = nullptr;
    if (!f.Shared)
        return InnerMethods(file).iVersion >= 3 ? InnerMethods(file).xFetch(f.Inner, offset, amount, out) : SQLITE_OK;
    if (!f.Mapped) return SQLITE_OK;
    const std::int64_t end = offset + amount;
    if (end > f.KnownSize) {
        sqlite3_int64 size = 0;
        if (InnerMethods(file).xFileSize(f.Inner, &size) != SQLITE_OK) return SQLITE_OK;
        f.KnownSize = size;
        if (end > size) return SQLITE_OK;  // read as usual
    }
    *out = f.Shared->At(offset, end);
    return SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    File& f = Of(file);
    if (!f.Shared)
        return InnerMethods(file).iVersion >= 3 ? InnerMethods(file).xUnfetch(f.Inner, offset, page) : SQLITE_OK;
    // No page: the connection saw a change, after which the file may be shorter.
    if (!page) f.KnownSize = -1;
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File& f = Of(file);
    f.Inner = reinterpret_cast<sqlite3_file*>(&f + 1);
    f.Shared = nullptr;
    f.Mapped = false;
    f.KnownSize = -1;
    file->pMethods = nullptr;
    const int rc = gBase->xOpen(gBase, name, f.Inner, flags, outFlags);
    if (rc != SQLITE_OK || !f.Inner->pMethods) return rc;
    // Without the map the file is read as usual: slower, never wrong.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name && f.Inner->pMethods->iVersion >= 3) f.Shared = AllRegions().Of(name);
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return gBase->xDelete(gBase, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return gBase->xAccess(gBase, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return gBase->xFullPathname(gBase, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gBase->xDlOpen(gBase, name); }
void DlError(sqlite3_vfs*, int size, char* out) { gBase->xDlError(gBase, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gBase->xDlSym(gBase, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { gBase->xDlClose(gBase, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return gBase->xRandomness(gBase, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return gBase->xSleep(gBase, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return gBase->xCurrentTime(gBase, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return gBase->xGetLastError(gBase, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gBase->xCurrentTimeInt64(gBase, out); }

}  // namespace

const char* SharedMapVfs() {
    static const char* const name = [] {
        static sqlite3_vfs vfs{};
        gBase = sqlite3_vfs_find(nullptr);
        if (!gBase || gBase->iVersion < 2) throw std::runtime_error("SQLite has no usable default VFS");
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + gBase->szOsFile;
        vfs.mxPathname = gBase->mxPathname;
        vfs.zName = "vantorel-shared-map";
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) throw std::runtime_error("cannot register the SQLite VFS");
        return vfs.zName;
    }();
    return name;
}

}  // namespace server
