/*
 * Runs trusted_certificate against a scripted account service and a manual clock. A test stores a
 * record if it needs one, sets the service's answers and calls run(), then judges the outcome, the
 * calls the service received and the file left behind. Because time is driven by the test, minutes
 * of polling take little real time and the gaps between calls can be compared exactly.
 */
#include "sharing/phones/trusted/trusted_certificate.h"

#include <future>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/testing/clock_drive.h"
#include "base/testing/temp_folder.h"
#include "sharing/phones/trusted/trusted_keys.h"
#include "sharing/testing/trusted_fakes.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using testing::FakeLan;
using testing::kDaySeconds;
using Kind = TrustedError::Kind;
using Outcome = std::expected<LanNameRecord, TrustedError>;

constexpr platform::Ipv4 kAddress{192, 168, 1, 20};

struct TrustedBench : ::testing::Test {
  // The call gets its own thread because its waits end only when the clock is moved, which this
  // thread does meanwhile. The lambda holds `budget` and the fixture by reference; that works
  // because get() waits for the call before run returns.
  Outcome run(base::Duration budget = 180s) {
    auto got =
        std::async(std::launch::async, [&] { return trusted_certificate(lan, path, kAddress, budget, cancel, clock); });
    EXPECT_TRUE(base::testing::drive_until(clock, 1s, [&] { return got.wait_for(0s) == std::future_status::ready; }));
    return got.get();
  }
  // Signed arithmetic allows days before the start, such as day(-1). `start` is read once, so day
  // 0 stays put when a test advances the clock.
  std::uint64_t day(std::int64_t n) const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(start) + n * kDaySeconds);
  }
  // held: a record in force from day `from` to day `to`, whose chain only step 5's rule reads.
  LanNameRecord held(std::int64_t from, std::int64_t to) const {
    return {.name = "pc1.lan.test",
            .key = "a2V5",
            .chain = "chain",
            .not_before = day(from),
            .not_after = day(to),
            .address = "192.168.1.20"};
  }
  void advance_days(std::int64_t n) { clock.advance(std::chrono::seconds(n * kDaySeconds)); }

  // Members are built in this order: `start` and `lan` need the clock and `path` needs the folder,
  // so those two must stay ahead of them.
  base::ManualClock clock;
  std::uint64_t start = base::wall_seconds(clock);
  FakeLan lan{clock};
  base::testing::TempFolder folder;
  std::filesystem::path path = folder.path() / "lan-name.json";
  net::ServeStop cancel;
};

TEST_F(TrustedBench, WithoutAFileTheKeyIsWrittenBeforeTheRequestGoesOut) {
  std::optional<LanNameRecord> at_request;
  // Reads the file back during the service call, to show that the pending key is already on disk.
  // Were it saved later, a stop in between could leave an issued certificate without its key.
  lan.on_call = [&] { at_request = trusted_load(path); };
  lan.script = {FakeLan::issued()};
  const Outcome got = run();
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(lan.addresses, std::vector<std::uint32_t>{0xC0A80114});
  ASSERT_TRUE(at_request);
  EXPECT_EQ(at_request->name, "pc1.lan.test");
  EXPECT_EQ(at_request->address, "192.168.1.20");
  ASSERT_TRUE(at_request->pending);
  EXPECT_TRUE(at_request->chain.empty());

  // The issued chain is for the pending key, which becomes the record's key.
  EXPECT_EQ(got->key, *at_request->pending);
  EXPECT_FALSE(got->pending);
  EXPECT_EQ(got->address, "192.168.1.20");
  // The validity is read from the issued leaf, not counted from the time of the request.
  EXPECT_EQ(got->not_before, day(-1));
  EXPECT_EQ(got->not_after, day(89));
  EXPECT_EQ(trusted_load(path), *got);
  EXPECT_TRUE(net::certified_key(got->key, got->chain));
}

TEST_F(TrustedBench, TheStoredNameInOtherLettersIsKeptAndANewNameStartsAfresh) {
  ASSERT_TRUE(trusted_save(path, held(0, 90)));
  // The service's name is lowered before it is compared, so the stored record is kept, and with 90
  // of 90 days left no certificate is asked for.
  lan.name = "PC1.Lan.TEST";
  Outcome got = run();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, held(0, 90));
  EXPECT_TRUE(lan.calls_copy().empty());

  lan.name = "pc9.lan.test";
  lan.script = {FakeLan::issued()};
  got = run();
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->name, "pc9.lan.test");
  // A changed name drops the old record whole, so the old key must not come back under the new
  // name.
  EXPECT_NE(got->key, "a2V5");
  EXPECT_TRUE(net::certified_key(got->key, got->chain));
}

TEST_F(TrustedBench, RenewalIsDueWithAThirdOfTheLifetimeLeft) {
  struct Case {
    std::int64_t today, from, to;
    bool renews;
  };
  // 0 to 90: used until day 60; a start after the end counts as no lifetime: renewed only from the end on;
  // one that starts more than a day ahead is renewed at once.
  for (const Case c : {Case{59, 0, 90, false}, Case{60, 0, 90, true}, Case{0, 2, 90, true}, Case{0, 1, 90, false}}) {
    EXPECT_EQ(trusted_renewal_due(held(c.from, c.to), day(c.today)), c.renews) << c.today << " " << c.from;
  }
  // Subtracting the times as they stand would wrap around to a huge unsigned lifetime and make
  // renewal due at once. Counted as 0, it leaves the plain test now >= not_after.
  LanNameRecord backwards = held(90, 90);
  backwards.not_after -= 3600;  // ends an hour before it starts
  EXPECT_FALSE(trusted_renewal_due(backwards, backwards.not_after - 1));
  EXPECT_TRUE(trusted_renewal_due(backwards, backwards.not_after));
  EXPECT_TRUE(trusted_renewal_due(LanNameRecord{}, day(0)));

  ASSERT_TRUE(trusted_save(path, held(0, 90)));
  lan.script = {{.error = tavro::account::AccountError::transport("down")}};
  advance_days(59);
  EXPECT_EQ(run(), held(0, 90));
  EXPECT_TRUE(lan.calls_copy().empty());
  advance_days(1);
  const Outcome got = run();  // asked, failed, and the held one still serves
  ASSERT_TRUE(got);
  EXPECT_EQ(got->chain, "chain");
  // The new key stays in the record after the failure, so the next attempt signs its request with
  // the same key.
  EXPECT_TRUE(got->pending);
  EXPECT_EQ(lan.calls_copy().size(), 1u);
}

TEST_F(TrustedBench, PendingWaitsAreClampedAndPollsCarryNoRequest) {
  lan.script = {FakeLan::pending(0), FakeLan::pending(std::nullopt), FakeLan::pending(60),
                FakeLan::pending(std::uint64_t{1} << 40), FakeLan::issued()};
  const Outcome got = run();
  ASSERT_TRUE(got) << got.error().text;
  const std::vector<FakeLan::Call> calls = lan.calls_copy();
  ASSERT_EQ(calls.size(), 5u);
  // A wait of 0 is raised to 1 s, a missing one becomes 5 s, and 60 and 2^40 are cut to 15 s. Five
  // calls leave four gaps.
  const std::vector<base::Duration> waits = {1s, 5s, 15s, 15s};
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].at - calls[i - 1].at, waits[i - 1]) << i;
    EXPECT_FALSE(calls[i].request) << i;
  }
  EXPECT_TRUE(calls[0].request);
}

TEST_F(TrustedBench, WhenTheBudgetRunsOutAHeldCertificateServesOnlyWithMoreThanADayLeft) {
  lan.script = {FakeLan::pending(15)};
  // Two of 90 days are left: under a third, so a renewal is tried, yet more than a day, so the
  // fallback may still use it.
  ASSERT_TRUE(trusted_save(path, held(-88, 2)));
  Outcome got = run();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->chain, "chain");
  // 180 / 15 gives 12 waits after the first call. The last wait ends exactly at the deadline,
  // which is looked at only inside a wait, so call 13 still goes out and the wait after it gives
  // up at once.
  EXPECT_EQ(lan.calls_copy().size(), 13u);  // at 0 s and every 15 s until 180 s

  auto less = held(-89, 1);
  less.not_after -= 1;  // a second under a day
  ASSERT_TRUE(trusted_save(path, less));
  got = run();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, Kind::NotIssued);
}

TEST_F(TrustedBench, CancelEndsTheWaitWithinAFifthOfASecond) {
  lan.script = {FakeLan::pending(15)};
  // Cancel is raised during the first call, and the wait loop looks at it before its first sleep,
  // so the 15 s are not waited out. Nothing is held, hence NotIssued.
  lan.on_call = [&] { cancel.raise(); };
  const base::SteadyTime began = clock.now();
  const Outcome got = run();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, Kind::NotIssued);
  EXPECT_LE(clock.now() - began, 200ms);
}

TEST_F(TrustedBench, RefusedOrOddAnswersFallBackToTheHeldCertificate) {
  FakeLan::Step other_name = FakeLan::issued();
  other_name.leaf_name = "pc2.lan.test";
  FakeLan::Step expired = FakeLan::issued(-30, -1);
  // Each answer ends the attempt at another point: the failed call, a status that is neither
  // issued nor pending, an issued status without a certificate, which falls through to that same
  // status check, the name check, and the check that the leaf is valid now.
  const std::vector<std::pair<const char*, FakeLan::Step>> answers = {
      {"account error", {.error = tavro::account::AccountError::refused("busy", "try later")}},
      {"unknown status", {.status = "queued"}},
      {"issued without a certificate", {.status = "issued"}},
      {"a leaf for another name", other_name},
      {"an expired leaf", expired},
  };
  for (const auto& [what, step] : answers) {
    lan.script = {step};
    lan.calls.clear();
    ASSERT_TRUE(trusted_save(path, held(-88, 2)));
    Outcome got = run();
    ASSERT_TRUE(got) << what;
    EXPECT_EQ(got->chain, "chain") << what;
    // The file itself does change, since the pending key is saved before the request; the held
    // chain has to survive that.
    EXPECT_EQ(trusted_load(path)->chain, "chain") << what;  // nothing issued was stored

    // A held certificate that starts more than a day ahead is no fallback either.
    ASSERT_TRUE(trusted_save(path, held(2, 3)));
    got = run();
    ASSERT_FALSE(got) << what;
    EXPECT_EQ(got.error().kind, Kind::NotIssued) << what;
  }
}

TEST_F(TrustedBench, AFailedNameRequestWritesNothing) {
  lan.name_error = tavro::account::AccountError::transport("no route");
  const Outcome got = run();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, Kind::NameFailed);
  EXPECT_EQ(got.error().text, "no route");
  // The name is asked for before the first save, so a failure there leaves the file as it was,
  // here absent.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TrustedBench, AnUnreadablePendingKeyIsReplacedBeforeTheRequest) {
  // The stored name equals the service's, so the record is kept and its damaged key gets as far as
  // pending_request.
  LanNameRecord damaged{.name = "pc1.lan.test", .pending = "not base64 at all!"};
  ASSERT_TRUE(trusted_save(path, damaged));
  std::optional<LanNameRecord> at_request;
  lan.on_call = [&] { at_request = trusted_load(path); };
  lan.script = {FakeLan::issued()};
  const Outcome got = run();
  ASSERT_TRUE(got) << got.error().text;
  ASSERT_TRUE(at_request && at_request->pending);
  EXPECT_NE(*at_request->pending, "not base64 at all!");
  EXPECT_EQ(got->key, *at_request->pending);
}

TEST_F(TrustedBench, AStoreThatCannotBeWrittenIsALocalFailure) {
  // A folder at the path loads as no record, so the run starts afresh and fails on saving the new
  // pending key, before a certificate is requested.
  std::filesystem::create_directory(path);  // the file's place is taken
  lan.script = {FakeLan::issued()};
  const Outcome got = run();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, Kind::Local);
  EXPECT_TRUE(lan.calls_copy().empty());
}

}  // namespace
}  // namespace tavro::app::sharing
