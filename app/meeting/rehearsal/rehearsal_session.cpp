#include "meeting/rehearsal/rehearsal_session.h"

#include <array>
#include <chrono>

#include "core/state/worker_stop.h"

namespace tavro::app::meeting {
namespace {

constexpr std::array<std::string_view, 13> kCodeTexts = {"invalid-input",
                                                         "unsupported-language",
                                                         "unavailable",
                                                         "meeting-active",
                                                         "stale",
                                                         "expired",
                                                         "stopped",
                                                         "timeout",
                                                         "models-missing",
                                                         "model-busy",
                                                         "model-unavailable",
                                                         "generation-failed",
                                                         "malformed"};

}  // namespace

std::string_view rehearsal_code_text(RehearsalCode code) { return kCodeTexts.at(static_cast<std::size_t>(code)); }

nlohmann::json feedback_json(const Feedback& feedback) {
  return {{"intentSummary", feedback.intent_summary},
          {"missingOrUnclear", feedback.missing_or_unclear},
          {"suggestedWording", feedback.suggested_wording}};
}

nlohmann::json rehearsal_error_json(const RehearsalError& error) {
  return {{"code", rehearsal_code_text(error.code)}, {"generation", error.generation}, {"id", error.id}};
}

void rehearsal_model_close(RehearsalModel& model, core::ClosingThreads& releases) {
  core::worker_stop_detached(model.mutex, model.engine, model.closed, releases);
}

StepStop stop_new() { return std::make_shared<std::atomic<bool>>(false); }

RehearsalSession::~RehearsalSession() {
  stop->store(true);
  rehearsal_model_close(*model, *releases);
}

nlohmann::json rehearsal_result_json(const RehearsalSession& session, base::SteadyTime now) {
  nlohmann::json feedback = nlohmann::json::array();
  for (const Feedback& one : session.feedback) feedback.push_back(feedback_json(one));
  const std::uint64_t remaining =
      now >= session.deadline ? 0
                              : static_cast<std::uint64_t>(
                                    std::chrono::duration_cast<std::chrono::seconds>(session.deadline - now).count());
  return {{"answers", session.answers}, {"feedback", std::move(feedback)}, {"generation", session.generation},
          {"id", session.id},           {"questions", session.questions},  {"remaining", remaining}};
}

}  // namespace tavro::app::meeting
