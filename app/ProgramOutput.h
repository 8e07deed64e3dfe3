#pragma once
// A program's last word on its standard output: a write that failed (a full disk,
// /dev/full, a closed pipe) must not end in exit status 0.

#include <string_view>

// Flushes and closes standard output. When any write to it failed, prints
// "PROGRAM: cannot write standard output: REASON" on standard error and returns 1
// (or status, when that already reports a failure); otherwise returns status.
int FinishOutput(std::string_view program, int status);

// For a write seen to fail at once (errno still telling why): prints that line
// now, so that FinishOutput does not print a second one. Returns 1.
int ReportWriteFailure(std::string_view program, int error);
