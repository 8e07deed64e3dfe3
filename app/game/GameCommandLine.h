#pragma once
// The game's command line.

#include <string>

#include "cmdline/CommandLine.h"

struct GameOptions {
    bool headless = false;
    bool verbose = false;
    bool listScenes = false;
    std::string script;
    std::string scene = "MainMenu";
    long long frames = 0;
};

// The game's options on app (styled by cmdline::Style), filling o when parsed.
void DefineGameCommandLine(CLI::App& app, GameOptions& o);
