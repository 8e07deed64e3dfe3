#pragma once
// The one-time work of a launch, run by the first screen start of the process:
// new-player defaults, the settings object, the backend login, the cloud
// service's readiness check and the Facebook initialisation. Also counts screen
// starts so the first screen of a launch can be told from later ones.

#include <atomic>
#include <cstdint>

class VaultryEngine;

class StartUp {
public:
    // Every screen calls it when it starts.
    static void InitStartUp();
    // True for the first screen started in the process.
    static bool IsGameJustLoaded();

    // The process's backend gateway (GameState::mVaultryEngine), made on first use
    // with its answers bound to the settings store and the game record.
    static VaultryEngine& Vaultry();

    // The cloud service reported its dependencies available.
    static inline std::atomic<bool> IsCloudmereInitilized{false};

    // Tests and scripts only: a fresh process state (the sequence runs again).
    static void ResetForTests();

private:
    static void InitilizeNewPlayerDataIfNeeded();
    static void VaultryLogin();
    static void InitilizeCloudmere();
    static void FBInitCallback();

    static inline std::int32_t mInitStartUpCounter = 0;
};
