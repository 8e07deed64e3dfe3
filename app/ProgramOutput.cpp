#include "app/ProgramOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {
bool gReported = false;

void PrintFailure(std::string_view program, int reason) {
    const std::string line = std::string(program) + ": cannot write standard output: " +
                             (reason != 0 ? std::strerror(reason) : "write error") + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}
}  // namespace

int ReportWriteFailure(std::string_view program, int error) {
    if (!gReported) PrintFailure(program, error);
    gReported = true;
    return 1;
}

int FinishOutput(std::string_view program, int status) {
    // A stream that failed earlier has lost the reason; the flush below usually
    // fails again with it.
    errno = 0;
    bool failed = !std::cout.flush();
    int reason = errno;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        failed = true;
        if (errno != 0) reason = errno;
    }
    // close() reports what a network or full file system held back until then.
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF) {
        failed = true;
        if (errno != 0) reason = errno;
    }
    if (!failed) return status;
    if (!gReported) PrintFailure(program, reason);
    gReported = true;
    return status != 0 ? status : 1;
}
