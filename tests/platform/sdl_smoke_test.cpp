#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/FortuneWheel.h"
#include "platform/Input.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlAudio.h"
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

// A finger as SDL reports it: a fraction of the window.
void PushFinger(Uint32 type, float windowFractionX, float windowFractionY) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = windowFractionX;
    e.tfinger.y = windowFractionY;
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
    std::string why;
    SDL_Surface* png = LoadPng(path, why);
    ASSERT_NE(png, nullptr) << why;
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

// Sound, controllers and the game's own late work start after the first frame:
// a pad plugged in before the window opened is found then, and its A button
// reaches the game.
TEST(SdlSmoke, APadPluggedInAtStartIsFoundAfterTheFirstFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the dummy window never has focus
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    SceneManager::ClearRegistry();
    SceneManager::Register("Pad", [](GameObject& canvas) {
        Layout(canvas).AddImage("Background", {0, 0, 1280, 720}, Color::RGB(0, 0, 255));
    });
    {
        SdlFrontEnd window;
        std::string error;
        ASSERT_TRUE(window.Open(error)) << error;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_AUDIO), 0u);
        int lateStarts = 0;
        window.AfterFirstFrame([&lateStarts] { ++lateStarts; });
        Application app;
        ASSERT_TRUE(app.StartScene("Pad"));
        app.RunFrame(1.0 / 60);
        EXPECT_EQ(lateStarts, 0);
        window.PumpAndPresent();
        EXPECT_EQ(window.FramesPresented(), 1);
        EXPECT_EQ(lateStarts, 1);
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        app.RunFrame(1.0 / 60);
        window.PumpAndPresent();  // the pad's arrival
        SDL_Joystick* pad = SDL_JoystickFromInstanceID(id);
        ASSERT_NE(pad, nullptr) << "the window did not open the pad";
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
        window.PumpAndPresent();
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0));
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        window.PumpAndPresent();
        Input::Reset();
        EXPECT_EQ(lateStarts, 1) << "the late work started more than once";
    }
    SDL_JoystickDetachVirtual(index);
    SceneManager::ClearRegistry();
}

// A sound played before the audio device opens is played once it does.
TEST(SdlSmoke, ASoundBeforeTheDeviceOpensIsPlayedWhenItDoes) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        SdlAudio audio(std::filesystem::temp_directory_path());
        const AudioClipPtr click = MakeClip("click", 880, 440, 0.5f);
        audio.Play(*click, 1.0f);
        EXPECT_EQ(audio.Sounding(), 0u);
        std::string error;
        ASSERT_TRUE(audio.Open(error)) << error;
        EXPECT_EQ(audio.Sounding(), 1u);
        audio.Close();
        audio.Play(*click, 1.0f);
        EXPECT_EQ(audio.Sounding(), 0u);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Touch in windows of other shapes than the canvas: a tap lands where it is
// drawn, and a tap in the letterbox bars presses nothing. A window taller than
// wide shows the upright canvas, and turns back when it is wide again.
TEST(SdlSmoke, TouchLandsOnTheCanvasInAnyWindowShape) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int taps = 0, edgeTaps = 0;
    SceneManager::ClearRegistry();
    SceneManager::Register("Touch", [&](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Ok", ui.Pick({740, 400, 80, 60}, {300, 900, 80, 60}), "OK", [&] { ++taps; });
        ui.AddButton("Edge", {0, 0, ui.CanvasSize().x, 30}, "EDGE", [&] { ++edgeTaps; });
    });
    SdlFrontEnd window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    Application app;
    ASSERT_TRUE(app.StartScene("Touch"));
    struct Case {
        int w, h;
        Orientation shown;
    };
    for (const Case c : {Case{900, 800, Orientation::Landscape}, Case{1600, 600, Orientation::Landscape},
                         Case{390, 844, Orientation::Portrait}, Case{700, 900, Orientation::Portrait},
                         Case{1280, 720, Orientation::Landscape}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(window.Window(), c.w, c.h);
        window.PumpAndPresent();
        ASSERT_EQ(app.GetOrientation(), c.shown);
        const Vector2 canvas = CanvasSize(c.shown);
        const float scale = std::min(c.w / canvas.x, c.h / canvas.y);
        const float left = (c.w - canvas.x * scale) / 2, top = (c.h - canvas.y * scale) / 2;
        auto tap = [&](float canvasX, float canvasY) {
            const float fx = (left + canvasX * scale) / c.w, fy = (top + canvasY * scale) / c.h;
            PushFinger(SDL_FINGERDOWN, fx, fy);
            PushFinger(SDL_FINGERUP, fx, fy);
            window.PumpAndPresent();
            app.RunFrame(1.0 / 60);
        };
        taps = edgeTaps = 0;
        const Vector2 ok = app.ActiveScene()->FindObject("Ok")->WorldRect().Center();
        tap(ok.x + 30, ok.y + 20);
        EXPECT_EQ(taps, 1);
        tap(10, 10);
        EXPECT_EQ(edgeTaps, 1);
        // In a bar beside or above the canvas (where there is one).
        if (left >= 2) tap(-left / scale / 2, 10);
        if (top >= 2) tap(canvas.x / 2, -top / scale / 2);
        // Pressed on the canvas, lifted over a bar: no click.
        if (top >= 2) {
            PushFinger(SDL_FINGERDOWN, (left + 10 * scale) / c.w, (top + 10 * scale) / c.h);
            PushFinger(SDL_FINGERUP, (left + 10 * scale) / c.w, top / 2 / c.h);
            window.PumpAndPresent();
            app.RunFrame(1.0 / 60);
        }
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(edgeTaps, 1);
    }
    // A script's choice holds whatever the window's shape.
    window.PinOrientation(Orientation::Portrait);
    window.PumpAndPresent();
    EXPECT_EQ(app.GetOrientation(), Orientation::Portrait);
    window.PinOrientation(std::nullopt);
    window.PumpAndPresent();
    EXPECT_EQ(app.GetOrientation(), Orientation::Landscape);
    SceneManager::ClearRegistry();
}

// Keys are read by the screens' updates, after the frame's pointer presses: keys
// then a click that arrive within one frame still act in that order.
TEST(SdlSmoke, KeysThenAClickInOneFrameActInThatOrder) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct KeyReader : Component {
        std::string* order = nullptr;
        void Update() override {
            for (KeyCode k : {KeyCode::Alpha1, KeyCode::Alpha2})
                if (Input::GetKeyDown(k)) *order += k == KeyCode::Alpha1 ? "1" : "2";
        }
    };
    std::string order;
    SceneManager::ClearRegistry();
    SceneManager::Register("Keys", [&](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Ok", {600, 300, 200, 80}, "OK", [&] { order += "click"; });
        canvas.AddComponent<KeyReader>().order = &order;
    });
    SdlFrontEnd window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    Application app;
    ASSERT_TRUE(app.StartScene("Keys"));
    auto frame = [&] {
        window.PumpAndPresent();
        app.RunFrame(1.0 / 60);
    };
    frame();
    for (SDL_Keycode key : {SDLK_1, SDLK_2}) {
        Push(SDL_KEYDOWN, key);
        Push(SDL_KEYUP, key);
    }
    PushMouse(SDL_MOUSEBUTTONDOWN, 700, 340);
    PushMouse(SDL_MOUSEBUTTONUP, 700, 340);
    frame();
    frame();
    EXPECT_EQ(order, "12click");
    // A click then a key in one frame: in that order too, in that frame.
    order.clear();
    PushMouse(SDL_MOUSEBUTTONDOWN, 700, 340);
    PushMouse(SDL_MOUSEBUTTONUP, 700, 340);
    Push(SDL_KEYDOWN, SDLK_1);
    Push(SDL_KEYUP, SDLK_1);
    frame();
    EXPECT_EQ(order, "click1");
    SceneManager::ClearRegistry();
}

// A game pad (SDL's virtual one, with the standard pad's layout): plugged in it is
// opened, its left stick steers the axes (up positive), its D-pad acts as the
// arrows and A submits; unplugged the axes rest.
TEST(SdlSmoke, GamePadSteersTheAxesAndPresses) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);  // the dummy window never has the focus
    int presses = 0;
    SceneManager::ClearRegistry();
    SceneManager::Register("Pad", [&](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Ok", {600, 300, 200, 80}, "OK", [&] { ++presses; });
    });
    SdlFrontEnd window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    Application app;
    ASSERT_TRUE(app.StartScene("Pad"));
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    auto frame = [&] {
        window.PumpAndPresent();
        app.RunFrame(1.0 / 60);
    };
    frame();
    frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX);  // pushed down
    frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::UpArrow));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_RELEASED);
    frame();
    app.Events().SetSelectedGameObject(app.ActiveScene()->FindObject("Ok"));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    frame();
    EXPECT_EQ(presses, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN);
    frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    SceneManager::ClearRegistry();
}
