#include "engine/threads/role_guard.h"

#include <cxxabi.h>

#include <exception>

namespace tavro::engine {

std::string internal_error_text(std::string_view role, std::string_view message) {
  std::string text = "internal error in ";
  text += role;
  text += ": ";
  text += message;
  return text;
}

bool run_role(std::string_view role, base::Sender<Event>& events, const SharedFlag& stop,
              const std::function<void()>& work) {
  std::string message;
  try {
    work();
    return true;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  raise_flag(stop);
  (void)events.send(session_failure(internal_error_text(role, message)));
  return false;
}

}  // namespace tavro::engine
