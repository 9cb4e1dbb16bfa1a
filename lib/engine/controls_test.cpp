/*
 * Exercises the control operations against real channels, a real context store and a real pack
 * slot, with no session threads running. The fixture holds the sending side in a Controls and
 * keeps the receivers, so a test calls an operation and then reads what arrived on the same
 * thread. Reading a channel empties it, so each check sees only what was sent since the previous
 * one. Later tests take the receivers away, or use a default Controls, to cover a session that has
 * ended or never existed.
 */
#include "engine/controls.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

// Controls over channels the test reads, as the start-up would build them.
class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest() {
    // The sender lands in the Controls and the receiver stays with the fixture, which plays the
    // worker.
    std::tie(controls_.commands, commands_) = base::unbounded_channel<Command>();
    // The flags have to be made explicitly: on a default Controls a stored flag does not read
    // back, as the last test shows.
    controls_.viewing = make_flag(false);
    controls_.finishing = make_flag(false);
    controls_.paused = make_flag(false);
    controls_.pack_slot = std::make_shared<PackSlot>();
    controls_.store = std::make_shared<ContextStore>();
  }

  // Called by a test partway through, so the same test can first check the behaviour with no
  // speakers thread.
  void with_speakers() {
    base::Sender<SpeakerRequest> tx;
    std::tie(tx, speakers_) = base::unbounded_channel<SpeakerRequest>();
    controls_.speaker_requests = std::move(tx);
  }

  // Takes everything queued without waiting, and leaves the channel empty for the next check.
  std::vector<Command> commands() {
    std::vector<Command> all;
    while (auto command = commands_.try_recv()) all.push_back(std::move(*command));
    return all;
  }

  // Drains the channel as commands() does, so a test that needs both names and payloads must call
  // commands() once and keep the result.
  std::vector<std::string> command_names() {
    std::vector<std::string> names;
    for (const Command& command : commands()) names.emplace_back(command_name(command));
    return names;
  }

  Controls controls_;
  base::Receiver<Command> commands_;
  base::Receiver<SpeakerRequest> speakers_;
};

// One matcher over the whole drained list checks three things together: the kind each call sends,
// that no call sends an extra command, and that the order of the calls survives the channel.
TEST_F(ControlsTest, EverySenderSendsItsOneCommandInOrder) {
  controls_set_glossary_text(controls_, "GPU (그래픽 처리 장치)");
  controls_set_condensed(controls_, true);
  controls_set_material(controls_, {{.source = "budget"}});
  controls_set_slide_terms(controls_, {{.source = "roadmap"}});
  controls_screen_text(controls_, "Q3 roadmap");
  controls_name_speaker(controls_, 2, "Minsu");
  controls_set_participant_names(controls_, {"Minsu", "Ana"});
  controls_send_keywords(controls_, {"budget"});
  // An empty list is still sent as a command, not skipped.
  controls_set_glossary_files(controls_, {});
  controls_recall(controls_, 30);
  controls_ask(controls_, 7, "what did we decide?");
  controls_reply(controls_, "thanks");
  controls_speak_to_type(controls_, true, {1, 2});
  controls_retranslate(controls_, 11);
  controls_retranslate_text(controls_, 11, "corrected");
  controls_set_consent(controls_, true, false);
  controls_finish(controls_);
  controls_set_listener_packs(controls_, {{.source = "en", .target = "es"}});
  controls_set_notes_translation(controls_, true);
  EXPECT_THAT(command_names(),
              ElementsAre("GlossaryText", "Condensed", "Material", "SlideTerms", "ScreenText", "NameSpeaker",
                          "ParticipantNames", "Keywords", "GlossaryFiles", "Recall", "Ask", "Reply", "SpeakToType",
                          "Retranslate", "RetranslateText", "Consent", "Finish", "ListenerPacks", "NotesTranslation"));
}

// Checks the values field by field, which matters most for Ask and SpeakToType, where the
// command's fields are ordered differently from the function's parameters.
TEST_F(ControlsTest, PayloadsAreCopiesOfTheArguments) {
  controls_ask(controls_, 7, "why?");
  controls_recall(controls_, 45);
  controls_retranslate_text(controls_, 11, "ja");
  controls_speak_to_type(controls_, true, {4, 5});
  auto all = commands();
  // An assertion, not an expectation: with fewer commands the indexing below would run past the
  // end.
  ASSERT_EQ(all.size(), 4u);
  const auto& ask = std::get<Command::Ask>(all[0].value);
  EXPECT_EQ(ask.question_id, 7u);
  EXPECT_EQ(ask.text, "why?");
  EXPECT_EQ(std::get<Command::Recall>(all[1].value).span, std::chrono::seconds(45));
  EXPECT_EQ(std::get<Command::RetranslateText>(all[2].value).line, 11u);
  EXPECT_EQ(std::get<Command::RetranslateText>(all[2].value).language, "ja");
  EXPECT_EQ(std::get<Command::SpeakToType>(all[3].value).lines, (std::vector<std::uint64_t>{4, 5}));
  EXPECT_TRUE(std::get<Command::SpeakToType>(all[3].value).style);
}

// No name and an empty name must stay distinct on the way to the worker, so the first is checked
// with has_value() and the second by comparing with an empty string.
TEST_F(ControlsTest, NameSpeakerTellsClearingFromAnEmptyName) {
  controls_name_speaker(controls_, 3, std::nullopt);
  controls_name_speaker(controls_, 3, "");
  auto all = commands();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(std::get<Command::NameSpeaker>(all[0].value).name.has_value());
  EXPECT_EQ(std::get<Command::NameSpeaker>(all[1].value).name, "");
}

TEST_F(ControlsTest, TheStoreIsWrittenBeforeTheCommandIsSent) {
  controls_set_glossary_text(controls_, "Minsu (민수)");
  controls_set_material(controls_, {{.source = "budget", .target = "예산"}});
  controls_set_slide_terms(controls_, {{.source = "Q3"}});
  // A single take returns all three texts, since each call marked the store as changed and nothing
  // took them in between.
  auto texts = controls_.store->take_changed();
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->glossary_text, "Minsu (민수)");
  EXPECT_EQ(texts->material, (std::vector<translate::GlossaryEntry>{{.source = "budget", .target = "예산"}}));
  EXPECT_EQ(texts->slide_terms, (std::vector<translate::GlossaryEntry>{{.source = "Q3"}}));
  // Taking clears the mark, so a second take finds nothing until the next write.
  EXPECT_FALSE(controls_.store->take_changed());
  // Screen text goes out as a command only, so the store must stay unmarked.
  controls_screen_text(controls_, "not stored");
  EXPECT_FALSE(controls_.store->changed());
}

TEST_F(ControlsTest, ConsentGoesToTheSpeakersThreadFirstWhenThereIsOne) {
  controls_set_consent(controls_, true, true);
  // This first call has no speakers thread to reach, yet the worker still gets its command.
  // Reading the names also drains it, so at(0) further down belongs to the second call.
  EXPECT_THAT(command_names(), ElementsAre("Consent"));
  with_speakers();
  controls_set_consent(controls_, false, true);
  auto request = speakers_.try_recv();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->message, (SpeakerRequest{SpeakerRequest::Consent{false, true}}.message));
  // Copied by value because commands() returns a temporary vector; a reference into it would
  // dangle after this statement.
  const auto consent = std::get<Command::Consent>(commands().at(0).value);
  EXPECT_FALSE(consent.voices);
  EXPECT_TRUE(consent.names);
}

TEST_F(ControlsTest, MergeSpeakersSendsNothingForOneSpeakerOrWithoutTheThread) {
  controls_merge_speakers(controls_, 2, 3);  // no speakers thread: nothing, and no crash
  with_speakers();
  // The thread exists by now, so only the equal numbers can keep this request from being sent.
  controls_merge_speakers(controls_, 4, 4);
  EXPECT_FALSE(speakers_.try_recv());
  controls_merge_speakers(controls_, 4, 1);
  auto request = speakers_.try_recv();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->message, (SpeakerRequest{SpeakerRequest::Merge{4, 1}}.message));
  // Covers all three merges above: none of them reaches the worker.
  EXPECT_TRUE(commands().empty());
}

TEST_F(ControlsTest, FlagsAndThePackSlotAreWrittenWithoutCommands) {
  controls_set_paused(controls_, true);
  controls_set_viewing(controls_, true);
  controls_store_pack(controls_, {.source = "ja", .target = "en"});
  controls_store_pack(controls_, {.source = "ko", .target = "en"});
  EXPECT_TRUE(controls_paused(controls_));
  EXPECT_TRUE(flag_is_set(controls_.viewing));
  // The second store replaced the ja-en pair, and taking ko-en empties the slot, which the next
  // line checks.
  EXPECT_EQ(controls_.pack_slot->take(), (LanguagePair{.source = "ko", .target = "en"}));
  EXPECT_FALSE(controls_.pack_slot->take());
  EXPECT_TRUE(commands().empty());
}

// Looks at both effects once the call has returned: the raised flag and the single Finish command.
TEST_F(ControlsTest, FinishRaisesTheFlagBeforeSending) {
  controls_finish(controls_);
  EXPECT_TRUE(flag_is_set(controls_.finishing));
  EXPECT_THAT(command_names(), ElementsAre("Finish"));
}

TEST_F(ControlsTest, GlossaryTextsFromTheHostNeedAHeldSession) {
  std::optional<Controls> none;
  // Had either call on the empty optional sent something, it would show up as an extra name in the
  // list below.
  controls_glossary_text_if_live(none, "x");
  controls_second_glossary_text(none, "y");
  // The copy clones the sender and shares the store, so what is done through `held` is visible
  // through the fixture's own channel and store.
  std::optional<Controls> held = controls_;
  controls_glossary_text_if_live(held, "x");
  controls_second_glossary_text(held, "y");
  EXPECT_THAT(command_names(), ElementsAre("GlossaryText", "SecondGlossaryText"));
  // Still "x": the second glossary text "y" did not overwrite the first one in the store.
  EXPECT_EQ(controls_.store->snapshot().glossary_text, "x");
}

TEST_F(ControlsTest, TakeNotesGoesToTheCaptionWorker) {
  controls_.worker_takes_notes = true;
  // No notes route is set here, so the command can only come from the worker branch, which is
  // tried before the route is looked up.
  controls_take_notes(controls_);
  EXPECT_THAT(command_names(), ElementsAre("TakeNotes"));
}

TEST_F(ControlsTest, TakeNotesGoesToTheNotesThreadOrIsAnswered) {
  auto route = std::make_shared<NotesRoute>();
  auto [events, received] = base::unbounded_channel<Event>();
  route->events = events;
  // Controls keeps only a weak pointer; the local `route` stands in for the worker that owns it
  // and must outlive the calls.
  controls_.notes = route;

  // No notes work in this session: the request is answered, never dropped.
  controls_take_notes(controls_);
  auto answer = received.try_recv();
  ASSERT_TRUE(answer);
  const auto& notice = std::get<Event::Notice>(answer->value).notice;
  EXPECT_EQ(notice_kind(notice), NoticeKind::NotesUnavailable);
  EXPECT_EQ(std::get<Notice::NotesUnavailable>(notice.value).reason, kNotesUnavailableReason);

  auto [input, notes] = base::unbounded_channel<NotesInput>();
  route->input = input;
  controls_take_notes(controls_);
  // The request arrived at the notes input, and the next line checks that no notice was sent
  // besides.
  EXPECT_TRUE(notes.try_recv());
  EXPECT_FALSE(received.try_recv());

  // `route->input` still holds a sender, so this covers the failed send, whereas the first case
  // covered an absent input.
  notes.reset();  // the notes thread ended: answered again
  controls_take_notes(controls_);
  EXPECT_TRUE(received.try_recv());
  EXPECT_TRUE(commands().empty());  // the translation worker takes no action on TakeNotes: not sent there
}

// Most calls here have nothing to assert: returning at all, without a crash or a wait, is what is
// checked.
TEST_F(ControlsTest, AControlsOfAnEndedSessionDoesNothingAndDoesNotBlock) {
  // Dropping the receiver while the Controls keeps its sender is how an ended worker looks from
  // this side.
  commands_.reset();
  with_speakers();
  speakers_.reset();
  controls_set_glossary_text(controls_, "x");
  controls_ask(controls_, 1, "q");
  controls_finish(controls_);
  // The fixture sets no notes route, so the weak pointer is empty and the call returns without an
  // answer.
  controls_take_notes(controls_);
  controls_set_consent(controls_, true, true);
  controls_merge_speakers(controls_, 1, 2);
  controls_set_paused(controls_, true);
  EXPECT_TRUE(controls_paused(controls_));

  Controls nothing;  // a default Controls has no session at all
  // Store and pack slot are null here, so this call and the next rely on the null checks in the
  // operations.
  controls_set_material(nothing, {});
  controls_store_pack(nothing, {});
  controls_set_paused(nothing, true);
  // The flag was never made, so the store above had nowhere to land and the answer stays false.
  EXPECT_FALSE(controls_paused(nothing));
}

}  // namespace
}  // namespace tavro::engine
