/*
 * Decides which implementation stands behind each engine service and installs it through Services.
 * InstallHeadless puts in one process-wide set of fakes and registers the script commands that
 * steer them; InstallWindow puts in the desktop ones, or calls InstallHeadless when built without
 * SDL. ConnectToServer serves both: it replaces the backend and cloud with HTTP clients and
 * records their connection, which CancelNetwork needs at quit.
 */
#include "app/game/GameServices.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/FortuneWheel.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/TextLimits.h"
#include "platform/fakes/FakeBackendClient.h"
#include "server/TimedGame.h"
#include "platform/fakes/FakeCardDecks.h"
#include "platform/fakes/FakeCloudService.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeFacebookClient.h"
#include "platform/fakes/FakePurchasingModule.h"
#include "platform/fakes/FakeShareSheet.h"
#include "platform/script/ScriptServices.h"
#include "platform/embedded/EmbeddedBackendClient.h"
#include "platform/services/RemoteBackend.h"
#include "platform/services/HttpCloudService.h"
#ifdef VANTOREL_HAVE_SDL
#include "platform/services/DataFolderDevice.h"
#include "platform/services/FacebookStandIn.h"
#include "platform/services/FileCloudService.h"
#include "platform/services/SdlDevice.h"
#include "platform/services/SdlShareSheet.h"
#include "platform/services/TestStorePurchasing.h"
#endif

using namespace engine;

namespace {
// The script handlers refer to these; they live for the process.
struct Fakes {
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    std::shared_ptr<FakeCloudService> cloud = std::make_shared<FakeCloudService>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeFacebookClient> facebook = std::make_shared<FakeFacebookClient>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<FakeCardDecks> decks = std::make_shared<FakeCardDecks>();
    std::shared_ptr<FakePurchasingModule> purchasing = std::make_shared<FakePurchasingModule>();
};
// A function-local static is set up once, on first use. Later calls return the same objects, so a
// fake keeps what a script changed in it even if the services are installed again.
Fakes& TheFakes() {
    static Fakes fakes = [] {
        Fakes made;
        // The fake backend judges a timed game's record as a real one does.
        made.backend->ReplayTimed = [](std::uint32_t seed, const std::vector<TimedGameHand>& hands) {
            const server::TimedReplay r = server::ReplayTimedGame(seed, hands);
            return TimedGameResult{r.Hands, r.Mistakes, r.Score, r.Score};
        };
        return made;
    }();
    return fakes;
}
// Returns the empty string that means success to the script handler below, which can then force
// the sector and report in one expression.
std::string FortuneWheelForce(int sector) {
    FortuneWheel::ForceNextSector(sector);
    return {};
}
}  // namespace

// The environment wins over the file, and an empty variable counts as unset. A missing file, bad
// JSON or a server entry that is not a string gives an empty result, which InstallWindow takes as
// no server.
std::string GameServices::ConfiguredServer() {
    if (const char* env = std::getenv("VANTOREL_SERVER"); env != nullptr && *env != '\0') return env;
    std::ifstream in(Paths::DataFolder() / "settings.json", std::ios::binary);
    if (!in) return {};
    // One byte more than the limit is asked for, so an oversized file shows itself: 70,000 bytes
    // on disk read as 65,537, which is above 65,536 and refused, rather than being cut short and
    // parsed.
    std::string text(64 * 1024 + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A line or two of settings: anything far larger or deeper is refused, logged.
    if (const std::string beyond = JsonBeyondLimits(text, 64 * 1024, 8); !beyond.empty()) {
        Log::Error("Game server: settings.json is " + beyond + "; no server is configured from it");
        return {};
    }
    // With exceptions turned off, bad JSON comes back as a discarded value; is_object() is false
    // for it, so control falls through to the empty result.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("server") && doc["server"].is_string()) return doc["server"].get<std::string>();
    return {};
}

namespace {
// Weak pointers, so this list does not keep a connection alive after its clients are replaced.
// Expired entries stay in it and CancelNetwork skips them.
std::vector<std::weak_ptr<ServerConnection>>& Connections() {
    static std::vector<std::weak_ptr<ServerConnection>> connections;
    return connections;
}
}  // namespace

void GameServices::CancelNetwork() {
    for (const auto& weak : Connections())
        if (auto connection = weak.lock()) connection->CancelAll();
}

std::shared_ptr<ServerConnection> GameServices::ConnectToServer(const std::string& url) {
    std::string error;
    // Nothing is installed until the connection exists, so a bad address leaves the current
    // services as they were.
    auto connection = ServerConnection::Create(url, error);
    if (!connection) {
        Log::Error("Game server: " + error);
        return nullptr;
    }
    Log::Info("Game server: " + connection->Url());
    Connections().push_back(connection);
    // Both clients use the same connection, so one CancelAll ends the requests of either.
    Services::SetBackend(std::make_shared<HttpBackendClient>(connection));
    Services::SetCloud(std::make_shared<HttpCloudService>(connection, Paths::DataFolder() / "analytics-queue.jsonl"));
    return connection;
}

void GameServices::InstallHeadless() {
    Fakes& f = TheFakes();
    Services::SetBackend(f.backend);
    Services::SetCloud(f.cloud);
    Services::SetDevice(f.device);
    Services::SetFacebook(f.facebook);
    Services::SetShare(f.share);
    Services::SetPurchasing(f.purchasing);
    Services::SetDecks(f.decks);
    ScriptServices::RegisterKeyValueFake(
        "backend", "login=ok|fail:MSG ... player_id=ID profile_name=NAME data.KEY=V stat.NAME=N board.NAME=P:S:N;...",
        *f.backend);
    ScriptServices::RegisterKeyValueFake("cloud", "status=NAME fetch=ok|fail:MSG|cancel remote.KEY=VALUE ...",
                                         *f.cloud);
    ScriptServices::RegisterKeyValueFake("device", "id=TEXT serial=TEXT|none platform=NAME", *f.device);
    ScriptServices::RegisterKeyValueFake("facebook", "login=ok|cancel|fail:MSG api=... share=... name=TEXT ...",
                                         *f.facebook);
    // Scripts can play against the real backends as well as the fake.
    ScriptServices::Extend("backend", "embedded [PATH] | server URL",
                           [](const std::vector<std::string>& args, std::ostream&) -> std::optional<std::string> {
                               if (!args.empty() && args[0] == "embedded" && args.size() <= 2) {
                                   auto settings = EmbeddedBackendClient::DefaultSettings();
                                   if (args.size() == 2) settings.DatabasePath = args[1];
                                   Services::SetBackend(std::make_shared<EmbeddedBackendClient>(settings));
                                   return std::string();
                               }
                               // A wrong number of words after "server" is answered with the
                               // expected form, whereas "embedded" with too many falls through to
                               // nullopt.
                               if (!args.empty() && args[0] == "server") {
                                   if (args.size() != 2) return std::string("expected \"server URL\"");
                                   return ConnectToServer(args[1]) ? std::string()
                                                                   : std::string("not a server address: " + args[1]);
                               }
                               // Tells the caller that these words are not for this handler,
                               // unlike an empty string, which reports success, or a text, which
                               // reports an error.
                               return std::nullopt;
                           });
    f.share->RegisterScriptHandler();
    f.purchasing->RegisterScriptHandler();
    ScriptServices::Register("wheel", "sector N|random", [](const std::vector<std::string>& args, std::ostream&) {
        long long n = 0;
        if (args.size() == 1 && args[0] == "random") return FortuneWheelForce(-1);
        // "sector 7" forces 7, while "sector -1" is refused, which leaves "random" as the one way
        // to pass -1. The upper bound keeps the cast to int exact; it is not the wheel's number of
        // sectors.
        if (args.size() == 2 && args[0] == "sector" && ScriptServices::ParseInt(args[1], n) && n >= 0 && n < 1000)
            return FortuneWheelForce(static_cast<int>(n));
        return std::string("expected \"sector N\" or \"random\"");
    });
}

#ifdef VANTOREL_HAVE_SDL
namespace {
// No app store is reachable on a desktop: the test store asks the player to
// confirm each purchase. VANTOREL_TEST_STORE=googleplay makes it issue Google
// Play receipts signed with a development key (VANTOREL_TEST_STORE_KEY, else
// test-store-key.pem in the data folder, made on first use), and the embedded
// backend then validates them against that key's public half.
std::shared_ptr<TestStorePurchasing> MakeTestStore(server::BackendSettings& backend) {
    const char* mode = std::getenv("VANTOREL_TEST_STORE");
    // Only the exact word googleplay turns signing on; unset or anything else gives the plain test
    // store.
    if (mode == nullptr || std::string(mode) != "googleplay") return std::make_shared<TestStorePurchasing>();
    const char* keyPath = std::getenv("VANTOREL_TEST_STORE_KEY");
    const std::string path = keyPath != nullptr && *keyPath != '\0'
                                 ? std::string(keyPath)
                                 : (Paths::DataFolder() / "test-store-key.pem").string();
    std::string error;
    auto signer = ReceiptSigner::LoadOrCreate(path, error);
    if (!signer) {
        // Without a key the store still works, only unsigned, and the backend's public key setting
        // is left untouched.
        Log::Error("Test store: " + error + "; its receipts stay unsigned (Store \"fake\")");
        return std::make_shared<TestStorePurchasing>();
    }
    // The public half must be read before the next line moves the signer into the store.
    backend.GooglePlayPublicKey = signer->PublicKeyPem();
    return std::make_shared<TestStorePurchasing>(std::move(signer), "org.vantorel.trainer");
}
}  // namespace
#endif

void GameServices::InstallWindow(std::function<void(const std::string&)> notice) {
#ifdef VANTOREL_HAVE_SDL
    auto backendSettings = EmbeddedBackendClient::DefaultSettings();
    // This may write a public key into backendSettings, so it has to come before the embedded
    // backend is made from them.
    Services::SetPurchasing(MakeTestStore(backendSettings));
    // A configured server takes the backend, remote values and analytics; the
    // embedded backend stays the default.
    const std::string server = ConfiguredServer();
    // An unusable address is treated like none at all, ConnectToServer having logged the reason.
    // On success it has already installed both services, so the two are replaced together here or
    // not at all.
    if (server.empty() || !ConnectToServer(server)) {
        Services::SetBackend(std::make_shared<EmbeddedBackendClient>(backendSettings));
        Services::SetCloud(std::make_shared<FileCloudService>());
    }
    Services::SetDevice(std::make_shared<SdlDevice>(std::make_shared<DataFolderDevice>()));
    Services::SetShare(std::make_shared<SdlShareSheet>(std::move(notice)));
    // No Facebook SDK on a desktop: initialised, nobody logged in, shares fail honestly.
    Services::SetFacebook(std::make_shared<FacebookStandIn>());
#else
    (void)notice;
    InstallHeadless();
#endif
}
