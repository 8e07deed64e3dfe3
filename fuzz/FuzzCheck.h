#pragma once
// A property a fuzz target checks: when it fails the run stops with a message,
// which libFuzzer reports as a crash and the corpus replay as a failed test.

#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
