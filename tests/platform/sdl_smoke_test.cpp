/*
 * Runs the engine end to end without a display: builds a small scene, opens the SDL window, feeds
 * synthetic input and reads pixels back from a saved PNG. Input travels through SDL's event queue,
 * so a pushed event reaches the game when PumpAndPresent collects it, and the click counters are
 * checked after the RunFrame that follows. The same scene serves both halves, which means the
 * rectangles given to the layout also decide the click position and the sampled pixels.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/FortuneWheel.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "platform/sdl/SdlFrontEnd.h"

using namespace engine;

namespace {
int gOkClicks = 0, gRightClicks = 0;

// SDL_PushEvent copies the event into its queue, so a local variable is enough.
void Push(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Converting to RGBA32 fixes the byte order as R, G, B, A whatever format the PNG loaded with.
// Rows are stepped by pitch because a surface may pad them. Alpha is dropped: bytes FF 00 00 FF
// give 0xFF0000.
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
    // SDL reads the driver names when it initialises, so they must be set before the window opens.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SceneManager::ClearRegistry();
    SceneManager::Register("Smoke", [](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(0, 0, 255));
        ui.AddImage("Red", {100, 100, 200, 100}, Color::RGB(255, 0, 0));
        ui.AddButton("Ok", {600, 300, 200, 80}, "OK \u2660 é", [] { ++gOkClicks; });
        ui.AddButton("Right", {900, 600, 200, 80}, "RIGHT", [] { ++gRightClicks; });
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
    // A mouse click on OK selects and presses it; D (as right) moves on, Enter presses.
    PushMouse(SDL_MOUSEBUTTONDOWN, 700, 340);
    // The point (700, 340) is the centre of the Ok button, whose box is 600 to 800 by 300 to 380.
    PushMouse(SDL_MOUSEBUTTONUP, 700, 340);
    window.PumpAndPresent();
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(gOkClicks, 1);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "Ok");
    Push(SDL_KEYDOWN, SDLK_d);
    Push(SDL_KEYUP, SDLK_d);
    window.PumpAndPresent();
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "Right");
    Push(SDL_KEYDOWN, SDLK_RETURN);
    window.PumpAndPresent();
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(gRightClicks, 1);

    const auto path = std::filesystem::temp_directory_path() / ("vantorel-smoke-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(window.Capture(path.string()), "");
    ASSERT_GT(std::filesystem::file_size(path), 1000u);
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 720);
    // (150, 150) lies inside the red image, while (20, 20) below is covered by the background
    // alone.
    EXPECT_EQ(PixelAt(png, 150, 150), 0xFF0000u);
    EXPECT_EQ(PixelAt(png, 20, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(png, 1050, 280), 0x00FF00u);  // the wheel's first sector, right of the pointer
    SDL_FreeSurface(png);
    std::filesystem::remove(path);
    // Capture reports failure as a non-empty message, here because the folder is missing.
    EXPECT_NE(window.Capture("/nonexistent-folder/x.png"), "");
    SceneManager::ClearRegistry();
}
