// One headless frame of a 200-object scene (100 buttons with their labels, a
// controller updating a label each frame, a repeating call). Target: <= 0.5 ms CPU.
#include <benchmark/benchmark.h>

#include "platform/Application.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

using namespace engine;

namespace {
// The scene's moving part. The builder must set label before the 60th Update, which is the first
// to use it.
struct Ticker : Component {
    Text* label = nullptr;
    int frames = 0, blinks = 0;
    void Start() override {
        InvokeRepeating([this] { ++blinks; }, 0.5f, 1.0f);
    }
    void Update() override {
        ++frames;
        // The text changes on each 60th frame: frame 60 shows 1, frame 120 shows 2. The frames
        // between leave the label alone.
        if (frames % 60 == 0) label->SetText(std::to_string(frames / 60));
    }
};
// Counts the object itself and, by recursion, its whole subtree, so a lone object gives 1.
int CountObjects(const GameObject& o) {
    int n = 1;
    for (const GameObject* c : o.Children()) n += CountObjects(*c);
    return n;
}
}  // namespace

static void BM_Frame200Objects(benchmark::State& state) {
    SceneManager::Register("Bench", [](GameObject& canvas) {
        Layout ui(canvas);
        auto& t = canvas.AddComponent<Ticker>();
        // Ten buttons a row: button 37 is in column 7 of row 3, at x 840 and y 210.
        for (int i = 0; i < 99; ++i) {
            ui.AddButton("B" + std::to_string(i),
                         {static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 70, 110, 60}, "Button", [] {});
        }
        t.label = &ui.AddText("Clock", {0, 690, 200, 30}, "0");
    });
    Application app;
    app.StartScene("Bench");
    // One frame runs untimed, so work done once at the start stays out of the figure.
    app.RunFrame(1.0 / 60);
    for (auto _ : state) app.RunFrame(1.0 / 60);
    state.counters["objects"] = CountObjects(app.ActiveScene()->Root());
}
BENCHMARK(BM_Frame200Objects)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
