#include "models/manifest.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "models/catalogue_read.h"

namespace tavro::models {

Manifest read_manifest_or_stop(std::string_view text) {
  auto read = read_manifest(text);
  if (!read) {
    std::fprintf(stderr, "models.json is valid: %s\n", read.error().message.c_str());
    std::fflush(stderr);
    std::abort();
  }
  return std::move(*read);
}

const Manifest& manifest() {
  // A function-local static: the first caller reads, callers meanwhile wait, and nothing writes it later.
  static const Manifest catalogue = read_manifest_or_stop(embedded_catalogue_text());
  return catalogue;
}

}  // namespace tavro::models
