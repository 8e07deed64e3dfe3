#pragma once
// The history command's work. In vantorel-analyze it starts the history program
// (HistoryExec.cpp), which alone links SQLite; there, and in tests, it reads the
// record itself (HistoryRun.cpp).

#include "Commands.h"

int RunHistory(const Invocation& invocation, CommandIo& io);
