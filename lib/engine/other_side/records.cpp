/*
 * Compares and names the places where a check model runs, and puts verdicts into words.
 * placement_key carries all the fields that equality looks at into the kept slot's key, so a
 * change to one needs the same change to the other.
 */
#include "engine/other_side/records.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace tavro::engine {
namespace {

std::string two_decimals(float value) {
  // Even the largest float needs only 43 characters with its sign and two decimals, so 64 hold any
  // value.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

bool operator==(const CheckPlacement& a, const CheckPlacement& b) {
  // Paths compare element by element, so a separator written twice does not count.
  return std::filesystem::path(a.folder) == std::filesystem::path(b.folder) && a.flag == b.flag &&
         a.language == b.language && a.accelerator == b.accelerator && a.encoder == b.encoder;
}

RecognizerKey placement_key(const CheckPlacement& placement) {
  return RecognizerKey{.path = placement.folder,
                       .name = placement.language + "/" + std::to_string(placement.flag),
                       .asked = placement.accelerator,
                       .in_use = placement.encoder};
}

std::string CheckVerdict::display() const {
  switch (tag) {
    case kUnscored: return "the cloud's words (the device's words unscored)";
    case kUnsure: return "the cloud's words (the device unsure at " + two_decimals(value) + ")";
    case kSureOther: return "the device's words (sure at " + two_decimals(value) + ")";
    case kSame: return "the cloud's words (the device heard the same)";
    case kNothing: return "the cloud's words (the device heard nothing)";
    case kFailed: return "the cloud's words (the device's pass failed)";
    // Reached by kNoCheck and by any tag without a case, such as 4.
    default: return "the cloud's words (no check runs for it here)";
  }
}

}  // namespace tavro::engine
