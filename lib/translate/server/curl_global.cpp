/*
 * Runs curl_global_init under a once_flag and keeps its result; a failed set-up is not tried
 * again.
 */
#include "translate/server/curl_global.h"

#include <mutex>

#include <curl/curl.h>

namespace tavro::translate {

bool curl_global_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

}  // namespace tavro::translate
