#include "one_time_documents.h"

#include <utility>

#include "loopback_key.h"

namespace kerfwise::browser_host {

void OneTimeDocuments::set_origin(std::string origin) {
  const std::lock_guard lock(mutex_);
  origin_ = std::move(origin);
}

Expected<std::string> OneTimeDocuments::offer(std::string html, Clock::duration lifetime) {
  // As strong as the start's own key: the address is the only thing that guards the document.
  auto token = new_loopback_key();
  if (!token) return fail(token.error());
  const std::string path = kOneTimePathPrefix + *token;
  const std::lock_guard lock(mutex_);
  drop_expired();
  offered_[path] = Offered{std::move(html), Clock::now() + lifetime};
  return origin_ + path;
}

std::optional<std::string> OneTimeDocuments::take(std::string_view path) {
  const std::lock_guard lock(mutex_);
  drop_expired();
  const auto found = offered_.find(path);
  if (found == offered_.end()) return std::nullopt;
  std::string html = std::move(found->second.html);
  offered_.erase(found);
  return html;
}

void OneTimeDocuments::withdraw(std::string_view address) {
  const std::lock_guard lock(mutex_);
  if (address.rfind(origin_, 0) != 0) return;
  const auto found = offered_.find(address.substr(origin_.size()));
  if (found != offered_.end()) offered_.erase(found);
}

void OneTimeDocuments::drop_expired() {
  const auto now = Clock::now();
  std::erase_if(offered_, [now](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace kerfwise::browser_host
