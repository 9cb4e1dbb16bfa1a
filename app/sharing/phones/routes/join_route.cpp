#include "sharing/phones/routes/join_route.h"

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "net/request_values.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {

net::HttpReply phones_join(PhonesServer& server, std::string_view query, std::string_view body,
                           base::SteadyTime arrived) {
  if (body.size() > kJoinNameBytes || !base::is_valid_utf8(body))
    return net::text_reply(net::kBadRequest, net::kBadRequestText);
  Result<std::string> token = random_token();
  if (!token) return net::text_reply(net::kNotFound, net::kNotFoundText);
  const std::string_view lang = net::query_param(query, "lang").value_or(std::string_view());
  const auto joined =
      server.room.with([&](PhonesRoom& room) noexcept { return room_join(room, *token, body, lang, arrived); });
  if (joined) {
    server.roster_revision.fetch_add(1);
    return net::json_reply({{"number", *joined}, {"token", *token}});
  }
  if (joined.error() == PhonesJoinRefusal::Full) return net::json_reply({{"full", true}, {"max", kPhonesMax}});
  return net::text_reply(net::kBadRequest, net::kBadRequestText);
}

}  // namespace tavro::app::sharing
