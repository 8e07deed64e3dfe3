#include "platform/Persistence.h"

namespace engine {
namespace {
std::function<void()>& Saver() {
    static std::function<void()> saver;
    return saver;
}
}  // namespace

void Persistence::SetSaver(std::function<void()> saver) { Saver() = std::move(saver); }

void Persistence::Written() {
    if (Saver()) Saver()();
}

}  // namespace engine
