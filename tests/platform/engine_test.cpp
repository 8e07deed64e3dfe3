/*
 * Drives the engine through an Application without a window: a test registers a scene by name with
 * a builder function, starts it, and steps it with RunFrame, whose argument is the time that
 * passes. Input is queued beforehand and takes effect in the next frame. Probe components write
 * their callbacks to the shared list gCalls, so order is checked by comparing whole lists. The
 * scene registry and that list outlive a test, so the fixture clears them. Objects belong to the
 * scene; pointers to them hold only until they are destroyed or the scene is replaced.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <string.h>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

using namespace engine;

// Freed memory is zeroed here, so that a read of an object after it was freed
// sees cleared fields rather than its old values and the test notices. (An
// address-sanitizer build finds such reads by itself.)
#if !defined(__SANITIZE_ADDRESS__)
void operator delete(void* p) noexcept {
    // Deleting null is allowed and must do nothing.
    if (p == nullptr) return;
    explicit_bzero(p, malloc_usable_size(p));  // a plain memset before free may be dropped
    std::free(p);
}
// The compiler may call this form when it knows the size; forwarding makes both forms wipe the
// whole block.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif

namespace {
// Shared by all probes, so calls of different objects stand in the order in which they happened.
// Tests clear it just before the step they look at.
std::vector<std::string> gCalls;

// Records each callback as tag and name, such as "a.Start". A copy made by Instantiate keeps the
// tag, so two probes can write the same text.
struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void Update() override { gCalls.push_back(tag + ".Update"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
    void OnApplicationFocus(bool f) override { gCalls.push_back(tag + (f ? ".Focus" : ".Blur")); }
};

// Stands for state outside any scene, which a change of scene must leave as it is.
struct StaticCounter {
    static inline int loads = 0;
};

// Clears the registry on both sides of a test, since builders may capture the test's local
// variables and must not be called after it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        SceneManager::ClearRegistry();
    }
    void TearDown() override { SceneManager::ClearRegistry(); }
    Application app;
    LogCapture log;
};
}  // namespace

TEST_F(EngineTest, LifecycleRunsAwakeAfterTheLayoutThenStartBeforeFirstUpdate) {
    SceneManager::Register("A", [](GameObject& canvas) {
        auto& p = canvas.AddChild("Obj").AddComponent<Probe>("a");
        // Written while the builder still runs; standing before "a.Awake" in the list, it proves
        // that nothing wakes until the whole tree exists.
        gCalls.push_back("built");
        (void)p;
        auto& hidden = canvas.AddChild("Hidden");
        // Switched off before it gets its component, so the probe must stay silent: no call of h
        // appears until the object is shown.
        hidden.SetActive(false);
        hidden.AddComponent<Probe>("h");
    });
    ASSERT_TRUE(app.StartScene("A"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"built", "a.Awake", "a.OnEnable"}));
    gCalls.clear();
    // Two frames show that Start comes once, ahead of the first Update, and is not repeated.
    app.RunFrame(0.1);
    app.RunFrame(0.1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
    gCalls.clear();
    // An inactive object wakes when first activated, and starts in the next frame.
    app.ActiveScene()->FindObject("Hidden")->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
    gCalls.clear();
    // Focus is delivered at the head of the next frame, ahead of Start: h hears of it although it
    // has not started yet.
    app.QueueFocus(false);
    app.RunFrame(0.1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Blur", "h.Blur", "h.Start", "a.Update", "h.Update"}));
}

TEST_F(EngineTest, UpdatesFollowEveryChangeOfTheTreeBetweenAndWithinFrames) {
    // A runs `during` in its first Update after the change; B sits under Group.
    struct Hook : Component {
        std::function<void()> once;
        void Update() override {
            // The function is taken out of the member before it runs, so it runs in one Update
            // only, even though the hook stays on the object.
            if (once) std::exchange(once, nullptr)();
        }
    };
    SceneManager::Register("A", [](GameObject& canvas) {
        auto& a = canvas.AddChild("A");
        // The probe is added before the hook, so "a.Update" is already written when the hook makes
        // its change.
        a.AddComponent<Probe>("a");
        a.AddComponent<Hook>();
        canvas.AddChild("Group").AddChild("B").AddComponent<Probe>("b");
        canvas.AddChild("C").AddComponent<Probe>("c");
        auto& hidden = canvas.AddChild("Hidden");
        hidden.SetActive(false);
        hidden.AddComponent<Probe>("h");
    });
    using Change = std::function<void(Scene&)>;
    auto obj = [](Scene& s, const char* name) { return s.FindObject(name); };
    // Each case makes one change, either between frames or from inside A's Update, and lists the
    // calls of the two frames after it. Updates follow the tree's order, not the order of
    // creation: n, added to B, runs between b and c. Waiting Starts come before the frame's first
    // Update, so an object shown between frames starts at once, while one shown during an Update
    // starts and updates only in the second frame. Switching something off takes effect within the
    // same frame.
    const struct {
        const char* name;
        Change before;  // between frames
        Change during;  // in A's Update
        std::vector<std::string> twoFrames;
    } cases[] = {
        {"nothing", {}, {}, {"a.Update", "b.Update", "c.Update", "a.Update", "b.Update", "c.Update"}},
        {"parent off",
         [&](Scene& s) { obj(s, "Group")->SetActive(false); },
         {},
         {"a.Update", "c.Update", "a.Update", "c.Update"}},
        {"component off",
         [&](Scene& s) { obj(s, "C")->GetComponent<Probe>()->SetEnabled(false); },
         {},
         {"a.Update", "b.Update", "a.Update", "b.Update"}},
        {"destroyed", [&](Scene& s) { Destroy(*obj(s, "A")); }, {}, {"b.Update", "c.Update", "b.Update", "c.Update"}},
        {"reordered",
         [&](Scene& s) { obj(s, "C")->SetAsFirstSibling(); },
         {},
         {"c.Update", "a.Update", "b.Update", "c.Update", "a.Update", "b.Update"}},
        {"moved under an inactive object",
         [&](Scene& s) { obj(s, "C")->SetParent(*obj(s, "Hidden")); },
         {},
         {"a.Update", "b.Update", "a.Update", "b.Update"}},
        {"component added",
         [&](Scene& s) { obj(s, "B")->AddComponent<Probe>("n"); },
         {},
         {"n.Start", "a.Update", "b.Update", "n.Update", "c.Update", "a.Update", "b.Update", "n.Update", "c.Update"}},
        {"object shown",
         [&](Scene& s) { obj(s, "Hidden")->SetActive(true); },
         {},
         {"h.Start", "a.Update", "b.Update", "c.Update", "h.Update", "a.Update", "b.Update", "c.Update", "h.Update"}},
        {"copied",
         [&](Scene& s) { Instantiate(*obj(s, "C"), s.Root()); },
         {},
         {"c.Start", "a.Update", "b.Update", "c.Update", "c.Update", "a.Update", "b.Update", "c.Update", "c.Update"}},
        {"component off in an Update",
         {},
         [&](Scene& s) { obj(s, "C")->GetComponent<Probe>()->SetEnabled(false); },
         {"a.Update", "b.Update", "a.Update", "b.Update"}},
        {"parent off in an Update",
         {},
         [&](Scene& s) { obj(s, "Group")->SetActive(false); },
         {"a.Update", "c.Update", "a.Update", "c.Update"}},
        {"object shown in an Update",
         {},
         [&](Scene& s) { obj(s, "Hidden")->SetActive(true); },
         {"a.Update", "b.Update", "c.Update", "h.Start", "a.Update", "b.Update", "c.Update", "h.Update"}},
    };
    for (const auto& c : cases) {
        // Starting the scene anew undoes the change made by the case before.
        ASSERT_TRUE(app.StartScene("A"));
        // This frame uses up the Starts of the original probes, so a Start seen later belongs to
        // something the change brought in.
        app.RunFrame(0.1);
        Scene& scene = *app.ActiveScene();
        if (c.before) c.before(scene);
        // The function holds references to this round's variables; it runs in the frames just
        // below, while they still exist.
        if (c.during) obj(scene, "A")->GetComponent<Hook>()->once = [&] { c.during(scene); };
        gCalls.clear();
        app.RunFrame(0.1);
        app.RunFrame(0.1);
        // Changes also write calls such as "c.OnDisable", which are not the matter here; only
        // Start and Update are kept.
        std::erase_if(gCalls,
                      [](const std::string& call) { return !call.ends_with("Start") && !call.ends_with("Update"); });
        EXPECT_EQ(gCalls, c.twoFrames) << c.name;
    }
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrameChildrenFirst) {
    SceneManager::Register("A", [](GameObject& canvas) {
        auto& parent = canvas.AddChild("Parent");
        parent.AddComponent<Probe>("parent");
        parent.AddChild("Child").AddComponent<Probe>("child");
    });
    app.StartScene("A");
    app.RunFrame(0.1);
    gCalls.clear();
    GameObject* parent = app.ActiveScene()->FindObject("Parent");
    Destroy(*parent);
    // The object is marked at once but still exists, so the pointer may be used until the next
    // frame has ended.
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_EQ(app.ActiveScene()->FindObject("Child"), nullptr);  // gone from lookups at once
    EXPECT_TRUE(gCalls.empty());
    // Neither probe gets an Update in this frame. The child is taken down completely, disable and
    // destroy, before its parent's turn comes.
    app.RunFrame(0.1);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"child.OnDisable", "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
    EXPECT_EQ(app.ActiveScene()->Root().ChildCount(), 0);
}

TEST_F(EngineTest, ASelectedControlDestroyedWithItsPanelIsForgottenBeforeItIsFreed) {
    SceneManager::Register("A", [](GameObject& canvas) {
        Layout ui(canvas);
        Layout panel = ui.AddPanel("Popup", {0, 0, 400, 300}, Color::White());
        panel.AddButton("Confirm", {10, 10, 100, 40}, "OK", [] {});
        ui.AddButton("Stay", {500, 10, 100, 40}, "Stay", [] {});
    });
    app.StartScene("A");
    app.RunFrame(0.1);
    GameObject* confirm = app.ActiveScene()->FindObject("Confirm");
    ASSERT_NE(confirm, nullptr);
    // Selecting the button makes the event system hold a pointer into the panel that is destroyed
    // next.
    confirm->GetComponent<Button>()->Select();
    ASSERT_EQ(app.Events().CurrentSelectedGameObject(), confirm);
    Destroy(*app.ActiveScene()->FindObject("Popup"));
    // The panel is freed at the end of this frame. As freed memory is wiped by the delete above, a
    // pointer still held would show up in the checks that follow.
    app.RunFrame(0.1);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject(), nullptr);
    app.RunFrame(0.1);  // and the next frame's input handling does not touch it
}

TEST_F(EngineTest, SceneLoadHappensAtTheEndOfTheFrameAndKeepsStaticState) {
    struct Loader : Component {
        void Update() override {
            ++StaticCounter::loads;
            // Only a request: the rest of this Update and the old probe's Update still run, as the
            // expected list shows.
            SceneManager::LoadScene("B");
            gCalls.push_back("after-request");
        }
    };
    StaticCounter::loads = 0;
    SceneManager::Register("A", [](GameObject& canvas) {
        canvas.AddChild("Loader").AddComponent<Loader>();
        canvas.AddChild("Old").AddComponent<Probe>("old");
    });
    SceneManager::Register("B", [](GameObject& canvas) { canvas.AddChild("New").AddComponent<Probe>("new"); });
    app.StartScene("A");
    gCalls.clear();
    app.RunFrame(0.1);
    // The old scene is taken down completely before the new one wakes. The new probe has no Start
    // yet; that belongs to the next frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"old.Start", "after-request", "old.Update", "old.OnDisable",
                                                "old.OnDestroy", "new.Awake", "new.OnEnable"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_EQ(app.ActiveScene()->FindObject("Old"), nullptr);
    // One frame ran in scene A, so the count is 1 and has survived the end of the scene that
    // raised it.
    EXPECT_EQ(StaticCounter::loads, 1);
    // An unknown name is reported in the log and does not throw.
    SceneManager::LoadScene("Nowhere");
    EXPECT_TRUE(log.Contains("Scene 'Nowhere' cannot be loaded: no scene of that name is registered"));
}

TEST_F(EngineTest, InvokeRepeatingRunsFirstAfterTheDelayThenEveryIntervalInGameTime) {
    // Notes the game time of each call, so that the schedule can be compared with exact values.
    struct Ticker : Component {
        std::vector<double> at;
        void Start() override {
            InvokeRepeating([this] { at.push_back(Time::GameTime()); }, 0.5f, 1.0f);
        }
    };
    Ticker* t = nullptr;
    SceneManager::Register("A", [&](GameObject& canvas) { t = &canvas.AddChild("T").AddComponent<Ticker>(); });
    app.StartScene("A");
    app.RunFrame(0.25);  // Start at 0.25: first call due 0.75, then 1.75, 2.75
    // Ten frames of 0.25 lead from 0.25 to 2.75, the last due time, which makes three calls.
    // Quarters are exact in binary, so the times add up without rounding error.
    for (int i = 0; i < 10; ++i) app.RunFrame(0.25);
    ASSERT_EQ(t->at.size(), 3u);
    EXPECT_DOUBLE_EQ(t->at[0], 0.75);
    EXPECT_DOUBLE_EQ(t->at[1], 1.75);
    EXPECT_DOUBLE_EQ(t->at[2], 2.75);
    // Removing the component ends its schedule.
    Destroy(*t);
    // The component goes at the end of this frame, so t must not be used from here on. The next
    // eight frames pass the due times 3.75 and 4.75; a schedule left behind would call into freed
    // memory.
    app.RunFrame(0.25);
    for (int i = 0; i < 8; ++i) app.RunFrame(0.25);
    EXPECT_EQ(app.ActiveScene()->FindObject("T")->GetComponent<Ticker>(), nullptr);
}

TEST_F(EngineTest, ExceptionsInCallbacksAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        // Throws in each frame, and stands before P in the tree, so P's Update shows that the
        // frame carried on behind it.
        void Update() override { throw std::runtime_error("No SoundManager added to the scene!"); }
    };
    SceneManager::Register("A", [](GameObject& canvas) {
        canvas.AddChild("T").AddComponent<Thrower>();
        canvas.AddChild("P").AddComponent<Probe>("p");
    });
    app.StartScene("A");
    app.RunFrame(0.1);
    gCalls.clear();
    app.RunFrame(0.1);
    EXPECT_TRUE(log.Contains("No SoundManager added to the scene!"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Update"}));
}

TEST_F(EngineTest, InstantiateCopiesTheTemplateAndFindSeesInactiveChildren) {
    SceneManager::Register("A", [](GameObject& canvas) {
        Layout ui(canvas);
        Layout list = ui.AddPanel("List", {0, 0, 400, 600}, Color::White());
        // A row is built once as a template and kept inactive; copies of it are what would be
        // shown.
        auto& row = list.AddChild("NumberTemplate", {0, 0, 400, 50});
        row.SetTag("Row");
        Layout(row).AddText("xxx", {0, 0, 100, 50}, "1");
        row.SetActive(false);
    });
    app.StartScene("A");
    Scene& s = *app.ActiveScene();
    GameObject& tmpl = *s.FindObject("NumberTemplate");
    EXPECT_NE(tmpl.FindChild("xxx"), nullptr);  // inactive, still found
    // With false as its second argument the search leaves out inactive objects; by default it sees
    // them, as the line above it relies on.
    EXPECT_EQ(s.FindObject("xxx", false), nullptr);
    GameObject& copy = Instantiate(tmpl, *s.FindObject("List"));
    EXPECT_EQ(copy.Name(), "NumberTemplate(Clone)");
    // The copy takes over the inactive state too, so whoever makes one has to switch it on.
    EXPECT_FALSE(copy.ActiveSelf());
    copy.SetActive(true);
    copy.FindChild("xxx")->GetComponent<Text>()->SetText("2");
    // The copy has components of its own: changing its text leaves the template's "1" alone.
    EXPECT_EQ(tmpl.FindChild("xxx")->GetComponent<Text>()->GetText(), "1");
    ASSERT_EQ(s.FindGameObjectsWithTag("Row").size(), 1u);  // only the active copy
    EXPECT_EQ(s.FindGameObjectWithTag("Row"), &copy);
    EXPECT_EQ(s.Root().Find("List/NumberTemplate(Clone)/xxx"), copy.FindChild("xxx"));
    // With true the template's text and the copy's both count; with false only the copy's does,
    // because the template is inactive.
    EXPECT_EQ(s.FindObject("List")->GetComponentsInChildren<Text>(true).size(), 2u);
    EXPECT_EQ(s.FindObject("List")->GetComponentsInChildren<Text>(false).size(), 1u);
}

// Navigation geometry: a 3x2 grid plus an off-axis button.
TEST_F(EngineTest, AutomaticNavigationPicksTheNearestInteractableControlInTheDirection) {
    SceneManager::Register("A", [](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("A", {100, 100, 100, 50}, "A");
        ui.AddButton("B", {300, 100, 100, 50}, "B");
        ui.AddButton("C", {500, 100, 100, 50}, "C");
        ui.AddButton("D", {100, 300, 100, 50}, "D");
        ui.AddButton("E", {300, 300, 100, 50}, "E");
        ui.AddButton("F", {900, 500, 100, 50}, "F");
    });
    app.StartScene("A");
    Scene& s = *app.ActiveScene();
    auto sel = [&](const char* n) { return s.FindObject(n)->GetComponent<Selectable>(); };
    // Gives the name of the control reached, or "-" for none, so that a case without a target fits
    // the same table.
    auto next = [&](const char* from, MoveDirection d) -> std::string {
        Selectable* n = sel(from)->FindSelectable(d);
        return n ? n->gameObject().Name() : "-";
    };
    // From C the only control further right is F, far below, and it is taken. From E both C and F
    // lie to the right: C is 200 across and 200 up, F 600 across and 200 down, so C wins.
    const struct {
        const char* from;
        MoveDirection dir;
        const char* to;
    } cases[] = {
        {"A", MoveDirection::Right, "B"}, {"B", MoveDirection::Right, "C"}, {"C", MoveDirection::Right, "F"},
        {"A", MoveDirection::Down, "D"},  {"E", MoveDirection::Up, "B"},    {"D", MoveDirection::Right, "E"},
        {"A", MoveDirection::Left, "-"},  {"E", MoveDirection::Right, "C"},
    };
    for (const auto& c : cases) EXPECT_EQ(next(c.from, c.dir), c.to) << c.from << " " << MoveDirectionName(c.dir);
    // Not interactable, disabled or navigation None: skipped.
    sel("B")->SetInteractable(false);
    // B is out, so the search goes past it to the next control in the row.
    EXPECT_EQ(next("A", MoveDirection::Right), "C");
    sel("C")->SetEnabled(false);
    sel("F")->SetNavigation({NavigationMode::None});
    // With C disabled and F closed to navigation, E is what remains to the right: 200 across and
    // 200 down. D stands straight below A and does not count as right.
    EXPECT_EQ(next("A", MoveDirection::Right), "E");
    sel("A")->SetNavigation({NavigationMode::None});
    // A mode of None on the control one starts from stops the move as well, although E could still
    // be reached.
    EXPECT_EQ(next("A", MoveDirection::Right), "-");
}

TEST_F(EngineTest, NavigationDoesNotReachAControlCoveredByAPanel) {
    SceneManager::Register("A", [](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Left", {100, 100, 100, 50}, "L");
        ui.AddButton("Covered", {300, 100, 100, 50}, "C");
        ui.AddButton("Far", {900, 100, 100, 50}, "F");
        // The shade covers x 250 to 650 and y 0 to 400, and so the whole of Covered. It is added
        // after the buttons and therefore lies above them; Far stands outside it.
        Layout shade = ui.AddPanel("Shade", {250, 0, 400, 400}, Color::Black());
        // Positions are relative to the panel: 50, 300 inside the shade is 300, 300 on the canvas.
        shade.AddButton("Ok", {50, 300, 100, 50}, "OK");
    });
    app.StartScene("A");
    app.RunFrame(0.016);
    Scene& s = *app.ActiveScene();
    auto next = [&](const char* from, MoveDirection d) -> std::string {
        Selectable* n = s.FindObject(from)->GetComponent<Selectable>()->FindSelectable(d);
        return n ? n->gameObject().Name() : "-";
    };
    // Ok belongs to the shade and is not covered by it. It is nearer than Far, so it is chosen
    // once Covered is left out.
    EXPECT_EQ(next("Left", MoveDirection::Right), "Ok");
    EXPECT_EQ(next("Ok", MoveDirection::Up), "Left");  // not the nearer one beneath the shade
    s.FindObject("Shade")->SetActive(false);
    // Hiding the shade is enough: no frame has to run before Covered can be reached again.
    EXPECT_EQ(next("Left", MoveDirection::Right), "Covered");
}

TEST_F(EngineTest, KeysMoveTheSelectionFromTheFirstSelectedAndSubmitClicks) {
    int clicks = 0;
    SceneManager::Register("A", [&](GameObject& canvas) {
        Layout ui(canvas);
        auto& a = ui.AddButton("A", {100, 100, 100, 50}, "A");
        ui.AddButton("B", {300, 100, 100, 50}, "B", [&] { ++clicks; });
        // The builder names the control the selection starts from; the first frame then selects
        // it.
        EventSystem::Current()->SetFirstSelectedGameObject(&a.gameObject());
    });
    app.StartScene("A");
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "A");
    // A tap is held until the next RunFrame, which moves the selection once.
    Input::TapKey(KeyCode::RightArrow);
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "B");
    // Return acts on whatever is selected, here B, so its handler runs without a pointer.
    Input::TapKey(KeyCode::Return);
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    // Two taps in a row are two moves; a held axis repeats only after a delay.
    Input::TapKey(KeyCode::LeftArrow);
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "A");
    // The axis moves the selection just as an arrow key does, and acts in the first frame it is
    // pushed.
    Input::SetAxisSource("Horizontal", 1);
    app.RunFrame(1.0 / 60);
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "B");
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(EngineTest, PointerClickHitsTheTopmostControlAndPanelsBlockWhatIsBeneath) {
    int under = 0, top = 0;
    SceneManager::Register("A", [&](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Under", {100, 100, 200, 100}, "U", [&] { ++under; });
        // The popup covers x 150 to 550 and y 50 to 350, the right-hand part of Under included.
        // Its button ends up at 350, 250 on the canvas.
        Layout popup = ui.AddPanel("Popup", {150, 50, 400, 300}, Color::Black());
        popup.AddButton("Ok", {200, 200, 100, 50}, "OK", [&] { ++top; });
    });
    app.StartScene("A");
    app.RunFrame(0.016);
    // Press and release are queued together and handled within one frame, which still counts as a
    // full click.
    auto click = [&](float x, float y) {
        app.QueuePointerDown({x, y});
        app.QueuePointerUp({x, y});
        app.RunFrame(0.016);
    };
    click(120, 120);  // outside the popup
    click(200, 150);  // under the popup panel
    click(360, 260);  // OK, on the label
    // Only the first click reached Under. The second also lies within its bounds, but the popup's
    // panel took it although the panel has no handler.
    EXPECT_EQ(under, 1);
    EXPECT_EQ(top, 1);
    // Clicking a control selects it too, so keys would carry on from there.
    EXPECT_EQ(app.Events().CurrentSelectedGameObject()->Name(), "Ok");
    app.ActiveScene()->FindObject("Popup")->SetActive(false);
    click(200, 150);
    // The same point as before now reaches Under, because an inactive panel no longer blocks.
    EXPECT_EQ(under, 2);
}

TEST_F(EngineTest, BackPressesTheActiveBackButtonOrTheOneSet) {
    std::vector<std::string> pressed;
    SceneManager::Register("A", [&](GameObject& canvas) {
        Layout ui(canvas);
        Layout hidden = ui.AddPanel("Popup", {0, 0, 100, 100}, Color::Black());
        // Has the same name as the screen's button and comes first in the tree, so a search that
        // took inactive objects would press this one.
        hidden.AddButton("BackButton", {0, 0, 50, 50}, "X", [&] { pressed.push_back("popup"); });
        hidden.Object().SetActive(false);
        ui.AddButton("BackButton", {0, 600, 100, 50}, "BACK", [&] { pressed.push_back("screen"); });
        ui.AddButton("Other", {200, 600, 100, 50}, "O", [&] { pressed.push_back("other"); });
    });
    app.StartScene("A");
    // Escape, Backspace and JoystickButton1 all serve as the back key in this test.
    Input::TapKey(KeyCode::Escape);
    app.RunFrame(0.016);
    Input::TapKey(KeyCode::Backspace);
    app.RunFrame(0.016);
    EXPECT_EQ(pressed, (std::vector<std::string>{"screen", "screen"}));
    // A button set this way goes before the one found by name.
    app.Events().SetBackButton(app.ActiveScene()->FindObject("Other")->GetComponent<Button>());
    Input::TapKey(KeyCode::JoystickButton1);
    app.RunFrame(0.016);
    EXPECT_EQ(pressed.back(), "other");
    app.ActiveScene()->FindObject("Other")->GetComponent<Button>()->SetInteractable(false);
    Input::TapKey(KeyCode::Escape);
    app.RunFrame(0.016);
    // The button set cannot be pressed now, and there is no fall-back to the screen's BackButton:
    // the count stays at 3.
    EXPECT_EQ(pressed.size(), 3u);
}

namespace {
// Places a copy of its template itself, and again when the canvas turns.
struct Repeater : Component {
    // Filled in by the builder; it must be set before Start runs, which dereferences it.
    GameObject* templ = nullptr;
    int turns = 0;
    void Start() override { Instantiate(*templ, gameObject()).SetPosition(templ->GetRect().x + 10, 0); }
    void OnOrientationChanged() override {
        ++turns;
        // The template has its new place by the time this is called, so the copy can be put beside
        // it again. The builder knows nothing of copies made in Start, so moving them is the
        // component's task.
        for (GameObject* c : gameObject().Children())
            if (c->Name() == "Item(Clone)") c->SetPosition(templ->GetRect().x + 10, 0);
    }
};
}  // namespace

// Turning the canvas re-places what the builder made, by name and order among
// siblings of a name, without building or waking the screen again: its texts,
// faces, states and the copies its components made stay.
TEST_F(EngineTest, TurningTheCanvasRePlacesTheLiveScreenAndKeepsItsState) {
    int builds = 0;
    SceneManager::Register("A", [&](GameObject& canvas) {
        ++builds;
        Layout ui(canvas);
        // Pick takes the landscape rectangle first and the portrait one second.
        Layout row = ui.AddPanel("Row", ui.Pick({100, 600, 1000, 80}, {20, 900, 680, 300}), Color::White());
        for (int i = 0; i < 2; ++i)  // two siblings of one name
            row.AddText("Cell", ui.Pick({i * 500.0f, 0, 400, 80}, {0, i * 150.0f, 680, 140}), "?",
                        {.fontSize = ui.Portrait() ? 30 : 20, .bold = !ui.Portrait()});
        // Built at the same place for both canvases; what the test follows here is the sprite,
        // which it changes later.
        auto& face = row.AddImage("Face", {0, 0, 10, 10}, MakeSprite("Back", Color::White()));
        (void)face;
        auto& holder = ui.AddChild("Holder", ui.Pick({0, 0, 300, 50}, {0, 0, 700, 50}));
        auto& rep = holder.AddComponent<Repeater>();
        rep.templ = &Layout(holder).AddChild("Item", ui.Pick({5, 0, 10, 10}, {50, 0, 10, 10}));
        rep.templ->SetActive(false);
        holder.AddComponent<Probe>("h");
        // The builder runs again for each turn. The object named first must still be the live Row
        // afterwards, as checked in the loop below, and not the Row of such an extra run.
        if (auto* events = EventSystem::Current()) events->SetFirstSelectedGameObject(&row.Object());
    });
    ASSERT_TRUE(app.StartScene("A"));
    app.RunFrame(0.1);
    Scene& scene = *app.ActiveScene();
    // These pointers are used after both turns, which works only because turning moves the live
    // objects and does not replace them.
    auto cells = scene.FindObjects("Cell");
    ASSERT_EQ(cells.size(), 2u);
    // From here to the hiding of Row the test changes things the builder had set otherwise; a turn
    // that rebuilt them would bring back "?", "Back" and a visible row.
    cells[1]->GetComponent<Text>()->SetText("kept");
    scene.FindObject("Face")->GetComponent<Image>()->sprite = MakeSprite("AH", Color::White());
    scene.FindObject("Row")->SetActive(false);
    GameObject* firstSelected = app.Events().FirstSelectedGameObject();
    // The wake-up and Start calls of the first frame are dropped, so the list stays empty unless a
    // turn adds to it.
    gCalls.clear();

    // The expected places after a turn. copyX is the template's x plus the 10 added by Repeater:
    // 50 + 10 = 60 upright, 5 + 10 = 15 across. The second cell has i = 1, so it is 150 down or
    // 500 across.
    struct Case {
        Orientation to;
        Rect canvas, row, secondCell;
        int fontSize;
        float copyX;
    };
    for (const Case c : {Case{Orientation::Portrait, {0, 0, 720, 1280}, {20, 900, 680, 300}, {0, 150, 680, 140}, 30, 60},
                         Case{Orientation::Landscape, {0, 0, 1280, 720}, {100, 600, 1000, 80}, {500, 0, 400, 80}, 20, 15}}) {
        // Acts at once; the checks below run without a frame in between.
        app.SetOrientation(c.to);
        EXPECT_EQ(app.GetOrientation(), c.to);
        EXPECT_EQ(scene.Root().GetRect().w, c.canvas.w);
        EXPECT_EQ(scene.Root().GetRect().h, c.canvas.h);
        EXPECT_EQ(scene.FindObject("Row")->GetRect().y, c.row.y);
        EXPECT_EQ(scene.FindObject("Row")->GetRect().w, c.row.w);
        EXPECT_EQ(cells[1]->GetRect().y, c.secondCell.y);
        EXPECT_EQ(cells[1]->GetRect().x, c.secondCell.x);
        // Size and weight of the type depend on the canvas and are renewed, while the text itself,
        // changed since the build, is kept.
        EXPECT_EQ(cells[1]->GetComponent<Text>()->fontSize, c.fontSize);
        EXPECT_EQ(cells[1]->GetComponent<Text>()->bold, c.to == Orientation::Landscape);
        EXPECT_EQ(cells[1]->GetComponent<Text>()->GetText(), "kept");
        EXPECT_EQ(scene.FindObject("Face")->GetComponent<Image>()->sprite->name, "AH");
        EXPECT_FALSE(scene.FindObject("Row")->ActiveSelf());
        EXPECT_EQ(scene.FindObject("Holder/Item(Clone)")->GetRect().x, c.copyX);
        EXPECT_EQ(app.Events().FirstSelectedGameObject(), firstSelected);
    }
    // Once for each turn that changed the canvas.
    EXPECT_EQ(scene.FindObject("Holder")->GetComponent<Repeater>()->turns, 2);
    EXPECT_EQ(app.ActiveScene(), &scene);
    EXPECT_EQ(builds, 3);  // once live, once for each canvas's places
    EXPECT_TRUE(gCalls.empty()) << gCalls.front();  // nothing woke, enabled or went again
    app.SetOrientation(Orientation::Landscape);
    EXPECT_EQ(builds, 3);  // the same canvas: nothing to do

    // A scene loaded while upright is built for the upright canvas.
    app.SetOrientation(Orientation::Portrait);
    SceneManager::LoadScene("A");
    // The load waits for the end of a frame, so one has to run before the new scene can be looked
    // at; scene and cells are not to be used after it.
    app.RunFrame(0.1);
    EXPECT_EQ(app.ActiveScene()->Root().GetRect().h, 1280);
    EXPECT_EQ(app.ActiveScene()->FindObject("Row")->GetRect().y, 900);
}
