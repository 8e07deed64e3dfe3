/*
 * Stores a computed block in a file behind a fixed header and gives it back as read-only mapped
 * memory. Reading checks the file size, then the header, then the checksum of the whole block, and
 * the pointer it returns owns the mapping. Writing fills a temporary file and puts it in place
 * only when it is complete. Failures come back as a null pointer or false, with the reason in the
 * note. Numbers are stored in the machine's own byte order.
 */
#include "cachefile/CacheFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cachefile {

namespace {

// Copied to and from the file byte for byte, so any change of the fields or their order needs a
// new kVersion.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t headerBytes;
    std::uint64_t blockBytes;
    std::uint64_t checksum;
    std::uint64_t key;
    std::uint8_t reserved[24];
};
// The fields add up to 64 with no padding. As a mapping starts on a page, the block after the
// header is aligned to 64 bytes.
static_assert(sizeof(Header) == 64);

// Lives as long as the tables that view it.
struct Mapping {
    // mmap reports failure with MAP_FAILED, not null, so this value marks that there is nothing to
    // unmap.
    void* address = MAP_FAILED;
    std::size_t length = 0;
    ~Mapping() {
        if (address != MAP_FAILED) munmap(address, length);
    }
};

// An unset variable and an empty one look the same to the caller, so DefaultFolder passes over
// both.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

namespace {

// The block of a file with this magic and version whose checksum holds: of
// `bytes` and this key when they are given, else of any (`bytes` set).
std::shared_ptr<const std::uint8_t> Map(const std::string& file, const char (&magic)[8], const std::uint64_t* key,
                                        std::size_t& bytes, bool anySize, std::string& note) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the ordinary first run and leaves the note empty. Other failures are
        // explained.
        note = errno == ENOENT ? "" : file + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // The size is compared with the header first, because the subtraction below would wrap for a
    // shorter file.
    const bool sized = fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= sizeof(Header);
    // A file of 1064 bytes gives 1000. This is set before the other checks, so it means something
    // only when a block is returned.
    if (sized && anySize) bytes = static_cast<std::size_t>(st.st_size) - sizeof(Header);
    const std::size_t want = sizeof(Header) + bytes;
    // The size must match exactly: reading mapped pages beyond the end of a shortened file would
    // kill the process with a signal.
    if (!sized || static_cast<std::uint64_t>(st.st_size) != want) {
        close(fd);
        note = file + ": not a table file of this version (size)";
        return nullptr;
    }
    auto mapping = std::make_shared<Mapping>();
    // Populated at once: one call maps the cached pages instead of a fault each.
    mapping->address = mmap(nullptr, want, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    mapping->length = want;
    // The mapping stays valid without the descriptor.
    close(fd);
    if (mapping->address == MAP_FAILED) {
        note = file + ": " + std::strerror(errno);
        return nullptr;
    }
    const auto* start = static_cast<const std::uint8_t*>(mapping->address);
    Header header{};
    std::memcpy(&header, start, sizeof header);
    const std::span<const std::uint8_t> block(start + sizeof(Header), bytes);
    // The key is compared only when the caller gave one. On this and the later failure the last
    // reference to the mapping goes, which unmaps the file.
    if (std::memcmp(header.magic, magic, sizeof header.magic) != 0 || header.version != CacheFile::kVersion ||
        header.headerBytes != sizeof(Header) || header.blockBytes != bytes || (key && header.key != *key)) {
        note = file + ": not a table file of this version";
        return nullptr;
    }
    // This reads the whole block, so opening a file costs time in proportion to its size.
    if (header.checksum != CacheFile::Checksum(block)) {
        note = file + ": damaged (checksum)";
        return nullptr;
    }
    // The block keeps the mapping alive.
    return std::shared_ptr<const std::uint8_t>(mapping, block.data());
}

}  // namespace

std::shared_ptr<const std::uint8_t> CacheFile::MapBlock(const std::string& file, const char (&magic)[8],
                                                         std::uint64_t key, std::size_t bytes, std::string& note) {
    return Map(file, magic, &key, bytes, false, note);
}

std::shared_ptr<const std::uint8_t> CacheFile::MapAnyBlock(const std::string& file, const char (&magic)[8],
                                                            std::size_t& bytes, std::string& note) {
    return Map(file, magic, nullptr, bytes, true, note);
}

bool CacheFile::WriteBlock(const std::string& file, const char (&magic)[8], std::uint64_t key,
                            std::span<const std::uint8_t> block, std::string& note) {
    // Written beside the file and renamed over it, so that a reader sees the
    // old file or the new one, never a part.
    std::error_code ec;
    const std::filesystem::path path(file);
    // An error here is not reported by itself; the open below then fails and gives the reason.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // In the same folder, since a rename cannot cross file systems. The process id keeps two
    // processes from writing to one temporary file.
    const std::string temporary = file + ".tmp." + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        note = temporary + ": " + std::strerror(errno);
        return false;
    }
    // Zeroed first, so the reserved bytes are written as zeros.
    Header header{};
    std::memcpy(header.magic, magic, sizeof header.magic);
    header.version = kVersion;
    header.headerBytes = sizeof(Header);
    header.blockBytes = block.size();
    header.checksum = Checksum(block);
    header.key = key;
    // Goes on after a partial write and tries again when a signal interrupts it.
    auto writeAll = [fd](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t n = write(fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    const bool written = writeAll(&header, sizeof header) && writeAll(block.data(), block.size());
    // Saved now, because close may change errno before the message is built.
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    // The order matters: the rename is reached only when all bytes were written and the close
    // succeeded, so on failure the old file stays as it was.
    if (!written || !closed || rename(temporary.c_str(), file.c_str()) != 0) {
        note = file + ": " + std::strerror(!written ? writeErrno : errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string CacheFile::DefaultFolder() {
    if (const std::string own = Env("VANTOREL_CACHE_DIR"); !own.empty()) return own;
    if (const std::string xdg = Env("XDG_CACHE_HOME"); !xdg.empty()) return xdg + "/vantorel";
    if (const std::string home = Env("HOME"); !home.empty()) return home + "/.cache/vantorel";
    return "";
}

std::uint64_t CacheFile::Checksum(std::span<const std::uint8_t> bytes) {
    // Eight independent lanes of xor-and-multiply keep the multiplier busy;
    // every step is invertible, so no change of a word goes unseen.
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
    // Different starting values, so that equal words in different lanes do not leave equal
    // results.
    std::uint64_t lane[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::size_t i = 0;
    const std::uint8_t* p = bytes.data();
    // Takes full 64-byte rounds only: 200 bytes make three rounds, and the last 8 bytes go one at
    // a time into h below.
    for (; i + 64 <= bytes.size(); i += 64) {
        for (std::size_t l = 0; l < 8; ++l) {
            std::uint64_t word;
            std::memcpy(&word, p + i + 8 * l, sizeof word);
            lane[l] = (lane[l] ^ word) * kOdd;
        }
    }
    // Starting from the length makes it part of the result.
    std::uint64_t h = bytes.size();
    for (; i < bytes.size(); ++i) h = (h ^ p[i]) * kOdd;
    // Multiplying carries changes only towards the higher bits; the shift brings them back down
    // before the lanes are folded together.
    for (std::uint64_t l : lane) h = (h ^ l ^ (l >> 29)) * kOdd;
    return h;
}

}  // namespace cachefile
