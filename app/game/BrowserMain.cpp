// vantorel in the browser: the same screens and services as the window build,
// with the page's stand-ins. The data folder is the page's database (mounted and
// read before main by the page's script), copied back after every save; the
// backend is the page's own server.

#include <emscripten/emscripten.h>

#include <malloc.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/game/CoachCommands.h"
#include "app/game/GameScenes.h"
#include "coach/CoachState.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Persistence.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/Services.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/services/BrowserDevice.h"
#include "platform/services/BrowserShareSheet.h"
#include "platform/services/DataFolderDevice.h"
#include "platform/services/FacebookStandIn.h"
#include "platform/services/FileStorage.h"
#include "platform/services/RemoteBackend.h"
#include "platform/services/HttpCloudService.h"
#include "platform/services/ServerConnection.h"
#include "platform/services/TestStorePurchasing.h"

using namespace engine;

namespace {
// Copies the data folder to the page's database just after the current frame
// (saves asked for in one frame are one); a save asked for while one is under
// way runs after it (see web/pre.js).
void SaveDataFolder() {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vantorelSaveSoon(); });
}

// The log's lines reach the page's console from a thread of their own: a line
// printed from the page's thread costs about as much as a whole frame may, and
// the order of the lines is kept. The thread looks for lines every few
// milliseconds, as waking it would cost the page's thread a millisecond.
class ConsoleWriter {
public:
    ConsoleWriter() : mThread([this] { Run(); }) {}

    void Add(LogLevel level, const std::string& text) {
        std::string line = "[" + std::string(LogLevelName(level)) + "] " + text;
        std::lock_guard lock(mMutex);
        mLines.push_back(std::move(line));
    }

private:
    void Run() {
        for (;;) {
            std::this_thread::sleep_for(kEvery);
            std::vector<std::string> lines;
            {
                std::lock_guard lock(mMutex);
                lines.swap(mLines);
            }
            for (const std::string& line : lines) EM_ASM({ console.log(UTF8ToString($0)); }, line.c_str());
        }
    }

    static constexpr std::chrono::milliseconds kEvery{10};
    std::mutex mMutex;
    std::vector<std::string> mLines;
    std::thread mThread;  // last: it starts once the rest is built
};

// Writes to the data folder during play (Persistence::Later) run after the
// frame, each in a task of its own, so the page may show a frame between them.
std::deque<Persistence::Work>& LaterWork() {
    static std::deque<Persistence::Work> work;
    return work;
}

void RunLaterWork(void*) {
    auto& queue = LaterWork();
    if (queue.empty()) return;
    const Persistence::Work work = std::move(queue.front());
    queue.pop_front();
    if (!queue.empty()) emscripten_async_call(RunLaterWork, nullptr, 0);
    RunGuarded(work);
}

void DeferWork(Persistence::Work work) {
    LaterWork().push_back(std::move(work));
    if (LaterWork().size() == 1) emscripten_async_call(RunLaterWork, nullptr, 0);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vantorel_flush() {
    // The page is being hidden or left: the writes still waiting run, and what
    // is in memory goes to the data folder now.
    while (!LaterWork().empty()) RunLaterWork(nullptr);
    LocalStorage::Current().Flush();
}

// The bytes the game holds on its heap (read by bench/web/frame_time.mjs).
extern "C" EMSCRIPTEN_KEEPALIVE size_t vantorel_heap_in_use() { return mallinfo().uordblks; }

// For the page's own tests (read-only): the live screen's name and canvas, and
// its first active object of that name in canvas pixels with its text, as
// JSON; "object" is null when the screen shows none. Called between frames.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantorel_object(const char* name) {
    static std::string answer;
    nlohmann::json out{{"screen", SceneManager::ActiveSceneName()}, {"object", nullptr}};
    Application* app = Application::Current();
    if (Scene* scene = app ? app->ActiveScene() : nullptr) {
        const Rect canvas = scene->Root().GetRect();
        out["canvas"] = {canvas.w, canvas.h};
        if (GameObject* o = name && *name ? scene->FindObject(name, false) : nullptr) {
            const Rect r = o->WorldRect();
            const Text* text = o->GetComponentInChildren<Text>();
            out["object"] = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h},
                             {"text", text ? text->GetText() : std::string()}};
        }
    }
    answer = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

int main() {
    auto* console = new ConsoleWriter;  // lives as long as the page
    Log::AddSink([console](LogLevel level, const std::string& text) { console->Add(level, text); });
    GameScenes::RegisterAll();
    coach::CoachState::StartTables();
    Persistence::SetSaver(SaveDataFolder);
    Persistence::SetDeferrer(DeferWork);

    auto* window = new SdlFrontEnd;  // lives as long as the page
    std::string error;
    if (!window->Open(error)) {
        Log::Error("vantorel: " + error);
        return 1;
    }
    CoachCommands::UseHistory(Paths::DataFolder() / coach::HistoryDb::kFileName);

    // The backend, remote values and analytics are the page's own server; the
    // test store gives unsigned receipts and says it is a test store.
    std::string problem;
    const char* origin = std::getenv("VANTOREL_SERVER");  // the page's origin (web/pre.js)
    if (auto connection = ServerConnection::Create(origin ? origin : "", problem)) {
        Services::SetBackend(std::make_shared<HttpBackendClient>(connection));
        Services::SetCloud(std::make_shared<HttpCloudService>(connection, Paths::DataFolder() / "analytics-queue.jsonl"));
    } else {
        Log::Error("Game server: " + problem);
    }
    Services::SetPurchasing(std::make_shared<TestStorePurchasing>());
    Services::SetDevice(std::make_shared<BrowserDevice>(std::make_shared<DataFolderDevice>()));
    Services::SetShare(std::make_shared<BrowserShareSheet>([window](const std::string& m) { window->ShowNotice(m); }));
    Services::SetFacebook(std::make_shared<FacebookStandIn>());
    Services::SetDecks(window->Cards());
    LocalStorage::Install(std::make_shared<FileStorage>(FileStorage::DefaultFile()));
    return window->Run("MainMenu");
}
