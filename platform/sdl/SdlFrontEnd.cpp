#include "platform/sdl/SdlFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "cachefile/CacheFile.h"
#include "platform/Application.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/Geometry.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/QuitSignal.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/script/ScriptRunner.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/DeckIndex.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPainter.h"

namespace engine {
namespace {
constexpr float kStickDeadZone = 0.25f;
constexpr Uint64 kNoticeMs = 3500;
// Whole nanoseconds, so a frame lasts 16,666,666 ns.
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);

// Gives false for a key the game has no code for and then leaves `out` unset, so callers use it
// only after true.
bool KeyOf(SDL_Keycode k, KeyCode& out) {
    switch (k) {
        case SDLK_UP: out = KeyCode::UpArrow; return true;
        case SDLK_DOWN: out = KeyCode::DownArrow; return true;
        case SDLK_LEFT: out = KeyCode::LeftArrow; return true;
        case SDLK_RIGHT: out = KeyCode::RightArrow; return true;
        // WASD act as the arrows everywhere (W also draws where the Up key does).
        case SDLK_w: out = KeyCode::UpArrow; return true;
        case SDLK_a: out = KeyCode::LeftArrow; return true;
        case SDLK_s: out = KeyCode::DownArrow; return true;
        case SDLK_d: out = KeyCode::RightArrow; return true;
        case SDLK_RETURN: out = KeyCode::Return; return true;
        case SDLK_KP_ENTER: out = KeyCode::KeypadEnter; return true;
        case SDLK_SPACE: out = KeyCode::Space; return true;
        case SDLK_ESCAPE: out = KeyCode::Escape; return true;
        case SDLK_BACKSPACE: out = KeyCode::Backspace; return true;
        case SDLK_F1: out = KeyCode::F1; return true;
        case SDLK_KP_0:
        case SDLK_KP_1:
        case SDLK_KP_2:
        case SDLK_KP_3:
        case SDLK_KP_4:
        case SDLK_KP_5:
        case SDLK_KP_6:
        case SDLK_KP_7:
        case SDLK_KP_8:
        case SDLK_KP_9:
            // SDL numbers the keypad 1 to 9 in a row with 0 after the 9, so 0 is treated apart.
            // Keypad 3 gives 3 - 1 + 1 = 3 steps past Alpha0.
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k == SDLK_KP_0 ? 0 : k - SDLK_KP_1 + 1));
            return true;
        // SDL codes for keys without a character lie far above 127; the range check keeps the cast
        // to char from turning them into letters.
        default: return k >= 0 && k < 128 && KeyOfChar(static_cast<char>(k), out);
    }
}

// The pad shares the keyboard's key codes, so the D-pad acts as the arrow keys; buttons not listed
// are ignored.
bool PadButtonOf(Uint8 b, KeyCode& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = KeyCode::UpArrow; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = KeyCode::DownArrow; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = KeyCode::LeftArrow; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = KeyCode::RightArrow; return true;
        case SDL_CONTROLLER_BUTTON_A: out = KeyCode::JoystickButton0; return true;
        case SDL_CONTROLLER_BUTTON_B: out = KeyCode::JoystickButton1; return true;
        default: return false;
    }
}

// Without a graphics device GL is drawn by the CPU (Mesa's llvmpipe): a 90 MB
// library at many times the cost of SDL's own software renderer for this canvas.
bool HasGraphicsDevice() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's WebGL
#endif
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

float StickValue(Sint16 raw) {
    // The range of a Sint16 is lopsided: -32768 would come out just below -1 without the clamp.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // Small offsets count as rest: a raw 8000 is about 0.24 and gives 0, while 9000 gives about
    // 0.27. The value is not rescaled, so it jumps from 0 to 0.25 at the edge of the zone.
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}
}  // namespace

// Sees each finger in window fractions, before the renderer turns it into canvas
// fractions and clamps the letterbox bars onto the canvas's edge: a finger put
// down over a bar is dropped, one lifted there is marked (a negative pressure)
// so that its press ends without a click.
int SdlFrontEnd::FingerFilter(void* self, SDL_Event* e) {
    if (e->type != SDL_FINGERDOWN && e->type != SDL_FINGERUP) return 1;
    auto* front = static_cast<SdlFrontEnd*>(self);
    int w = 0, h = 0, cw = 0, ch = 0;
    SDL_GetWindowSize(front->mWindow, &w, &h);
    SDL_RenderGetLogicalSize(front->mRenderer, &cw, &ch);
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return 1;
    const float scale = std::min(static_cast<float>(w) / static_cast<float>(cw),
                                 static_cast<float>(h) / static_cast<float>(ch));
    const float left = (static_cast<float>(w) - static_cast<float>(cw) * scale) / 2;
    const float top = (static_cast<float>(h) - static_cast<float>(ch) * scale) / 2;
    const float x = e->tfinger.x * static_cast<float>(w), y = e->tfinger.y * static_cast<float>(h);
    const bool onCanvas = x >= left - 0.5f && y >= top - 0.5f && x <= static_cast<float>(w) - left + 0.5f &&
                          y <= static_cast<float>(h) - top + 0.5f;
    if (onCanvas) return 1;
    if (e->type == SDL_FINGERDOWN) return 0;
    e->tfinger.pressure = -1;
    return 1;
}

std::filesystem::path SdlFrontEnd::AssetsFolder() { return Paths::AssetsFolder(); }

SdlFrontEnd::SdlFrontEnd() = default;

SdlFrontEnd::~SdlFrontEnd() {
    SDL_EventFilter filter = nullptr;
    void* owner = nullptr;
    if (SDL_GetEventFilter(&filter, &owner) && owner == this) SDL_SetEventFilter(nullptr, nullptr);
    Audio::SetOutput(nullptr);
    mAudio.reset();
    mPainter.reset();
    mCards.reset();
    for (auto& [id, pad] : mPads) SDL_GameControllerClose(pad);
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mSdlUp) SDL_Quit();
}

bool SdlFrontEnd::Open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    mSdlUp = true;
    // Pictures are drawn scaled (the canvas to the window, cards to the tip): smoothly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    mWindow = SDL_CreateWindow("Vantorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!mWindow) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    // SDL_RENDER_DRIVER, when set, chooses.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !HasGraphicsDevice()) {
        // The window's own pixels then, not a GL texture standing in for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!mRenderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(mRenderer, &info);
    Log::Info(std::string("Window: drawing with ") + (info.name ? info.name : "?"));
    SDL_RenderSetLogicalSize(mRenderer, static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight));
    SDL_SetEventFilter(&SdlFrontEnd::FingerFilter, this);
    mCards = std::make_shared<CardArt>(DeckIndex::SystemFolder(), AssetsFolder() / "cards" / "table_back.svg");
    mPainter = std::make_unique<SdlPainter>(mRenderer, AssetsFolder());
    mCards->Hold(true);
    mPainter->UseCards(mCards.get(), false);
    if (!mPainter->HasFont()) Log::Warning("Window: DejaVu Sans not found (install fonts-dejavu-core); no labels");

    mAudio = std::make_unique<SdlAudio>(AssetsFolder());
    SdlAudio* audio = mAudio.get();
    Audio::SetOutput([audio](const AudioClip& clip, float volume) { audio->Play(clip, volume); });
    return true;
}

void SdlFrontEnd::StartSoundAndControllers() {
    mLateStarted = true;
    if (mAfterFirstFrame) std::exchange(mAfterFirstFrame, nullptr)();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Window: no game controller support: ") + SDL_GetError());
    std::string audioError;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !mAudio->Open(audioError)) {
        Log::Warning("Window: no sound (" + (audioError.empty() ? std::string(SDL_GetError()) : audioError) + ")");
        mAudio->Close();
    }
}

void SdlFrontEnd::HandleEvent(const SDL_Event& e, Application& app) {
    KeyCode key;
    switch (e.type) {
        case SDL_QUIT:
            mClosed = true;
            app.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.QueueFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.QueueFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                mRepaint = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: mRepaint = true; break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && KeyOf(e.key.keysym.sym, key)) Input::PressKey(key);
            break;
        case SDL_KEYUP:
            if (KeyOf(e.key.keysym.sym, key)) Input::ReleaseKey(key);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // With a logical size, SDL already gives canvas coordinates.
            app.QueuePointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                app.QueuePointerDown({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            else
                app.QueuePointerUp({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            // With a logical size, SDL already gives fingers as fractions of the
            // canvas (the bars clamped to its edges, hence FingerFilter).
            int w = 0, h = 0;
            SDL_RenderGetLogicalSize(mRenderer, &w, &h);
            const Vector2 at{e.tfinger.x * static_cast<float>(w - 1), e.tfinger.y * static_cast<float>(h - 1)};
            if (e.type == SDL_FINGERDOWN) {
                app.QueuePointerDown(at);
            } else {
                app.QueuePointerUp(e.tfinger.pressure < 0 ? Vector2{-1, -1} : at);
                app.QueuePointerMove({-1, -1});  // a finger leaves no hover behind
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                mPads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                Log::Info(std::string("Window: game controller connected: ") + SDL_GameControllerName(pad));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = mPads.find(e.cdevice.which); it != mPads.end()) {
                SDL_GameControllerClose(it->second);
                mPads.erase(it);
                Input::SetAxisSource("Horizontal", 0);
                Input::SetAxisSource("Vertical", 0);
                mStick = {};
                Log::Info("Window: game controller disconnected");
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (PadButtonOf(e.cbutton.button, key)) Input::PressKey(key);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (PadButtonOf(e.cbutton.button, key)) Input::ReleaseKey(key);
            break;
        default: break;
    }
}

// The left sticks are read, not followed by their events: a pad in the browser
// reports no resting position when it is opened, so SDL takes its first movement
// for that position and sends no event for it (the first push would be lost).
// Only a change is passed on, so a script's axis stays while the pads rest.
void SdlFrontEnd::FollowSticks() {
    if (mPads.empty()) return;
    Vector2 stick{};
    for (auto& [id, pad] : mPads) {
        const float x = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        const float y = -StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));  // down is positive
        if (std::fabs(x) > std::fabs(stick.x)) stick.x = x;
        if (std::fabs(y) > std::fabs(stick.y)) stick.y = y;
    }
    if (stick.x != mStick.x) Input::SetAxisSource("Horizontal", stick.x);
    if (stick.y != mStick.y) Input::SetAxisSource("Vertical", stick.y);
    mStick = stick;
}

Orientation SdlFrontEnd::WindowOrientation() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(mWindow, &w, &h);
    return OrientationOf(w, h);
}

void SdlFrontEnd::FollowOrientation(Application& app) {
    const Orientation want = mPinned.value_or(WindowOrientation());
    app.SetOrientation(want);
    if (want == mShown) return;
    mShown = want;
    const Vector2 size = CanvasSize(want);
    SDL_RenderSetLogicalSize(mRenderer, static_cast<int>(size.x), static_cast<int>(size.y));
    mRepaint = true;
}

void SdlFrontEnd::Present() {
    Application* app = Application::Current();
    if (!app || !app->ActiveScene()) return;
    const bool noticeShown = !mNotice.empty() && SDL_GetTicks64() < mNoticeUntil;
    // A passing notice first; else a problem the player must know of while it lasts.
    if (!mPainter->List(*app->ActiveScene(), noticeShown ? mNotice : Notices::Current()) && !mRepaint) {
        mPainter->Warm();
        mPainter->WarmHidden(*app->ActiveScene());
        return;
    }
    mRepaint = false;
    // The game's first frame is most often the last start's: its pixels kept
    // show it without laying out a label or decoding a picture.
    const std::string kept = mPresented == 0 && !mKeptFile.empty() ? mPainter->Describe() : std::string();
    const bool fromFile = !kept.empty() && mPainter->ShowKept(mKeptFile, kept);
    if (!fromFile) mPainter->Draw();
    SDL_RenderPresent(mRenderer);
    if (++mPresented == 1) Log::Info("Window: first frame shown");
    // Read back once the frame is on screen: the player does not wait for it.
    if (!kept.empty() && !fromFile) mPainter->Keep(mKeptFile, kept);
    if (mPresented == 1) mCards->Hold(false);
}

void SdlFrontEnd::PumpAndPresent() {
    Application* app = Application::Current();
    SDL_Event e;
    // A frame applies its pointer presses before the keys its screens read, so a
    // press that comes after a key waits for the next frame: keys then a click act
    // in that order (a slow frame can gather a quick player's holds and DRAW).
    bool keyed = false;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const bool press = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                           e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP;
        if (keyed && press) break;
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        keyed = keyed || e.type == SDL_KEYDOWN || e.type == SDL_CONTROLLERBUTTONDOWN;
        if (app)
            HandleEvent(e, *app);
        else if (e.type == SDL_QUIT)
            mClosed = true;
        else if (e.type == SDL_WINDOWEVENT)
            mRepaint = true;
    }
    FollowSticks();
    if (Services::HasDevice() && Services::DeviceInfo().QuitRequested()) mClosed = true;
    if (QuitSignal::Received() != 0) mClosed = true;
    if (app) FollowOrientation(*app);
    Present();
    // After the first frame, or the first step when there is nothing to show.
    if (!mLateStarted) StartSoundAndControllers();
}

int SdlFrontEnd::Run(const std::string& first, long long maxFrames) {
#ifdef __EMSCRIPTEN__
    return RunInBrowser(first);
#endif
    if (const std::string folder = cachefile::CacheFile::DefaultFolder(); !folder.empty())
        mKeptFile = folder + "/first-frame-v" + std::to_string(cachefile::CacheFile::kVersion) + ".bin";
    Application app;
    app.SetOrientation(mPinned.value_or(WindowOrientation()));
    if (!app.StartScene(first)) return 1;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last + kFramePeriod;
    long long frame = 0;
    for (; !mClosed && (maxFrames <= 0 || frame < maxFrames); ++frame) {
        const auto now = Clock::now();
        // A long stall (window dragged, machine asleep) counts as a short frame.
        const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
        last = now;
        app.RunFrame(dt);
        PumpAndPresent();
        // Some renderers claim vsync and do not wait, and a frame not presented
        // waits for nothing: the loop keeps its own 60 Hz.
        const auto done = Clock::now();
        if (done < next)
            std::this_thread::sleep_until(next);
        else if (done - next > kFramePeriod)
            next = done;  // far behind: start counting again rather than rush
        next += kFramePeriod;
    }
    Log::Info("Window: " + std::to_string(frame) + " frames, " + std::to_string(mPresented) + " drawn");
    return 0;
}

void SdlFrontEnd::AttachTo(ScriptHooks& hooks) {
    hooks.afterFrame = [this] { PumpAndPresent(); };
    hooks.stopRequested = [this] { return mClosed; };
    hooks.capture = [this](const std::string& path) { return Capture(path); };
    hooks.orientation = [this](std::optional<Orientation> o) { PinOrientation(o); };
}

std::string SdlFrontEnd::Capture(const std::string& path) {
    Application* app = Application::Current();
    if (!app || !app->ActiveScene()) return "nothing to capture: the game is not started";
    const Rect canvas = app->ActiveScene()->Root().GetRect();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(canvas.w), static_cast<int>(canvas.h),
                                                          32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return std::string("capture: ") + SDL_GetError();
    std::string error;
    if (SDL_Renderer* soft = SDL_CreateSoftwareRenderer(surface)) {
        {
            SdlPainter painter(soft, AssetsFolder());
            painter.UseCards(mCards.get(), true);
            painter.Paint(*app->ActiveScene());
            SDL_RenderPresent(soft);
        }
        SDL_DestroyRenderer(soft);
        std::string why;
        if (!SavePng(surface, path, why)) error = "capture: " + why;
    } else {
        error = std::string("capture: ") + SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return error;
}

void SdlFrontEnd::ShowNotice(const std::string& message) {
    // A new notice replaces the one shown and starts its own time: set at 10,000 ms, it stays
    // until 13,500.
    mNotice = message;
    mNoticeUntil = SDL_GetTicks64() + kNoticeMs;
}

}  // namespace engine
