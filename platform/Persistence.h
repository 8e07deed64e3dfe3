#pragma once
// Where the data folder is not a disk of its own (the browser keeps it in memory
// and copies it to the page's database), whoever writes a file that must
// outlive the visit says so here, and the platform's saver copies it out.
// The saver is set once at start-up; Written() may be called from any thread.
//
// Work that writes the data folder during play (a settled hand, the settings)
// goes through Later(). It runs at once unless the platform defers it: the
// browser runs it just after the frame, each piece in a task of its own, as its
// file system costs the page's thread more than a frame may take.

#include <functional>

namespace engine {

class Persistence {
public:
    // The saver runs after each Written(); none is set on the desktop.
    static void SetSaver(std::function<void()> saver);
    // A settings flush or a history commit has finished.
    static void Written();

    // Main thread only. The deferrer gets each piece of work and runs it, in
    // order, on the main thread; none is set on the desktop.
    using Work = std::function<void()>;
    static void SetDeferrer(std::function<void(Work)> deferrer);
    static void Later(Work work);
};

}  // namespace engine
