/*
 * Keeps one shared pointer per service for the whole process and hands out references to what they
 * hold. The setters fill the slots, the Has functions test them, and the accessors go through
 * Need, which throws on an empty slot. Nothing here takes a lock, so installing or resetting must
 * not overlap with use from another thread.
 */
#include "platform/Services.h"

#include <stdexcept>

#include "platform/BackendClient.h"
#include "platform/CardDecks.h"
#include "platform/CloudService.h"
#include "platform/Device.h"
#include "platform/FacebookClient.h"
#include "platform/Purchasing.h"
#include "platform/ShareSheet.h"

namespace engine {
namespace {
struct Slots {
    std::shared_ptr<BackendClient> backend;
    std::shared_ptr<CloudService> cloud;
    std::shared_ptr<Device> device;
    std::shared_ptr<FacebookClient> facebook;
    std::shared_ptr<ShareSheet> share;
    std::shared_ptr<PurchasingModule> purchasing;
    std::shared_ptr<CardDecks> decks;
};
Slots& All() {
    // Built on the first call, so a setter that runs during static initialisation elsewhere still
    // finds its slots ready.
    static Slots slots;
    return slots;
}
template <class T>
T& Need(const std::shared_ptr<T>& slot, const char* name) {
    // The caller gets a plain reference with no share in ownership: it dangles once the slot is
    // replaced or reset, unless something else still holds the service.
    if (!slot) throw std::logic_error(std::string("no ") + name + " service installed");
    return *slot;
}
}  // namespace

BackendClient& Services::Backend() { return Need(All().backend, "backend"); }
CloudService& Services::Cloud() { return Need(All().cloud, "cloud"); }
Device& Services::DeviceInfo() { return Need(All().device, "device"); }
FacebookClient& Services::Facebook() { return Need(All().facebook, "Facebook"); }
ShareSheet& Services::Share() { return Need(All().share, "share sheet"); }
PurchasingModule& Services::Purchasing() { return Need(All().purchasing, "purchasing"); }
CardDecks& Services::Decks() { return Need(All().decks, "card deck"); }

// Passing null empties the slot again, after which HasBackend is false and Backend throws.
void Services::SetBackend(std::shared_ptr<BackendClient> s) { All().backend = std::move(s); }
void Services::SetCloud(std::shared_ptr<CloudService> s) { All().cloud = std::move(s); }
void Services::SetDevice(std::shared_ptr<Device> s) { All().device = std::move(s); }
void Services::SetFacebook(std::shared_ptr<FacebookClient> s) { All().facebook = std::move(s); }
void Services::SetShare(std::shared_ptr<ShareSheet> s) { All().share = std::move(s); }
void Services::SetPurchasing(std::shared_ptr<PurchasingModule> s) { All().purchasing = std::move(s); }
void Services::SetDecks(std::shared_ptr<CardDecks> s) { All().decks = std::move(s); }

bool Services::HasBackend() { return All().backend != nullptr; }
bool Services::HasCloud() { return All().cloud != nullptr; }
bool Services::HasDevice() { return All().device != nullptr; }
bool Services::HasFacebook() { return All().facebook != nullptr; }
bool Services::HasPurchasing() { return All().purchasing != nullptr; }
bool Services::HasDecks() { return All().decks != nullptr; }

// Drops the pointers together; a service is destroyed here only if no other owner remains.
void Services::Reset() { All() = Slots{}; }

}  // namespace engine
