#include "sharing/common/seam_address.h"

#include "core/app.h"

namespace tavro::app::sharing {

std::optional<platform::Ipv4> seam_address([[maybe_unused]] const core::App& app) {
#ifdef TAVRO_TEST_SEAMS
  if (const auto named = app.env_value("TAVRO_TEST_SHARING_ADDRESS")) return platform::ipv4_parse(*named);
#endif
  return std::nullopt;
}

}  // namespace tavro::app::sharing
