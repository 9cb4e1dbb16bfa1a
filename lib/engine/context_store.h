// The session's context store: the glossary text, the meeting material's terms and the terms read from the
// screen, as the application last set them through the Controls. The session loop rebuilds the session's term
// lists from it whenever it finds the changed mark set.
//
//   auto store = std::make_shared<ContextStore>(config.context_texts);
//   store->set_material(terms);                          // marks it changed
//   if (auto texts = store->take_changed()) rebuild(*texts);   // clears the mark
//
// Every operation takes the store's one lock for the length of one copy; any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "translate/glossary/glossary_entry.h"

namespace tavro::engine {

// ContextTexts: the store's content; a session configuration carries the content it starts with.
struct ContextTexts {
  std::string glossary_text;
  std::vector<translate::GlossaryEntry> material;
  std::vector<translate::GlossaryEntry> slide_terms;

  friend bool operator==(const ContextTexts&, const ContextTexts&) = default;
};

class ContextStore {
 public:
  // ContextStore: starts with `initial`, marked changed (empty too), so that the session's first pass builds its
  // term lists.
  explicit ContextStore(ContextTexts initial = {});
  ContextStore(const ContextStore&) = delete;
  ContextStore& operator=(const ContextStore&) = delete;

  // set_glossary_text / set_material / set_slide_terms: replace their own part, leave the others, and mark
  // the store changed.
  void set_glossary_text(std::string text);
  void set_material(std::vector<translate::GlossaryEntry> terms);
  void set_slide_terms(std::vector<translate::GlossaryEntry> terms);

  // take_changed: a copy of the content when the store is marked changed, clearing the mark; none otherwise.
  std::optional<ContextTexts> take_changed();

  // snapshot: a copy of the content; the mark stays.
  ContextTexts snapshot() const;

  // changed: whether the mark is set.
  bool changed() const;

 private:
  mutable std::mutex mutex_;
  ContextTexts texts_;
  bool changed_ = true;
};

}  // namespace tavro::engine
