// vantorel: the trainer. In a window by default; `--headless --script FILE` runs
// the same screens with no window, driven by a scenario script.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramOutput.h"
#include "app/Version.h"
#include "app/game/CoachCommands.h"
#include "app/game/GameCommandLine.h"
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
#include "table/HandLedger.h"
#ifdef VANTOREL_HAVE_SDL
#include <SDL.h>
#include "platform/Services.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/SdlFrontEnd.h"
#endif

namespace {

int RunScript(const GameOptions& o, engine::ScriptHooks hooks) {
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
    GameOptions o;
    CLI::App app;
    DefineGameCommandLine(app, o);
    const auto parsed = cmdline::Parse(app, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (parsed.What != cmdline::Parsed::Kind::Run)
        return cmdline::Report(parsed, "vantorel", BuildVersion::Line("vantorel"), std::cout, std::cerr);
    std::string error;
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
    // The coach's exact tables are mapped (or built) while the first screens
    // run; the window's game starts them once its first frame is shown, as they
    // would slow the start-up before it.
    const bool windowGame = !o.headless && o.script.empty();
    if (!windowGame) coach::CoachState::StartTables();
    engine::ScriptHooks hooks;
    hooks.seed = [](std::uint32_t seed) {
        MyExtentions::ThreadSafeRandom::Seed(seed);
        VaultryEngine::Seed(seed);
    };
    hooks.gameCommand = CoachCommands::Run;
    // A script's exact values do not depend on how fast the tables were built.
    hooks.beforeStart = [] {
        coach::CoachState::WaitForTables();
        coach::CoachState::WaitWhenChoosing(true);
    };

    if (o.headless) {
        GameServices::InstallHeadless();
        engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
        const int status = RunScript(o, std::move(hooks));
        GameServices::CancelNetwork();
        LogQuitSignal();
        return status;
    }
#ifdef VANTOREL_HAVE_SDL
    // A second copy on the same data folder would undo the first's progress when it quits.
    engine::DataFolderLock::Result locked = engine::DataFolderLock::Result::Taken;
    std::string lockWhy;
    const auto lock =
        o.script.empty() ? engine::DataFolderLock::Take(engine::Paths::DataFolder(), locked, lockWhy) : nullptr;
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
        GameServices::CancelNetwork();
        LogQuitSignal();
        return status;
    }
    window.AfterFirstFrame([] { coach::CoachState::StartTables(); });
    CoachCommands::UseHistory(engine::Paths::DataFolder() / coach::HistoryDb::kFileName);
    GameServices::InstallWindow([&window](const std::string& message) { window.ShowNotice(message); });
    engine::Services::SetDecks(window.Cards());
    engine::LocalStorage::Install(std::make_shared<engine::FileStorage>(engine::FileStorage::DefaultFile()));
    const int status = window.Run(o.scene, o.frames);
    // Hands left waiting for the coach's tables are judged before the window's process ends.
    HandLedger::Pump(true);
    GameServices::CancelNetwork();
    LogQuitSignal();
    engine::LocalStorage::Current().Flush();
    return status;
#else
    std::cerr << "vantorel: this build has no window; use --headless --script FILE\n";
    return 2;
#endif
}

int main(int argc, char** argv) { return FinishOutput("vantorel", Run(argc, argv)); }
