// vantorel-analyze's history command: runs the history program, which alone
// links SQLite, so that the other commands never load it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "HistoryRun.h"

namespace {

// Beside this program in a build, in its private folder when installed.
std::filesystem::path HistoryProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto dir = ec ? std::filesystem::path(".") : self.parent_path();
    for (const auto& candidate :
         {dir / "vantorel-analyze-history", dir / ".." / "libexec" / "vantorel-analyze" / "vantorel-analyze-history"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    throw std::runtime_error("the history program is missing (looked in " + dir.string() + " and " +
                             (dir / ".." / "libexec" / "vantorel-analyze").string() + ")");
}

}  // namespace

int RunHistory(const Invocation& inv, CommandIo& io) {
    const std::string program = HistoryProgram().string();
    std::vector<std::string> args = {program, "history"};
    if (inv.json) args.push_back("--json");
    for (const auto& [name, value] : inv.options) {
        args.push_back("--" + name);
        args.push_back(value);
    }
    if (!inv.cards.empty()) args.push_back("--");
    args.insert(args.end(), inv.cards.begin(), inv.cards.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    io.out.flush();
    ::execv(program.c_str(), argv.data());
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(errno));
}
