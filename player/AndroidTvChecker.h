#pragma once
// Process-wide switch between touch use and pad/remote/keys use ("TV mode").
// Off at launch; turned on once by the main menu's first directional input.

class AndroidTvChecker {
public:
    static bool IsAndroidOrFireTv();
    static void SetAndroidTV();
    // Tests and scripts only: back to touch mode.
    static void ResetForTests();

private:
    static inline bool isTv = false;
};
