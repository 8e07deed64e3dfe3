#pragma once
// Settings of the build. Each can be overridden at configure time, e.g.
//   cmake -DVANTOREL_TITLE_ID=my-title -DVANTOREL_RATE_URL=... -DVANTOREL_COMPANION_URL=...

#include <string>

#ifndef VANTOREL_TITLE_ID
#define VANTOREL_TITLE_ID "vantorel-local"
#endif
#ifndef VANTOREL_RATE_URL
#define VANTOREL_RATE_URL "https://play.example.org/store/apps/details?id=org.vantorel.trainer"
#endif
#ifndef VANTOREL_COMPANION_URL
#define VANTOREL_COMPANION_URL "https://play.example.org/store/apps/details?id=org.vantorel.blackjack"
#endif

class BuildSettings {
public:
    // The game's title on the backend service.
    static inline const std::string VaultryTitleId = VANTOREL_TITLE_ID;
    // The app's store page (rate buttons) and the companion blackjack trainer's.
    static inline const std::string AppStorePageUrl = VANTOREL_RATE_URL;
    static inline const std::string CompanionAppStorePageUrl = VANTOREL_COMPANION_URL;
};
