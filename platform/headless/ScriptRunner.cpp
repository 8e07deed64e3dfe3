/*
 * Runs a line-based scenario script against the game. A line is split into words, matched against
 * a chain of commands, and answered with an error text that is empty on success; the script loop
 * ends at the first error, while `try` prints the error and goes on. Commands above the NeedApp
 * check near the middle of the chain work before `start` has created the Application, the later
 * ones rely on it. A stop request seen while frames run sets mStopped, which ends both the frame
 * loop and the script loop.
 */
#include "platform/headless/ScriptRunner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <sstream>

#include "platform/Application.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/FileStorage.h"
#include "platform/FortuneWheel.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Selectable.h"
#include "platform/Text.h"
#include "platform/headless/SceneDump.h"
#include "platform/headless/ScriptServices.h"

namespace engine {
namespace {
constexpr double kDefaultDt = 1.0 / 60.0;
// Limit for a single `frames` or `wait` command. In `wait` the test is made on the double, before
// the cast to long long.
constexpr long long kMaxFrames = 10'000'000;

// Reads the optional frame time at word `at`. A missing word is no error and leaves 1/60 s. Zero
// and negative values are refused, which also matters to `wait`, since it divides by dt.
bool ParseDt(const std::vector<std::string>& w, size_t at, double& dt, std::string& error) {
    dt = kDefaultDt;
    if (w.size() <= at) return true;
    if (!ScriptServices::ParseDouble(w[at], dt) || dt <= 0 || dt > 3600) {
        error = "frame time must be a number of seconds above 0, got \"" + w[at] + "\"";
        return false;
    }
    return true;
}

// Accepts exactly the 19 characters of YYYY-MM-DDTHH:MM:SS and writes `out` only on success.
bool ParseClock(const std::string& text, LocalTime& out) {
    int y, mo, d, h, mi, s;
    char t;
    if (text.size() != 19) return false;
    std::istringstream in(text);
    char dash1, dash2, colon1, colon2;
    in >> y >> dash1 >> mo >> dash2 >> d >> t >> h >> colon1 >> mi >> colon2 >> s;
    if (!in || dash1 != '-' || dash2 != '-' || t != 'T' || colon1 != ':' || colon2 != ':') return false;
    // Stream extraction skips blanks and takes numbers of varying width, so the separators are
    // also checked by position. "2024-1-005T10:00:00" has 19 characters and reads as 2024, 1, 5,
    // but fails here because text[7] is '0'.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || mo < 1 || mo > 12 || d < 1) return false;
    // The day has no upper limit above because that depends on month and year: ok() takes
    // 2024-02-29 and refuses 2023-02-29.
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return false;
    out = MakeLocalTime(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), h, mi, s);
    return true;
}

// The shortest text that reads back as the same float ("0.1", "100", "1.25").
std::string FormatFloat(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc{} ? std::string(buf, end) : std::string("nan");
}

// Writes `key` only on a match, so callers must test the result before they read it.
bool KeyFor(const std::string& name, KeyCode& key) {
    static const std::pair<const char*, KeyCode> keys[] = {{"up", KeyCode::UpArrow},     {"down", KeyCode::DownArrow},
                                                           {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow},
                                                           {"submit", KeyCode::Return},  {"back", KeyCode::Escape}};
    for (auto [n, k] : keys)
        if (name == n) return key = k, true;
    return false;
}
}  // namespace

ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& err, ScriptHooks hooks)
    : mOut(out), mErr(err), mHooks(std::move(hooks)) {}

ScriptRunner::~ScriptRunner() = default;

// Splits on blanks outside quotes and removes the quotes, which may open or close inside a word:
// a"b c"d gives the one word `ab cd`. An error returns an empty list, just as a blank line does,
// so the caller has to look at `error` and not at the list.
std::vector<std::string> ScriptRunner::Tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash that ends the line has nothing to escape and is kept as a character; the
            // open quote is then reported after the loop.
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
            // Set at the opening quote, so "" still counts as a word. This lets `expect NAME ""`
            // check for an empty label.
            inWord = true;
        } else if (c == '#' && !inWord) {
            // A `#` starts a comment only between words; in a#b it is an ordinary character.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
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

// Returns 1 for a failing line. The end of the script and a requested stop both give 0.
int ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (!mStopped && std::getline(script, line)) {
        ++number;
        const std::string error = Execute(line);
        if (!error.empty()) {
            // Flushed first so that the script's output comes before the error when both streams
            // end up in the same place.
            mOut.flush();
            mErr << "error: line " << number << ": " << error << "\n";
            return 1;
        }
        // Polled here as well as in RunFrames, so a stop is noticed after commands that run no
        // frame.
        if (mHooks.stopRequested && mHooks.stopRequested()) break;
    }
    return 0;
}

// Blank and comment-only lines succeed here, which keeps the rule that Run(words) gets at least
// one word.
std::string ScriptRunner::Execute(const std::string& line) {
    std::string error;
    const auto words = Tokenize(line, error);
    if (!error.empty()) return error;
    if (words.empty()) return {};
    return Run(words);
}

std::string ScriptRunner::NeedApp() const { return mApp ? std::string{} : "the game is not started (use start first)"; }

// Needs mApp to be set. A stop ends the count early and is not an error: the result is always
// empty, so commands can return it as their own.
std::string ScriptRunner::RunFrames(long long count, double dt) {
    for (long long i = 0; i < count && !mStopped; ++i) {
        mApp->RunFrame(dt);
        if (mHooks.afterFrame) mHooks.afterFrame();
        if (mHooks.stopRequested && mHooks.stopRequested()) mStopped = true;
    }
    return {};
}

// Searches inactive objects too. The Text may sit on the returned object or below it, so the
// caller has to repeat that two-step lookup.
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

// Narrows the matches step by step, so the error names the first condition that fails. Only the
// first active control is considered: if it is disabled, a second active one with the same name is
// not tried. `found` stays null unless the result is empty.
std::string ScriptRunner::FindControl(const std::string& name, GameObject*& found) const {
    found = nullptr;
    const auto all = mApp->ActiveScene()->FindObjects(name, true);
    if (all.empty()) return "no object named \"" + name + "\"";
    std::vector<GameObject*> controls;
    for (GameObject* o : all)
        if (o->GetComponent<Selectable>()) controls.push_back(o);
    if (controls.empty()) return "\"" + name + "\" is not a button";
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

// Dispatches on w[0], so `w` must not be empty. The position in the chain matters: a command that
// uses mApp belongs below the NeedApp check.
std::string ScriptRunner::Run(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    const size_t n = w.size();
    auto usage = [&](const char* text) { return std::string("usage: ") + text; };

    if (cmd == "try") {
        if (n < 2) return usage("try COMMAND");
        // The rest of the line runs as a command of its own. In `try try X` the inner `try` prints
        // the error of X and succeeds, so the outer one has nothing to print.
        const std::string error = Run(std::vector<std::string>(w.begin() + 1, w.end()));
        if (!error.empty()) mOut << "error: " << error << "\n";
        return {};
    }
    if (cmd == "clock") {
        LocalTime t;
        if (n != 2 || !ParseClock(w[1], t)) return usage("clock YYYY-MM-DDTHH:MM:SS");
        Clock::Set(t);
        return {};
    }
    if (cmd == "seed") {
        long long seed = 0;
        // The upper limit is the largest 32-bit unsigned value, so the casts below lose nothing.
        if (n != 2 || !ScriptServices::ParseInt(w[1], seed) || seed < 0 || seed > 0xFFFFFFFFLL)
            return usage("seed N (0 to 4294967295)");
        FortuneWheel::Seed(static_cast<std::uint32_t>(seed));
        if (!mHooks.seed) return "this build has no shuffle to seed";
        mHooks.seed(static_cast<std::uint32_t>(seed));
        return {};
    }
    if (cmd == "storage") {
        if (n != 2) return usage("storage memory|PATH");
        if (w[1] == "memory")
            LocalStorage::Install(std::make_shared<MemoryStorage>());
        else
            LocalStorage::Install(std::make_shared<FileStorage>(w[1]));
        return {};
    }
    if (cmd == "service") {
        if (n < 2) return usage("service NAME ARGS...");
        return ScriptServices::Run(w[1], std::vector<std::string>(w.begin() + 2, w.end()), mOut);
    }
    if (cmd == "start") {
        if (n > 2) return usage("start [SCENE]");
        if (mApp) return "the game is already started";
        const std::string scene = n == 2 ? w[1] : "MainMenu";
        // Checked before the Application is made, so a mistyped scene name leaves mApp empty and a
        // later `start` can still work.
        if (!SceneManager::IsRegistered(scene)) {
            std::string known;
            for (const auto& s : SceneManager::RegisteredNames()) known += (known.empty() ? "" : ", ") + s;
            return "no scene named \"" + scene + "\" (known: " + (known.empty() ? "none" : known) + ")";
        }
        mApp = std::make_unique<Application>();
        // The hook runs between creating the Application and starting the scene, so what it sets
        // up is in place when the scene starts.
        if (mHooks.beforeStart) mHooks.beforeStart();
        mApp->StartScene(scene);
        return {};
    }
    if (cmd == "prefs") {
        if (n != 1) return usage("prefs");
        for (const auto& [key, value] : LocalStorage::Current().Entries()) {
            mOut << key << "\t" << StoredValueKind(value) << "\t";
            // The last branch takes the value for a string, and std::get throws on another
            // alternative. A new kind of stored value needs its own branch before it.
            if (auto* i = std::get_if<std::int32_t>(&value))
                mOut << *i;
            else if (auto* f = std::get_if<float>(&value))
                mOut << FormatFloat(*f);
            else
                mOut << ScriptServices::Escape(std::get<std::string>(value));
            mOut << "\n";
        }
        return {};
    }
    if (cmd == "log") {
        if (n != 1) return usage("log");
        for (const auto& l : mLog.TakeNew()) mOut << LogLevelName(l.level) << ": " << l.text << "\n";
        return {};
    }
    if (cmd == "capture") {
        if (n != 2) return usage("capture PATH");
        // Tested before NeedApp, so a run without a window gets this message even if the game has
        // not started.
        if (!mHooks.capture) return "capture needs the window (run without --headless)";
        if (auto e = NeedApp(); !e.empty()) return e;
        return mHooks.capture(w[1]);
    }

    // Everything below acts on the running game.
    if (auto e = NeedApp(); !e.empty()) return e;
    if (cmd == "frames") {
        long long count = 0;
        double dt = 0;
        std::string error;
        if (n < 2 || n > 3 || !ScriptServices::ParseInt(w[1], count) || count < 0 || count > kMaxFrames)
            return usage("frames N [DT]");
        if (!ParseDt(w, 2, dt, error)) return error;
        return RunFrames(count, dt);
    }
    if (cmd == "wait") {
        double seconds = 0, dt = 0;
        std::string error;
        if (n < 2 || n > 3 || !ScriptServices::ParseDouble(w[1], seconds) || seconds < 0)
            return usage("wait SECONDS [DT]");
        if (!ParseDt(w, 2, dt, error)) return error;
        // Rounds up to whole frames: 1 second at 0.4 is 2.5, so 3 frames run. The 1e-9 absorbs
        // division error, as a quotient of 6.0000000001 would otherwise become 7 frames. Zero
        // seconds gives no frame.
        const double frames = std::ceil(seconds / dt - 1e-9);
        if (frames > static_cast<double>(kMaxFrames)) return "wait: too many frames";
        return RunFrames(static_cast<long long>(frames), dt);
    }
    if (cmd == "click") {
        if (n != 2) return usage("click NAME");
        GameObject* control = nullptr;
        if (auto e = FindControl(w[1], control); !e.empty()) return e;
        // The click is only queued here; the frame that follows lets the next script line see its
        // effect.
        mApp->QueueClick(*control);
        return RunFrames(1, kDefaultDt);
    }
    if (cmd == "key") {
        KeyCode key;
        if (n != 2 || !KeyFor(w[1], key)) return usage("key up|down|left|right|submit|back");
        Input::TapKey(key);
        return RunFrames(1, kDefaultDt);
    }
    if (cmd == "axis") {
        double value = 0;
        if (n != 3 || (w[1] != "Horizontal" && w[1] != "Vertical") || !ScriptServices::ParseDouble(w[2], value) ||
            value < -1 || value > 1)
            return usage("axis Horizontal|Vertical VALUE (-1 to 1)");
        // No frame runs here, so the game meets the new value in a later command that runs frames.
        Input::SetAxisSource(w[1], static_cast<float>(value));
        return {};
    }
    if (cmd == "focus") {
        if (n != 2 || (w[1] != "lost" && w[1] != "gained")) return usage("focus lost|gained");
        mApp->QueueFocus(w[1] == "gained");
        return RunFrames(1, kDefaultDt);
    }
    if (cmd == "text" || cmd == "expect") {
        if (cmd == "text" && n != 2) return usage("text NAME");
        if (cmd == "expect" && n != 3) return usage("expect NAME \"TEXT\"");
        std::string error;
        GameObject* o = FindLabel(w[1], error);
        if (!o) return error;
        // FindLabel returned an object with a Text on it or below it, so one of these two lookups
        // succeeds.
        Text* t = o->GetComponent<Text>();
        if (!t) t = o->GetComponentInChildren<Text>(true);
        if (cmd == "text") {
            mOut << t->GetText() << "\n";
            return {};
        }
        // The match is exact. Both texts are escaped in the message, so a differing newline or tab
        // shows up and the error stays on one line.
        if (t->GetText() != w[2])
            return "\"" + w[1] + "\" reads \"" + ScriptServices::Escape(t->GetText()) + "\", expected \"" +
                   ScriptServices::Escape(w[2]) + "\"";
        return {};
    }
    if (cmd == "dump") {
        if (n != 1) return usage("dump");
        SceneDump::Write(*mApp->ActiveScene(), mOut);
        return {};
    }
    if (cmd == "scene") {
        if (n != 1) return usage("scene");
        mOut << mApp->ActiveScene()->Name() << "\n";
        return {};
    }
    if (cmd == "selected") {
        if (n != 1) return usage("selected");
        GameObject* s = mApp->Events().CurrentSelectedGameObject();
        mOut << (s ? s->Name() : std::string("(none)")) << "\n";
        return {};
    }
    if (cmd == "sounds") {
        if (n != 1) return usage("sounds");
        const auto played = Audio::Played();
        // mSoundsSeen is the length of the list at the last call: with 1 seen and 3 played,
        // entries 1 and 2 are printed and the mark moves to 3.
        for (size_t i = mSoundsSeen; i < played.size(); ++i) mOut << "sound: " << played[i] << "\n";
        mSoundsSeen = played.size();
        return {};
    }
    return "unknown command \"" + cmd + "\"";
}

}  // namespace engine
