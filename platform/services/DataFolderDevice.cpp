/*
 * Gives the installation a lasting random identifier and opens web links through a replaceable
 * opener. The identifier is looked for in memory, then in its file, and made anew when neither has
 * a well-formed one. Once found or made it stays in mIdentifier, so later calls do not touch the
 * file.
 */
#include "platform/services/DataFolderDevice.h"

#include <sys/stat.h>
#ifndef __EMSCRIPTEN__  // a page opens links itself (BrowserDevice) and starts no programs
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Persistence.h"

extern char** environ;

namespace engine {
namespace {
bool LooksLikeIdentifier(const std::string& text) {
    // 32 hex digits are the 128 bits MakeIdentifier writes; a cut-off or edited line fails here
    // and is replaced.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string MakeIdentifier() {
    std::random_device device;
    char buf[33];
    // Each piece is 8 digits and a terminator, which the next piece overwrites: the last starts at
    // 24 and ends with its terminator at buf[32], the 33rd byte.
    for (int i = 0; i < 4; ++i) std::snprintf(buf + i * 8, 9, "%08x", static_cast<unsigned>(device()));
    return std::string(buf, 32);
}

void OpenWithXdg(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("Not opening a link that is not http(s)");
        return;
    }
#ifdef __EMSCRIPTEN__
    Log::Warning("Cannot open the link here: " + url);
#else
    char program[] = "xdg-open";
    std::string arg = url;
    // The link is a single argument with no shell in between, so characters such as & or ; in it
    // keep their plain meaning.
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Cannot open the link: xdg-open is not available");
        return;
    }
    // xdg-open returns at once; reap it so no zombie remains.
    int status = 0;
    waitpid(pid, &status, 0);
#endif
}
}  // namespace

DataFolderDevice::DataFolderDevice(std::filesystem::path idFile, UrlOpener opener)
    : mIdFile(idFile.empty() ? Paths::DataFolder() / "device-id" : std::move(idFile)),
      mOpener(opener ? std::move(opener) : UrlOpener(OpenWithXdg)) {}

std::string DataFolderDevice::DeviceUniqueIdentifier() {
    if (!mIdentifier.empty()) return mIdentifier;
    {
        std::ifstream in(mIdFile);
        std::string text;
        if (in && std::getline(in, text) && LooksLikeIdentifier(text)) {
            mIdentifier = text;
            return mIdentifier;
        }
    }
    std::error_code ec;
    if (std::filesystem::exists(mIdFile, ec))
        Log::Warning("The device identifier file was unreadable; making a new one");
    // Kept in memory before the write, so a failed write still gives the same answer for the rest
    // of the run.
    mIdentifier = MakeIdentifier();
    // Written to a temporary file and renamed, so a crash leaves no half identifier.
    const std::filesystem::path temp = mIdFile.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << mIdentifier << '\n';
        out.flush();
        if (!out) {
            Log::Error("Cannot write the device identifier file " + mIdFile.string());
            return mIdentifier;  // stable for this run at least
        }
    }
    ::chmod(temp.c_str(), 0600);
    // The temporary file lies in the same folder, so the rename stays on one file system and
    // replaces an old file in one step.
    std::filesystem::rename(temp, mIdFile, ec);
    if (ec)
        Log::Error("Cannot write the device identifier file " + mIdFile.string() + ": " + ec.message());
    else
        Persistence::Written();
    return mIdentifier;
}

std::optional<std::string> DataFolderDevice::AndroidStaticStringField(const std::string&, const std::string&) {
    return std::nullopt;
}

void DataFolderDevice::OpenURL(const std::string& url) { mOpener(url); }

}  // namespace engine
