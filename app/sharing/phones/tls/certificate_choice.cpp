#include "sharing/phones/tls/certificate_choice.h"

#include <mutex>
#include <utility>

#include "base/text.h"

namespace tavro::app::sharing {

void certificate_choice_trust(CertificateChoice& choice, std::string name,
                              std::shared_ptr<const TlsIdentity> identity) {
  std::optional<std::string> old_name(std::move(name));
  {
    std::unique_lock lock(choice.lock);
    std::swap(choice.trusted_name, old_name);
    std::swap(choice.trusted, identity);
  }
}

std::shared_ptr<const TlsIdentity> phones_cert_resolver(const CertificateChoice& choice,
                                                        std::optional<std::string_view> server_name) {
  if (server_name) {
    std::shared_lock lock(choice.lock);
    if (choice.trusted && choice.trusted_name && base::iequals_ascii(*server_name, *choice.trusted_name)) {
      return choice.trusted;
    }
  }
  return choice.self_signed;
}

}  // namespace tavro::app::sharing
