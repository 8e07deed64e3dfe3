/*
 * Drives one scene at a time, frame by frame. Input, focus changes, scene requests and timed calls
 * are only recorded when they arrive; RunFrame carries them out in a fixed order: focus, starts,
 * input, updates, timed calls, destruction and last a scene change. Component callbacks run
 * guarded over a cached list of live components, which is rebuilt between phases when the scene
 * reports a change. Turning the screen builds the layout again in a temporary scene and copies the
 * placement onto the running objects, so they keep their state.
 */
#include "platform/Application.h"

#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>

#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Persistence.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace engine {
namespace {
Application* gCurrent = nullptr;
constexpr int kMaxCatchUp = 1000;  // calls of one repeating schedule per frame

// Counts just the children with this name, from 0: among A, B, A, asking for A with n = 1 gives
// the third child.
const GameObject* NthChildNamed(const GameObject& parent, const std::string& name, int n) {
    for (int i = 0; i < parent.ChildCount(); ++i) {
        const GameObject* child = parent.GetChild(i);
        if (child->Name() == name && n-- == 0) return child;
    }
    return nullptr;
}

// Where `from` has the same object (name, and order among siblings of that name),
// `to` takes its rectangle, text size and alignment, and its picture when it is
// the same picture drawn for another size; states (active, texts, faces) stay.
void Place(const GameObject& from, GameObject& to) {
    std::map<std::string, int> seen;
    for (int i = 0; i < to.ChildCount(); ++i) {
        GameObject* child = to.GetChild(i);
        if (child->IsDestroyed()) continue;
        // The counter pairs the first child of a name with the first such match, the second with
        // the second. A child without a match keeps its placement, and so does everything below
        // it.
        const GameObject* match = NthChildNamed(from, child->Name(), seen[child->Name()]++);
        if (!match) continue;
        child->SetRect(match->GetRect());
        if (auto* text = child->GetComponent<Text>())
            if (const auto* made = match->GetComponent<Text>()) {
                text->fontSize = made->fontSize;
                text->alignment = made->alignment;
                text->bold = made->bold;  // a narrow column may set plain type to fit
            }
        if (auto* image = child->GetComponent<Image>())
            if (const auto* made = match->GetComponent<Image>())
                if (image->sprite && made->sprite && image->sprite->name == made->sprite->name) image->sprite = made->sprite;
        Place(*match, *child);
    }
}

// Lists parents before their children. An inactive or destroyed object hides its whole subtree,
// whatever the state of the objects in it.
void Collect(GameObject& o, std::vector<Component*>& out) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    for (const auto& c : o.Components())
        if (c->Enabled() && !c->IsDestroyed()) out.push_back(c.get());
    for (int i = 0; i < o.ChildCount(); ++i) Collect(*o.GetChild(i), out);
}
}  // namespace

// An exception ends just this one call and is logged, so the other components still get their turn
// in the frame.
void RunGuarded(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("Unknown exception");
    }
}

Application::Application() {
    if (gCurrent) throw std::logic_error("only one Application at a time");
    gCurrent = this;
    Input::Reset();
    Time::Reset();
    Audio::Reset();
}

Application::~Application() {
    // The event system lets go of the scene before it is freed. gCurrent is cleared last, so
    // OnDestroy code can still reach the application.
    mEvents.Attach(nullptr);
    mScene.reset();
    gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

Application& Application::Require() {
    if (!gCurrent) throw std::logic_error("no Application is running");
    return *gCurrent;
}

bool Application::StartScene(const std::string& name) {
    if (!SceneManager::IsRegistered(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        return false;
    }
    LoadNow(name);
    return true;
}

// The load waits for the end of the frame, because loading at once would free the component that
// asks for it. A later request in the same frame replaces an earlier one.
void Application::RequestSceneLoad(const std::string& name) { mPendingScene = name; }

void Application::LoadNow(const std::string& name) {
    // Queued clicks point at objects of the old scene and must not outlive it.
    mClickQueue.clear();
    mPointerQueue.clear();
    mEvents.Attach(nullptr);
    mScene.reset();  // OnDestroy of the old scene's components
    mLive.clear();
    mScene = std::make_unique<Scene>(name, mOrientation);
    mEvents.Attach(mScene.get());
    const LayoutBuilder* builder = SceneManager::Builder(name);
    mScene->BeginBuild();
    if (builder) {
        try {
            (*builder)(mScene->Root());
        } catch (const std::exception& e) {
            // A failed builder does not stop the load: the scene goes on with the objects made so
            // far.
            Log::Error("Scene '" + name + "' layout failed: " + e.what());
        }
    }
    mScene->EndBuild();  // Awake and OnEnable, in tree order
    SceneLoaded.Raise(name);
}

void Application::SetOrientation(Orientation orientation) {
    if (orientation == mOrientation) return;
    mOrientation = orientation;
    // Before the first scene the orientation is just remembered; LoadNow hands it to the scene it
    // makes.
    if (mScene) Relayout();
}

void Application::Relayout() {
    mScene->SetOrientation(mOrientation);
    if (const LayoutBuilder* builder = SceneManager::Builder(mScene->Name())) {
        // What the builder tells the event system belongs to the scene it builds.
        GameObject* firstSelected = mEvents.FirstSelectedGameObject();
        // A temporary scene, built for the new orientation only to be measured. EndBuild is not
        // called on it, so its components are not woken.
        Scene made(mScene->Name(), mOrientation);
        made.BeginBuild();
        try {
            (*builder)(made.Root());
            // Inside the try, so a builder that throws leaves the running scene's placement as it
            // was.
            Place(made.Root(), mScene->Root());
        } catch (const std::exception& e) {
            Log::Error("Scene '" + mScene->Name() + "' layout failed: " + e.what());
        }
        mEvents.SetFirstSelectedGameObject(firstSelected);
    }
    // A copy, since a callback may change the tree and cause the cached list to be rebuilt.
    const auto batch = LiveComponents();
    for (Component* c : batch) {
        if (!c->mAwoken || !StillLive(*c)) continue;
        RunGuarded([c] { c->OnOrientationChanged(); });
    }
}

// The reference is to the cache itself, so a later call may change its contents; callers that
// cannot rule this out take a copy.
const std::vector<Component*>& Application::LiveComponents() {
    if (mScene->TakeLiveSetChange()) {
        mLive.clear();
        Collect(mScene->Root(), mLive);
    }
    return mLive;
}

// With no change since the list was built, its members are still live and the component need not
// be asked.
bool Application::StillLive(const Component& c) const { return !mScene->HasLiveSetChanged() || c.IsActiveAndEnabled(); }

void Application::RunStarts() {
    const auto& live = LiveComponents();
    // In most frames nothing is waiting to start, and this avoids copying the list.
    if (std::all_of(live.begin(), live.end(), [](const Component* c) { return c->mStarted; })) return;
    const auto batch = live;  // Start may change the tree
    for (Component* c : batch) {
        if (c->mStarted || !c->mAwoken || !StillLive(*c)) continue;
        // Set before the call, so a Start that throws is not repeated and the component still gets
        // its updates.
        c->mStarted = true;
        RunGuarded([c] { c->Start(); });
    }
}

void Application::RunUpdates() {
    // The list is rebuilt only at the start of a phase, so it stays put while
    // Update changes the tree; the pointers live until the end of the frame.
    const auto& live = LiveComponents();
    for (size_t i = 0; i < live.size(); ++i) {
        Component* c = live[i];
        // Components that came alive this frame start next frame.
        if (!c->mStarted || !StillLive(*c)) continue;
        RunGuarded([c] { c->Update(); });
    }
}

void Application::RunScheduled() {
    const double now = Time::GameTime();
    // Calls added while this runs lie past count and wait for the next frame.
    const size_t count = mScheduled.size();
    for (size_t i = 0; i < count; ++i) {
        for (int n = 0; n < kMaxCatchUp; ++n) {
            Scheduled& s = mScheduled[i];
            if (s.cancelled || s.due > now + 1e-9) break;
            // A negative interval means once. Otherwise the due time moves on by whole intervals,
            // so none are lost: due at 0.1 with interval 0.1, a frame reaching 0.35 runs the call
            // three times.
            if (s.interval < 0)
                s.cancelled = true;
            else
                s.due += s.interval;
            auto call = s.call;  // the call may schedule more (vector may grow)
            RunGuarded(call);
            // An interval of 0 leaves the due time in place and means once a frame; without this
            // it would repeat up to the catch-up limit.
            if (mScheduled[i].interval <= 0) break;
        }
    }
    // Removal waits until here because the loop works by index; cancelling from inside a call only
    // marks the entry.
    std::erase_if(mScheduled, [](const Scheduled& s) { return s.cancelled; });
}

void Application::DeliverFocus() {
    // The queue is emptied first, so a change queued by a callback is delivered next frame.
    // Without a scene the changes are dropped.
    auto queue = std::move(mFocusQueue);
    mFocusQueue.clear();
    for (bool focus : queue) {
        if (!mScene) continue;
        const auto batch = LiveComponents();
        for (Component* c : batch) {
            if (!c->mAwoken || !StillLive(*c)) continue;
            RunGuarded([c, focus] { c->OnApplicationFocus(focus); });
        }
    }
}

void Application::RunInputModule() {
    mEvents.ActivateFirstSelected();
    // Taken out before delivery, so clicks queued by a handler wait for the next frame.
    auto clicks = std::move(mClickQueue);
    mClickQueue.clear();
    for (GameObject* o : clicks) RunGuarded([&] { mEvents.Click(*o); });
    auto pointer = std::move(mPointerQueue);
    mPointerQueue.clear();
    for (const auto& p : pointer) {
        RunGuarded([&] {
            if (p.kind == 0)
                mEvents.PointerMove(p.at);
            else if (p.kind == 1)
                mEvents.PointerDown(p.at);
            else
                mEvents.PointerUp(p.at);
        });
    }
    RunGuarded([&] { mEvents.ProcessMoveInput(); });
    // Space is not a submit key: the table deals and draws with it.
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
        Input::GetKeyDown(KeyCode::JoystickButton0)) {
        RunGuarded([&] { mEvents.Submit(); });
    }
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Backspace) ||
        Input::GetKeyDown(KeyCode::JoystickButton1)) {
        RunGuarded([&] { mEvents.Back(); });
    }
}

void Application::RunFrame(double deltaSeconds) {
    Time::Advance(deltaSeconds);
    Clock::Advance(deltaSeconds);
    MainThread::Drain();
    Input::BeginFrame();
    DeliverFocus();
    if (mScene) {
        RunStarts();
        RunInputModule();
        RunUpdates();
    }
    RunScheduled();
    if (mScene) {
        // Pointers to destroyed objects go before the objects are freed.
        mScene->ProcessDestroys([this] {
            // Clicks queued during this frame stay for the next one, by which time a destroyed
            // target would be freed.
            std::erase_if(mClickQueue, [](GameObject* o) { return o->IsDestroyed(); });
            mEvents.ForgetDestroyed();
        });
    }
    if (!mPendingScene.empty()) {
        // The request is cleared before loading, so one made while the new scene is being built is
        // kept for the next frame.
        const std::string name = std::move(mPendingScene);
        mPendingScene.clear();
        LoadNow(name);
    }
    // Before the frame is shown: what the player sees is on the disk (in the
    // browser just after it; see Persistence).
    static bool flushLater = false;
    // The flag allows one waiting flush at a time, however many frames pass before it runs. It is
    // cleared when the flush begins, so later requests can queue another.
    if (LocalStorage::Current().FlushRequested() && !flushLater) {
        flushLater = true;
        Persistence::Later([] {
            flushLater = false;
            LocalStorage::Current().FlushIfRequested();
        });
    }
}

void Application::QueueFocus(bool hasFocus) { mFocusQueue.push_back(hasFocus); }
void Application::QueueClick(GameObject& control) { mClickQueue.push_back(&control); }
// Kinds are 0 for move, 1 for down and 2 for up, as RunInputModule reads them; one queue keeps
// them in order of arrival.
void Application::QueuePointerDown(Vector2 p) { mPointerQueue.push_back({1, p}); }
void Application::QueuePointerUp(Vector2 p) { mPointerQueue.push_back({2, p}); }
void Application::QueuePointerMove(Vector2 p) { mPointerQueue.push_back({0, p}); }

// A negative delay counts as 0. The returned id, together with the same owner, cancels the call.
int Application::Schedule(Component* owner, std::function<void()> call, double delay, double interval) {
    const int id = ++mLastScheduleId;
    mScheduled.push_back({id, owner, std::move(call), Time::GameTime() + std::max(0.0, delay), interval, false});
    return id;
}

// An id of 0 cancels everything the owner has scheduled.
void Application::CancelScheduled(const Component* owner, int id) {
    for (auto& s : mScheduled)
        if (s.owner == owner && (id == 0 || s.id == id)) s.cancelled = true;
}

}  // namespace engine
