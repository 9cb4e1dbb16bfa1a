#include "settings/list_records.h"

#include "asr/recognizer.h"
#include "settings/languages/languages.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::settings {

nlohmann::json meeting_pair_rows() {
  nlohmann::json rows = nlohmann::json::array();
  for (std::string_view code : kMeetingPairs) {
    const auto pack = translate::pack_by_code(code);
    if (!pack) continue;
    rows.push_back({{"id", pack->id},
                    {"source", pack->source},
                    {"target", pack->target},
                    {"experimental", pack->experimental},
                    {"identifies", asr::is_cjk_language(pack->source)}});
  }
  return rows;
}

}  // namespace tavro::app::settings
