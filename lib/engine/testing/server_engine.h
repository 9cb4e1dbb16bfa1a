// ServerEngine: the translation library's own shared engines as the engine's TranslationModels
// (LibraryTranslation), in an engine list of its own: a start is one more user of the engine with an equal
// configuration, whose model (the fake llama-server of lib/translate in tests, or the real one) starts with
// its first user. For the tests of workers that ask the session's model themselves.
//
//   auto engines = std::make_shared<testing::ServerEngine>();
//   services.translation = engines;
//   config.translation = folder.config();   // the fake llama-server's folder (translate/testing)
#pragma once

#include "engine/models/library_translation.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine::testing {

// OwnModelList: the list, made before the LibraryTranslation that refers to it.
struct OwnModelList {
  translate::TranslationModelList own_list;
};

class ServerEngine final : private OwnModelList, public LibraryTranslation {
 public:
  ServerEngine() : LibraryTranslation(own_list) {}
};

}  // namespace tavro::engine::testing
