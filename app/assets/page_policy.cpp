#include "assets/page_policy.h"

#include "base/text.h"

namespace tavro::app::assets {
namespace {

// head_open_end: the index just after the ">" of the first <head> tag (any case, with or without attributes),
// or npos.
std::size_t head_open_end(const std::string& lower) {
  std::size_t at = 0;
  while ((at = lower.find("<head", at)) != std::string::npos) {
    const std::size_t after = at + 5;
    if (after < lower.size() && (lower[after] == '>' || lower[after] == ' ' || lower[after] == '\t' ||
                                 lower[after] == '\n' || lower[after] == '\r' || lower[after] == '/')) {
      const std::size_t close = lower.find('>', after);
      return close == std::string::npos ? std::string::npos : close + 1;
    }
    at = after;
  }
  return std::string::npos;
}

}  // namespace

std::string page_policy(std::span<const std::string_view> script_hashes) {
  std::string policy(kContentSecurityPolicy);
  for (const auto hash : script_hashes) {
    policy += ' ';
    policy += hash;
  }
  return policy;
}

Result<std::string> policy_meta_insert(std::string_view html, std::string_view policy) {
  if (policy.find_first_of("\"<>&") != std::string_view::npos) {
    return fail(ErrorKind::InvalidInput, "the policy cannot be written as an attribute");
  }
  const std::string lower = base::ascii_lower(html);
  if (lower.find("content-security-policy") != std::string::npos) {
    return fail(ErrorKind::InvalidInput, "the page has a policy of its own");
  }
  const std::size_t at = head_open_end(lower);
  if (at == std::string::npos) return fail(ErrorKind::InvalidInput, "the page has no <head>");
  std::string out;
  out.reserve(html.size() + policy.size() + 64);
  out.append(html.substr(0, at));
  out.append("<meta http-equiv=\"Content-Security-Policy\" content=\"");
  out.append(policy);
  out.append("\">");
  out.append(html.substr(at));
  return out;
}

}  // namespace tavro::app::assets
