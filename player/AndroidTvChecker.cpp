/*
 * One unsynchronized static flag, which stays set until ResetForTests clears it.
 */
#include "player/AndroidTvChecker.h"

bool AndroidTvChecker::IsAndroidOrFireTv() { return isTv; }
void AndroidTvChecker::SetAndroidTV() { isTv = true; }
void AndroidTvChecker::ResetForTests() { isTv = false; }
