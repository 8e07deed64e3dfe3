// vantorel: the trainer. In a window by default; `--headless --script FILE` runs
// the same screens with no window, driven by a scenario script.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/ProgramOutput.h"
#include "app/Version.h"
#include "app/game/CoachCommands.h"
#include "app/game/GameScenes.h"
#include "app/game/GameServices.h"
#include "backend/VaultryEngine.h"
#include "cardlogic/MyExtentions.h"
#include "coach/CoachState.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/QuitSignal.h"
#include "platform/SceneManager.h"
#include "platform/script/ScriptRunner.h"
#include "platform/services/DataFolderLock.h"
#include "platform/services/FileStorage.h"
#include "table/CardPictures.h"
#ifdef VANTOREL_HAVE_SDL
#include "platform/Services.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/SdlFrontEnd.h"
#include <SDL.h>
#endif

namespace {
const char* kUsage =
    "usage: vantorel [--headless] [--script FILE|-] [--scene NAME] [--verbose]\n"
    "  --headless       no window (needs --script); storage in memory unless the script says otherwise\n"
    "  --script FILE    run a scenario script (- reads standard input); see docs/SCRIPTING.md\n"
    "  --scene NAME     the first screen when no script runs (default MainMenu)\n"
    "  --verbose        copy the log to standard error\n"
    "  --frames N       quit the window after N frames (start-up and idle measurements)\n"
    "  --list-scenes    print the screens' names, one a line\n"
    "  --help           show this help\n"
    "  --version        print the version\n";

struct Options {
    bool headless = false;
    bool verbose = false;
    bool listScenes = false;
    std::string script;
    std::string scene = "MainMenu";
    long long frames = 0;
    bool help = false;
    bool version = false;
};

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--list-scenes")
            o.listScenes = true;
        else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--frames") {
            std::string n;
            if (!value(n)) return false;
            try {
                o.frames = std::stoll(n);
            } catch (const std::exception&) {
                o.frames = 0;
            }
            if (o.frames <= 0) {
                error = "--frames needs a positive number";
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.headless && o.script.empty() && !o.help && !o.version) {
        error = "--headless needs --script FILE";
        return false;
    }
    return true;
}

int RunScript(const Options& o, engine::ScriptHooks hooks) {
    // A quit signal ends the script as a closed window does (the store is flushed).
    auto stop = std::move(hooks.stopRequested);
    hooks.stopRequested = [stop = std::move(stop)] { return engine::QuitSignal::Received() != 0 || (stop && stop()); };
    engine::ScriptRunner runner(std::cout, std::cerr, std::move(hooks));
    if (o.script == "-") return runner.Run(std::cin);
    std::ifstream in(o.script);
    if (!in) {
        std::cerr << "vantorel: cannot open script " << o.script << "\n";
        return 2;
    }
    return runner.Run(in);
}
void LogQuitSignal() {
    if (const int signal = engine::QuitSignal::Received())
        engine::Log::Info(std::string("Quit on ") + engine::QuitSignal::Name(signal));
}
}  // namespace

int Run(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::cerr << "vantorel: " << error << "\n" << kUsage;
        return 2;
    }
    if (o.help) {
        std::cout << kUsage;
        return 0;
    }
    if (o.version) {
        std::cout << BuildVersion::Line("vantorel") << "\n";
        return 0;
    }
    engine::QuitSignal::Install();
    if (o.verbose || !o.headless) {
        engine::Log::AddSink([](engine::LogLevel level, const std::string& text) {
            std::cerr << "[" << engine::LogLevelName(level) << "] " << text << "\n";
        });
    }
    GameScenes::RegisterAll();
    if (o.listScenes) {
        for (const auto& name : engine::SceneManager::RegisteredNames()) std::cout << name << "\n";
        return 0;
    }
    // The coach's exact tables are built while the first screens run.
    coach::CoachState::StartTables();
    engine::ScriptHooks hooks;
    hooks.seed = [](std::uint32_t seed) {
        MyExtentions::ThreadSafeRandom::Seed(seed);
        VaultryEngine::Seed(seed);
    };
    hooks.gameCommand = CoachCommands::Run;
    // A script's exact values do not depend on how fast the tables were built.
    hooks.beforeStart = [] { coach::CoachState::WaitForTables(); };

    if (o.headless) {
        GameServices::InstallHeadless();
        engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
        const int status = RunScript(o, std::move(hooks));
        LogQuitSignal();
        return status;
    }
#ifdef VANTOREL_HAVE_SDL
    // A second copy on the same data folder would undo the first's progress when it quits.
    engine::DataFolderLock::Result locked = engine::DataFolderLock::Result::Taken;
    std::string lockWhy;
    const auto lock = o.script.empty()
                          ? engine::DataFolderLock::Take(engine::Paths::DataFolder(), locked, lockWhy)
                          : nullptr;
    if (locked == engine::DataFolderLock::Result::HeldByAnother) {
        std::cerr << "vantorel: " << lockWhy << "\n";
        // A person who started it from a menu sees no standard error (no dialog on a display-less driver).
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver == nullptr || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0))
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Vantorel",
                                     ("Vantorel is already running: " + lockWhy + ".").c_str(), nullptr);
        return 3;
    }
    if (locked == engine::DataFolderLock::Result::NotLockable) engine::Log::Warning("Data folder: " + lockWhy);
    engine::SdlFrontEnd window;
    if (!window.Open(error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 1;
    }
    engine::Log::Info("Window: assets from " + engine::Paths::AssetsFolder().string());
    if (!o.script.empty()) {
        // Scripts keep their repeatable set-up (fakes, memory storage) in the window
        // too; the cards are the window's.
        GameServices::InstallHeadless();
        engine::Services::SetDecks(window.Cards());
        engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
        window.AttachTo(hooks);
        const int status = RunScript(o, std::move(hooks));
        LogQuitSignal();
        return status;
    }
    CoachCommands::UseHistory(engine::Paths::DataFolder() / coach::HistoryDb::kFileName);
    GameServices::InstallWindow([&window](const std::string& message) { window.ShowNotice(message); });
    engine::Services::SetDecks(window.Cards());
    engine::LocalStorage::Install(std::make_shared<engine::FileStorage>(engine::FileStorage::DefaultFile()));
    const int status = window.Run(o.scene, o.frames);
    LogQuitSignal();
    engine::LocalStorage::Current().Flush();
    return status;
#else
    std::cerr << "vantorel: this build has no window; use --headless --script FILE\n";
    return 2;
#endif
}

int main(int argc, char** argv) { return FinishOutput("vantorel", Run(argc, argv)); }
