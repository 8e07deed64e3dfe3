// The browser's frame loop: the page calls a frame at each animation frame, and
// control goes back to it in between, so the application lives on the heap
// (the stack of main() is gone once the loop starts).

#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/sdl/SdlFrontEnd.h"

namespace engine {
namespace {
struct BrowserLoop {
    SdlFrontEnd* window = nullptr;
    std::unique_ptr<Application> app;
    double last = 0;
    bool shown = false;
};

void Frame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    const double now = emscripten_get_now();
    // A hidden tab gets no frames: the first one after counts as a short one.
    const double dt = std::min(0.1, (now - loop->last) / 1000.0);
    loop->last = now;
    loop->app->RunFrame(dt);
    loop->window->PumpAndPresent();
    if (!loop->shown && loop->window->FramesShown() > 0) {
        loop->shown = true;
        EM_ASM({ if (Module.vantorelShown) Module.vantorelShown(); });  // the page's hook (web/shell.html)
    }
}
}  // namespace

int SdlFrontEnd::RunInBrowser(const std::string& first) {
    auto* loop = new BrowserLoop{this, std::make_unique<Application>(), emscripten_get_now()};
    if (!loop->app->StartScene(first)) return 1;
    emscripten_set_main_loop_arg(Frame, loop, 0, 1);
    return 0;  // not reached
}

}  // namespace engine
