#include "sharing/phones/trusted/certificate_choice.h"

#include <mutex>
#include <utility>

#include "base/text.h"

namespace tavro::app::sharing {

void certificate_choice_trust(CertificateChoice& choice, std::string name,
                              std::shared_ptr<const net::TlsIdentity> identity) {
  std::optional<std::string> old_name(std::move(name));
  {
    std::unique_lock lock(choice.lock);
    std::swap(choice.trusted_name, old_name);
    std::swap(choice.trusted, identity);
  }
}

std::shared_ptr<const net::TlsIdentity> phones_cert_resolver(const CertificateChoice& choice,
                                                             std::optional<std::string_view> server_name) {
  if (server_name) {
    std::shared_lock lock(choice.lock);
    if (choice.trusted && choice.trusted_name && base::iequals_ascii(*server_name, *choice.trusted_name)) {
      return choice.trusted;
    }
  }
  return choice.self_signed;
}

Result<std::shared_ptr<net::TlsContext>> phones_tls_context(std::shared_ptr<const CertificateChoice> choice) {
  std::shared_ptr<const net::TlsIdentity> own = choice->self_signed;
  return net::tls_context_new(std::move(own), [choice = std::move(choice)](std::optional<std::string_view> asked) {
    return phones_cert_resolver(*choice, asked);
  });
}

}  // namespace tavro::app::sharing
