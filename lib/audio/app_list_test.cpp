/*
 * Tests the application list in two stages. The first tests call the single steps on hand-built
 * values: grouping sessions into applications, adding the chosen one, writing JSON and making icon
 * URLs. The fixture tests at the end call audio_apps_list and audio_apps over fake platform
 * objects held by shared pointers, so a test can change sessions, catalog or failure between two
 * calls. Expected values are written out in full, so a change of order, escaping or fields shows
 * up as a failure.
 */
#include "audio/app_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_app_audio.h"
#include "platform/fake/fake_app_catalog.h"
#include "platform/fake/fake_processes.h"

namespace tavro::audio {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each record is keyed by its own pid, so a pid given twice would keep only the later record.
ProcessTable app_list_table_of(std::initializer_list<ProcessRecord> records) {
  ProcessTable table;
  for (const auto& r : records) table[r.pid] = r;
  return table;
}

// The name stays empty and the path absent because app_list_build gets only the process table and
// pid/active pairs; both are filled in by the time audio_apps_list answers.
ListedApp listed(std::string exe, std::uint32_t pid, bool playing) {
  return {{}, std::move(exe), std::nullopt, pid, playing};
}

// The catalog's bytes as they are: the shell's own decoding and check is tested with the shell.
std::optional<std::vector<std::uint8_t>> catalog_png(platform::AppCatalog& catalog, const std::filesystem::path& exe) {
  return catalog.icon_png(exe);
}

// A system of this catalog alone, for the icon rules.
AppSoundSystem icons_of(std::shared_ptr<platform::AppCatalog> catalog, AppIconPng icon_png = catalog_png) {
  // apps and processes stay null, so this system suits only calls that need no more than the
  // catalog and the converter, such as app_icon_data_url and audio_app_entry.
  return {.catalog = std::move(catalog), .icon_png = std::move(icon_png)};
}

TEST(AppListBuild, OneEntryPerApplicationPlayingFirstAndNeverTheProgramItself) {
  // Each record reads executable name, pid, parent pid. The shell's parent 0 has no record, so a
  // walk up the tree ends there.
  const auto table = app_list_table_of({
      {"shell", 1, 0},
      {"tavro", 100, 1},
      {"tavro", 101, 100},      // the program's own child of the same executable
      {"espeak-ng", 102, 100},  // a helper the program started
      {"tavro", 150, 1},        // another copy of the program
      {"browser", 200, 1},
      {"browser", 201, 200},  // the browser's media process
      {"host", 300, 1},
      {"msedgewebview2.exe", 301, 300},
      {"player", 400, 1},
      {"radio", 500, 1},
  });
  // Pid 150 hangs under the shell and not under 100, so only its executable's name marks it as the
  // program; espeak-ng 102 has another name and is left out through its parent. The browser's
  // silent 200 and playing 201 must merge into one entry with root 200 that counts as playing.
  const std::vector<SessionEntry> sessions = {
      {100, true},  {101, true}, {102, true}, {150, true},  // the program's: never listed
      {0, true},    {999, true},                            // no process, or one not in the table
      {500, false},                                         // found first, never playing
      {200, false}, {201, true},                            // one browser, playing through its child
      {301, true},                                          // a web view plays inside its host
      {400, true},
  };
  // The web view's session 301 appears under its parent's name and pid, host 300. The radio's
  // session stands before the browser's in the input but comes last here, because playing
  // applications go first.
  EXPECT_THAT(app_list_build(table, sessions, 100),
              ElementsAre(listed("browser", 200, true), listed("host", 300, true), listed("player", 400, true),
                          listed("radio", 500, false)));
  EXPECT_THAT(app_list_build({}, sessions, 100), IsEmpty()) << "no process table, no list";
}

TEST(AppListWithCurrent, AddsTheChosenApplicationWhenItIsNotListed) {
  const std::vector<AppEntry> entries = {{"Player", "player.exe", true, std::nullopt, false}};
  // The entry expected for a choice that is not listed: the name loses its ".exe", exe keeps its
  // spelling, playing is nullopt (unknown) rather than false, and missing is true.
  const AppEntry missing{"Radio", "Radio.exe", std::nullopt, std::nullopt, true};
  struct Case {
    std::optional<std::string> current;
    std::vector<AppEntry> expected;
  };
  // No choice and a blank choice leave the list alone. "Player.EXE" matches "player.exe" whatever
  // the case, so no second entry appears. " Radio.exe " is trimmed and then added after the
  // existing entries.
  for (const Case& c : {
           Case{std::nullopt, entries},
           Case{"   ", entries},
           Case{"Player.EXE", entries},
           Case{" Radio.exe ", {entries[0], missing}},
       }) {
    EXPECT_EQ(app_list_with_current(entries, c.current), c.expected) << c.current.value_or("(none)");
  }
  // A dotted identifier is shown by its last part, while exe keeps the whole string.
  EXPECT_THAT(app_list_with_current({}, "org.example.player"),
              ElementsAre(AppEntry{"player", "org.example.player", std::nullopt, std::nullopt, true}));
}

TEST(AppEntriesJson, WritesTheFieldsInOrderCompactly) {
  EXPECT_EQ(app_entries_json({}), "[]");
  // The three entries cover playing as true, false and unknown, the last written as null. An
  // absent icon is also written as null instead of being left out, so each object has the same
  // five keys.
  EXPECT_EQ(
      app_entries_json({{"Media \"Player\"", "player", true, "data:image/png;base64,AA==", false},
                        {"Radio", "radio", false, std::nullopt, false},
                        {"Gone", "gone", std::nullopt, std::nullopt, true}}),
      R"([{"name":"Media \"Player\"","exe":"player","playing":true,"icon":"data:image/png;base64,AA==","missing":false},)"
      R"({"name":"Radio","exe":"radio","playing":false,"icon":null,"missing":false},)"
      R"({"name":"Gone","exe":"gone","playing":null,"icon":null,"missing":true}])");
}

TEST(AppIconDataUrl, IsTheBase64OfThePngTheShellMakesOfTheCatalogsIcon) {
  auto catalog = std::make_shared<platform::FakeAppCatalog>();
  struct Case {
    std::string bytes;
    std::string base64;
  };
  // The lengths go through base64's padding: one byte ends in "==", two in "=", three in none. The
  // last case holds a byte above 127, which a signed char would spoil: 0x62 0xff splits into 24,
  // 47 and 60, giving "Yv8=".
  for (const Case& c : {Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob\xff", "Zm9vYv8="}}) {
    catalog->set("/usr/bin/a", std::nullopt, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(app_icon_data_url(icons_of(catalog), "/usr/bin/a"), "data:image/png;base64," + c.base64);
  }
  // With no icon for the path, or no catalog at all, the answer is nullopt and not a URL with
  // nothing after the comma.
  EXPECT_EQ(app_icon_data_url(icons_of(catalog), "/usr/bin/none"), std::nullopt);
  EXPECT_EQ(app_icon_data_url(icons_of(nullptr), "/usr/bin/a"), std::nullopt);
  // What the list shows is what the shell made, never the catalog's bytes unchecked.
  EXPECT_EQ(app_icon_data_url(icons_of(catalog, nullptr), "/usr/bin/a"), std::nullopt);
  // The catalog still holds bytes for this path from the loop above, so the nullopt comes from the
  // converter's refusal.
  EXPECT_EQ(app_icon_data_url(icons_of(catalog, [](auto&, auto&) { return std::nullopt; }), "/usr/bin/a"),
            std::nullopt);
  // This converter ignores the catalog and answers O, K, so "T0s=" can only have come from it.
  const auto remade = [](platform::AppCatalog&, const std::filesystem::path&) {
    return std::optional(std::vector<std::uint8_t>{'O', 'K'});
  };
  EXPECT_EQ(app_icon_data_url(icons_of(catalog, remade), "/usr/bin/a"), "data:image/png;base64,T0s=");
}

TEST(AudioAppEntry, KeepsTheApplicationWithOrWithoutItsIcon) {
  auto catalog = std::make_shared<platform::FakeAppCatalog>();
  catalog->set("/usr/bin/player", std::nullopt, std::vector<std::uint8_t>{'P', 'N', 'G'});
  catalog->set("/usr/bin/broken", std::nullopt, std::vector<std::uint8_t>{});  // no PNG the catalog could give
  struct Case {
    ListedApp app;
    AppEntry want;
  };
  // A listed application is never marked missing, and its playing flag passes through unchanged.
  // The last row has the executable name "player" but no path, and the icon stored for
  // /usr/bin/player must not be lent to it.
  const Case cases[] = {
      {{.name = "Player", .exe = "player", .path = "/usr/bin/player", .pid = 7, .playing = true},
       {"Player", "player", true, "data:image/png;base64,UE5H", false}},
      {{.name = "Broken", .exe = "broken", .path = "/usr/bin/broken", .pid = 8, .playing = false},
       {"Broken", "broken", false, std::nullopt, false}},
      {{.name = "Unknown", .exe = "unknown", .path = "/usr/bin/unknown", .pid = 9, .playing = true},
       {"Unknown", "unknown", true, std::nullopt, false}},
      {{.name = "Pathless", .exe = "player", .path = std::nullopt, .pid = 10, .playing = false},
       {"Pathless", "player", false, std::nullopt, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app.name);
    EXPECT_EQ(audio_app_entry(c.app, icons_of(catalog)), c.want);
  }
  // The same application got an icon in the loop, so only the absent catalog explains the
  // difference.
  EXPECT_EQ(audio_app_entry(cases[0].app, icons_of(nullptr)).icon, std::nullopt);
}

class AudioAppsTest : public ::testing::Test {
 protected:
  AudioAppsTest() {
    // Pid 100 matches own_pid in system(). Firefox has a name and an icon in the catalog, pacat
    // has neither, and "secret" has no path to look up at all.
    processes->set(
        {{.pid = 1, .parent_pid = 0, .exe_path = "/sbin/init", .name = "init"},
         {.pid = 100, .parent_pid = 1, .exe_path = "/opt/tavro/tavro", .name = "tavro"},
         {.pid = 200, .parent_pid = 1, .exe_path = "/usr/lib/firefox-esr/firefox-esr", .name = "firefox-esr"},
         {.pid = 300, .parent_pid = 1, .exe_path = "/usr/bin/pacat", .name = "pacat"},
         {.pid = 400, .parent_pid = 1, .name = "secret"}});
    catalog->set("/usr/lib/firefox-esr/firefox-esr", "Firefox ESR", std::vector<std::uint8_t>{'P', 'N', 'G'});
  }
  // Each call builds a new system around the same fakes, so changes made to them between calls
  // take effect.
  AppSoundSystem system() {
    return {.apps = apps, .processes = processes, .catalog = catalog, .own_pid = 100, .icon_png = catalog_png};
  }

  std::shared_ptr<platform::FakeAppAudio> apps = std::make_shared<platform::FakeAppAudio>();
  std::shared_ptr<platform::FakeProcesses> processes = std::make_shared<platform::FakeProcesses>();
  std::shared_ptr<platform::FakeAppCatalog> catalog = std::make_shared<platform::FakeAppCatalog>();
};

TEST_F(AudioAppsTest, NamesEachApplicationByTheDesktopItsSessionsOrItsFile) {
  // Three sources of a name meet here: the catalog's "Firefox ESR" wins over the session's
  // "Firefox", pacat takes its session's "paplay", and "secret" falls back to its executable's
  // name. Session 5 is active on pid 300; if it counted, paplay would be listed as playing.
  apps->set_sessions({{.id = "1", .pid = 300, .app_name = "paplay", .active = false},
                      {.id = "2", .pid = 200, .app_name = "Firefox", .active = true},
                      {.id = "3", .pid = 400, .active = true},
                      {.id = "4", .pid = 100, .app_name = "Tavro", .active = true},
                      {.id = "5", .pid = 300, .role = "event", .active = true}});  // a notification sound
  auto list = audio_apps_list(system());
  ASSERT_TRUE(list) << list.error().display();
  EXPECT_THAT(*list, ElementsAre(ListedApp{"Firefox ESR", "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", 200, true},
                                 ListedApp{"secret", "secret", std::nullopt, 400, true},
                                 ListedApp{"paplay", "pacat", "/usr/bin/pacat", 300, false}));
  EXPECT_EQ(
      audio_apps(system(), "vlc").value(),
      R"([{"name":"Firefox ESR","exe":"firefox-esr","playing":true,"icon":"data:image/png;base64,UE5H","missing":false},)"
      R"({"name":"secret","exe":"secret","playing":true,"icon":null,"missing":false},)"
      R"({"name":"paplay","exe":"pacat","playing":false,"icon":null,"missing":false},)"
      R"({"name":"vlc","exe":"vlc","playing":null,"icon":null,"missing":true}])");
}

TEST_F(AudioAppsTest, FailsWithTheAudioSystemsTextAndIsEmptyWithoutSessions) {
  EXPECT_EQ(audio_apps(system(), std::nullopt).value(), "[]");
  EXPECT_EQ(audio_apps(system(), "Player.exe").value(),
            R"([{"name":"Player","exe":"Player.exe","playing":null,"icon":null,"missing":true}])");
  // Icons are stored under both the bare name and the full path, so the next two calls show that a
  // choice written as a path gets none. The entry is still named "vlc": the catalog's description
  // is not used for a missing application.
  catalog->set("vlc", "VLC media player", std::vector<std::uint8_t>{'V', 'L', 'C'});
  catalog->set("/usr/bin/vlc", "VLC media player", std::vector<std::uint8_t>{'V', 'L', 'C'});
  EXPECT_EQ(audio_apps(system(), " vlc ").value(),
            R"([{"name":"vlc","exe":"vlc","playing":null,"icon":"data:image/png;base64,VkxD","missing":true}])");
  EXPECT_EQ(audio_apps(system(), "/usr/bin/vlc").value(),
            R"([{"name":"/usr/bin/vlc","exe":"/usr/bin/vlc","playing":null,"icon":null,"missing":true}])");
  // A failed listing must come back as an error, unlike the empty list of sessions above, which is
  // a success with "[]".
  apps->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  auto failed = audio_apps(system(), std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "app sound: Connection refused");
}

}  // namespace
}  // namespace tavro::audio
