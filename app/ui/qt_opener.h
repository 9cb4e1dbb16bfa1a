// QtOpener: the Opener interface: addresses through xdg-open started detached, files and folders through
// QDesktopServices. Any thread.
#pragma once

#include "core/opener.h"
#include "ui/ui_thread.h"

namespace tavro::app::ui {

class QtOpener final : public core::Opener {
 public:
  explicit QtOpener(UiInvoker& invoker) : invoker_(invoker) {}
  [[nodiscard]] Result<void> open_url(std::string_view url) override;
  [[nodiscard]] Result<void> open_path(const std::filesystem::path& path) override;

 private:
  UiInvoker& invoker_;
};

}  // namespace tavro::app::ui
