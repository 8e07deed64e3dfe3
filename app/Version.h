#pragma once
// The one version of every program: the project's number, with the commit when
// the build was made from a git checkout.

#include <string>
#include <string_view>

class BuildVersion {
public:
    static std::string_view Number();  // "0.1"
    static std::string_view Commit();  // "1a2b3c4d5e6f", "…-dirty", or empty
    // The first line of --version: "vantorel 0.1 (commit 1a2b3c4d5e6f)".
    static std::string Line(std::string_view program);
};
