/*
 * Builds and moves the one command type and sorts commands by number, name and class. Number and
 * name both come from the index of the alternative held, so the order of the Kind list in the
 * header decides them and the name table must follow it. The two class tests ask for types
 * instead, so a reordering does not change their answers.
 */
#include "engine/command.h"

#include <array>
#include <utility>

namespace tavro::engine {

// Taken by value and moved on, since Kind cannot be copied: TranslatorReady and LanguagesSwapped
// own their content through unique_ptr.
Command::Command(Kind kind) : value(std::move(kind)) {}
// Each of these moves its argument into `value`, and the argument's type selects the alternative:
// a Partial gives index 1. A new kind needs its own constructor here, because Command(Kind) alone
// would take two user-defined conversions from a bare Finish{}, and C++ allows one in an implicit
// conversion.
Command::Command(TranslatorReady kind) : value(std::move(kind)) {}
Command::Command(Partial kind) : value(std::move(kind)) {}
Command::Command(Line kind) : value(std::move(kind)) {}
Command::Command(Retract kind) : value(std::move(kind)) {}
Command::Command(LineDraft kind) : value(std::move(kind)) {}
Command::Command(GlossaryText kind) : value(std::move(kind)) {}
Command::Command(SecondGlossaryText kind) : value(std::move(kind)) {}
Command::Command(Condensed kind) : value(std::move(kind)) {}
Command::Command(Material kind) : value(std::move(kind)) {}
Command::Command(SlideTerms kind) : value(std::move(kind)) {}
Command::Command(ScreenText kind) : value(std::move(kind)) {}
Command::Command(NameSpeaker kind) : value(std::move(kind)) {}
Command::Command(ParticipantNames kind) : value(std::move(kind)) {}
Command::Command(GlossaryFiles kind) : value(std::move(kind)) {}
Command::Command(Recall kind) : value(std::move(kind)) {}
Command::Command(Ask kind) : value(std::move(kind)) {}
Command::Command(Reply kind) : value(std::move(kind)) {}
Command::Command(SpeakToType kind) : value(std::move(kind)) {}
Command::Command(Retranslate kind) : value(std::move(kind)) {}
Command::Command(RetranslateText kind) : value(std::move(kind)) {}
Command::Command(Consent kind) : value(std::move(kind)) {}
Command::Command(Finish kind) : value(std::move(kind)) {}
Command::Command(RecognitionEnded kind) : value(std::move(kind)) {}
Command::Command(ExtendFinish kind) : value(std::move(kind)) {}
Command::Command(NoSkip kind) : value(std::move(kind)) {}
Command::Command(ListenerPacks kind) : value(std::move(kind)) {}
Command::Command(LanguagesSwapped kind) : value(std::move(kind)) {}
Command::Command(NotesTranslation kind) : value(std::move(kind)) {}
Command::Command(TakeNotes kind) : value(std::move(kind)) {}
Command::Command(Keywords kind) : value(std::move(kind)) {}
// Declaring the moves leaves Command without copies. A moved-from command keeps its alternative,
// so its number and name still answer, but its content is gone: a moved-from TranslatorReady holds
// a null translator.
Command::Command(Command&&) noexcept = default;
Command& Command::operator=(Command&&) noexcept = default;
// Destroys whatever the command still owns, so dropping an undelivered TranslatorReady destroys
// its translator as well.
Command::~Command() = default;

// A default-constructed Command gives 0, because the variant then holds its first alternative, a
// TranslatorReady with a null translator. Inserting a kind in the middle of the list shifts the
// number of each one after it.
std::size_t command_number(const Command& command) { return command.value.index(); }

std::string_view command_name(const Command& command) {
  // The array's size comes from the variant, so one name too many does not compile, but a
  // forgotten one leaves an empty name at the end. Index 4 must read "LineDraft", the fifth type
  // in Kind. The returned view points at a string literal and stays valid after the command is
  // gone.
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
                                                                                              "TakeNotes",
                                                                                              "Keywords"};
  return kNames[command.value.index()];
}

// A kind missing from this list counts as not quiet, which is what a new kind gets until it is
// added. Material answers false although SlideTerms answers true.
bool is_quiet(const Command& command) {
  return command.is<Command::GlossaryText>() || command.is<Command::SecondGlossaryText>() ||
         command.is<Command::SlideTerms>() || command.is<Command::ScreenText>() || command.is<Command::NameSpeaker>() ||
         command.is<Command::ParticipantNames>() || command.is<Command::GlossaryFiles>() ||
         command.is<Command::Consent>() || command.is<Command::NoSkip>() || command.is<Command::ListenerPacks>() ||
         command.is<Command::NotesTranslation>() || command.is<Command::Keywords>();
}

bool is_line_work(const Command& command) {
  if (command.is<Command::Line>() || command.is<Command::Retract>()) return true;
  // get_if gives null for any other kind, so the text is looked at for a LineDraft alone. The test
  // is whether a text is present, not whether it has characters: "" counts as line work, a draft
  // that clears the line does not.
  const auto* draft = std::get_if<Command::LineDraft>(&command.value);
  return draft != nullptr && draft->text.has_value();
}

}  // namespace tavro::engine
