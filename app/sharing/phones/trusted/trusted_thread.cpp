#include "sharing/phones/trusted/trusted_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "account/account_files.h"
#include "base/log.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/lifecycle/fatal.h"
#include "platform/host_addresses.h"
#include "settings/policy.h"
#include "sharing/phones/phones_state.h"
#include "sharing/phones/phones_status.h"
#include "sharing/phones/trusted/trusted_certificate.h"
#include "sharing/phones/trusted/trusted_keys.h"

namespace tavro::app::sharing {
namespace {

bool lan_names_allowed(core::App& app) {
  return app.state().settings_in_force().phones_trusted_name &&
         !settings::load_policy(settings::policy_path(), app.env()).lan_names_off();
}

std::string trusted_failure_text(const TrustedError& error) {
  switch (error.kind) {
    case TrustedError::Kind::NameFailed: return "the name request failed: " + error.text;
    case TrustedError::Kind::NotIssued: return "no certificate was issued";
    case TrustedError::Kind::Local: return error.text;
  }
  return error.text;
}

// leads_to: whether an IPv4 answer for `name` is `address`.
bool leads_to(const HostResolver& resolve, const std::string& name, const platform::Ipv4& address) {
  for (const std::string& text : resolve(name)) {
    if (platform::ipv4_parse(text) == address) return true;
  }
  return false;
}

// installed: whether the name came into use; false when anything failed or the server went away.
bool installed(core::App& app, const account::LanAccess& lan, std::uint64_t session, const platform::Ipv4& address,
               const HostResolver& resolve) {
  const std::atomic<bool> never{false};
  auto record = trusted_certificate(*lan.identity, lan.lan_name_file, address, kTrustedBudget, never, app.clock());
  if (!record) {
    base::log_line("phones", "no trusted name: " + trusted_failure_text(record.error()));
    return false;
  }
  auto identity = net::certified_key(record->key, record->chain);
  if (!identity) {
    base::log_line("phones", "no trusted name: " + identity.error());
    return false;
  }
  base::Clock& clock = app.clock();
  const base::SteadyTime deadline = clock.now() + kTrustedNameWait;
  core::PhonesSlot& slot = app.state().phones;
  for (;;) {
    if (!phones_address(slot, session)) return false;
    if (leads_to(resolve, record->name, address)) {
      if (phones_use_trusted_name(slot, session, record->name, std::move(*identity))) {
        phones_emit_status(app, session);
        return true;
      }
      return false;
    }
    if (clock.now() >= deadline) {
      base::log_line("phones", "no trusted name: the name does not lead to this computer");
      return false;
    }
    clock.sleep_for(kTrustedNameLook);
  }
}

// RenewalTimer: the hourly check's thread, stopped and joined with the slot that holds it.
class RenewalTimer {
 public:
  ~RenewalTimer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void start(core::App& app, TrustedServices services) {
    auto thread = base::spawn_thread({.name = "tavro-trusted-hourly"}, [this, &app, services = std::move(services)] {
      base::Clock& clock = app.clock();
      for (;;) {
        (void)trusted_refresh_check(app, services);
        std::unique_lock wait(mutex_);
        if (clock.wait_for(wait, wake_, kTrustedRenewalEvery, [this] { return stopping_; })) return;
      }
    });
    if (!thread) core::fatal("failed to spawn thread");
    thread_ = std::move(*thread);
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  base::Thread thread_;
};

}  // namespace

std::optional<account::LanAccess> trusted_lan(core::App& app, const TrustedServices& services) {
  return services.lan ? services.lan(app) : account::lan_identity_lookup(app);
}

void trusted_certificate_thread(core::App& app, const account::LanAccess& lan, std::uint64_t session,
                                const platform::Ipv4& address, const HostResolver& resolve) {
  if (installed(app, lan, session, address, resolve)) return;
  if (phones_set_state(app.state().phones, session, "off")) phones_emit_status(app, session);
}

void trusted_certificate_start(core::App& app, account::LanAccess lan, std::uint64_t session,
                               const platform::Ipv4& address, const TrustedServices& services) {
  HostResolver resolve = services.resolve ? services.resolve : HostResolver(&platform::host_addresses);
  auto thread = base::spawn_thread({.name = "tavro-trusted-name"},
                                   [&app, lan = std::move(lan), session, address, resolve = std::move(resolve)] {
                                     trusted_certificate_thread(app, lan, session, address, resolve);
                                   });
  if (!thread) core::fatal("failed to spawn thread");
  thread->detach();
}

std::atomic<bool>& trusted_refresh_running() {
  static std::atomic<bool> running{false};
  return running;
}

bool trusted_refresh_check(core::App& app, const TrustedServices& services) {
  if (!lan_names_allowed(app)) return false;
  if (trusted_refresh_running().load()) return false;
  std::optional<account::LanAccess> lan = trusted_lan(app, services);
  if (!lan) return false;
  const std::optional<LanNameRecord> record = trusted_load(lan->lan_name_file);
  if (!record || !record->address) return false;
  const std::optional<platform::Ipv4> address = platform::ipv4_parse(*record->address);
  if (!address) return false;
  if (!trusted_renewal_due(*record, tavro::account::unix_now(app.clock()))) return false;
  if (trusted_refresh_running().exchange(true)) return false;
  auto thread = base::spawn_thread({.name = "tavro-trusted-renewal"},
                                   [lan = std::move(*lan), address = *address, &clock = app.clock()] {
                                     trusted_refresh_thread(lan, address, clock);
                                   });
  if (!thread) core::fatal("failed to spawn thread");
  thread->detach();
  return true;
}

void trusted_refresh_thread(const account::LanAccess& lan, const platform::Ipv4& address, base::Clock& clock) {
  const std::atomic<bool> never{false};
  // The outcome is dropped: a certificate it got is already stored, and a failure is tried again at the next
  // hourly check.
  (void)trusted_certificate(*lan.identity, lan.lan_name_file, address, kTrustedBudget, never, clock);
  trusted_refresh_running().exchange(false);
}

void trusted_renewal_start(core::App& app, const TrustedServices& services) {
  core::PhonesSlot& slot = app.state().phones;
  auto timer = std::make_shared<RenewalTimer>();
  bool fresh = false;
  slot.renewal.with([&](std::shared_ptr<void>& held) noexcept {
    if (held) return;
    held = timer;
    fresh = true;
  });
  if (fresh) timer->start(app, services);
}

}  // namespace tavro::app::sharing
