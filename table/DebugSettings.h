#pragma once
// Build switches of the table.

#include "cardlogic/HandRank.h"

class DebugSettings {
public:
    static constexpr bool IsPostToFacebookEnabled = true;
    // The post-to-multiply offer is made for a final hand of this rank or better.
    static constexpr HandRank MinRankForFacebookPost = kMinRankForPostOffer;
    static constexpr bool AdsDebugMode = false;
    static constexpr double ThreeMinutesGameDuration = 3.0;  // minutes
    static constexpr bool ReverseAndroidTVCheck = false;
};
