#include "sharing/phones/phones_state.h"

#include <utility>

#include "net/tls/certificate_pin.h"
#include "sharing/phones/phones_server.h"
#include "translate/packs/listener_packs.h"

namespace tavro::app::sharing {
namespace {

using Running = std::shared_ptr<PhonesRunning>;

// of_session: the running record when it runs as `session`.
PhonesRunning* of_session(const Running& running, std::uint64_t session) {
  return running && running->session == session ? running.get() : nullptr;
}

// ascii_lower: only "A" to "Z" change; a name's other bytes (UTF-8 among them) stay as they are.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<platform::Ipv4> phones_address(const PhonesSlot& slot, std::uint64_t session) {
  return slot.running.read([&](const Running& running) noexcept -> std::optional<platform::Ipv4> {
    if (const PhonesRunning* found = of_session(running, session)) return found->address;
    return std::nullopt;
  });
}

bool phones_set_state(PhonesSlot& slot, std::uint64_t session, std::string_view word) {
  return slot.running.with([&](Running& running) noexcept {
    PhonesRunning* found = of_session(running, session);
    if (found == nullptr) return false;
    if (!found->trusted_link) found->state = std::string(word);
    return true;
  });
}

bool phones_use_trusted_name(PhonesSlot& slot, std::uint64_t session, std::string_view name,
                             std::shared_ptr<const net::TlsIdentity> identity) {
  const std::string lower = ascii_lower(name);
  const bool done = slot.running.with([&](Running& running) noexcept {
    PhonesRunning* found = of_session(running, session);
    if (found == nullptr) return false;
    PhonesServer& server = *found->server;
    if (server.certificates) certificate_choice_trust(*server.certificates, lower, std::move(identity));
    const std::string authority = lower + ":" + std::to_string(found->port);
    server.trusted_host.replace(authority);
    found->trusted_link = "https://" + authority + "/" + server.key + "/";
    found->state = std::string(kTrustedOn);
    return true;
  });
  // Not taken: the identity of a server that has gone is dropped here, outside the slot's lock.
  identity.reset();
  return done;
}

std::optional<PhonesJoinInfo> phones_join_info(const PhonesSlot& slot) {
  return slot.running.read([&](const Running& running) noexcept -> std::optional<PhonesJoinInfo> {
    if (!running) return std::nullopt;
    return PhonesJoinInfo{.link = running->trusted_link.value_or(running->link),
                          .base_link = running->link,
                          .phones = phones_roster(*running->server),
                          .fingerprint = net::certificate_pin(running->certificate),
                          .state = running->state};
  });
}

nlohmann::json phones_roster(const PhonesServer& server) {
  return server.room.read([&](const PhonesRoom& room) noexcept {
    return server.floor.read([&](const PhonesFloor& floor) noexcept {
      nlohmann::json rows = nlohmann::json::array();
      for (const PhoneEntry& phone : room.phones) {
        rows.push_back({{"lang", phone.lang},
                        {"name", phone_label(room, phone.number, server.texts.phone).value_or(phone.name)},
                        {"number", phone.number},
                        {"status", floor_status_word(floor_phone_status(floor, phone.number))}});
      }
      return rows;
    });
  });
}

std::vector<engine::LanguagePair> phones_list(const PhonesSlot& slot) {
  return slot.running.read([&](const Running& running) noexcept {
    std::vector<engine::LanguagePair> pairs;
    if (!running) return pairs;
    const std::vector<std::string> codes =
        running->server->room.read([](const PhonesRoom& room) noexcept { return room_languages(room); });
    const auto& [spoken, target] = running->languages;
    for (const translate::LanguagePack& pack : translate::listener_packs(spoken, target, codes)) {
      pairs.push_back({.source = std::string(pack.source), .target = std::string(pack.target)});
    }
    return pairs;
  });
}

bool phones_remove(PhonesSlot& slot, std::uint32_t number) {
  return slot.running.read([&](const Running& running) noexcept {
    if (!running) return false;
    PhonesServer& server = *running->server;
    server.floor.with([&](PhonesFloor& floor) noexcept { floor_drop_phone(floor, number); });
    const bool removed = server.room.with([&](PhonesRoom& room) noexcept { return room_remove(room, number); });
    // Raised whatever was removed: the watch loop reports afresh, so a card that showed the phone redraws.
    server.roster_revision.fetch_add(1);
    return removed;
  });
}

}  // namespace tavro::app::sharing
