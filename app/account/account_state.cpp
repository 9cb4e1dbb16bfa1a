#include "account/account_state.h"

#include <system_error>
#include <utility>

#include "account/service_address.h"
#include "account/team_glossary.h"
#include "base/files.h"
#include "base/log.h"
#include "core/app.h"
#include "core/product.h"
#include "core/state/app_state.h"
#include "platform/linux/key_file_protection.h"
#include "settings/policy.h"

namespace tavro::app::account {

using nlohmann::json;
using tavro::account::AccountError;
using tavro::account::AccountResult;

namespace {

constexpr std::string_view kProtectionKeyName = "protection.key";

void remove_file(const std::filesystem::path& path) {
  std::error_code ignored;  // a missing file is no error, and nothing else can be done about one that stays
  std::filesystem::remove(path, ignored);
}

// The lines of `text`: its line feeds, and one more when text follows the last.
std::uint64_t line_count(std::string_view text) {
  std::uint64_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

}  // namespace

json account_status_json(const AccountStatus& status) {
  return {{"server", status.server},
          {"account", status.account ? json(*status.account) : json()},
          {"sign_in_off", status.sign_in_off},
          {"team_glossary", status.team_glossary ? json(*status.team_glossary) : json()}};
}

AccountState::AccountState(std::filesystem::path account_file, std::optional<tavro::account::AccountClient> client,
                           AccountRecord record)
    : team_glossary_file_(account_file.parent_path() / kTeamGlossaryFileName),
      lan_name_file_(account_file.parent_path() / kLanNameFileName),
      client_(std::move(client)),
      record_(std::move(record)) {}

void AccountState::team_clear() { team_glossary_set(*this, std::nullopt); }

AccountStatus AccountState::status() {
  AccountStatus status{.server = client_.has_value(), .sign_in_off = sign_in_off_.load()};
  status.account = with_session([](AccountRecord& record) {
                     return record.signed_in() ? record.email : std::nullopt;
                   }).value_or(std::nullopt);
  if (const auto team = team_.copy()) status.team_glossary = line_count(team->glossary);
  return status;
}

template <class T, class Call>
AccountResult<T> AccountState::signed_in_call(const Call& call) {
  if (!client_) return std::unexpected(AccountError::not_signed_in());
  auto result = with_session([&](AccountRecord& record) -> AccountResult<T> { return call(*client_, record.keys()); });
  if (!result) return std::unexpected(AccountError::unexpected(std::string(kAccountUnavailable)));
  return std::move(*result);
}

AccountResult<std::string> AccountState::lan_name(std::uint32_t address) {
  return signed_in_call<std::string>(
      [&](const tavro::account::AccountClient& client, const tavro::account::SessionKeys& keys) {
        return tavro::account::lan_name_register(client, keys, address);
      });
}

AccountResult<tavro::account::LanCertificate> AccountState::lan_certificate(
    std::optional<std::span<const std::uint8_t>> request) {
  return signed_in_call<tavro::account::LanCertificate>(
      [&](const tavro::account::AccountClient& client, const tavro::account::SessionKeys& keys) {
        return tavro::account::lan_certificate_request(client, keys, request);
      });
}

std::filesystem::path account_file_path(const base::EnvLookup& env, const std::filesystem::path& config_folder) {
  const std::optional<std::string> named = env ? env(kAccountFileVariable) : std::nullopt;
  if (!named || named->empty()) return config_folder / kAccountFileName;
  const std::filesystem::path path(*named);
  return path.is_absolute() ? path : config_folder / path;
}

std::optional<std::string> service_configured(const core::App& app) {
  auto address = service_base_url(app.env());
  if (!address || settings::load_policy(settings::policy_path(), app.env()).offline) return std::nullopt;
  return address;
}

Result<void> account_state_new(core::App& app, AccountSetup setup) {
  if (!app.state_registered()) return fail(ErrorKind::Internal, "the account state needs the application's state");
  const base::UserFolders folders = base::program_folders(app.folders());
  const std::filesystem::path file = account_file_path(app.env(), folders.config);
  std::optional<tavro::account::AccountClient> client;
  if (const auto address = service_configured(app)) {
    client = tavro::account::account_client_new(*address, std::string(kAccountPlatform),
                                                std::string(core::kVersionText), {.roots = std::move(setup.roots)});
  }
  std::shared_ptr<CredentialVault> vault =
      setup.vault ? setup.vault(file)
                  : protected_file_vault(file.parent_path() / kCredentialFileName,
                                         platform::key_file_protection(folders.data / kProtectionKeyName));
  AccountRecord record = account_record_open(file, std::move(vault));
  const bool signed_in = record.signed_in();
  auto state = std::make_shared<AccountState>(file, std::move(client), std::move(record));
  if (signed_in) {
    state->team().replace(team_file_load(state->team_glossary_file()));
  } else {
    remove_file(state->team_glossary_file());
  }
  app.state().account.replace(state);
  if (state->client() && setup.worker) {
    AccountState& held = *state;  // the worker is the state's own: it stops before the state goes
    auto started = held.worker().start(app.clock(), [&app, &held] {
      if (account_worker_round(held)) team_glossary_push(app, held);
    });
    if (!started) base::log_line("account", started.error().message + ": the team glossary is not refreshed");
  }
  return {};
}

std::shared_ptr<AccountState> account_state_of(const core::App& app) {
  return app.state_registered() ? app.state().account.copy() : nullptr;
}

bool account_signed_in(const core::App& app) {
  if (!service_configured(app)) return false;
  const auto state = account_state_of(app);
  if (!state) return false;
  return state->with_session([](AccountRecord& record) { return record.signed_in(); }).value_or(false);
}

std::string account_failure_word(const AccountError& error) {
  switch (error.kind) {
    case AccountError::Kind::Transport: return "network";
    case AccountError::Kind::Unexpected: return "invalid-response";
    case AccountError::Kind::NotSignedIn: return "not-signed-in";
    case AccountError::Kind::Refused: break;
  }
  return error.code == "signed_out" ? "signed-out" : "rejected";
}

std::string account_error_kind(const AccountError& error) {
  return error.kind == AccountError::Kind::Refused ? error.code : "network";
}

std::string signed_out_by_service(AccountState& state, const AccountError& error) {
  if (error.kind == AccountError::Kind::Refused && error.code == "signed_out") {
    (void)state.with_session([](AccountRecord& record) { return account_record_clear(record).has_value(); });
    state.team_clear();
    remove_file(state.lan_name_file());
  }
  return account_failure_word(error);
}

}  // namespace tavro::app::account
