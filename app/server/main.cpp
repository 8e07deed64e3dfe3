// vantorel-server: the game backend over HTTP (see --help and docs/SERVER.md).

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/ProgramOutput.h"
#include "app/Version.h"
#include "server/BackendService.h"
#include "server/BoardIndex.h"
#include "server/ConsoleHttp.h"
#include "server/ConsoleService.h"
#include "server/ConsoleStore.h"
#include "server/PostgresStorage.h"
#include "server/http/ApiServer.h"
#include "server/http/ServerOptions.h"
#include "server/http/WebSiteHttp.h"

using namespace server;
using namespace server::http;

namespace {

// Writes the copy under a temporary name and renames it once complete, so the target never holds
// half a backup: game.db is first written as game.db.partial. Returns 0 when the file is in place
// and 1 when the target exists, the database does not open, or the copy or rename fails.
int Backup(const ServerOptions& options, ServerLog& log) {
    const std::filesystem::path target = options.BackupFile;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
        log.Error("backup_refused", {{"file", target.string()}, {"reason", "the file exists"}});
        return 1;
    }
    auto opened = BackendService::Open(options.Backend);
    if (!opened) {
        log.Error("database_unavailable", {{"detail", opened.Error().Message}});
        return 1;
    }
    const auto partial = target.string() + ".partial";
    // Clears what an interrupted run may have left; a missing file is no error here.
    std::filesystem::remove(partial, ec);
    auto done = opened.Value()->Backup(partial);
    if (done) std::filesystem::rename(partial, target, ec);
    // After a good copy ec holds the rename's outcome, since a successful rename clears whatever
    // the remove above left in it.
    if (!done || ec) {
        std::filesystem::remove(partial, ec);
        log.Error("backup_failed", {{"file", target.string()}});
        return 1;
    }
    log.Info("backup_written", {{"file", target.string()}});
    return 0;
}

}  // namespace

// Start-up runs in a fixed order: log, options, signal mask, signal thread, database, routes,
// port. It then blocks in api->Run() until the server stops, and ends the helper threads before
// the objects they use. Returns 0 after a stop, help or version, 2 for unusable options, and 1
// when a backup fails or something cannot be opened. Once signalThread exists, each return has to
// call endSignalThread first, because destroying a joinable std::thread terminates the process.
int Run(int argc, char** argv) {
    // Without fast bins the allocator never sweeps them whole: many requests'
    // allocations of a few kilobytes each swept every bin.
    mallopt(M_MXFAST, 0);
    ServerLog log(std::cerr);
    // Under systemd standard error is the journal: each line then carries its priority.
    if (const char* stream = std::getenv("JOURNAL_STREAM")) {
        // The variable holds the journal stream's device and inode. Matching them against
        // descriptor 2 matters because the variable is inherited: with standard error redirected
        // to a file it is still set, but the numbers differ and the prefixes stay off.
        struct stat err {};
        unsigned long long device = 0, inode = 0;
        if (::fstat(2, &err) == 0 && std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 &&
            device == err.st_dev && inode == err.st_ino)
            log.UseJournalPrefixes(true);
    }
    const auto parsed = ParseServerOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed) {
        std::cerr << "vantorel-server: " << parsed.Error().Message << " (see vantorel-server --help)\n";
        return 2;
    }
    ServerOptions options = parsed.Value();
    if (options.What == ServerOptions::Command::Help) {
        std::cout << options.HelpText;
        return 0;
    }
    if (options.What == ServerOptions::Command::Version) {
        std::cout << BuildVersion::Line("vantorel-server") << "\n";
        return 0;
    }
    Metrics metrics;
    // Set before any database is opened, as Open receives these settings. The callback refers to
    // log and metrics, which are declared before the service and so outlive it.
    options.Backend.ReportInternalError = [&log, &metrics](const std::string& detail) {
        metrics.CountDatabaseError();
        log.Error("storage_failed", {{"detail", detail}});
    };
    if (options.What == ServerOptions::Command::Backup) return Backup(options, log);
    for (const auto& warning : options.Warnings) log.Warning("settings_warning", {{"detail", warning}});
    {
        nlohmann::json sources = nlohmann::json::object();
        for (const auto& [key, source] : SettingSources(options)) sources[key] = source;
        log.Info("settings", {{"config", options.ConfigFile}, {"sources", sources}});
    }

    // Each connection is a descriptor: take all the system allows this process.
    rlimit files{};
    // Raising the soft limit up to the hard one needs no privilege. A failure is ignored, and the
    // server runs with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // An unknown name leaves the level as it is. The warnings and settings above are logged
    // earlier, at the level the log starts with.
    if (auto level = LogLevelNamed(options.LogLevel)) log.SetLevel(*level);

    // Signals are taken by one thread (sigwait), so the handlers never run
    // inside a request; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);   // reload
    sigaddset(&signals, SIGUSR1);  // the server's own wake-up when it ends without a signal
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    // Every request's line, written while its answer is on its way rather than
    // before; started once the signals are blocked, as every thread after it.
    log.WriteInBackground();

    const bool postgres = !options.PostgresConninfo.empty();
    if (postgres && ConninfoHasPassword(options.PostgresConninfo)) {
        log.Flush();  // after the lines before it
        std::cerr << "vantorel-server: --db must be a PostgreSQL URL without the password: give the password in "
                     "PGPASSWORD or a password file (PGPASSFILE)\n";
        return 2;
    }

    // What the signal thread acts on: a stop before the server runs ends the
    // wait for the database; a reload before it runs is left for later.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool stopRequested = false;
    // These two pointers and stopRequested are guarded by stateMutex. They are set once the port
    // is bound and cleared before the objects are destroyed, so the signal thread never follows a
    // stale one.
    ApiServer* running = nullptr;
    ConsoleService* runningConsole = nullptr;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto reload = [&] {
        // systemd regards the service as reloading until READY=1 follows, so the failure path has
        // to send it as well as the normal end.
        sd_notify(0, "RELOADING=1");
        auto fresh = ParseServerOptions(args);
        if (!fresh) {
            log.Error("reload_failed", {{"detail", fresh.Error().Message}, {"kept", "the settings in use"}});
            sd_notify(0, "READY=1");
            return;
        }
        const ServerOptions& next = fresh.Value();
        std::vector<std::string> failed;
        std::vector<std::string> applied;
        {
            std::lock_guard lock(stateMutex);
            if (running) applied = running->Reload(next.Api, failed);
            if (runningConsole) runningConsole->SetOperatorToken(next.Api.OperatorToken);
        }
        if (auto level = LogLevelNamed(next.LogLevel)) log.SetLevel(*level);
        applied.push_back("log_level");
        for (const auto& warning : next.Warnings) log.Warning("settings_warning", {{"detail", warning}});
        // Compared with the settings from the start, not those of the last reload, so a change
        // that needs a restart is reported at every reload until it happens.
        const auto restart = SettingsNeedingRestart(options, next);
        log.Info("reloaded", {{"applied", applied}, {"failed", failed}, {"need_restart", restart}});
        if (!restart.empty()) log.Warning("reload_needs_restart", {{"settings", restart}});
        sd_notify(0, "READY=1");
    };
    std::thread signalThread([&] {
        for (;;) {
            int signal = 0;
            // The signals are blocked in every thread, so one that arrives while a reload is
            // running stays pending and is taken on the next turn.
            sigwait(&signals, &signal);
            if (signal == SIGUSR1) return;
            if (signal == SIGHUP) {
                reload();
                continue;
            }
            sd_notify(0, "STOPPING=1");
            log.Info("stopping", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
            // The lock closes the gap with the main thread: either running is set and is stopped
            // here, or the main thread finds stopRequested when it sets the pointer.
            std::lock_guard lock(stateMutex);
            stopRequested = true;
            if (running) running->Stop();
            stateChanged.notify_all();
            return;
        }
    });
    const auto endSignalThread = [&] {
        pthread_kill(signalThread.native_handle(), SIGUSR1);
        signalThread.join();
    };

    // Null means the SQLite store is in use. Each attempt below creates a new storage and moves it
    // into Open, so the pointer counts only after a successful open.
    PostgresStorage* pgStorage = nullptr;  // owned by the service
    const auto open = [&]() -> Outcome<std::unique_ptr<BackendService>> {
        if (!postgres) return BackendService::Open(options.Backend);
        // Setting up the storage may throw; as a failed Outcome it reaches the retry loop like any
        // other failed open.
        try {
            PostgresOptions pg;
            pg.Conninfo = options.PostgresConninfo;
            // One connection for each worker thread, within bounds: 1 thread gives 2, 8 give 8 and
            // 64 give 32.
            pg.Connections = std::clamp(options.Api.Threads, 2, 32);
            pg.Timeout = std::chrono::milliseconds(options.DatabaseTimeoutMs);
            auto storage = std::make_unique<PostgresStorage>(pg);
            pgStorage = storage.get();
            return BackendService::Open(options.Backend, std::move(storage));
        } catch (const std::exception& e) {
            return Fail(ErrorCode::Internal, std::string("Backend database error: ") + e.what());
        }
    };
    // A shared database that is down at start is waited for (1 s, doubling up to
    // 30 s) rather than ending in an exit that uses up the service's restarts.
    auto opened = open();
    // Only PostgreSQL is retried; a local database that fails ends the start at once. The waits
    // run 1, 2, 4, 8, 16 and then 30 seconds, as 32 is capped.
    for (std::chrono::seconds wait{1}; !opened && postgres; wait = std::min(wait * 2, std::chrono::seconds(30))) {
        log.Error("database_unavailable", {{"detail", opened.Error().Message}, {"retry_in_s", wait.count()}});
        std::unique_lock lock(stateMutex);
        // True means a stop was requested, not that the time ran out. Waiting on the condition
        // instead of sleeping lets a signal cut a 30-second pause short.
        if (stateChanged.wait_for(lock, wait, [&] { return stopRequested; })) break;
        // A connection attempt can be slow, and the signal thread needs this mutex to record a
        // stop.
        lock.unlock();
        opened = open();
    }
    if (!opened) {
        if (!postgres) log.Error("database_unavailable", {{"detail", opened.Error().Message}});
        // Tells a requested stop, which exits with 0, from a database that could not be opened,
        // which exits with 1.
        const bool stopped = [&] {
            std::lock_guard lock(stateMutex);
            return stopRequested;
        }();
        endSignalThread();
        if (stopped) {
            log.Info("stopped");
            return 0;
        }
        return 1;
    }
    std::unique_ptr<BackendService> service = std::move(opened.Value());
    options.Api.Version = std::string(BuildVersion::Number());
    auto api = std::make_unique<ApiServer>(*service, options.Api, log);
    RegisterGameRoutes(*api);
    // The figures are read each time the callback runs, not now. The boards' gauge appears only
    // when boards are kept in memory, and the pool's figures only with PostgreSQL.
    RegisterMetrics(*api, metrics, [pgStorage, boards = service->Store().MemoryBoards()]() {
        std::vector<Metrics::Sample> samples;
        if (boards)
            samples.push_back({"vantorel_boards_memory_bytes", "gauge", "Memory held by the boards kept in memory.",
                               static_cast<double>(boards->Bytes())});
        if (!pgStorage) return samples;
        const auto pool = pgStorage->Pool().Figures();
        samples.push_back({"vantorel_db_pool_waits_total", "counter",
                           "Requests that waited for a free database connection.", static_cast<double>(pool.Waits)});
        samples.push_back({"vantorel_db_pool_wait_seconds_total", "counter",
                           "Time requests waited for a free database connection.", pool.WaitSeconds});
        samples.push_back({"vantorel_db_pool_timeouts_total", "counter",
                           "Requests that found no free database connection in time.",
                           static_cast<double>(pool.Timeouts)});
        samples.push_back({"vantorel_db_pool_open_connections", "gauge", "Database connections open now.",
                           static_cast<double>(pool.Open)});
        return samples;
    });
    // The operator console (its pages and its API) on the same server and database.
    ConsoleSettings consoleSettings;
    consoleSettings.OperatorToken = options.Api.OperatorToken;
    consoleSettings.NameSkeleton = options.Backend.NameSkeleton;
    std::unique_ptr<ConsoleService> console;
    // The console works on the database the service already has open, so it is made after the
    // service and released before it.
    try {
        console = std::make_unique<ConsoleService>(
            consoleSettings,
            pgStorage ? OpenConsolePostgresStore(*pgStorage)
                      : OpenConsoleSqliteStore(options.Backend.DatabasePath, &service->Store()));
    } catch (const std::exception& e) {
        log.Error("console_unavailable", {{"detail", e.what()}});
        endSignalThread();
        return 1;
    }
    MountConsole(*api, *console);
    std::optional<WebSite> site;
    // An empty setting means no web site, but a folder that was named and cannot be used ends the
    // start.
    if (!options.WebRoot.empty()) {
        std::string problem;
        site = WebSite::Open(options.WebRoot, problem);
        if (!site) {
            log.Error("web_root_unusable", {{"detail", problem}});
            endSignalThread();
            return 1;
        }
        MountWebSite(*api, *site);
    }
    const auto port = api->Bind();
    if (!port) {
        log.Error("cannot_serve", {{"detail", port.Error().Message}});
        endSignalThread();
        return 1;
    }
    // For the operator token and the receipt key the line tells only whether they are set, never
    // their values.
    log.Info("listening", {{"host", options.Api.Host},
                           {"port", port.Value()},
                           {"tls", api->IsTls()},
                           {"database", postgres ? RedactConninfo(options.Database) : options.Database},
                           {"operator_endpoints", !options.Api.OperatorToken.empty()},
                           {"web_root", site ? site->Root().string() : std::string()},
                           {"receipt_key", !options.Backend.GooglePlayPublicKey.empty()}});
    {
        std::lock_guard lock(stateMutex);
        running = api.get();
        runningConsole = console.get();
        // A stop that came before the pointer was set had no server to act on, so it is passed on
        // here.
        if (stopRequested) api->Stop();
    }

    // Ready for systemd once listening with a database that answers (one that
    // fails later shows in /v1/ready); the watchdog is fed while the server runs.
    std::atomic<bool> serving{true};
    std::thread watchdog;
    if (service->Ping()) {
        const std::string status = "STATUS=Listening on port " + std::to_string(port.Value());
        sd_notify(0, ("READY=1\n" + status).c_str());
    }
    std::uint64_t watchdogUsec = 0;
    if (sd_watchdog_enabled(0, &watchdogUsec) > 0 && watchdogUsec > 0) {
        // Feeding at half the allowed time leaves room for a late turn: a limit of 30 s gives a
        // feed every 15 s.
        watchdog = std::thread([&, period = std::chrono::microseconds(watchdogUsec / 2)] {
            std::unique_lock lock(stateMutex);
            // A timeout makes wait_for return false, and that is when the watchdog is fed. A stop
            // signal also wakes this wait, but serving is still true then, so feeding goes on
            // while Run() winds down.
            while (serving && !stateChanged.wait_for(lock, period, [&] { return !serving; })) {
                lock.unlock();
                sd_notify(0, "WATCHDOG=1");
                lock.lock();
            }
        });
    }

    // Retention: the oldest analytics reports go a small batch at a time, so the
    // database never holds a long delete; an hour between rounds.
    std::mutex retentionMutex;
    std::condition_variable retentionWake;
    bool retentionStop = false;
    std::thread retention([&] {
        // Zero or fewer days keeps reports for good; the thread ends at once and can still be
        // joined.
        if (options.AnalyticsRetentionDays <= 0) return;
        constexpr int kBatch = 1000;
        std::unique_lock lock(retentionMutex);
        // The first round starts 30 seconds after the launch, later ones an hour after the
        // previous round ended.
        for (auto wait = std::chrono::seconds(30); !retentionWake.wait_for(lock, wait, [&] { return retentionStop; });
             wait = std::chrono::hours(1)) {
            lock.unlock();
            const auto cutoff =
                std::chrono::system_clock::now() - std::chrono::hours(24) * options.AnalyticsRetentionDays;
            std::int64_t deleted = 0;
            for (bool more = true; more;) {
                const auto gone = service->PruneAnalytics(cutoff, kBatch);
                // A full batch suggests that more is left, while a short one or an error ends the
                // round: 2,500 old reports go as 1000, 1000 and 500.
                more = gone && gone.Value() == kBatch;
                deleted += gone ? gone.Value() : 0;
                lock.lock();
                // The 20 ms pause between batches lets other database work in and notices a stop;
                // after the last batch the wait is zero and only checks the flag.
                const bool stop = retentionWake.wait_for(lock, std::chrono::milliseconds(more ? 20 : 0),
                                                         [&] { return retentionStop; });
                lock.unlock();
                if (stop) return;
            }
            if (deleted > 0)
                log.Info("analytics_pruned", {{"deleted", deleted}, {"days", options.AnalyticsRetentionDays}});
            lock.lock();
        }
    });
    api->Run();
    {
        // Changed under the mutex so that the wake-up cannot fall between the thread's check of
        // the flag and its wait, where it would be lost for up to an hour.
        std::lock_guard lock(retentionMutex);
        retentionStop = true;
    }
    retentionWake.notify_all();
    // Must finish before service is released, as the thread calls PruneAnalytics on it.
    retention.join();
    {
        std::lock_guard lock(stateMutex);
        // From here a late reload finds no server or console and changes only the log level.
        running = nullptr;
        runningConsole = nullptr;
        serving = false;
        stateChanged.notify_all();
    }
    if (watchdog.joinable()) watchdog.join();
    endSignalThread();
    // Users go before what they use: the API's routes call the console and the service, and the
    // console works on the service's database.
    api.reset();  // the requests in flight have finished
    console.reset();
    service.reset();  // closes the database (its WAL folds back into the file)
    log.Info("stopped");
    return 0;
}

int main(int argc, char** argv) { return FinishOutput("vantorel-server", Run(argc, argv)); }
