/*
 * Holds two process-wide hooks: one called after writes, one that takes over work handed to Later.
 * Without a saver Written does nothing, and without a deferrer Later has run the work by the time
 * it returns.
 */
#include "platform/Persistence.h"

#include <utility>

namespace engine {
namespace {
std::function<void()>& Saver() {
    static std::function<void()> saver;
    return saver;
}
std::function<void(Persistence::Work)>& Deferrer() {
    static std::function<void(Persistence::Work)> deferrer;
    return deferrer;
}
}  // namespace

void Persistence::SetSaver(std::function<void()> saver) { Saver() = std::move(saver); }

void Persistence::Written() {
    if (Saver()) Saver()();
}

void Persistence::SetDeferrer(std::function<void(Work)> deferrer) { Deferrer() = std::move(deferrer); }

void Persistence::Later(Work work) {
    if (Deferrer())
        Deferrer()(std::move(work));
    else
        work();
}

}  // namespace engine
