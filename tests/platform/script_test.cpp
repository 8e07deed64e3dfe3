/*
 * These tests drive the game through text scripts and check what the runner prints, what it
 * reports as errors and what reaches the store. Each test starts from a fixture that registers two
 * small scenes and installs an in-memory store. A script then goes through a runner, whose
 * commands click the real layout and advance frames, and the component in the scene answers by
 * changing its text, the store and the log. Scene registry, store, services and clock are
 * process-wide, so the fixture sets or resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Layout.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/ServiceWorker.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/script/ScriptRunner.h"
#include "platform/script/ScriptServices.h"

using namespace engine;

namespace {
// Gives the scripts something observable for each kind of effect: a text on screen, stored values,
// log lines, a scene change and a quit. The scene builder must set credit before the first click,
// since Add dereferences it unchecked.
struct Menu : Component {
    Text* credit = nullptr;
    int clicks = 0;
    void Start() override { Log::Info("PLIM: menu started"); }
    void Add() {
        // The count is raised before it is shown, so the first click reads "1". It lives in the
        // component and is not loaded from the store, so a newly started scene counts from 0
        // again.
        credit->SetText(std::to_string(++clicks));
        LocalStorage::Current().SetInt("Clicks", clicks);
        LocalStorage::Current().SetFloat("Rate", 0.1f * static_cast<float>(clicks));
        // With an int, a float and a text stored, prefs has one of each type to print. The tab
        // inside the text shows that it comes out escaped and cannot pass for a column separator.
        LocalStorage::Current().SetString("Note", "a\tb");
    }
    void Leave() { SceneManager::LoadScene("Other"); }
    void Quit() {
        // Stored before the quit is requested: the quit test expects this value in the file that
        // quitting writes.
        LocalStorage::Current().SetInt("Quitted", 1);
        Services::DeviceInfo().Quit();
    }
    void OnApplicationFocus(bool f) override { Log::Info(f ? "focus gained" : "focus lost"); }
};

class ScriptTest : public ::testing::Test {
protected:
    // The registry outlives a test, so it is emptied first. A new memory store per test keeps one
    // test's clicks out of another's prefs, until a script names a file with the storage command.
    void SetUp() override {
        SceneManager::ClearRegistry();
        LocalStorage::Install(std::make_shared<MemoryStorage>());
        SceneManager::Register("MainMenu", [](GameObject& canvas) {
            Layout ui(canvas);
            auto& m = canvas.AddComponent<Menu>();
            m.credit = &ui.AddText("CreditText", {0, 0, 200, 40}, "0");
            ui.AddButton("Add", {100, 100, 200, 80}, "ADD", Bind(&m, &Menu::Add));
            ui.AddButton("Leave", {400, 100, 200, 80}, "LEAVE", Bind(&m, &Menu::Leave));
            // Present and active but not pressable, for the refusals of click and tap.
            ui.AddButton("Off", {700, 100, 200, 80}, "OFF").SetInteractable(false);
            Layout hidden = ui.AddPanel("Hidden", {0, 300, 400, 200}, Color::Black());
            hidden.AddButton("HiddenOk", {0, 0, 100, 50}, "OK");
            // Only the panel is switched off. HiddenOk keeps its own active flag, so click must
            // look at its parents to call it inactive, and dump marks the panel alone.
            hidden.Object().SetActive(false);
        });
        SceneManager::Register("Other", [](GameObject& canvas) { Layout(canvas).AddText("Title", {}, "Other"); });
    }
    // Undoes what a test or its script may have changed globally: a fake device, extra scenes
    // whose builders refer to the test's local variables, service fakes that live on the test's
    // stack, and a clock set by the clock command.
    void TearDown() override {
        Services::Reset();
        SceneManager::ClearRegistry();
        ScriptServices::Clear();
        Clock::UseRealClock();
    }
    // Runs a whole script in a new runner and returns its status, 0 for success and 1 for a failed
    // command. Both streams are emptied first, so expectations see the last run only. A started
    // game does not carry over to the next call, but the registered scenes do.
    int Run(const std::string& script) {
        out.str({});
        err.str({});
        std::istringstream in(script);
        ScriptRunner runner(out, err);
        return runner.Run(in);
    }
    std::ostringstream out, err;
};
}  // namespace

TEST_F(ScriptTest, ARoundTripDrivesTheRealLayoutAndPrintsWhatItSees) {
    const int status = Run(R"(# a comment line
clock 2026-03-31T23:59:59
start
click Add      # trailing comment
click Add
expect CreditText "2"
text Add
prefs
focus lost
log
wait 1.5 0.5
click Leave
text Title
)");
    EXPECT_EQ(status, 0) << err.str();
    // The lines follow the order of the commands. prefs sorts by key, which puts Note before Rate
    // although Add stores Rate first, and two clicks make the rate 0.1 * 2 = 0.2. The log holds
    // the menu's start as well as the lost focus.
    EXPECT_EQ(out.str(),
              "ADD\n"
              "Clicks\tint\t2\n"
              "Note\ttext\ta\\tb\n"
              "Rate\tfloat\t0.2\n"
              "info: PLIM: menu started\n"
              "info: focus lost\n"
              "Other\n");
    // The clock moved with game time: four one-frame commands of 1/60 s and 1.5 s of waiting.
    EXPECT_EQ(Clock::Now(), MakeLocalTime(2026, 4, 1, 0, 0, 0, 566));
}

TEST_F(ScriptTest, FailingCommandsNameTheLineAndTheReason) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"start\nclick Nope\n", "error: line 2: no object named \"Nope\"\n"},
        {"start\nclick Off\n", "error: line 2: button \"Off\" is not interactable\n"},
        {"start\n\nclick HiddenOk\n", "error: line 3: button \"HiddenOk\" is inactive\n"},
        {"start\nclick CreditText\n", "error: line 2: \"CreditText\" is not a button\n"},
        {"start\nexpect CreditText \"5\"\n", "error: line 2: \"CreditText\" reads \"0\", expected \"5\"\n"},
        {"click Add\n", "error: line 1: the game is not started (use start first)\n"},
        {"start Nowhere\n", "error: line 1: no scene named \"Nowhere\" (known: MainMenu, Other)\n"},
        {"clock 2026-02-30T10:00:00\n", "error: line 1: usage: clock YYYY-MM-DDTHH:MM:SS\n"},
        {"start\nframes -1\n", "error: line 2: usage: frames N [DT]\n"},
        {"start\nkey sideways\n", "error: line 2: usage: key up|down|left|right|submit|back|space|f1|LETTER|DIGIT\n"},
        {"start\nkey ?\n", "error: line 2: usage: key up|down|left|right|submit|back|space|f1|LETTER|DIGIT\n"},
        {"text \"unterminated\n", "error: line 1: unterminated quote\n"},
        {"service nothing x=1\n", "error: line 1: no service named \"nothing\" (known: none)\n"},
        {"capture a.png\n", "error: line 1: capture needs the window (run without --headless)\n"},
        {"orientation sideways\n", "error: line 1: usage: orientation landscape|portrait|window\n"},
        {"orientation window\n", "error: line 1: orientation window needs the window (run without --headless)\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), 1) << c.script;
        EXPECT_EQ(err.str(), c.error) << c.script;
    }
}

// Chosen before start, the first screen is built upright; chosen later, the live
// screen turns and keeps what it shows.
TEST_F(ScriptTest, OrientationChoosesTheCanvasBeforeAndAfterStart) {
    // Commands go to one runner directly, because the test looks at the live scene between them.
    // Execute returns the error text, or an empty string when the command succeeded.
    ScriptRunner runner(out, err);
    ASSERT_EQ(runner.Execute("orientation portrait"), "");
    ASSERT_EQ(runner.Execute("start"), "");
    EXPECT_EQ(runner.App()->ActiveScene()->Root().GetRect().h, 1280);
    ASSERT_EQ(runner.Execute("click Add"), "");
    ASSERT_EQ(runner.Execute("orientation landscape"), "");
    EXPECT_EQ(runner.App()->ActiveScene()->Root().GetRect().w, 1280);
    // The click made upright still counts after the turn: a scene rebuilt from its builder would
    // read "0".
    EXPECT_EQ(runner.Execute("expect CreditText \"1\""), "");
}

TEST_F(ScriptTest, KeysOfLettersAndDigitsReachTheFrame) {
    struct Keys : Component {
        std::string seen;
        void Update() override {
            const std::pair<KeyCode, const char*> keys[] = {
                {KeyCode::Alpha3, "3"}, {KeyCode::H, "h"}, {KeyCode::F1, "F1"}, {KeyCode::Space, "space"}};
            // GetKeyDown holds only for the frame in which a key goes down, so each key command
            // gives exactly one log line. A key that stayed down for a second frame would show up
            // as a repeated line.
            for (auto [key, name] : keys)
                if (Input::GetKeyDown(key)) Log::Info("key " + std::string(name));
        }
    };
    SceneManager::Register("Keys", [](GameObject& canvas) { canvas.AddComponent<Keys>(); });
    // The letter is given as a capital here and still arrives as KeyCode::H.
    EXPECT_EQ(Run("start Keys\nkey 3\nkey H\nkey f1\nkey space\nlog\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "info: key 3\ninfo: key h\ninfo: key F1\ninfo: key space\n");
}

TEST_F(ScriptTest, TheGameAddsItsOwnCommands) {
    ScriptHooks hooks;
    // The hook has three answers: nullopt leaves the word to the runner, an empty string means
    // done, and other text is the error to report. "nothing" gets nullopt and then fails in the
    // runner, as no game has been started.
    hooks.gameCommand = [](std::span<const std::string> w, std::ostream& o) -> std::optional<std::string> {
        if (w[0] != "hello") return std::nullopt;
        if (w.size() != 2) return std::string("usage: hello NAME");
        o << "hello " << w[1] << "\n";
        return std::string{};
    };
    std::istringstream in("hello you\ntry hello\nnothing\n");
    ScriptRunner runner(out, err, hooks);
    EXPECT_EQ(runner.Run(in), 1);
    EXPECT_EQ(out.str(), "hello you\nerror: usage: hello NAME\n");
    EXPECT_EQ(err.str(), "error: line 3: the game is not started (use start first)\n");
}

// A tried command's error goes to the normal output, without a line number, and leaves the status
// at 0. The click after it still has to take effect.
TEST_F(ScriptTest, TryReportsTheErrorAndGoesOn) {
    EXPECT_EQ(Run("start\ntry click Off\nclick Add\nexpect CreditText \"1\"\n"), 0);
    EXPECT_EQ(out.str(), "error: button \"Off\" is not interactable\n");
}

// settle waits in real time for the answers of real services, and names what
// is still waiting when its time runs out.
TEST_F(ScriptTest, SettleWaitsForRequestsInFlightAndNamesThoseLeft) {
    // The list of open requests is global, so requests left by other tests would otherwise be
    // named in the message below.
    InFlight::ResetForTests();
    const auto login = InFlight::Begin("backend login");
    // The request is still open here, so settle must give up after its 0.05 s.
    EXPECT_EQ(Run("start\ntry settle 0.05\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "error: settle: no answer after 0.05 s to backend login\n");
    // An answer that arrives on a later frame ends the wait.
    MainThread::Post([login] { InFlight::End(login); });
    EXPECT_EQ(Run("start\nsettle 5\n"), 0) << err.str();
    EXPECT_TRUE(InFlight::Names().empty());
    EXPECT_EQ(Run("settle 61\n"), 1);
}

TEST_F(ScriptTest, TapTouchesThroughWhateverCoversTheSpot) {
    int under = 0, over = 0;
    // Shade spans x 0 to 320 and is added after Under, which spans 100 to 300, so it lies on top
    // of it. Beside starts at 400, clear of the shade, and fails only because it cannot be
    // pressed.
    SceneManager::Register("Covered", [&](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddButton("Under", {100, 100, 200, 80}, "UNDER", [&] { ++under; });
        ui.AddButton("Beside", {400, 100, 200, 80}, "BESIDE").SetInteractable(false);
        Layout shade = ui.AddPanel("Shade", {0, 0, 320, 720}, Color::Black());
        shade.AddButton("Over", {0, 400, 200, 80}, "OVER", [&] { ++over; });
    });
    EXPECT_EQ(Run("start Covered\ntry tap Under\ntry tap Beside\ntap Over\ntap Shade\n"), 1);
    EXPECT_EQ(out.str(),
              "error: the touch on \"Under\" reached no control that can be pressed\n"
              "error: the touch on \"Beside\" reached no control that can be pressed\n");
    EXPECT_EQ(err.str(), "error: line 5: the touch on \"Shade\" reached no control that can be pressed\n");
    // A touch on a covered button must not reach the button underneath, while one on a child of
    // the cover must.
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
    // start without a name still opens MainMenu although Covered is registered too. For an unknown
    // name tap asks for an active object, where click says "no object named".
    EXPECT_EQ(Run("start\ntap Add\nexpect CreditText \"1\"\ntap Nope\n"), 1);
    EXPECT_EQ(err.str(), "error: line 4: no active object named \"Nope\"\n");
}

TEST_F(ScriptTest, ALongLineOfTryWordsRunsItsCommandOnce) {
    // Each level once copied the rest of the line: 100,000 words ran out of memory.
    std::string tries;
    for (int i = 0; i < 100'000; ++i) tries += "try ";
    // Each prefix is 400,000 characters long. The three long lines end in a click before the
    // start, in no command at all, and in a click that must count once: the credit reads "1", not
    // one per try.
    EXPECT_EQ(Run(tries + "click Add\n" + tries + "\nstart\n" + tries + "click Add\nexpect CreditText \"1\"\n"), 0)
        << err.str();
    EXPECT_EQ(out.str(),
              "error: the game is not started (use start first)\n"
              "error: usage: try COMMAND\n");
    EXPECT_EQ(Run("try\n"), 1);
    EXPECT_EQ(err.str(), "error: line 1: usage: try COMMAND\n");
}

TEST_F(ScriptTest, ServiceCommandsReachTheRegisteredFake) {
    // Has the shape that RegisterKeyValueFake works with: Configure takes one key and value at a
    // time, and Calls lists operations with their named fields. The test reads the settings back
    // from this same object, so it must outlive the runs.
    struct Fake {
        std::map<std::string, std::string> set;
        struct Call {
            std::string Operation;
            std::map<std::string, std::string> Fields;
        };
        std::vector<Call> calls{{"login", {{"id", "a\tb"}}}};
        void Configure(const std::string& k, const std::string& v) {
            // The exception's message becomes the script's error, followed by the usage text given
            // at registration.
            if (k == "bad") throw std::invalid_argument("bad key");
            set[k] = v;
        }
        const std::vector<Call>& Calls() const { return calls; }
    } fake;
    ScriptServices::RegisterKeyValueFake("backend", "login=ok|fail:MSG", fake);
    // Quotes may open in the middle of a word: fail:"No network" arrives as the single value
    // fail:No network, without the quotes. The word calls prints the recorded calls instead of
    // setting a key.
    EXPECT_EQ(Run("service backend login=fail:\"No network\" delay=2\nservice backend calls\n"), 0) << err.str();
    EXPECT_EQ(fake.set["login"], "fail:No network");
    EXPECT_EQ(fake.set["delay"], "2");
    EXPECT_EQ(out.str(), "backend\tlogin\tid=a\\tb\n");
    EXPECT_EQ(Run("service backend bad=1\n"), 1);
    EXPECT_EQ(err.str(), "error: line 1: bad key (usage: service backend login=ok|fail:MSG | calls)\n");
}

TEST_F(ScriptTest, DumpShowsFlagsSelectionAndTexts) {
    EXPECT_EQ(Run("start\nclick Add\ndump\n"), 0);
    // Two spaces of indent stand for one level of the tree. A button's label is a child named
    // Text, and the click has left Add selected.
    EXPECT_EQ(out.str(),
              "Canvas\n"
              "  CreditText \"1\"\n"
              "  Add Button interactable selected\n"
              "    Text \"ADD\"\n"
              "  Leave Button interactable\n"
              "    Text \"LEAVE\"\n"
              "  Off Button not-interactable\n"
              "    Text \"OFF\"\n"
              "  Hidden inactive\n"
              "    HiddenOk Button interactable\n"
              "      Text \"OK\"\n");
}

TEST_F(ScriptTest, ARunOnADataFolderLeavesItsWritesForTheNextRun) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("vantorel-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string storage = "storage \"" + (dir / "storage.json").string() + "\"\n";
    ASSERT_EQ(Run(storage + "start\nclick Add\nclick Add\n"), 0) << err.str();
    // This run starts no scene, so what it prints can only come from the file the first run left.
    EXPECT_EQ(Run(storage + "prefs\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "Clicks\tint\t2\nNote\ttext\ta\\tb\nRate\tfloat\t0.2\n");
    // A failing run keeps what the game wrote before the failure too.
    ASSERT_EQ(Run(storage + "start\nclick Add\nclick Nope\n"), 1);
    EXPECT_EQ(Run(storage + "prefs\n"), 0) << err.str();
    // The menu of the failing run counted from 0 again, so its single click replaced the stored 2
    // by 1.
    EXPECT_EQ(out.str(), "Clicks\tint\t1\nNote\ttext\ta\\tb\nRate\tfloat\t0.1\n");
    fs::remove_all(dir);
}

TEST_F(ScriptTest, QuittingWritesTheStoreAtOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vantorel-quit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string storage = "storage \"" + (dir / "storage.json").string() + "\"";
    // The menu's Quit goes to the installed device, here a fake, so the test process goes on.
    Services::SetDevice(std::make_shared<FakeDevice>());
    SceneManager::Register("Quitting", [](GameObject& canvas) {
        Layout ui(canvas);
        auto& m = canvas.AddComponent<Menu>();
        m.credit = &ui.AddText("CreditText", {0, 0, 200, 40}, "0");
        ui.AddButton("Add", {100, 100, 200, 80}, "ADD", Bind(&m, &Menu::Add));
        ui.AddButton("Quit", {400, 100, 200, 80}, "QUIT", Bind(&m, &Menu::Quit));
    });
    ScriptRunner running(out, err);
    // The click after the quit raises the count to 2 in the running game. The file must still say
    // 1, which shows that the quit wrote it and not the end of the run.
    for (const auto* line : {storage.c_str(), "start Quitting", "click Add", "click Quit", "click Add"})
        ASSERT_EQ(running.Execute(line), "") << line;
    // Read by a second run while the first one goes on: the store as it was at the quit.
    EXPECT_EQ(Run(storage + "\nprefs\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "Clicks\tint\t1\nNote\ttext\ta\\tb\nQuitted\tint\t1\nRate\tfloat\t0.1\n");
    fs::remove_all(dir);
}
