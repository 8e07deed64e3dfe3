/*
 * Joins a program's name and version number into one line, adding the commit in brackets only when
 * there is one.
 */
#include "app/Version.h"

#include "VersionCommit.h"

std::string_view BuildVersion::Number() { return VANTOREL_VERSION; }

std::string_view BuildVersion::Commit() { return VANTOREL_GIT_COMMIT; }

std::string BuildVersion::Line(std::string_view program) {
    std::string line = std::string(program) + " " + std::string(Number());
    if (!Commit().empty()) line += " (commit " + std::string(Commit()) + ")";
    return line;
}
