#include "sharing/phones/trusted/trusted_thread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/job_threads.h"
#include "base/log.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/fatal.h"
#include "platform/host_addresses.h"
#include "settings/policy.h"
#include "sharing/common/sharing_slots.h"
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

// installed: whether the name came into use; false when anything failed, the server went away or `stop` rose.
bool installed(core::App& app, const account::LanAccess& lan, std::uint64_t session, const platform::Ipv4& address,
               const HostResolver& resolve, net::ServeStop& stop) {
  auto record = trusted_certificate(*lan.identity, lan.lan_name_file, address, kTrustedBudget, stop, app.clock());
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
  PhonesSlot& slot = phones_slot(app.state());
  for (;;) {
    if (stop.raised() || !phones_address(slot, session)) return false;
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
    stop.sleep(clock, kTrustedNameLook);
  }
}

// TrustedWork: the trusted name's threads of one App (held in its phones slot): the name's work beside a running
// server and the renewals, each on a thread of its own, and the hourly timer; one stop that ends every wait of
// theirs at once. close() raises it and joins them all; the slot's end does too.
class TrustedWork {
 public:
  ~TrustedWork() { close(); }

  net::ServeStop& stop() { return stop_; }
  std::atomic<bool>& renewing() { return renewing_; }

  // start: `body` on the thread `name`; false after close() or when no thread starts.
  bool start(std::string name, std::function<void()> body) {
    auto started = threads_.start(&base::spawn_thread, {.name = std::move(name)}, nullptr, std::move(body));
    if (!started && !stop_.raised())
      base::log_line("phones", "the trusted name's work did not start: " + started.error().message);
    return started.has_value();
  }

  // hourly_start: the timer's thread, once; nothing after close().
  void hourly_start(core::App& app, TrustedServices services) {
    std::lock_guard lock(hourly_mutex_);
    if (hourly_.joinable() || stop_.raised()) return;
    auto thread = base::spawn_thread({.name = "tavro-trusted-hourly"}, [this, &app, services = std::move(services)] {
      while (!stop_.raised()) {
        (void)trusted_refresh_check(app, services);
        stop_.sleep(app.clock(), kTrustedRenewalEvery);
      }
    });
    if (!thread) core::fatal("failed to spawn thread");
    hourly_ = std::move(*thread);
  }

  void close() {
    stop_.raise();
    {
      std::lock_guard lock(hourly_mutex_);
      hourly_.join();
    }
    threads_.close();
  }

 private:
  net::ServeStop stop_;
  std::atomic<bool> renewing_{false};
  std::mutex hourly_mutex_;
  base::Thread hourly_;  // under hourly_mutex_
  base::JobThreads threads_;
};

// trusted_work: the App's trusted work, made on first use.
std::shared_ptr<TrustedWork> trusted_work(core::App& app) {
  auto made = std::make_shared<TrustedWork>();
  std::shared_ptr<void> held = phones_slot(app.state()).trusted.with([&](std::shared_ptr<void>& slot) noexcept {
    if (!slot) slot = made;
    return slot;
  });
  return std::static_pointer_cast<TrustedWork>(held);
}

}  // namespace

std::optional<account::LanAccess> trusted_lan(core::App& app, const TrustedServices& services) {
  return services.lan ? services.lan(app) : account::lan_identity_lookup(app);
}

void trusted_certificate_thread(core::App& app, const account::LanAccess& lan, std::uint64_t session,
                                const platform::Ipv4& address, const HostResolver& resolve, net::ServeStop& stop) {
  if (installed(app, lan, session, address, resolve, stop)) return;
  if (phones_set_state(phones_slot(app.state()), session, "off")) phones_emit_status(app, session);
}

void trusted_certificate_start(core::App& app, account::LanAccess lan, std::uint64_t session,
                               const platform::Ipv4& address, const TrustedServices& services) {
  HostResolver resolve = services.resolve ? services.resolve : HostResolver(&platform::host_addresses);
  std::shared_ptr<TrustedWork> work = trusted_work(app);
  TrustedWork& owner = *work;
  const bool started = owner.start(
      "tavro-trusted-name", [&app, lan = std::move(lan), session, address, resolve = std::move(resolve), &owner] {
        trusted_certificate_thread(app, lan, session, address, resolve, owner.stop());
      });
  // Not started (the program is closing): the server that waits for the name is told it stays off.
  if (!started && phones_set_state(phones_slot(app.state()), session, "off")) phones_emit_status(app, session);
}

std::atomic<bool>& trusted_refresh_running(core::App& app) { return trusted_work(app)->renewing(); }

bool trusted_refresh_check(core::App& app, const TrustedServices& services) {
  if (!lan_names_allowed(app)) return false;
  std::shared_ptr<TrustedWork> work = trusted_work(app);
  std::atomic<bool>& running = work->renewing();
  if (running.load()) return false;
  std::optional<account::LanAccess> lan = trusted_lan(app, services);
  if (!lan) return false;
  const std::optional<LanNameRecord> record = trusted_load(lan->lan_name_file);
  if (!record || !record->address) return false;
  const std::optional<platform::Ipv4> address = platform::ipv4_parse(*record->address);
  if (!address) return false;
  if (!trusted_renewal_due(*record, base::wall_seconds(app.clock()))) return false;
  if (running.exchange(true)) return false;
  TrustedWork& owner = *work;
  const bool started =
      owner.start("tavro-trusted-renewal", [lan = std::move(*lan), address = *address, &clock = app.clock(), &owner] {
        trusted_refresh_thread(lan, address, clock, owner.stop(), owner.renewing());
      });
  if (!started) running.store(false);
  return started;
}

void trusted_refresh_thread(const account::LanAccess& lan, const platform::Ipv4& address, base::Clock& clock,
                            net::ServeStop& stop, std::atomic<bool>& running) {
  // The outcome is dropped: a certificate it got is already stored, and a failure is tried again at the next
  // hourly check.
  (void)trusted_certificate(*lan.identity, lan.lan_name_file, address, kTrustedBudget, stop, clock);
  running.store(false);
}

void trusted_renewal_start(core::App& app, const TrustedServices& services) {
  trusted_work(app)->hourly_start(app, services);
}

void trusted_work_close(core::App& app) {
  if (!app.state_registered()) return;
  // Taken out of the slot only at the App's end: a start after the exit finds the closed work and is refused.
  const std::shared_ptr<void> held = phones_slot(app.state()).trusted.copy();
  if (held) std::static_pointer_cast<TrustedWork>(held)->close();
}

}  // namespace tavro::app::sharing
