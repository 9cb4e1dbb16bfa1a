#include "account/team_glossary.h"

#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "account/account_files.h"
#include "base/files.h"
#include "base/strict_json.h"
#include "base/text.h"
#include "core/app.h"
#include "core/state/app_state.h"

namespace tavro::app::account {

using nlohmann::json;
using tavro::account::AccountError;
using tavro::account::AccountResult;

namespace {

std::optional<std::string> string_of(const json& value) {
  return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

// A refusal that says the session or the device has no team glossary to have.
bool refused_team(const AccountError& error) {
  return error.kind == AccountError::Kind::Refused &&
         (error.code == "signed_out" || error.code == "unknown_device" || error.code == "not_organization");
}

}  // namespace

std::optional<Team> team_file_read(std::string_view text) {
  const auto doc = base::parse_strict_json(text);
  if (!doc) return std::nullopt;
  if (doc->is_array()) {
    if (doc->size() != 2) return std::nullopt;
    auto version = string_of((*doc)[0]);
    auto glossary = string_of((*doc)[1]);
    if (!version || !glossary) return std::nullopt;
    return Team{.version = std::move(*version), .glossary = std::move(*glossary)};
  }
  if (!doc->is_object() || base::given_twice(*doc, "version") || base::given_twice(*doc, "glossary")) {
    return std::nullopt;
  }
  const auto version = doc->find("version");
  const auto glossary = doc->find("glossary");
  if (version == doc->end() || glossary == doc->end()) return std::nullopt;
  auto version_text = string_of(*version);
  auto glossary_text = string_of(*glossary);
  if (!version_text || !glossary_text) return std::nullopt;
  return Team{.version = std::move(*version_text), .glossary = std::move(*glossary_text)};
}

std::string team_file_text(const Team& team) {
  // Written by hand: a json object would put its members in name order, and the file gives "version" first.
  return "{\"version\":" + json(team.version).dump() + ",\"glossary\":" + json(team.glossary).dump() + "}";
}

std::optional<Team> team_file_load(const std::filesystem::path& path) {
  const auto text = base::read_file(path, kMaxTeamGlossaryFile);
  if (!text) return std::nullopt;
  return team_file_read(*text);
}

std::optional<std::string> team_glossary_text(AccountState& state) {
  auto team = state.team().copy();
  return team ? std::optional(std::move(team->glossary)) : std::nullopt;
}

void team_glossary_set(AccountState& state, std::optional<Team> team) {
  // The file is written and deleted under the team lock, so that it always follows the held value's order.
  state.team().with([&](std::optional<Team>& held) noexcept {
    if (!held && !team) return;
    if (!team) {
      std::error_code ignored;  // a file that cannot be deleted is left behind; the next start deletes it
      std::filesystem::remove(state.team_glossary_file(), ignored);
      held.reset();
      return;
    }
    if (held == team) return;
    try {
      // An atomic write: a torn file would lose the glossary until the next round.
      (void)tavro::account::write_atomically(state.team_glossary_file(), team_file_text(*team));
    } catch (...) {
      // Memory ran out while writing: the file stays as it was; the value in memory is still replaced.
    }
    held = std::move(team);
  });
}

AccountResult<void> team_glossary_refresh(AccountState& state, const AccountRecord& record) {
  if (!state.client()) return {};
  if (!record.signed_in()) {
    team_glossary_set(state, std::nullopt);
    return {};
  }
  const std::optional<Team> held = state.team().copy();
  const std::optional<std::string> known = held ? std::optional(held->version) : std::nullopt;
  const auto answer = tavro::account::team_glossary_fetch(
      *state.client(), record.keys(), known ? std::optional<std::string_view>(*known) : std::nullopt);
  if (!answer) {
    if (refused_team(answer.error())) team_glossary_set(state, std::nullopt);
    return std::unexpected(answer.error());
  }
  if (!answer->glossary) return {};
  if (answer->version.empty() || base::trim(*answer->glossary).empty()) {
    team_glossary_set(state, std::nullopt);
  } else {
    team_glossary_set(state, Team{.version = answer->version, .glossary = *answer->glossary});
  }
  return {};
}

void team_glossary_push(core::App& app, AccountState& state) {
  if (!app.state_registered()) return;
  const std::string glossary = app.state().settings_in_force().glossary;
  app.state().engine.engine_send_glossaries(glossary, team_glossary_text(state).value_or(""));
}

std::string team_glossary_of(core::App& app) {
  const auto state = account_state_of(app);
  return state ? team_glossary_text(*state).value_or("") : std::string();
}

}  // namespace tavro::app::account
