#include "engine/services/retranslate_shared.h"

#include <utility>

namespace tavro::engine {

RetranslateShared retranslate_shared_new(translate::JargonTable jargon, bool jargon_off) {
  return RetranslateShared{.main = std::make_shared<RecentLineQueue>(),
                           .side = std::make_shared<RecentLineQueue>(),
                           .jargon = std::make_shared<const translate::JargonTable>(std::move(jargon)),
                           .jargon_off = jargon_off};
}

}  // namespace tavro::engine
