/*
 * Turns a folder of card deck packages into a sorted list of decks that can be loaded. Read walks
 * the sub-folders and passes each to ReadOne, which parses the index line by line and fills its
 * output only after the checks have passed. A sub-folder that fails is left out of the list and
 * its reason dropped, so a caller who needs the reason asks ReadOne directly.
 */
#include "platform/sdl/DeckIndex.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace engine {
namespace {
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

std::filesystem::path DeckIndex::SystemFolder() {
    if (const char* dir = std::getenv("VANTOREL_CARDDECKS_DIR"); dir && *dir) return dir;
    return "/usr/share/carddecks";
}

bool DeckIndex::ReadOne(const std::filesystem::path& dir, DeckEntry& out, std::string& error) {
    std::ifstream in(dir / "index.desktop");
    if (!in) {
        error = "no index.desktop";
        return false;
    }
    // Only the deck's own section counts; the untranslated "Name" is the name.
    std::string line, section, name, svg;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            section = line;
            continue;
        }
        if (section != "[KDE Backdeck]") continue;
        // Splits at the first '=', so a value may hold more of them. A translated key such as
        // Name[de] differs from "Name" and is passed over; a repeated key keeps its last value.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key == "Name") name = value;
        if (key == "SVG") svg = value;
    }
    // The file must lie in the deck's own folder.
    if (svg.empty() || svg.find('/') != std::string::npos || svg.find('\\') != std::string::npos || svg == "." ||
        svg == "..") {
        error = svg.empty() ? "index.desktop names no SVG file" : "index.desktop names an SVG file outside its folder";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dir / svg, ec)) {
        error = "the SVG file " + svg + " is missing";
        return false;
    }
    out.id = dir.filename().string();
    out.name = name.empty() ? out.id : name;
    out.svg = dir / svg;
    return true;
}

std::vector<DeckEntry> DeckIndex::Read(const std::filesystem::path& folder) {
    std::vector<DeckEntry> decks;
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be opened ends the loop at once.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        DeckEntry entry;
        std::string error;
        if (ReadOne(it->path(), entry, error)) decks.push_back(std::move(entry));
    }
    // Directory order is unspecified, so the list is sorted; the id settles equal names and keeps
    // the order the same from run to run.
    std::sort(decks.begin(), decks.end(),
              [](const DeckEntry& a, const DeckEntry& b) { return a.name != b.name ? a.name < b.name : a.id < b.id; });
    return decks;
}

}  // namespace engine
