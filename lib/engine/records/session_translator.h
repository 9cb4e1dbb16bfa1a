// The session's translator: the loaded translation model with the session's glossary and language pair, made
// by model loading and installed by the translation worker (Command::TranslatorReady). Both of those own its
// content; the start-up and the command channel only move it.
#pragma once

namespace tavro::engine {

class SessionTranslator {
 public:
  virtual ~SessionTranslator() = default;
};

}  // namespace tavro::engine
