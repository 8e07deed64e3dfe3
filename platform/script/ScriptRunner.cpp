/*
 * Runs scenario scripts against the game, one command a line. A line is split by Tokenize and
 * looked up in the ScriptCommands table, and its handler acts on the Application that `start`
 * creates; names not in the table go to the game's own command hook. Commands that give input
 * queue it and then run one frame, so the next line sees the result. Errors travel back as texts,
 * empty meaning success, and the first one ends the script unless `try` catches it. Frames go
 * through RunFrames, which also watches for quit and stop requests.
 */
#include "platform/script/ScriptRunner.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>

#include "decimal/Decimal.h"
#include "platform/Application.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/FortuneWheel.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/Notices.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Selectable.h"
#include "platform/ServiceWorker.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "platform/script/SceneDump.h"
#include "platform/script/ScriptServices.h"
#include "platform/services/FileStorage.h"

namespace engine {
namespace {
constexpr double kDefaultDt = 1.0 / 60.0;
// Upper limit for one `frames` or `wait` command, so a mistyped number is refused instead of
// running for hours.
constexpr long long kMaxFrames = 10'000'000;

// Reads the optional frame time at index `at`; when the word is absent dt is 1/60 s. One frame may
// last at most 3600 s.
bool ParseDt(std::span<const std::string> w, size_t at, double& dt, std::string& error) {
    dt = kDefaultDt;
    if (w.size() <= at) return true;
    if (!ScriptServices::ParseDouble(w[at], dt) || dt <= 0 || dt > 3600) {
        error = "frame time must be a number of seconds above 0, got \"" + w[at] + "\"";
        return false;
    }
    return true;
}

// Takes exactly 19 characters, such as 2024-02-29T08:05:00. `out` is written only on success.
bool ParseClock(const std::string& text, LocalTime& out) {
    int y, mo, d, h, mi, s;
    char t;
    if (text.size() != 19) return false;
    std::istringstream in(text);
    char dash1, dash2, colon1, colon2;
    in >> y >> dash1 >> mo >> dash2 >> d >> t >> h >> colon1 >> mi >> colon2 >> s;
    if (!in || dash1 != '-' || dash2 != '-' || t != 'T' || colon1 != ':' || colon2 != ':') return false;
    // The stream accepts numbers of any width, so the separators must also be at their fixed
    // places: "2024-1-005T10:00:00" has 19 characters and parses, but its character 7 is "0", not
    // "-".
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || mo < 1 || mo > 12 || d < 1) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // Catches days the month doesn't have, such as 30 February, which the simple range tests let
    // through.
    if (!ymd.ok()) return false;
    out = MakeLocalTime(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), h, mi, s);
    return true;
}

// The shortest text that reads back as the same float ("0.1", "100", "1.25").
std::string FormatFloat(float f) {
    return decimal::Shortest(f);
}

// Named keys are tried first; `key` is set only when the result is true.
bool KeyFor(const std::string& name, KeyCode& key) {
    static const std::pair<const char*, KeyCode> keys[] = {{"up", KeyCode::UpArrow},     {"down", KeyCode::DownArrow},
                                                           {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow},
                                                           {"submit", KeyCode::Return},  {"back", KeyCode::Escape},
                                                           {"space", KeyCode::Space},    {"f1", KeyCode::F1}};
    for (auto [n, k] : keys)
        if (name == n) return key = k, true;
    // A letter (either case) or a digit: `key 3`, `key h`.
    return name.size() == 1 && KeyOfChar(name[0], key);
}
}  // namespace

// The streams are kept by reference and must outlive the runner.
ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& err, ScriptHooks hooks)
    : mOut(out), mErr(err), mHooks(std::move(hooks)) {}

ScriptRunner::~ScriptRunner() = default;

// Splits a line into words at blanks. Quotes may begin inside a word and join what they touch: a"b
// c"d is the one word "ab cd". On an error the result is empty and `error` is set, so callers must
// test `error` before taking an empty result for a blank line.
std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Escapes count only inside quotes; outside them a backslash is an ordinary character,
            // so Windows paths need no doubling there.
            if (c == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                if (e == 'n')
                    word += '\n';
                else if (e == 't')
                    word += '\t';
                else if (e == '"' || e == '\\')
                    word += e;
                else {
                    error = std::string("unknown escape \\") + e;
                    return {};
                }
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Set at the opening quote so that "" yields an empty word, which `expect NAME ""`
            // needs.
            inWord = true;
        } else if (c == '#' && !inWord) {
            // A # starts a comment only where a word would begin; a#b stays one word.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // The carriage return counts as a blank, so scripts with Windows line ends work. The
            // clear() below gives the moved-from string a known value again.
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unterminated quote";
        return {};
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Returns 0, or 1 after the first failing line; later lines are then not executed. Line numbers
// start at 1 and count blank and comment lines too.
int ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    int status = 0;
    while (!mStopped && std::getline(script, line)) {
        ++number;
        const std::string error = Execute(line);
        if (!error.empty()) {
            // Flushed first so that the script's output appears before the error when both streams
            // go to the same place.
            mOut.flush();
            mErr << "error: line " << number << ": " << error << "\n";
            status = 1;
            break;
        }
        // Asked after each line as well as after each frame, since many commands run no frame.
        if (mHooks.stopRequested && mHooks.stopRequested()) break;
    }
    // The run is the process's life: what the game wrote must reach the disk, as
    // when the window closes.
    LocalStorage::Current().Flush();
    return status;
}

// Blank and comment lines have no words and succeed here, which also keeps Run(words) from reading
// a first word that isn't there.
std::string ScriptRunner::Execute(const std::string& line) {
    std::string error;
    const auto words = Tokenize(line, error);
    if (!error.empty()) return error;
    if (words.empty()) return {};
    return Run(words);
}

std::string ScriptRunner::NeedApp() const { return mApp ? std::string{} : "the game is not started (use start first)"; }

// The game must be started, since mApp is used unchecked. A stop request after a frame sets
// mStopped, which ends this loop and also the line loop in Run. A stop isn't an error, so the
// result is empty even when fewer frames ran than asked.
std::string ScriptRunner::RunFrames(long long count, double dt) {
    for (long long i = 0; i < count && !mStopped; ++i) {
        mApp->RunFrame(dt);
        FlushOnQuit();
        if (mHooks.afterFrame) mHooks.afterFrame();
        if (mHooks.stopRequested && mHooks.stopRequested()) mStopped = true;
    }
    return {};
}

void ScriptRunner::FlushOnQuit() {
    // Quitting ends the process on a device, so the store is written then, once.
    if (mQuitFlushed || !Services::HasDevice() || !Services::DeviceInfo().QuitRequested()) return;
    // Marked before the flush; later frames of a game that has asked to quit don't write the store
    // again.
    mQuitFlushed = true;
    LocalStorage::Current().Flush();
}

// Returns the object that carries or contains the label, not the label itself; LabelOf picks the
// Text. With two objects of the same name, one hidden and one shown, the shown one wins whatever
// their order.
GameObject* ScriptRunner::FindLabel(const std::string& name, std::string& error) const {
    const auto all = mApp->ActiveScene()->FindObjects(name, true);
    if (all.empty()) {
        error = "no object named \"" + name + "\"";
        return nullptr;
    }
    // An active one first; a label may sit on the object or (a button's) below it.
    for (bool activeOnly : {true, false})
        for (GameObject* o : all) {
            if (activeOnly && !o->ActiveInHierarchy()) continue;
            if (o->GetComponent<Text>() || o->GetComponentInChildren<Text>(true)) return o;
        }
    error = "\"" + name + "\" has no text label";
    return nullptr;
}

// The tests go from general to particular, so the error names the first obstacle: missing, not a
// button, inactive, disabled, not interactable. `found` stays null unless the result is empty.
std::string ScriptRunner::FindControl(const std::string& name, GameObject*& found) const {
    found = nullptr;
    const auto all = mApp->ActiveScene()->FindObjects(name, true);
    if (all.empty()) return "no object named \"" + name + "\"";
    std::vector<GameObject*> controls;
    for (GameObject* o : all)
        if (o->GetComponent<Selectable>()) controls.push_back(o);
    if (controls.empty()) return "\"" + name + "\" is not a button";
    // The first active control with this name decides; later ones aren't considered, even when it
    // turns out to be disabled.
    GameObject* active = nullptr;
    for (GameObject* o : controls)
        if (o->ActiveInHierarchy()) {
            active = o;
            break;
        }
    if (!active) return "button \"" + name + "\" is inactive";
    Selectable* s = active->GetComponent<Selectable>();
    if (!s->Enabled()) return "button \"" + name + "\" is disabled";
    if (!s->Interactable()) return "button \"" + name + "\" is not interactable";
    found = active;
    return {};
}

// The commands, one entry each. A handler returns std::nullopt when the words
// do not fit its usage, an empty text on success, or the error.
struct ScriptCommands {
    using Words = std::span<const std::string>;
    using Result = std::optional<std::string>;
    // The name and usage are views, so they must point to text that lives as long as the table, as
    // its string literals do.
    struct Entry {
        std::string_view name;
        std::string_view usage;
        bool needsGame;  // checked before the words
        // A plain function pointer: handlers can't capture anything and reach the runner's state
        // through `r`.
        Result (*run)(ScriptRunner& r, Words w);
    };

    static std::span<const Entry> All();
    // Names must match exactly, including case; null means the table has no such command.
    static const Entry* Find(std::string_view name) {
        for (const Entry& e : All())
            if (e.name == name) return &e;
        return nullptr;
    }
    static std::string Usage(const Entry& e) { return "usage: " + std::string(e.usage); }

    // The runner's own output for `text` and `expect`.
    static Text* LabelOf(ScriptRunner& r, const std::string& name, std::string& error) {
        GameObject* o = r.FindLabel(name, error);
        if (!o) return nullptr;
        Text* t = o->GetComponent<Text>();
        // A text on the object itself goes before one below it, the same order FindLabel checks.
        // FindLabel has already made sure that one of the two exists.
        return t ? t : o->GetComponentInChildren<Text>(true);
    }

    // `try` words in a row: the innermost command runs once, its error is printed
    // once, and the words are never copied.
    static Result Try(ScriptRunner& r, Words w) {
        // Counts the leading `try` words: for `try try click Play` it reaches 2 and Run gets
        // `click Play`.
        size_t tries = 0;
        while (tries < w.size() && w[tries] == "try") ++tries;
        const Entry& self = *Find("try");
        // A lone `try` is a usage error that ends the script. In `try try` the inner one is the
        // failing command, so its usage is printed and the script goes on.
        if (tries == w.size() && tries == 1) return std::nullopt;
        const std::string error = tries == w.size() ? Usage(self) : r.Run(w.subspan(tries));
        if (!error.empty()) r.mOut << "error: " << error << "\n";
        // Success whatever the inner command returned; this is what lets the script continue.
        return std::string{};
    }
};

std::span<const ScriptCommands::Entry> ScriptCommands::All() {
    // To add a command, add an entry. The handler must check its own word count, where w[0] is the
    // command name, and may use r.mApp without a test only when needsGame is true.
    static const Entry kCommands[] = {
        {"try", "try COMMAND", false, Try},
        {"clock", "clock YYYY-MM-DDTHH:MM:SS", false,
         [](ScriptRunner&, Words w) -> Result {
             LocalTime t;
             if (w.size() != 2 || !ParseClock(w[1], t)) return std::nullopt;
             // Works before `start`, so the first scene can already see the scripted time.
             Clock::Set(t);
             return std::string{};
         }},
        {"seed", "seed N (0 to 4294967295)", false,
         [](ScriptRunner& r, Words w) -> Result {
             long long seed = 0;
             // Parsed as a wider signed number so that -1 and 4294967296 are refused instead of
             // wrapping round in the cast.
             if (w.size() != 2 || !ScriptServices::ParseInt(w[1], seed) || seed < 0 || seed > 0xFFFFFFFFLL)
                 return std::nullopt;
             // The wheel has its own seed and gets it even when there is no shuffle hook and the
             // command then reports an error.
             FortuneWheel::Seed(static_cast<std::uint32_t>(seed));
             if (!r.mHooks.seed) return std::string("this build has no shuffle to seed");
             r.mHooks.seed(static_cast<std::uint32_t>(seed));
             return std::string{};
         }},
        {"storage", "storage memory|PATH", false,
         [](ScriptRunner&, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             // The word `memory` is reserved; a file of that name needs a path such as ./memory.
             if (w[1] == "memory")
                 LocalStorage::Install(std::make_shared<MemoryStorage>());
             else
                 LocalStorage::Install(std::make_shared<FileStorage>(w[1]));
             return std::string{};
         }},
        {"service", "service NAME ARGS...", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() < 2) return std::nullopt;
             // The handler gets only the words after the service's name, possibly none, and its
             // error text becomes the command's.
             return ScriptServices::Run(w[1], std::vector<std::string>(w.begin() + 2, w.end()), r.mOut);
         }},
        {"start", "start [SCENE]", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() > 2) return std::nullopt;
             if (r.mApp) return std::string("the game is already started");
             const std::string scene = w.size() == 2 ? w[1] : "MainMenu";
             // Checked before the Application is created, so a wrong scene name leaves the game
             // unstarted and `start` can be tried again.
             if (!SceneManager::IsRegistered(scene)) {
                 std::string known;
                 for (const auto& s : SceneManager::RegisteredNames()) known += (known.empty() ? "" : ", ") + s;
                 return "no scene named \"" + scene + "\" (known: " + (known.empty() ? "none" : known) + ")";
             }
             r.mApp = std::make_unique<Application>();
             // An orientation chosen before the start was only remembered; it is applied now,
             // before the first scene is built. The beforeStart hook likewise runs while the
             // Application exists but no scene has been started.
             if (r.mOrientation) r.mApp->SetOrientation(*r.mOrientation);
             if (r.mHooks.beforeStart) r.mHooks.beforeStart();
             r.mApp->StartScene(scene);
             return std::string{};
         }},
        {"prefs", "prefs", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             for (const auto& [key, value] : LocalStorage::Current().Entries()) {
                 // One entry a line: key, kind and value with tabs between. Texts are escaped so
                 // that a newline or tab inside a value can't break this form.
                 r.mOut << key << "\t" << StoredValueKind(value) << "\t";
                 if (auto* i = std::get_if<std::int32_t>(&value))
                     r.mOut << *i;
                 else if (auto* f = std::get_if<float>(&value))
                     r.mOut << FormatFloat(*f);
                 else
                     r.mOut << ScriptServices::Escape(std::get<std::string>(value));
                 r.mOut << "\n";
             }
             return std::string{};
         }},
        {"notices", "notices", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             for (const auto& n : Notices::All()) r.mOut << "notice\t" << n.text << "\n";
             return std::string{};
         }},
        {"log", "log", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             for (const auto& l : r.mLog.TakeNew()) r.mOut << LogLevelName(l.level) << ": " << l.text << "\n";
             return std::string{};
         }},
        {"orientation", "orientation landscape|portrait|window", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             // Stays empty for `window`, which leaves the orientation to the window and therefore
             // needs the hook.
             std::optional<Orientation> o;
             if (w[1] == "landscape")
                 o = Orientation::Landscape;
             else if (w[1] == "portrait")
                 o = Orientation::Portrait;
             else if (w[1] != "window")
                 return std::nullopt;
             if (!o && !r.mHooks.orientation)
                 return std::string("orientation window needs the window (run without --headless)");
             // Remembered for a later `start`; `window` clears an earlier choice. A running game
             // is told at once below, but only of a fixed orientation.
             r.mOrientation = o;
             if (r.mHooks.orientation) r.mHooks.orientation(o);
             if (r.mApp && o) r.mApp->SetOrientation(*o);
             return std::string{};
         }},
        {"capture", "capture PATH", false,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             // The entry says needsGame false so that a missing window is reported before a
             // missing game; the game is then checked by hand.
             if (!r.mHooks.capture) return std::string("capture needs the window (run without --headless)");
             if (auto e = r.NeedApp(); !e.empty()) return e;
             return r.mHooks.capture(w[1]);
         }},
        {"frames", "frames N [DT]", true,
         [](ScriptRunner& r, Words w) -> Result {
             long long count = 0;
             double dt = 0;
             std::string error;
             // `frames 0` is valid and runs nothing.
             if (w.size() < 2 || w.size() > 3 || !ScriptServices::ParseInt(w[1], count) || count < 0 ||
                 count > kMaxFrames)
                 return std::nullopt;
             if (!ParseDt(w, 2, dt, error)) return error;
             return r.RunFrames(count, dt);
         }},
        {"wait", "wait SECONDS [DT]", true,
         [](ScriptRunner& r, Words w) -> Result {
             double seconds = 0, dt = 0;
             std::string error;
             if (w.size() < 2 || w.size() > 3 || !ScriptServices::ParseDouble(w[1], seconds) || seconds < 0)
                 return std::nullopt;
             if (!ParseDt(w, 2, dt, error)) return error;
             // Rounds up to whole frames: `wait 0.05 0.02` is 2.5 frames and runs 3. The small
             // subtraction keeps a quotient that rounding left just above a whole number, such as
             // 60 for one second, from costing an extra frame. For 0 seconds the result is 0
             // frames.
             const double frames = std::ceil(seconds / dt - 1e-9);
             // Compared as a double, before the cast, because converting a value too large for the
             // integer type is undefined.
             if (frames > static_cast<double>(kMaxFrames)) return std::string("wait: too many frames");
             return r.RunFrames(static_cast<long long>(frames), dt);
         }},
        {"settle", "settle [SECONDS] (0 to 60, default 10)", true,
         [](ScriptRunner& r, Words w) -> Result {
             // Real time until every request of a real service has been answered, a frame every 10 ms.
             double seconds = 10;
             if (w.size() > 2 || (w.size() == 2 && (!ScriptServices::ParseDouble(w[1], seconds) || seconds < 0 ||
                                                    seconds > 60)))
                 return std::nullopt;
             // The steady clock isn't moved by changes to the system time or by the script's
             // `clock`.
             const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
             // At least one frame, so that a screen that a click opened has made its requests.
             for (;;) {
                 if (auto e = r.RunFrames(1, kDefaultDt); !e.empty()) return e;
                 const auto waiting = InFlight::Names();
                 if (waiting.empty()) return std::string{};
                 // Looked at only after the waiting list, so an answer that arrives in the last
                 // frame still counts. `settle 0` runs one frame and fails if a request is then
                 // open.
                 if (std::chrono::steady_clock::now() >= until) {
                     std::string names;
                     for (const auto& n : waiting) names += (names.empty() ? "" : ", ") + n;
                     return "settle: no answer after " + decimal::Shortest(seconds) + " s to " + names;
                 }
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
         }},
        {"sleep", "sleep SECONDS (0 to 60)", true,
         [](ScriptRunner& r, Words w) -> Result {
             // Real time for outside work (a server's answer) to arrive; a frame every 10 ms meanwhile.
             double seconds = 0;
             if (w.size() != 2 || !ScriptServices::ParseDouble(w[1], seconds) || seconds < 0 || seconds > 60)
                 return std::nullopt;
             const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
             // Game time runs faster than real time here: each turn advances the game 1/60 s but
             // sleeps only 10 ms, so `sleep 1` is at most about 100 frames, or 1.67 s of game
             // time.
             while (std::chrono::steady_clock::now() < until) {
                 if (auto e = r.RunFrames(1, kDefaultDt); !e.empty()) return e;
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             return std::string{};
         }},
        {"click", "click NAME", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             GameObject* control = nullptr;
             if (auto e = r.FindControl(w[1], control); !e.empty()) return e;
             // Addressed to the control itself, not to a point on the screen as `tap` is.
             // FindControl has already refused a control that can't be pressed.
             r.mApp->QueueClick(*control);
             return r.RunFrames(1, kDefaultDt);
         }},
        {"tap", "tap NAME", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             GameObject* target = nullptr;
             // Takes the first active object of the name, which need not be a control.
             for (GameObject* o : r.mApp->ActiveScene()->FindObjects(w[1], true))
                 if (o->ActiveInHierarchy()) {
                     target = o;
                     break;
                 }
             if (!target) return "no active object named \"" + w[1] + "\"";
             // The finger lands whatever covers the spot; the error says where it went.
             const Vector2 spot = target->WorldRect().Center();
             // Asked before the frame runs, because the press may change what lies under the spot.
             GameObject* reached = r.mApp->Events().RaycastControl(spot);
             // Down and up are queued together, so a single frame sees the whole touch.
             r.mApp->QueuePointerDown(spot);
             r.mApp->QueuePointerUp(spot);
             if (auto e = r.RunFrames(1, kDefaultDt); !e.empty()) return e;
             // The touch has already taken effect when this reports an error; with `try tap` a
             // script can touch a covered object on purpose and go on.
             if (reached == target) return std::string{};
             return "the touch on \"" + w[1] + "\" reached " +
                    (reached ? "\"" + reached->Name() + "\"" : std::string("no control that can be pressed"));
         }},
        {"key", "key up|down|left|right|submit|back|space|f1|LETTER|DIGIT", true,
         [](ScriptRunner& r, Words w) -> Result {
             KeyCode key;
             if (w.size() != 2 || !KeyFor(w[1], key)) return std::nullopt;
             Input::TapKey(key);
             return r.RunFrames(1, kDefaultDt);
         }},
        {"axis", "axis Horizontal|Vertical VALUE (-1 to 1)", true,
         [](ScriptRunner&, Words w) -> Result {
             double value = 0;
             if (w.size() != 3 || (w[1] != "Horizontal" && w[1] != "Vertical") ||
                 !ScriptServices::ParseDouble(w[2], value) || value < -1 || value > 1)
                 return std::nullopt;
             // Runs no frame, so both axes can be set before the next one.
             Input::SetAxisSource(w[1], static_cast<float>(value));
             return std::string{};
         }},
        {"focus", "focus lost|gained", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2 || (w[1] != "lost" && w[1] != "gained")) return std::nullopt;
             r.mApp->QueueFocus(w[1] == "gained");
             return r.RunFrames(1, kDefaultDt);
         }},
        {"text", "text NAME", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 2) return std::nullopt;
             std::string error;
             Text* t = LabelOf(r, w[1], error);
             if (!t) return error;
             r.mOut << t->GetText() << "\n";
             return std::string{};
         }},
        {"expect", "expect NAME \"TEXT\"", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 3) return std::nullopt;
             std::string error;
             Text* t = LabelOf(r, w[1], error);
             if (!t) return error;
             // The whole text must match exactly. The message escapes both sides so that a
             // differing newline or tab can be seen.
             if (t->GetText() != w[2])
                 return "\"" + w[1] + "\" reads \"" + ScriptServices::Escape(t->GetText()) + "\", expected \"" +
                        ScriptServices::Escape(w[2]) + "\"";
             return std::string{};
         }},
        {"dump", "dump", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             SceneDump::Write(*r.mApp->ActiveScene(), r.mOut);
             return std::string{};
         }},
        {"scene", "scene", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             r.mOut << r.mApp->ActiveScene()->Name() << "\n";
             return std::string{};
         }},
        {"selected", "selected", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             GameObject* s = r.mApp->Events().CurrentSelectedGameObject();
             r.mOut << (s ? s->Name() : std::string("(none)")) << "\n";
             return std::string{};
         }},
        {"sounds", "sounds", true,
         [](ScriptRunner& r, Words w) -> Result {
             if (w.size() != 1) return std::nullopt;
             const auto played = Audio::Played();
             // mSoundsSeen is the length of the list at the previous `sounds`: with 1 seen and 3
             // played, entries 1 and 2 are printed. It moves even when nothing is printed.
             for (size_t i = r.mSoundsSeen; i < played.size(); ++i) r.mOut << "sound: " << played[i] << "\n";
             r.mSoundsSeen = played.size();
             return std::string{};
         }},
    };
    return kCommands;
}

// The words must not be empty; Execute and Try see to that. Both use this function, so a command
// behaves the same with or without `try`.
std::string ScriptRunner::Run(std::span<const std::string> words) {
    const ScriptCommands::Entry* command = ScriptCommands::Find(words[0]);
    // Commands in the table win over the game's own. The hook is asked before the check for a
    // started game, so its commands can work without one; std::nullopt from it means the name
    // isn't its own.
    if (!command && mHooks.gameCommand)
        if (auto result = mHooks.gameCommand(words, mOut)) return *std::move(result);
    // An unknown name before `start` also gets the "not started" error.
    if (!command || command->needsGame)
        if (auto e = NeedApp(); !e.empty()) return e;
    if (!command) return "unknown command \"" + words[0] + "\"";
    auto result = command->run(*this, words);
    // std::nullopt means the words didn't fit, so the usage line becomes the error; an empty text
    // passes through as success.
    return result ? *std::move(result) : ScriptCommands::Usage(*command);
}

}  // namespace engine
