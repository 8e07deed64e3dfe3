#pragma once
// The window: a resizable SDL2 window showing the canvas scaled with letterboxing,
// at vsync: the 1280x720 one while the window is wider than tall, the 720x1280 one
// while it is taller (switched live, the screen keeping its state), unless a
// script pins one. Mouse and touch click (a click also selects); hovering
// highlights. Arrows and WASD feed the axes and the arrow keys, Enter and Space
// submit, Escape and Backspace press the back button; game controllers (plugged in
// at any time): d-pad and left stick to the axes, A submits, B goes back. Sounds go
// to SDL audio. SDL_VIDEODRIVER=dummy runs it offscreen; captures are drawn on a
// software renderer, so they work there too. The loop runs at most 60 frames a
// second whatever the renderer's vsync does, and a frame that looks like the
// last one is neither drawn nor presented.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"

namespace engine {

class Application;
class CardArt;
class SdlAudio;
class SdlPainter;
struct ScriptHooks;

class SdlFrontEnd {
public:
    SdlFrontEnd();
    ~SdlFrontEnd();
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    bool Open(std::string& error);

    // Runs the game from scene `first` until the window closes or the game quits,
    // or after `maxFrames` frames when that is positive. In the browser the page
    // runs the frames (at its own 60 Hz) and this never returns.
    int Run(const std::string& first, long long maxFrames = 0);

    // Work to start once the first frame is shown (it would share the processor
    // and the memory map with the start-up before it).
    void AfterFirstFrame(std::function<void()> start) { mAfterFirstFrame = std::move(start); }

    // The card pictures (and the deck service of the window build).
    const std::shared_ptr<CardArt>& Cards() const { return mCards; }

    // Makes a script runner draw into this window after every frame, stop when it
    // closes, and capture pictures.
    void AttachTo(ScriptHooks& hooks);

    // One step of the window between frames: read events, draw and present if
    // the canvas changed.
    void PumpAndPresent();
    // Frames drawn and presented so far.
    long long FramesPresented() const { return mPresented; }
    // Saves the live scene as a PNG of its canvas (1280x720 or 720x1280); returns an error text.
    std::string Capture(const std::string& path);
    void ShowNotice(const std::string& message);
    bool Closed() const { return mClosed; }
    long long FramesShown() const { return mPresented; }
    SDL_Window* Window() const { return mWindow; }
    // The canvas shown whatever the window's shape, or none to follow the shape.
    void PinOrientation(std::optional<Orientation> orientation) { mPinned = orientation; }

    static std::filesystem::path AssetsFolder();

private:
    int RunInBrowser(const std::string& first);
    void HandleEvent(const SDL_Event& e, Application& app);
    void Present();
    // Sound and game controllers, started once the first frame is up (a pad
    // plugged in before is reported by SDL as it starts; sounds played before
    // wait for the device).
    void StartSoundAndControllers();
    void FollowSticks();
    // Turns the game's canvas and the window's logical size to what it should show.
    void FollowOrientation(Application& app);
    Orientation WindowOrientation() const;
    static int SDLCALL FingerFilter(void* self, SDL_Event* e);

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::shared_ptr<CardArt> mCards;
    std::unique_ptr<SdlPainter> mPainter;
    std::unique_ptr<SdlAudio> mAudio;
    std::map<SDL_JoystickID, SDL_GameController*> mPads;
    Vector2 mStick{};  // the pads' left stick as last passed on
    std::string mNotice;
    Uint64 mNoticeUntil = 0;
    std::optional<Orientation> mPinned;
    std::function<void()> mAfterFirstFrame;
    std::string mKeptFile;  // the game's own loop keeps its first frame there (scripts do not)
    Orientation mShown = Orientation::Landscape;  // the logical size set
    bool mRepaint = true;  // the window needs drawing whatever the canvas shows
    long long mPresented = 0;
    bool mClosed = false;
    bool mSdlUp = false;
    bool mLateStarted = false;
};

}  // namespace engine
