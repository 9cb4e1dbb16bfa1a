/*
 * Runs the loop that translates lines from a channel and sends them on as refined lines.
 * others_thread_main loads one translator and takes the messages in order: a glossary text changes
 * the translator, a line goes through translate_line. That step looks up the pack by the line's
 * pair code and calls translator_set_pack when it differs from the translator's current pack, so
 * successive lines of one pair keep their shared history. A line that cannot be translated yields
 * no event and the loop goes on.
 */
#include "engine/rework/others_thread.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/lines/term_mentions.h"
#include "translate/glossary/glossary.h"

namespace tavro::engine {
namespace {

constexpr std::size_t kPairCodeSize = 5;

// A code must have five characters, as "en-ko" has; "en-ko-x" has seven and is refused before the
// lookup.
std::optional<translate::LanguagePack> pack_of_pair(std::string_view pair) {
  if (pair.size() != kPairCodeSize) return std::nullopt;
  return translate::pack_by_code(pair);
}

// OthersTranslator: the thread's translator and the last glossary text it was given.
struct OthersTranslator {
  translate::Translator& translator;
  std::string glossary_text;
};

// translate_line: the line translated by its pair, or none when it is dropped.
std::optional<Event::Line> translate_line(OthersTranslator& own, const OthersMessage::Line& message) {
  if (!message.line) return std::nullopt;
  std::optional<translate::LanguagePack> pack = pack_of_pair(message.pair);
  if (!pack) return std::nullopt;
  if (pack->id != own.translator.pack.id) translator_set_pack(own.translator, *pack);
  const Event::Line& shown = *message.line;
  auto answer = translate::translate_request_run(own.translator, shown.source, {});
  if (!answer) return std::nullopt;
  Event::Line line = shown;
  // The mentions are searched here because the next statement moves the answer's text away. A kept
  // source gets none.
  line.glossary = answer->source_kept ? std::vector<TermMention>{}
                                      : find_term_mentions(shown.source, answer->text, own.glossary_text);
  line.target = std::move(answer->text);
  line.numbers = std::move(answer->numbers);
  line.untranslated = answer->source_kept;
  line.lang = std::string(pack->id);
  line.pair = {std::string(pack->source), std::string(pack->target)};
  line.via = LineVia::Refined;
  return line;
}

}  // namespace

void translator_set_pack(translate::Translator& translator, const translate::LanguagePack& pack) {
  translator.pack = pack;
  translator.history = {};
  translator.recent_target.clear();
  translator.messages.clear();
  translator.prefetched.reset();
  translate::glossary_set_names(translator.glossary, {});
  translate::glossary_set_mode(translator.glossary, pack.source == "ko");
}

void LiveOtherSide::others_thread_main(OthersThreadInputs inputs) {
  if (!services_.translation) return;
  TranslationModelHold slot;
  TranslatorLoad load = translation_model_load(inputs.config, inputs.events, slot, inputs.stop, services_);
  auto* loaded = std::get_if<TranslatorLoad::Loaded>(&load.result);
  // A failed load skips the loop but still reaches the release below. `own` refers into the loaded
  // translator, so its scope has to end before `load` is reset.
  if (loaded != nullptr && loaded->translator) {
    OthersTranslator own{.translator = loaded->translator->translator};
    while (!flag_is_set(inputs.stop)) {
      auto message = inputs.input.recv_for(kOthersWait, clock_);
      if (!message) {
        // A timeout only leads back to the stop flag; a closed channel ends the loop.
        if (message.error() == base::RecvError::Closed) break;
        continue;
      }
      if (auto* line = std::get_if<OthersMessage::Line>(&message->message)) {
        std::optional<Event::Line> translated = translate_line(own, *line);
        if (translated && !inputs.events.send(Event{std::move(*translated)})) break;
      } else if (auto* glossary = std::get_if<OthersMessage::GlossaryText>(&message->message)) {
        translate::glossary_set_primary(own.translator.glossary, glossary->text);
        // Moved last, since the translator's glossary is given the same text first. Only this
        // primary text is searched for term mentions; the second one goes to the translator alone.
        own.glossary_text = std::move(glossary->text);
      } else if (auto* second = std::get_if<OthersMessage::SecondGlossaryText>(&message->message)) {
        translate::glossary_set_secondary(own.translator.glossary, second->text);
      }
    }
  }
  load = {};  // the translator goes before its engine
  model_hold_release(slot, *services_.translation);
}

}  // namespace tavro::engine
