// NoScreenOcr: a text recognition for tests that read no screen: every tag fails with Unsupported "the
// system's text recognition does not read {tag}", as a system without the language's model does.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "context/screen/screen_reader.h"

namespace tavro::app::context {

class NoScreenOcr final : public ScreenOcr {
 public:
  [[nodiscard]] Result<std::unique_ptr<ScreenRecognizer>> ocr_engine_for_language(std::string_view tag) override {
    return fail(ErrorKind::Unsupported, "the system's text recognition does not read " + std::string(tag));
  }
};

}  // namespace tavro::app::context
