#include "engine/command.h"

#include <array>

namespace tavro::engine {

std::size_t command_number(const Command& command) { return command.value.index(); }

std::string_view command_name(const Command& command) {
  static constexpr std::array<std::string_view, std::variant_size_v<Command::Kind>> kNames = {"TranslatorReady",
                                                                                              "Partial",
                                                                                              "Line",
                                                                                              "Retract",
                                                                                              "LineDraft",
                                                                                              "GlossaryText",
                                                                                              "SecondGlossaryText",
                                                                                              "Condensed",
                                                                                              "Material",
                                                                                              "SlideTerms",
                                                                                              "ScreenText",
                                                                                              "NameSpeaker",
                                                                                              "ParticipantNames",
                                                                                              "GlossaryFiles",
                                                                                              "Recall",
                                                                                              "Ask",
                                                                                              "Reply",
                                                                                              "SpeakToType",
                                                                                              "Retranslate",
                                                                                              "RetranslateText",
                                                                                              "Consent",
                                                                                              "Finish",
                                                                                              "RecognitionEnded",
                                                                                              "ExtendFinish",
                                                                                              "NoSkip",
                                                                                              "ListenerPacks",
                                                                                              "LanguagesSwapped",
                                                                                              "NotesTranslation",
                                                                                              "TakeNotes"};
  return kNames[command.value.index()];
}

bool is_quiet(const Command& command) {
  return command.is<Command::GlossaryText>() || command.is<Command::SecondGlossaryText>() ||
         command.is<Command::SlideTerms>() || command.is<Command::ScreenText>() || command.is<Command::NameSpeaker>() ||
         command.is<Command::ParticipantNames>() || command.is<Command::GlossaryFiles>() ||
         command.is<Command::Consent>() || command.is<Command::NoSkip>() || command.is<Command::ListenerPacks>() ||
         command.is<Command::NotesTranslation>();
}

bool is_line_work(const Command& command) {
  if (command.is<Command::Line>() || command.is<Command::Retract>()) return true;
  const auto* draft = std::get_if<Command::LineDraft>(&command.value);
  return draft != nullptr && draft->text.has_value();
}

}  // namespace tavro::engine
