#include "core/commands/participant_notice.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/commands/command_bodies.h"
#include "core/testing/test_app.h"
#include "settings/record.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using ::testing::ElementsAreArray;

constexpr const char* kSentences[] = {"local",
                                      "local_recognition",
                                      "cloud",
                                      "local_nearby",
                                      "voice",
                                      "voice_nearby",
                                      "voice_also",
                                      "recognition_also",
                                      "cloud_nearby",
                                      "saving_notes",
                                      "saving_transcript",
                                      "saving_captions",
                                      "saving_cloud",
                                      "saving_nearby",
                                      "saving_voice",
                                      "machine",
                                      "machine_heard",
                                      "own_voice"};

// pack: every "participants" sentence as "<prefix><name>.", less the names in `missing`.
json pack(const std::string& prefix, const std::vector<std::string>& missing = {}) {
  json sentences = json::object();
  for (const char* name : kSentences) {
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) sentences[name] = prefix + name + ".";
  }
  return {{"participants", sentences}, {"marks", {{"tool", "Star"}}}};
}

// facts: a meeting translated on the device, nothing saved, nothing else on.
NoticeFacts facts() {
  NoticeFacts made{.settings = settings::settings_default()};
  made.settings.caption_language = "ko";
  made.settings.profile = "online";
  return made;
}

struct KeysCase {
  const char* name;
  void (*change)(NoticeFacts&);
  std::vector<std::string_view> keys;
};

void nothing(NoticeFacts&) {}
void same_language_cloud(NoticeFacts& f) {
  f.settings.caption_language = "same";
  f.settings.translation = "cloud";
}
void device_voice(NoticeFacts& f) { f.settings.whisper = true; }
void recognition_server(NoticeFacts& f) {
  f.settings.boost_recognition = true;
  f.settings.boost_recognition_consent = 1;
}
void recognition_server_viewing(NoticeFacts& f) {
  recognition_server(f);
  f.settings.profile = "viewing";
}
void saving_transcript_over_false(NoticeFacts& f) {
  f.saving_on = true;
  f.transcript = true;
  f.saving = false;
}
void saving_notes_only(NoticeFacts& f) { f.saving_on = true; }
void asked_before_switching_on(NoticeFacts& f) { f.saving = true; }
void cloud_voice_nearby(NoticeFacts& f) {
  f.settings.translation = "cloud";
  f.settings.whisper = true;
  f.settings.whisper_cloud = true;
  f.nearby = true;
}
void voice_nearby(NoticeFacts& f) {
  f.settings.whisper = true;
  f.settings.whisper_cloud = true;
  f.nearby = true;
}
void talk_same_language_cloud(NoticeFacts& f) {
  same_language_cloud(f);
  f.settings.profile = "talk";
}
void saving_everything(NoticeFacts& f) {
  cloud_voice_nearby(f);
  recognition_server(f);
  f.saving_on = true;
  f.own_voice = true;
}
void saving_same_language(NoticeFacts& f) {
  f.settings.caption_language = "same";
  f.saving = false;
}
void own_voice_cloud_recognition(NoticeFacts& f) {
  f.settings.translation = "cloud";
  recognition_server(f);
  f.own_voice = true;
}

TEST(ParticipantNotice, ChoosesItsSentencesByWhatIsOn) {
  const KeysCase cases[] = {
      {"nothing on", nothing, {"participants.local", "participants.machine"}},
      {"same-language captions with cloud translation",
       same_language_cloud,
       {"participants.local", "participants.machine_heard"}},
      {"reading aloud with the device voice", device_voice, {"participants.local", "participants.machine"}},
      {"the recognition server alone",
       recognition_server,
       {"participants.local_recognition", "participants.recognition_also", "participants.machine"}},
      {"the recognition server while viewing",
       recognition_server_viewing,
       {"participants.local", "participants.machine"}},
      {"saving with the transcript over the caller's false",
       saving_transcript_over_false,
       {"participants.saving_transcript", "participants.machine"}},
      {"saving the notes alone", saving_notes_only, {"participants.saving_notes", "participants.machine"}},
      {"asked before saving is switched on",
       asked_before_switching_on,
       {"participants.saving_transcript", "participants.machine"}},
      {"cloud, voice and nearby",
       cloud_voice_nearby,
       {"participants.cloud_nearby", "participants.voice_also", "participants.machine"}},
      {"the cloud voice and nearby", voice_nearby, {"participants.voice_nearby", "participants.machine"}},
      {"a talk translates even with same-language captions",
       talk_same_language_cloud,
       {"participants.cloud", "participants.machine"}},
      {"saving with every way on",
       saving_everything,
       {"participants.saving_notes", "participants.recognition_also", "participants.saving_cloud",
        "participants.saving_voice", "participants.saving_nearby", "participants.own_voice", "participants.machine"}},
      {"saving same-language captions",
       saving_same_language,
       {"participants.saving_captions", "participants.machine_heard"}},
      {"the own voice with cloud translation and the recognition server",
       own_voice_cloud_recognition,
       {"participants.cloud", "participants.recognition_also", "participants.own_voice", "participants.machine"}},
  };
  for (const KeysCase& c : cases) {
    NoticeFacts f = facts();
    c.change(f);
    EXPECT_THAT(participant_notice_keys(f), ElementsAreArray(c.keys)) << c.name;
  }
}

TEST(ParticipantNotice, PhonesOrScreensNearbyAreNeverSaidToBeNowhere) {
  NoticeFacts f = facts();
  f.nearby = true;
  EXPECT_THAT(participant_notice_keys(f), ElementsAreArray({"participants.local_nearby", "participants.machine"}));
}

struct TextCase {
  const char* name;
  json mine;
  json english;
  std::optional<bool> saving;
  std::string text;
};

TEST(ParticipantNotice, WritesTheInterfaceParagraphThenTheEnglishOne) {
  const TextCase cases[] = {
      {"English: one paragraph", pack("E:"), pack("E:"), std::nullopt, "E:local. E:machine."},
      {"Korean, then English", pack("K:"), pack("E:"), std::nullopt, "K:local. K:machine.\n\nE:local. E:machine."},
      {"a sentence missing from the interface pack leaves its paragraph out", pack("K:", {"machine"}), pack("E:"),
       std::nullopt, "E:local. E:machine."},
      {"a sentence missing from the English pack leaves that paragraph out", pack("K:"), pack("E:", {"local"}),
       std::nullopt, "K:local. K:machine."},
      {"no interface pack", json(nullptr), pack("E:"), std::nullopt, "E:local. E:machine."},
      {"with a saving choice a missing sentence comes from English", pack("K:", {"machine"}), pack("E:"), false,
       "K:saving_notes. E:machine.\n\nE:saving_notes. E:machine."},
      {"with a saving choice a sentence missing everywhere shortens both", pack("K:", {"machine"}),
       pack("E:", {"machine"}), false, "K:saving_notes.\n\nE:saving_notes."},
  };
  for (const TextCase& c : cases) {
    NoticeFacts f = facts();
    f.saving = c.saving;
    EXPECT_EQ(participant_notice_text(f, c.mine, c.english), c.text) << c.name;
  }
}

TEST(PackSentences, TheFirstKeysThenTheSecondThenTheLastOrNone) {
  const json notice = {{"participants", {{"local", "Local."}, {"machine", "Machine."}, {"empty", ""}}},
                       {"deep", {{"er", {{"still", "Deep."}}}}},
                       {"count", 3},
                       {"list", json::array({"a"})}};
  using Keys = std::vector<std::string_view>;
  struct Case {
    const char* name;
    Keys first, second;
    std::string_view last;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"no lists: the last key alone", {}, {}, "participants.machine", "Machine."},
      {"in order, one space apart",
       {"participants.local", "deep.er.still"},
       {"participants.local"},
       "participants.machine",
       "Local. Deep. Local. Machine."},
      {"an empty text adds no space", {"participants.empty"}, {}, "participants.machine", "Machine."},
      {"a missing key", {"participants.gone"}, {}, "participants.machine", std::nullopt},
      {"a missing last key", {"participants.local"}, {}, "participants.gone", std::nullopt},
      {"a key that ends at an object", {}, {"participants"}, "participants.machine", std::nullopt},
      {"a key that ends at a number", {}, {}, "count", std::nullopt},
      {"a key that ends at a list", {}, {}, "list", std::nullopt},
      {"a walk through a text", {}, {}, "participants.local.more", std::nullopt},
      {"an empty key", {}, {}, "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pack_sentences(c.first, c.second, c.last, notice), c.text) << c.name;
  EXPECT_EQ(pack_sentences({}, {}, "participants.machine", json(nullptr)), std::nullopt);
  EXPECT_EQ(pack_sentences({}, {}, "participants.machine", json::array()), std::nullopt);
}

// The command over an App whose packs are English and Korean.
class TellParticipants : public ::testing::Test {
 protected:
  App& make(settings::Settings settings) {
    t.assets["i18n/index.json"] = R"([{"code": "en", "name": "English"}, {"code": "ko", "name": "한국어"}])";
    t.assets["i18n/en.json"] = pack("E:").dump();
    t.assets["i18n/ko.json"] = pack("K:").dump();
    t.meeting.notes_status = [this](App&) { return status; };
    return t.make_with(std::move(settings));
  }
  std::vector<json> told() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "participant-notice" && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }

  testing::TestApp t;
  json status = {{"on", false}, {"transcript", false}};
};

TEST_F(TellParticipants, CopiesTheKoreanAndTheEnglishParagraphsAndSaysSo) {
  settings::Settings settings = facts().settings;
  settings.ui_language = "ko";
  App& app = make(settings);
  const auto notice = tell_participants_command(app, std::nullopt);
  ASSERT_TRUE(notice) << notice.error().message;
  EXPECT_EQ(*notice, json("K:local. K:machine.\n\nE:local. E:machine."));
  EXPECT_THAT(t.clipboard.written(), ElementsAreArray({std::string("K:local. K:machine.\n\nE:local. E:machine.")}));
  EXPECT_THAT(told(), ElementsAreArray({json(true)}));
}

TEST_F(TellParticipants, ReadsTheSavingOfTheMeetingRecord) {
  App& app = make(facts().settings);
  status = {{"on", true}, {"transcript", true}};
  const auto notice = tell_participants_command(app, false);
  ASSERT_TRUE(notice);
  EXPECT_EQ(*notice, json("E:saving_transcript. E:machine."));
  status = {{"on", true}, {"transcript", "yes"}};  // not a boolean: false
  EXPECT_EQ(tell_participants_command(app, true), Result<json>(json("E:saving_notes. E:machine.")));
}

TEST_F(TellParticipants, PhonesReceivingCaptionsCountAsScreensNearby) {
  t.sharing.phones_running = [](App&) { return true; };
  App& app = make(facts().settings);
  EXPECT_EQ(tell_participants_command(app, std::nullopt), Result<json>(json("E:local_nearby. E:machine.")));
}

TEST_F(TellParticipants, ARunningNearbyShareCountsAsScreensNearby) {
  t.sharing.nearby_running = [](App&) { return true; };
  App& app = make(facts().settings);
  EXPECT_EQ(tell_participants_command(app, std::nullopt), Result<json>(json("E:local_nearby. E:machine.")));
}

TEST_F(TellParticipants, ARefusingClipboardFailsTheCommandAndTheEventCarriesFalse) {
  App& app = make(facts().settings);
  t.clipboard.refuse("the clipboard is busy");
  const auto notice = tell_participants_command(app, std::nullopt);
  ASSERT_FALSE(notice);
  EXPECT_EQ(notice.error().message, "the clipboard is busy");
  EXPECT_TRUE(t.clipboard.written().empty());
  EXPECT_THAT(told(), ElementsAreArray({json(false)}));
}

}  // namespace
}  // namespace tavro::app::core
