#pragma once
// The services chosen at start-up (fakes in tests and headless runs, real clients
// in the window build). The game's code reaches them only through here.

#include <memory>

namespace engine {

class BackendClient;
class CardDecks;
class CloudService;
class Device;
class FacebookClient;
class PurchasingModule;
class ShareSheet;

class Services {
public:
    static BackendClient& Backend();
    static CloudService& Cloud();
    static Device& DeviceInfo();
    static FacebookClient& Facebook();
    static ShareSheet& Share();
    static PurchasingModule& Purchasing();
    static CardDecks& Decks();

    static void SetBackend(std::shared_ptr<BackendClient> service);
    static void SetCloud(std::shared_ptr<CloudService> service);
    static void SetDevice(std::shared_ptr<Device> service);
    static void SetFacebook(std::shared_ptr<FacebookClient> service);
    static void SetShare(std::shared_ptr<ShareSheet> service);
    static void SetPurchasing(std::shared_ptr<PurchasingModule> service);
    static void SetDecks(std::shared_ptr<CardDecks> service);

    // True when a service has been installed (the accessors throw std::logic_error otherwise).
    static bool HasBackend();
    static bool HasCloud();
    static bool HasDevice();
    static bool HasFacebook();
    static bool HasPurchasing();
    static bool HasDecks();

    // Removes every service (tests start from a clean process state).
    static void Reset();
};

}  // namespace engine
