#pragma once
// The game program started as a child process: standard output to a file,
// standard error to another (or nowhere), the environment inherited.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A new, empty data folder DIR/data for the games started next, with the dummy
// drivers and the source tree's assets in the environment they inherit.
inline void FreshGameFolder(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    ::setenv("VANTOREL_DATA_DIR", (dir / "data").c_str(), 1);
    ::setenv("VANTOREL_ASSETS_DIR", VANTOREL_ASSETS_DIR, 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& out,
                 const std::filesystem::path& err = "/dev/null") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {VANTOREL_BIN};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of `all`, so that vector must stay unchanged until
        // posix_spawn returns.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mPid, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        // A test that leaves early through a failed ASSERT still ends its child here; the wait
        // after the kill keeps it from staying a zombie.
        if (mPid > 0 && !mDone) {
            ::kill(mPid, SIGKILL);
            Wait();
        }
    }
    // A copy would share the pid, and both destructors could kill and reap it.
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return mPid > 0; }
    // Call only once Started() is true: kill reads a pid of -1 as every process the caller may
    // signal.
    void Signal(int signal) const { ::kill(mPid, signal); }
    // The wait status.
    int Wait() {
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mDone = true;
        return status;
    }
    // False when the child is still running after `limit`.
    bool WaitFor(std::chrono::milliseconds limit, int& status) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            // WNOHANG returns 0 while the child runs. Once the pid comes back the child is reaped,
            // so Wait must not follow a true result; after false, waiting again is fine.
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mDone = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t mPid = -1;
    bool mDone = false;
};
