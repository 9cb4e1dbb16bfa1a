// WindowFixture: a TestApp whose windows also live in the fake window manager: open(label, id) makes the window
// `label` with system id `id`, owned by this process, on top of the stacking order; stranger(id, class) adds
// another application's window. Log lines are collected instead of written. The app bar is cleared at the end.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/window_table.h"
#include "base/log.h"
#include "core/app.h"
#include "core/caption_window/app_bar.h"
#include "core/testing/test_app.h"
#include "platform/process_watch.h"

namespace tavro::app::core::testing {

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() {
    base::set_log_sink([this](std::string_view line) {
      std::lock_guard lock(log_mutex_);
      log_.emplace_back(line);
    });
  }
  ~WindowFixture() override {
    app_bar_remove();
    base::set_log_sink(nullptr);
  }

  void open(const std::string& label, platform::WindowId id) {
    assets::WindowOpening opening;
    if (const assets::WindowDecl* decl = assets::find_window_decl(assets::window_table(), label)) opening.decl = *decl;
    opening.decl.label = label;
    ASSERT_TRUE(t.windows.create(opening));
    t.windows.set_native_id(label, id);
    t.window_manager.add(id, {.pid = platform::own_pid(), .window_class = "tavro"});
  }

  void stranger(platform::WindowId id, std::string window_class, std::uint32_t pid = 4000000) {
    t.window_manager.add(id, {.pid = pid, .window_class = std::move(window_class)});
  }

  std::vector<std::string> log() const {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  TestApp t;

 private:
  mutable std::mutex log_mutex_;
  std::vector<std::string> log_;
};

}  // namespace tavro::app::core::testing
