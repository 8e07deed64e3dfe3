#pragma once
// The engine's frame loop: one live scene, its event system, scheduled calls and
// the inputs the drivers feed. The headless driver and the window both run it;
// tests create one per test (one at a time; the constructor resets Input and Time).
//
// RunFrame(dt), in order:
//   1. game time advances by dt (and the manual Clock with it);
//   2. the main-thread queue is drained (service results);
//   3. input: queued key events apply, queued focus changes reach OnApplicationFocus;
//   4. Start of every component that has not started (active and enabled);
//   5. the event system: first-selected control on the scene's first frame, queued
//      clicks, directional moves (axes, with repeat), submit, back;
//   6. Update of every active, enabled component, in tree order;
//   7. scheduled calls (Invoke, InvokeRepeating) that are due, in game time;
//   8. end of frame: destroyed objects and components go (OnDestroy), then a
//      requested scene load happens.
// SetOrientation turns the canvas between frames: the live scene's layout builder
// runs again for the new canvas on a scene of its own, whose components never
// wake, and the live objects take their places from it (matched by name and by
// order among same-named siblings), so the screen keeps every state it had;
// then each live component hears OnOrientationChanged.
// An exception escaping one of the game's callbacks is logged as an error and the
// frame goes on, so one faulty component cannot stop the game.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/EventSystem.h"
#include "platform/Geometry.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();
    static Application& Require();  // throws std::logic_error without one

    // Loads a scene at once (the app's first screen); false when unknown (logged).
    bool StartScene(const std::string& name);
    void RequestSceneLoad(const std::string& name);
    Scene* ActiveScene() const { return mScene.get(); }
    // Scenes are built for this canvas; a change re-places the live scene at once.
    Orientation GetOrientation() const { return mOrientation; }
    void SetOrientation(Orientation orientation);
    EventSystem& Events() { return mEvents; }

    void RunFrame(double deltaSeconds);

    // Delivered in the next frame.
    void QueueFocus(bool hasFocus);
    void QueueClick(GameObject& control);
    void QueuePointerDown(Vector2 canvasPoint);
    void QueuePointerUp(Vector2 canvasPoint);
    void QueuePointerMove(Vector2 canvasPoint);

    // Closing the window, or Device::Quit through the front end.
    void RequestQuit() { mQuitRequested = true; }
    bool QuitRequested() const { return mQuitRequested; }

    // Raised after a scene was built (name).
    Event<const std::string&> SceneLoaded;

    // Component::Invoke / InvokeRepeating; interval < 0 runs once. Id 0 cancels all.
    int Schedule(Component* owner, std::function<void()> call, double delay, double interval);
    void CancelScheduled(const Component* owner, int id);

private:
    struct Scheduled {
        int id;
        Component* owner;
        std::function<void()> call;
        double due;
        double interval;
        bool cancelled;
    };
    struct PointerEvent {
        int kind;  // 0 move, 1 down, 2 up
        Vector2 at;
    };

    void LoadNow(const std::string& name);
    void Relayout();
    // The live components (active in the tree, enabled, not destroyed) in tree
    // order, rebuilt only after the scene reported a change.
    const std::vector<Component*>& LiveComponents();
    // Whether a component of that list is live now: certain while nothing changed.
    bool StillLive(const Component& c) const;
    void RunStarts();
    void RunUpdates();
    void RunScheduled();
    void RunInputModule();
    void DeliverFocus();

    std::unique_ptr<Scene> mScene;
    EventSystem mEvents;
    std::string mPendingScene;
    std::vector<Scheduled> mScheduled;
    int mLastScheduleId = 0;
    std::vector<bool> mFocusQueue;
    std::vector<GameObject*> mClickQueue;
    std::vector<PointerEvent> mPointerQueue;
    std::vector<Component*> mLive;
    Orientation mOrientation = Orientation::Landscape;
    bool mQuitRequested = false;
};

// Runs one of the game's callbacks, logging what it throws.
void RunGuarded(const std::function<void()>& call);

}  // namespace engine
