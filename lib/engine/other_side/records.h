// The other side's shared records: what the session chose for the other side's check, the other side's pack,
// where one check model runs (the key it is kept under), and the verdict on a cloud sentence that the device
// transcribed again.
//
//   CheckVerdict verdict{.tag = CheckVerdict::kUnsure, .value = -0.31f};
//   verdict.display();   // "the cloud's words (the device unsure at -0.31)"
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/face_to_face/turns.h"
#include "engine/models/kept_slot.h"
#include "engine/services/other_side.h"
#include "runtime/accelerator.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// CheckOption: what the session chose for the other side's check.
struct CheckOption {
  struct NotInstalled {  // a Whisper check was wanted, its model is not installed
    friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
  };
  struct Turns {                                 // face to face: the other side is told by the turns
    std::shared_ptr<const engine::Turns> turns;  // the program's one flag of whose turn it is
    friend bool operator==(const Turns&, const Turns&) = default;
  };
  struct Whisper {
    std::string folder;
    std::uint8_t flag = 0;  // carried unchanged into the placement
    friend bool operator==(const Whisper&, const Whisper&) = default;
  };
  std::variant<NotInstalled, Turns, Whisper> value;
};

// CheckPlacement: where one check model runs and the key it is kept under.
struct CheckPlacement {
  std::string folder;
  std::uint8_t flag = 0;
  std::string language;
  runtime::Accelerator accelerator = runtime::Cpu{};  // Cpu for the CPU decoder of a split model
  std::optional<runtime::Accelerator> encoder;        // the encoder's GPU when the decoder runs on the CPU
};

// Equal when all five fields are; folders as paths, component by component ("/m//w" equals "/m/w").
bool operator==(const CheckPlacement& a, const CheckPlacement& b);

// placement_key: the key under which the process's kept slot (kept_slot()) keeps a check model placed so: the
// folder, "{language}/{flag}" as the name, the accelerator as asked and the encoder's GPU as the one in use.
// Two keys match exactly when their placements are equal, so the one slot serves as the check model's store.
RecognizerKey placement_key(const CheckPlacement& placement);

// CheckVerdict: the verdict on a cloud sentence the device transcribed again. `value` is the device's score,
// meaningful for kUnsure and kSureOther only. Tag 4 is never made.
struct CheckVerdict {
  static constexpr std::uint32_t kUnscored = 0;   // the cloud's words
  static constexpr std::uint32_t kUnsure = 1;     // the cloud's words
  static constexpr std::uint32_t kSureOther = 2;  // the device's words
  static constexpr std::uint32_t kSame = 3;       // the cloud's words
  static constexpr std::uint32_t kNothing = 5;    // the cloud's words
  static constexpr std::uint32_t kFailed = 6;     // the cloud's words
  static constexpr std::uint32_t kNoCheck = 7;    // the cloud's words

  std::uint32_t tag = kNoCheck;
  float value = 0;

  // keeps_device_words: whether the sentence keeps the device's words instead of the cloud's.
  bool keeps_device_words() const { return tag == kSureOther; }
  // display: "the cloud's words (the device unsure at -0.31)" and the like; the value with two decimals.
  std::string display() const;

  friend bool operator==(const CheckVerdict&, const CheckVerdict&) = default;
};

}  // namespace tavro::engine
