// The bodies of the threads that improve lines already shown: one retranslation with the stronger cloud model
// ("tavro-retranslate", on request) and the session-long refinement of finished lines with the cloud model
// ("tavro-refine"). Each delivers its line through Retranslation::publish; the retranslation reports a refusal as
// Event::NotRetranslated. The caption worker's own retranslation, the heard-language correction, runs in
// rework/caption_correction.h.
//
//   spawn_thread({.name = std::string(kRetranslateThread)},
//                [record = std::move(record)]() mutable { retranslate_thread_body(std::move(record)); });
//
// The bodies take no lock of their own; the starters (the retranslation work) decide when they run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/cloud_model.h"
#include "engine/services/refinement.h"
#include "engine/services/retranslation.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// kCondensedLossText: the refusal of a stronger model's condensed line that lost something.
inline constexpr std::string_view kCondensedLossText =
    "the stronger model's condensed line left out a name, number, negation or condition";
// kRefineTokens: the cloud refinement's answer limit; kRefineKept: queued refine jobs worked on per turn.
inline constexpr std::int32_t kRefineTokens = 300;
inline constexpr std::size_t kRefineKept = 2;

// RetranslationRecord: one retranslation with the stronger model.
struct RetranslationRecord {
  translate::LanguagePack pack;
  base::Sender<Event> events;
  Event::Line line;  // as shown, with its current translation
  std::string source;
  std::vector<translate::ChatMessage> request;
  std::vector<std::vector<std::string>> term_lists;  // names: each its target, source and variants
  std::string term_text;                             // where term mentions are looked up
  StrongerModelCall stronger_model_call;
  std::uint64_t line_id = 0;
  std::shared_ptr<Retranslation> jobs;
};

// RefineRecord: the refinement thread's inputs.
struct RefineRecord {
  translate::LanguagePack pack;
  base::Receiver<RefineRequest> jobs_in;
  base::Sender<Event> events;
  std::shared_ptr<Retranslation> jobs;
  std::shared_ptr<CloudModel> cloud;
  std::string model;
  base::Clock* clock = &base::system_clock();
};

// condensed_answer_check: the stronger model's answer as it may be used: an error passes on; an answer to a
// request for condensed captions that loses a name, number, negation or condition against `source` becomes
// the error kCondensedLossText; otherwise the answer.
[[nodiscard]] ModelAnswer condensed_answer_check(const translate::LanguagePack& pack, std::string_view source,
                                                 std::span<const translate::ChatMessage> request,
                                                 std::span<const std::vector<std::string>> term_lists,
                                                 ModelAnswer answer);

// retranslate_thread_body: asks the stronger model once, checks the answer (condensed_answer_check, then
// Retranslation::check_answer) and publishes the checked line, or sends NotRetranslated with the reason (a
// failed send is ignored).
void retranslate_thread_body(RetranslationRecord record);

// refine_thread_body: until the job channel closes (after its last jobs) or a published line is not
// delivered: waits for jobs, keeps the newest two of those queued (older ones are dropped unworked) and
// refines each, oldest first, with the messages of its translation. A refinement is dropped without a word when
// the cloud fails or answers other than plain text, when the glossed answer equals the current translation, when
// the pack's target-script test rejects it, and when a condensed request's answer lost a name, number, negation
// or condition. The refined line keeps the term mentions whose rendering is still missing from it.
void refine_thread_body(RefineRecord record);

}  // namespace tavro::engine
