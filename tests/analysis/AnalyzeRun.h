/*
 * Passes arguments and input text to RunCli through string streams that are new for each call,
 * then returns its status with both outputs as strings.
 */
#pragma once
// Runs vantorel-analyze in process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

struct AnalyzeResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline AnalyzeResult Analyze(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    AnalyzeResult r;
    r.status = RunCli(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}
