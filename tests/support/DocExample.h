#pragma once
// The examples that the project's documents show, read from the documents
// themselves so that a test runs exactly what a reader copies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The fenced block after the line "<!-- example: NAME ..." in a file of the
// source tree (path relative to it); empty, with a test failure, when absent.
inline std::string DocExample(const std::string& document, const std::string& name) {
    const auto path = std::filesystem::path(VANTOREL_ASSETS_DIR).parent_path() / document;
    std::ifstream in(path);
    const std::string marker = "<!-- example: " + name + " ";
    std::string line;
    while (std::getline(in, line) && line.rfind(marker, 0) != 0) {}
    if (!in || !std::getline(in, line) || line.rfind("```", 0) != 0) {
        ADD_FAILURE() << "no example \"" << name << "\" followed by a fenced block in " << path;
        return {};
    }
    std::string block;
    while (std::getline(in, line) && line.rfind("```", 0) != 0) block += line + "\n";
    return block;
}
