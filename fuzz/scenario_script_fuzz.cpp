// A scenario script run headless through the real screens: no input crashes
// the runner or the game. Lines that would touch files (storage PATH) or run
// for long (more than a few hundred frames in all) are left out.

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game/GameScenes.h"
#include "app/game/GameServices.h"
#include "backend/VaultryEngine.h"
#include "cardlogic/MyExtentions.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/Services.h"
#include "platform/script/ScriptRunner.h"
#include "platform/script/ScriptServices.h"
#include "tests/support/GameStatics.h"

namespace {
constexpr std::size_t kMaxInput = 4096;
constexpr double kFrameBudget = 600;

// Frames a frames or wait command would run, or 0 when it is not one (or will
// be refused by the runner anyway).
double FramesOf(const std::vector<std::string>& w, std::size_t at) {
    if (w.size() <= at || (w[at] != "frames" && w[at] != "wait")) return 0;
    if (w.size() < at + 2) return 0;
    double amount = 0, dt = 1.0 / 60.0;
    if (!engine::ScriptServices::ParseDouble(w[at + 1], amount)) return 0;
    if (w.size() > at + 2 && !engine::ScriptServices::ParseDouble(w[at + 2], dt)) return 0;
    if (w[at] == "frames") return amount;
    return dt > 0 ? std::ceil(amount / dt) : 0;
}

void FreshProcessState() {
    ResetGameStatics();
    engine::Services::Reset();
    engine::ScriptServices::Clear();
    engine::Input::Reset();
    engine::Audio::Reset();
    GameServices::InstallHeadless();
    engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
    engine::Clock::Set(engine::MakeLocalTime(2026, 3, 31, 10, 15, 30));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (GameScenes::RegisterAll(), true);
    (void)registered;
    if (size > kMaxInput) return 0;
    FreshProcessState();

    std::ostringstream out, err;
    engine::ScriptHooks hooks;
    hooks.seed = [](std::uint32_t seed) {
        MyExtentions::ThreadSafeRandom::Seed(seed);
        VaultryEngine::Seed(seed);
    };
    {
        engine::ScriptRunner runner(out, err, std::move(hooks));
        std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
        double frames = 0;
        for (std::string line; std::getline(script, line);) {
            std::string error;
            const auto words = engine::ScriptRunner::Tokenize(line, error);
            std::size_t at = 0;
            while (at < words.size() && words[at] == "try") ++at;
            if (at < words.size() && words[at] == "storage" && (words.size() != at + 2 || words[at + 1] != "memory"))
                continue;
            const double more = FramesOf(words, at);
            if (!(more >= 0) || frames + more > kFrameBudget) continue;
            frames += more;
            if (!runner.Execute(line).empty()) break;
        }
    }
    engine::LocalStorage::Install(nullptr);
    engine::Services::Reset();
    return 0;
}
