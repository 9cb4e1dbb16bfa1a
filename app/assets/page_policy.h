// The content security policy of every page, and how it reaches the page.
//
// One policy for every page: scripts, fonts, requests and frames only from the program's own origin, images also
// from data: addresses, inline styles allowed, inline scripts not. Its script-src also admits the hash of every
// script asset (an inline script with exactly those bytes), and nothing else: a page's own inline scripts are
// never admitted. Qt WebEngine's scheme handler cannot set response headers, so the build writes the policy into
// each HTML page as the first element of its head, a <meta http-equiv="Content-Security-Policy">.
//
//   std::string policy = page_policy(map.script_hashes);
//   auto page = policy_meta_insert(html, policy);   // at build time, for every .html asset
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::app::assets {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'";

// page_policy: kContentSecurityPolicy with each of `script_hashes` ("'sha256-...'") added to script-src, in order.
std::string page_policy(std::span<const std::string_view> script_hashes);

// policy_meta_insert: `html` with <meta http-equiv="Content-Security-Policy" content="{policy}"> right after the
// opening tag of its head. Fails with InvalidInput "the page has no <head>" when it has none, "the page has a
// policy of its own" when it already carries a policy element, and "the policy cannot be written as an attribute"
// when the policy holds a double quote, "<", ">" or "&".
[[nodiscard]] Result<std::string> policy_meta_insert(std::string_view html, std::string_view policy);

}  // namespace tavro::app::assets
