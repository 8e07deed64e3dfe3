#include "platform/services/OfflineBackend.h"

#include "platform/MainThread.h"

namespace engine {

OfflineBackendClient::OfflineBackendClient(std::string reason)
    : AsyncBackendClient(
          [reason]() -> server::Outcome<std::unique_ptr<server::Backend>> {
              return std::unique_ptr<server::Backend>(std::make_unique<OfflineBackend>(reason));
          },
          "The offline backend failed",
          [](const char*, std::function<void()> answer) { MainThread::Post(std::move(answer)); }) {}

}  // namespace engine
