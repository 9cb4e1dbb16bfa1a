#include "sharing/common/sharing_reply.h"

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace tavro::app::sharing {

SharingReply json_reply(const nlohmann::json& value) {
  return {std::string(kOk), std::string(kJsonType), base::dump_json(value)};
}

}  // namespace tavro::app::sharing
