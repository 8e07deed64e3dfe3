/*
 * Keeps a map of typed values in one JSON file and replaces that file as a whole on each save.
 * Load runs from the constructor and fills mValues; Flush serializes the map to a temporary file
 * and renames it over the old one. Two members link them: mOnDisk holds the text known to be in
 * the file, so an unchanged map costs no write, and a non-empty mUnusable blocks saving for as
 * long as it is set. Damaged content is moved or copied aside before the storage carries on.
 */
#include "platform/services/FileStorage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "decimal/Decimal.h"
#include "platform/Log.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/TextLimits.h"
#include "platform/Persistence.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Parse compares the file's "format" with this text, so changing it would make existing files
// count as foreign and be moved aside.
constexpr const char* kFormat = "vantorel-storage";
// The least magnitude that rounds to an infinite float: FLT_MAX plus half its step.
constexpr double kFloatOverflow = 0x1p128 - 0x1p103;

// Invalid UTF-8 is replaced by the replacement character; the default handler would throw and make
// the whole save fail.
std::string Quote(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// JSON has no literal for NaN or infinity, so these are written as quoted texts that ReadEntry
// maps back. The added ".0" keeps whole numbers floating-point: a bare -0 would parse as an
// integer and lose its sign.
std::string FloatText(float f) {
    if (std::isnan(f)) return "\"nan\"";
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    std::string text = decimal::Shortest(f);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

// Equal maps must give equal bytes, because Flush compares this text with mOnDisk. The sorted
// order of std::map provides for that. The type names written here have to match those ReadEntry
// accepts.
std::string FileStorage::Serialize(const std::map<std::string, StoredValue>& values) {
    std::ostringstream out;
    out << "{\n  \"format\": \"" << kFormat << "\",\n  \"version\": 1,\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        out << (first ? "\n" : ",\n") << "    " << Quote(key) << ": {\"type\": \"" << StoredValueKind(value)
            << "\", \"value\": ";
        first = false;
        if (auto* i = std::get_if<std::int32_t>(&value))
            out << *i;
        else if (auto* f = std::get_if<float>(&value))
            out << FloatText(*f);
        else
            out << Quote(std::get<std::string>(value));
        out << "}";
    }
    // With no entries the brace after "values" is still open on the same line, so it is closed
    // directly and the result is "values": {}.
    out << (first ? "}\n}\n" : "\n  }\n}\n");
    return out.str();
}

namespace {

// Returns false for an entry that does not fit its declared type, and Parse then drops that entry
// alone. Nothing is clamped or converted: an "int" of 2147483648 or 5.0 is refused.
bool ReadEntry(const json& entry, StoredValue& out) {
    // Has to come first: on a const json, operator[] with a missing key is undefined behaviour.
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) return false;
    const json& type = entry["type"];
    const json& v = entry["value"];
    if (type == "int") {
        // Unsigned first: beyond the signed 64-bit range get<int64_t> would wrap.
        if (v.is_number_unsigned()) {
            const auto n = v.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
            out = static_cast<std::int32_t>(n);
            return true;
        }
        if (!v.is_number_integer()) return false;
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    if (type == "float") {
        if (v.is_number()) {
            // Infinities are written as text; a number beyond a float's range is damage.
            const double d = v.get<double>();
            // 3.5e38 is refused here, since converting a double beyond a float's range is
            // undefined. A value just above FLT_MAX but below the limit still rounds to FLT_MAX.
            if (!std::isfinite(d) || std::fabs(d) >= kFloatOverflow) return false;
            out = static_cast<float>(d);
            return true;
        }
        if (v == "nan")
            out = std::numeric_limits<float>::quiet_NaN();
        else if (v == "inf")
            out = std::numeric_limits<float>::infinity();
        else if (v == "-inf")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
        return true;
    }
    if (type == "text") {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    }
    return false;
}

// A write may take only part of the data, so the loop goes on from where the last one stopped. On
// false, errno still holds the reason for Flush to report.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is a change to the folder, so the folder needs its own fsync before the new name is
// sure to survive a power cut. An empty path stands for the current folder.
bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

FileStorage::FileStorage(fs::path file) : mFile(std::move(file)) { Load(); }

fs::path FileStorage::DefaultFile() { return Paths::DataFolder() / "storage.json"; }

// Looks for a free name, because a rename would silently replace an earlier kept file. A second
// file set aside within the same second gets "-2" after the stamp, the next "-3".
fs::path FileStorage::AsideName() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path aside = mFile;
    aside += std::string(".corrupt-") + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = mFile;
        aside += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
    }
    return aside;
}

void FileStorage::MoveAside(const char* why) {
    const fs::path aside = AsideName();
    std::error_code ec;
    fs::rename(mFile, aside, ec);
    if (ec) {
        Log::Error("LocalStorage: cannot read " + mFile.string() + " (" + why +
                   ") and cannot move it aside: " + ec.message() + "; starting empty");
        return;
    }
    Log::Error("LocalStorage: cannot read " + mFile.string() + " (" + why + "); moved it to " + aside.string() +
               " and starting empty");
}

// Copies instead of moving, as the remaining entries are still good and the file stays in use.
void FileStorage::CopyAside(const char* why) {
    const fs::path aside = AsideName();
    std::error_code ec;
    fs::copy_file(mFile, aside, ec);
    Log::Error("LocalStorage: " + std::string(why) + " in " + mFile.string() +
               (ec ? "; no copy could be kept: " + ec.message() : "; a copy of the file is kept as " + aside.string()));
}

// Temporary files of writers that were killed mid-flush.
void FileStorage::RemoveStaleTemporaries() {
    std::error_code ec;
    const fs::path folder = mFile.parent_path().empty() ? fs::path(".") : mFile.parent_path();
    const std::string prefix = mFile.filename().string() + ".tmp-";
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        int pid = 0;
        const char* digits = name.c_str() + prefix.size();
        auto [end, err] = std::from_chars(digits, name.c_str() + name.size(), pid);
        // Only a name that ends right after a positive number is taken: "storage.json.tmp-12x" is
        // left alone. Zero and negative numbers must not reach kill, where they mean process
        // groups.
        if (err != std::errc{} || *end != '\0' || pid <= 0) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Any error but
        // ESRCH, such as missing permission, means it may exist. A leftover bearing this process's
        // own id is kept too, and Flush truncates it when it reuses the name.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still be running
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// Separates two degrees of damage: a non-empty unusable condemns the whole text, while dropped
// lists single entries that failed beside good ones. Size and nesting are checked before the
// parser sees the text.
FileStorage::Contents FileStorage::Parse(const std::string& text) {
    Contents out;
    if (const std::string beyond = JsonBeyondLimits(text, kMaxFileBytes, kMaxDepth); !beyond.empty()) {
        out.unusable = beyond;
        return out;
    }
    try {
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            out.unusable = "not valid JSON";
            return out;
        }
        if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat || !doc.contains("values") ||
            !doc["values"].is_object()) {
            out.unusable = "not a storage file";
            return out;
        }
        for (const auto& [key, entry] : doc["values"].items()) {
            StoredValue v;
            if (ReadEntry(entry, v))
                out.values[key] = std::move(v);
            else
                out.dropped.push_back(key);
        }
    } catch (const std::exception& e) {
        // Starts afresh so that entries read before the exception do not pass as a complete
        // result.
        out = Contents{};
        out.unusable = e.what();
    }
    return out;
}

// Ends in one of three ways. A missing file or a damaged one leaves the map empty and saving
// allowed; a file that cannot be examined or read sets mUnusable, so Flush refuses to replace it;
// a good one fills the map.
void FileStorage::Load() {
    mValues.clear();
    mOnDisk.clear();
    mUnusable.clear();
    RemoveStaleTemporaries();
    std::error_code ec;
    if (!fs::exists(mFile, ec)) {
        // exists returns false both for an absent file and for a failed look; only ec tells them
        // apart, and only the second may block saving.
        if (ec) mUnusable = "cannot look for " + mFile.string() + ": " + ec.message();
        if (ec) Notices::Raise(kUnusableTopic, "The data folder cannot be used: " + mUnusable);
        return;
    }
    if (fs::is_directory(mFile, ec)) {
        Log::Error("LocalStorage: " + mFile.string() + " is a folder, not a storage file; starting empty");
        return;
    }
    // Only what was read decides damage; a file that cannot be opened or read is kept as it is.
    std::string text;
    std::string failure;
    const int fd = ::open(mFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        failure = std::strerror(errno);
    } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        MoveAside("larger than any storage file");
        return;
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        char more = 0;
        // Reads up to the size fstat gave, then asks for one byte more. For a 100-byte file the
        // probe at done == 100 returns 0 and ends the loop; if it returns a byte, the file has
        // grown.
        while (failure.empty()) {
            const ssize_t n = done < text.size() ? ::read(fd, text.data() + done, text.size() - done)
                                                 : ::read(fd, &more, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failure = std::strerror(errno);
            if (n <= 0) break;
            if (done >= text.size()) {  // grew since fstat
                MoveAside("larger than any storage file");
                ::close(fd);
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        // Cuts off the zero bytes left over when the file turned out shorter than fstat said.
        text.resize(done);
    }
    if (fd >= 0) ::close(fd);
    if (!failure.empty()) {
        mUnusable = "cannot read " + mFile.string() + ": " + failure;
        Log::Error("LocalStorage: " + mUnusable + "; the file is left as it is and nothing is saved this run");
        Notices::Raise(kUnusableTopic, "The data folder cannot be used: " + mUnusable);
        return;
    }
    Contents contents = Parse(text);
    if (!contents.unusable.empty()) {
        MoveAside(contents.unusable.c_str());
        return;
    }
    mValues = std::move(contents.values);
    for (const auto& key : contents.dropped) Log::Error("LocalStorage: dropped unreadable entry " + Quote(key));
    if (!contents.dropped.empty()) CopyAside("unreadable entries");
    // After a drop mOnDisk stays empty, so the next Flush cannot take its shortcut and writes the
    // file without the lost entries. The comparison is by bytes, so a file with other spacing is
    // also rewritten once.
    if (contents.dropped.empty()) mOnDisk = std::move(text);
}

void FileStorage::DropEntries(const std::vector<std::string>& keys, const std::string& why) {
    bool any = false;
    // Asked before the base class handles the keys, since afterwards they may be gone from the
    // map. No copy is made when none of them was held.
    for (const auto& key : keys) any = any || mValues.contains(key);
    LocalStorage::DropEntries(keys, why);
    if (any && mUnusable.empty()) CopyAside("unreadable entries");
}

// The same reason is logged once however often saving fails, but the notice is raised each time.
// Keeping the reason also makes the next Flush really write, even if the values are back to what
// mOnDisk holds.
void FileStorage::SaveFailed(const std::string& why) {
    if (why != mLastSaveError) Log::Error("LocalStorage: " + why);
    mLastSaveError = why;
    Notices::Raise(kSavingTopic, "Progress cannot be saved: " + why);
}

// Returns true only when the target file holds the current values. Up to the rename the old file
// is untouched, so a failure or a kill midway leaves the last good save in place.
bool FileStorage::Flush() {
    if (!mUnusable.empty()) return false;  // never overwrite what could not be read
    const std::string data = Serialize(mValues);
    // A link in the file's place stays a link: the file it names is the one replaced.
    std::error_code ec;
    fs::path target = mFile;
    if (fs::is_symlink(mFile, ec)) {
        target = fs::weakly_canonical(mFile, ec);
        if (ec) {
            SaveFailed("cannot follow the link " + mFile.string() + ": " + ec.message());
            return false;
        }
    }
    // Nothing changed since the file was read or written: the disk has it (a start
    // writes nothing, and waits for no disk, unless a setting changed).
    if (data == mOnDisk && mLastSaveError.empty() && fs::is_regular_file(target, ec)) return true;
    const fs::path folder = target.parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    // Placed beside the target because a rename is atomic only within one file system. The process
    // id keeps two running programs from writing into the same temporary file, and lets
    // RemoveStaleTemporaries judge leftovers.
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SaveFailed("cannot write " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno. If the write went well and the rename fails,
    // the current errno is reported instead.
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        SaveFailed("cannot save " + target.string() + ": " + std::strerror(ok ? errno : err));
        ::unlink(temp.c_str());
        return false;
    }
    // Only a warning: the new file is already in place, and Flush still reports success.
    if (!SyncFolder(folder)) Log::Warning("LocalStorage: cannot sync the folder of " + target.string());
    if (!mLastSaveError.empty()) Log::Info("LocalStorage: " + target.string() + " is saved again");
    mLastSaveError.clear();
    // Set only after the rename, so a failed save never counts as being on disk.
    mOnDisk = data;
    Notices::Clear(kSavingTopic);
    Persistence::Written();
    return true;
}

}  // namespace engine
