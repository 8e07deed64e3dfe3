#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/FortuneWheel.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "platform/sdl/SdlFrontEnd.h"

using namespace engine;

namespace {
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    const Uint8* p = row + x * 4;
    const Uint32 v = (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
    SDL_FreeSurface(rgba);
    return v;
}
}  // namespace

// Offscreen (the dummy video driver): the window opens, frames draw, and a
// capture saves a PNG of the canvas with what the layout put where.
TEST(SdlSmoke, DummyDriverRunsFramesAndCapturesAPng) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SceneManager::ClearRegistry();
    SceneManager::Register("Smoke", [](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(0, 0, 255));
        ui.AddImage("Red", {100, 100, 200, 100}, Color::RGB(255, 0, 0));
        ui.AddButton("Ok", {600, 300, 200, 80}, "OK \u2660 é");
        auto& wheel = canvas.AddChild("Wheel", {900, 200, 300, 300}).AddComponent<FortuneWheel>();
        wheel.sectors = {{100, false, Color::RGB(0, 255, 0), {}}, {200, false, Color::RGB(255, 255, 0), {}}};
    });
    SdlFrontEnd window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    Application app;
    ASSERT_TRUE(app.StartScene("Smoke"));
    for (int i = 0; i < 3; ++i) {
        app.RunFrame(1.0 / 60);
        window.PumpAndPresent();
    }
    const auto path = std::filesystem::temp_directory_path() / ("vantorel-smoke-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(window.Capture(path.string()), "");
    ASSERT_GT(std::filesystem::file_size(path), 1000u);
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 720);
    EXPECT_EQ(PixelAt(png, 150, 150), 0xFF0000u);
    EXPECT_EQ(PixelAt(png, 20, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(png, 1050, 280), 0x00FF00u);  // the wheel's first sector, right of the pointer
    SDL_FreeSurface(png);
    std::filesystem::remove(path);
    EXPECT_NE(window.Capture("/nonexistent-folder/x.png"), "");
    SceneManager::ClearRegistry();
}
