// Test support: a recognizer with a chosen speed on its device that hears nothing and records the terms it was
// given, for the tests of where recognizers run and what moves with them.
//
//   auto recognizer = std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime);
//   ...
//   EXPECT_EQ(recognizer->terms, (std::vector<std::string>{"Tavro"}));
#pragma once

#include <span>
#include <string>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine::testing {

class SpeedRecognizer final : public asr::Recognizer {
 public:
  explicit SpeedRecognizer(asr::DeviceSpeed speed) : speed_(speed) {}
  std::string describe() const override { return "Slow"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }
  asr::DeviceSpeed speed() const override { return speed_; }
  void set_terms(std::span<const std::string> terms) override { this->terms.assign(terms.begin(), terms.end()); }

  std::vector<std::string> terms;  // the terms of the last set_terms

 private:
  asr::DeviceSpeed speed_;
};

}  // namespace tavro::engine::testing
