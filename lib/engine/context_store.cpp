/*
 * Guards the context texts and their changed mark with one mutex: setters replace a part and raise
 * the mark, and readers get copies, so no reference leaves the lock.
 */
#include "engine/context_store.h"

#include <utility>

namespace tavro::engine {

ContextStore::ContextStore(ContextTexts initial) : texts_(std::move(initial)) {}

void ContextStore::set_glossary_text(std::string text) {
  std::lock_guard lock(mutex_);
  texts_.glossary_text = std::move(text);
  changed_ = true;
}

void ContextStore::set_material(std::vector<translate::GlossaryEntry> terms) {
  std::lock_guard lock(mutex_);
  texts_.material = std::move(terms);
  changed_ = true;
}

void ContextStore::set_slide_terms(std::vector<translate::GlossaryEntry> terms) {
  std::lock_guard lock(mutex_);
  texts_.slide_terms = std::move(terms);
  changed_ = true;
}

std::optional<ContextTexts> ContextStore::take_changed() {
  std::lock_guard lock(mutex_);
  if (!changed_) return std::nullopt;
  // Cleared under the same lock as the copy, so a setter running after it raises the mark again
  // and its change is not lost.
  changed_ = false;
  return texts_;
}

ContextTexts ContextStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

bool ContextStore::changed() const {
  std::lock_guard lock(mutex_);
  return changed_;
}

}  // namespace tavro::engine
