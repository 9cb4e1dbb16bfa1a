#include "engine/services/thread_starter.h"

#include <memory>
#include <string>
#include <utility>

namespace tavro::engine {
namespace {

class SystemThreadStarter final : public ThreadStarter {
 public:
  [[nodiscard]] std::expected<base::Thread, StartRefused> start(std::string_view name, ThreadBody body) override {
    // The cell keeps the body with us until the thread exists: a refused start gives it back unrun.
    auto cell = std::make_shared<ThreadBody>(std::move(body));
    auto thread = base::spawn_thread({.name = std::string(name), .stack_size = kEngineStackBytes}, [cell] {
      ThreadBody run = std::move(*cell);
      run();
    });
    if (!thread) return std::unexpected(StartRefused{thread.error(), std::move(*cell)});
    return std::move(*thread);
  }
};

}  // namespace

std::shared_ptr<ThreadStarter> system_thread_starter() {
  static const std::shared_ptr<ThreadStarter> instance = std::make_shared<SystemThreadStarter>();
  return instance;
}

}  // namespace tavro::engine
