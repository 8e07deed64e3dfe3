#pragma once
// Runs scenario scripts (`vantorel --headless --script FILE`, and the same
// scripts in the window): one command a line, `#` starts a comment. The commands
// are described in docs/SCRIPTING.md. A failing command prints
// "error: line N: ..." to the error stream and ends the run with status 1;
// `try COMMAND` prints the error to the output and goes on.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Log.h"

namespace engine {

class Application;
class GameObject;

struct ScriptHooks {
    // Runs at `start`, before the first scene is built (services, storage...).
    std::function<void()> beforeStart;
    // `seed N`: seeds the game's shuffle (the wheel is seeded by the runner).
    std::function<void(std::uint32_t)> seed;
    // `capture PATH`: saves a picture of the window; returns an error text. Unset
    // headless, where capture fails.
    std::function<std::string(const std::string& path)> capture;
    // `orientation landscape|portrait|window`: the window shows that canvas
    // whatever its shape, or (none) follows its shape again. Unset headless.
    std::function<void(std::optional<Orientation>)> orientation;
    // After every frame (the window draws and reads its events).
    std::function<void()> afterFrame;
    // True when the run should end early (the window was closed).
    std::function<bool()> stopRequested;
    // Commands the game adds (`history`): nullopt when words[0] is not one of
    // them, else the error text (empty on success).
    std::function<std::optional<std::string>(std::span<const std::string> words, std::ostream& out)> gameCommand;
};

class ScriptRunner {
public:
    ScriptRunner(std::ostream& out, std::ostream& err, ScriptHooks hooks = {});
    ~ScriptRunner();

    // Runs every line; 0 when all succeeded, 1 at the first failure.
    int Run(std::istream& script);
    // One command; returns the error text (empty on success).
    std::string Execute(const std::string& line);

    Application* App() const { return mApp.get(); }

    // Splits a command line into words; double quotes group words and allow
    // \" \\ \n \t escapes. Everything after an unquoted # is a comment.
    static std::vector<std::string> Tokenize(const std::string& line, std::string& error);

private:
    friend struct ScriptCommands;  // the command table

    std::string Run(std::span<const std::string> words);
    std::string NeedApp() const;
    std::string RunFrames(long long count, double dt);
    void FlushOnQuit();
    GameObject* FindLabel(const std::string& name, std::string& error) const;
    std::string FindControl(const std::string& name, GameObject*& found) const;

    std::ostream& mOut;
    std::ostream& mErr;
    ScriptHooks mHooks;
    std::unique_ptr<Application> mApp;
    LogCapture mLog;
    size_t mSoundsSeen = 0;
    std::optional<Orientation> mOrientation;  // chosen before `start` too
    bool mStopped = false;
    bool mQuitFlushed = false;
};

}  // namespace engine
