/*
 * Runs one model round for the part at the front of the keeper's queue, then checks the answer
 * before it may replace that part's text. Every rejected answer returns before the keeper's text
 * is written, so the long text stays as it was.
 */
#include "engine/notes/summary_shortening.h"

#include <chrono>
#include <string>
#include <vector>

#include "engine/lines/text_measures.h"
#include "engine/notes/notes_answer.h"
#include "translate/text/content_words.h"

namespace tavro::engine {
namespace {

constexpr std::size_t kMostSentences = 3;

}  // namespace

NotesStepResult shorten_summary_part(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                                     base::SteadyTime now, const StopCheck& stop) {
  if (keeper.shortening.empty()) return NotesDone{};
  const std::size_t part = keeper.shortening.front();
  const std::string request = std::string(kShortenLabel) + keeper.summary_parts.at(part).text;
  PlainOutcome answer = model.ask(kShortenInstruction, request, token_limit_of(keeper.token_limit), stop);
  // Two layers: a missing expected value is a failure, while a present but empty optional is a
  // stopped round.
  if (answer && !*answer) {
    keeper.retry_not_before = now + kStoppedRetry;
    return std::nullopt;
  }
  // Popping comes after the stop check, so a stopped part is asked again, and before the failure
  // check, so a failed one is not.
  keeper.shortening.pop_front();
  if (!answer) {
    keeper.retry_not_before = now + kFailedRetry;
    return std::unexpected(std::move(answer.error()));
  }
  return condensed_summary(keeper, part, **answer, model.pack, names_and_terms);
}

NotesDone condensed_summary(NotesKeeper& keeper, std::size_t part, std::string_view answer,
                            const translate::LanguagePack& pack, std::string_view names_and_terms) {
  if (part >= keeper.summary_parts.size()) return {};
  SummaryPart& target = keeper.summary_parts[part];
  const std::optional<NotesAnswer> read = notes_answer_parse(answer);
  if (!read || !read->summary || read->summary->empty()) return {};
  const std::vector<std::string_view> sentences = sentences_split(*read->summary);
  if (sentences.size() > kMostSentences || text_weight(*read->summary) >= text_weight(target.text)) return {};

  // A sentence may use words from the part itself and from the name and term entries found in it;
  // entries the part does not mention lend nothing.
  std::vector<std::string> evidence = {target.text};
  for (const std::string_view entry : translate::items_found_in(names_and_terms, evidence)) {
    evidence.emplace_back(entry);
  }
  std::string shortened;
  for (const std::string_view sentence : sentences) {
    // One bad sentence discards the whole answer, including sentences that already passed.
    if (!pack.written_in_target(sentence)) return {};
    if (!translate::words_missing_from(sentence, evidence, pack.content_words).empty()) return {};
    if (!shortened.empty()) shortened += ' ';
    shortened += sentence;
  }
  target.text = std::move(shortened);
  // The join reads the keeper, so it has to follow the replacement above.
  keeper.notes.summary = summary_join(keeper);
  return {.changed = true};
}

}  // namespace tavro::engine
