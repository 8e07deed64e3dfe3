// Frame cost of the table screen headless: the per-frame work of every live
// component (clock label, input poll, reveal, popups) over the real layout.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Application.h"
#include "platform/BackendClient.h"
#include "platform/Clock.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "player/StartUp.h"
#include "store/StoreLayout.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/GamePlayLayout.h"

namespace {

struct Table {
    Table() {
        engine::Log::RemoveAllSinks();
        engine::Services::Reset();
        engine::MainThread::Reset();
        engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
        engine::Services::SetBackend(std::make_shared<engine::OfflineBackendClient>());
        engine::Clock::Set(engine::MakeLocalTime(2026, 6, 1, 12));
        StartUp::ResetForTests();
        GameState::ResetForTests();
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register(Consts::Scenes::GamePlay, BuildGamePlayLayout);
        engine::SceneManager::Register(Consts::Scenes::Store, BuildStoreLayout);
        app = std::make_unique<engine::Application>();
        app->StartScene("GamePlay");
        app->RunFrame(1.0 / 60);
        app->RunFrame(1.0 / 60);
    }
    GamePlayController& Controller() { return *app->ActiveScene()->Root().GetComponent<GamePlayController>(); }
    std::unique_ptr<engine::Application> app;
};

// A frame of the deal wait: nothing moves but the clock.
void BM_TableIdleFrame(benchmark::State& state) {
    Table t;
    for (auto _ : state) t.app->RunFrame(1.0 / 60);
}
BENCHMARK(BM_TableIdleFrame);

// A whole hand through the controller: deal, reveal, draw of five, reveal, settlement.
void BM_TableHand(benchmark::State& state) {
    Table t;
    GameState::Settings->SetCredit(1e9);
    for (auto _ : state) {
        t.Controller().OnDealClicked();
        while (t.Controller().DrawEngine->IsDrawing()) t.app->RunFrame(0.15);
        t.Controller().Draw();
        while (t.Controller().DrawEngine->IsDrawing()) t.app->RunFrame(0.15);
        t.app->RunFrame(0.15);
    }
}
BENCHMARK(BM_TableHand);

}  // namespace
