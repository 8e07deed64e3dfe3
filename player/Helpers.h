#pragma once

class Helpers {
public:
    // Starts a remote-configuration fetch and returns at once; the completion,
    // delivered on the main thread, activates the fetched set and applies it to
    // MyRemoteConfig key by key. A value that cannot be read as its type, or a
    // promotion that is not whole, ends the application at that key, and the
    // key is logged as a warning.
    static void FetchRemoteConfig();
};
