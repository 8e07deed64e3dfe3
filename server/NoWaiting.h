#pragma once
// A thread that must never wait on the database (an HTTP I/O thread) marks
// itself with a NoWaiting while it serves a request from memory: any storage
// call that would ask the database throws WouldWait instead, before it does
// anything, and the request is handed to a worker thread to be served again.

#include <exception>

namespace server {

struct WouldWait : std::exception {
    const char* what() const noexcept override { return "the answer needs the database"; }
};

class NoWaiting {
public:
    NoWaiting();
    ~NoWaiting();
    NoWaiting(const NoWaiting&) = delete;
    NoWaiting& operator=(const NoWaiting&) = delete;
    // Throws WouldWait on a thread that is marked.
    static void Check();
    static bool Active();

private:
    bool mWas;
};

}  // namespace server
