// The fixture of the tests that run a host's parts against the test program's App: the App, made with the
// settings in force, its engine cells and one host's flags.
//
//   class AnswersTest : public testing::HostAppTest {};
//   TEST_F(AnswersTest, EndsAtOnce) {
//     make();
//     host_answers_after_end(*app, followers, cells(), flags, {}, nullptr);
//   }
#pragma once

#include <utility>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/host_run.h"
#include "core/testing/test_app.h"
#include "settings/record.h"

namespace tavro::app::engine_host::testing {

class HostAppTest : public ::testing::Test {
 protected:
  app::core::App& make(settings::Settings settings = settings::settings_default()) {
    app = &t.make_with(std::move(settings));
    return *app;
  }
  const app::core::HostCells& cells() { return app->state().engine.cells(); }

  app::core::testing::TestApp t;
  app::core::App* app = nullptr;
  app::core::HostFlags flags = app::core::host_flags_new();
};

}  // namespace tavro::app::engine_host::testing
