// Where a catalogue file is downloaded from: its public address, or the model store when one is in force.
//
// `TAVRO_MODEL_STORE` names a store (an https base address) that replaces the built-in store for the files
// that have a store path; with the embedded catalogue only the two "code_predictor_cache.onnx" files have one.
// The store stands in for the publishers of those files too: a record the catalogue's empty digest calls for
// is asked of it (fetch/publisher_record.h, file_question), and it may serve such a file.
// This build has no store host of its own: without the variable no store is in force.
//
//   std::string address = tavro::models::file_url(file);   // reads the environment on every call
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"
#include "models/catalogue.h"

namespace tavro::models {

// kBuiltInModelStore: the store used when `TAVRO_MODEL_STORE` is unset or not UTF-8; none in this build.
inline constexpr std::optional<std::string_view> kBuiltInModelStore = std::nullopt;

// StoreSource: where model_store_base looks: an environment and the built-in store.
struct StoreSource {
  base::EnvLookup env;  // nullptr: the process environment
  std::optional<std::string_view> built_in = kBuiltInModelStore;
};

// model_store_base: the store's base address in force, or nullopt when none is. The value of
// `TAVRO_MODEL_STORE` when set and valid UTF-8, else the built-in store (none: nullopt); then Unicode white
// space is removed from both ends and every "/" from the end. The result must begin with "https://" exactly
// (lower case), be at least 8 characters long, and hold no control character and no white space (an address
// that does not fit in a request line); otherwise no store is in force, and a set value that fails does not
// fall back to the built-in store. Never fails.
std::optional<std::string> model_store_base(const StoreSource& source = {});

// file_url: the address `file` is downloaded from: with a store in force and a `store` path, the base, one
// "/" and the store path without its leading "/"s; otherwise `url` unchanged. Reads the environment on
// every call.
std::string file_url(const ComponentFile& file, const StoreSource& source = {});

}  // namespace tavro::models
