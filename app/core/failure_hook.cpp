#include "core/failure_hook.h"

#include "core/app_bar.h"
#include "core/fatal.h"

namespace tavro::app {

void app_bar_failure_hook() {
  install_panic_hook([] { app_bar_remove(); });
}

}  // namespace tavro::app
