#include "app/game/GameServices.h"

#include <memory>

#include "platform/FortuneWheel.h"
#include "platform/Services.h"
#include "platform/headless/FakeBackendClient.h"
#include "platform/headless/FakeCloudService.h"
#include "platform/headless/FakeDevice.h"
#include "platform/headless/FakeFacebookClient.h"
#include "platform/headless/FakePurchasingModule.h"
#include "platform/headless/FakeShareSheet.h"
#include "platform/headless/ScriptServices.h"
#ifdef VANTOREL_HAVE_SDL
#include "platform/services/DataFolderDevice.h"
#include "platform/services/EmbeddedBackendClient.h"
#include "platform/services/FileCloudService.h"
#include "platform/services/SdlDevice.h"
#include "platform/services/SdlShareSheet.h"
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
    std::shared_ptr<FakePurchasingModule> purchasing = std::make_shared<FakePurchasingModule>();
};
Fakes& TheFakes() {
    static Fakes fakes;
    return fakes;
}
std::string FortuneWheelForce(int sector) {
    FortuneWheel::ForceNextSector(sector);
    return {};
}
}  // namespace

void GameServices::InstallHeadless() {
    Fakes& f = TheFakes();
    Services::SetBackend(f.backend);
    Services::SetCloud(f.cloud);
    Services::SetDevice(f.device);
    Services::SetFacebook(f.facebook);
    Services::SetShare(f.share);
    Services::SetPurchasing(f.purchasing);
    ScriptServices::RegisterKeyValueFake(
        "backend", "login=ok|fail:MSG ... player_id=ID profile_name=NAME data.KEY=V stat.NAME=N board.NAME=P:S:N;...",
        *f.backend);
    ScriptServices::RegisterKeyValueFake("cloud", "status=NAME fetch=ok|fail:MSG|cancel remote.KEY=VALUE ...",
                                         *f.cloud);
    ScriptServices::RegisterKeyValueFake("device", "id=TEXT serial=TEXT|none platform=NAME", *f.device);
    ScriptServices::RegisterKeyValueFake("facebook", "login=ok|cancel|fail:MSG api=... share=... name=TEXT ...",
                                         *f.facebook);
    f.share->RegisterScriptHandler();
    f.purchasing->RegisterScriptHandler();
    ScriptServices::Register("wheel", "sector N|random", [](const std::vector<std::string>& args, std::ostream&) {
        long long n = 0;
        if (args.size() == 1 && args[0] == "random") return FortuneWheelForce(-1);
        if (args.size() == 2 && args[0] == "sector" && ScriptServices::ParseInt(args[1], n) && n >= 0 && n < 1000)
            return FortuneWheelForce(static_cast<int>(n));
        return std::string("expected \"sector N\" or \"random\"");
    });
}

void GameServices::InstallWindow(std::function<void(const std::string&)> notice) {
#ifdef VANTOREL_HAVE_SDL
    Services::SetBackend(std::make_shared<EmbeddedBackendClient>());
    Services::SetCloud(std::make_shared<FileCloudService>());
    Services::SetDevice(std::make_shared<SdlDevice>(std::make_shared<DataFolderDevice>()));
    Services::SetShare(std::make_shared<SdlShareSheet>(std::move(notice)));
    // No app store on a desktop: purchases complete at once through the test store.
    auto store = std::make_shared<FakePurchasingModule>();
    store->SetDefaultOutcome(FakePurchasingModule::Outcome::FakeStore);
    Services::SetPurchasing(store);
    Services::SetFacebook(std::make_shared<FakeFacebookClient>());
#else
    (void)notice;
    InstallHeadless();
#endif
}
