/*
 * Builds and looks up the routing table. Replies are made through the Reply factories, and routes
 * are stored by their full path in a sorted map. Channel routes get the "/sdkapiv3/" prefix before
 * addChannel hands them to add.
 */
#include "server/Router.h"

#include "common/ValueHelpers.h"

namespace zentu::sandbox {

const char* codingName(Coding c) {
  switch (c) {
    case Coding::Publisher: return "publisher";
    case Coding::Channel: return "channel";
    case Coding::Plain: return "plain";
    case Coding::Html: return "html";
    case Coding::Admin: return "admin";
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return "?";
}

std::string Call::param(std::string_view key) const { return normalized(params, key); }

bool Call::has(std::string_view key) const { return zentu::find(params, key) != nullptr; }

Reply Reply::json(Value v) {
  Reply r;
  r.body = std::move(v);
  return r;
}

Reply Reply::html(std::string page, int status) {
  Reply r;
  r.page = std::move(page);
  r.status = status;
  return r;
}

Reply Reply::redirect(const std::string& location) {
  Reply r;
  // 303 tells the client to fetch Location with a GET; the small page only gives the response a
  // body.
  r.status = 303;
  r.page = "<!doctype html><title>See other</title>";
  r.headers.emplace_back("Location", location);
  return r;
}

void Router::addChannel(std::string_view relative, Coding coding, Handler handler, const char* statusKey,
                        const char* messageKey, std::vector<std::string> secretParams,
                        std::vector<std::string> secretReplies) {
  Route route;
  route.path = channelPath(relative);
  route.coding = coding;
  route.handler = std::move(handler);
  route.statusKey = statusKey;
  route.messageKey = messageKey;
  route.secretParams = std::move(secretParams);
  route.secretReplies = std::move(secretReplies);
  add(std::move(route));
}

void Router::add(Route route) {
  std::string key = route.path;
  // insert_or_assign makes a later registration of the same path replace the earlier one instead
  // of being ignored.
  routes_.insert_or_assign(std::move(key), std::move(route));
}

const Route* Router::find(std::string_view path) const {
  // The transparent std::less<> comparator lets a string_view be looked up without building a
  // std::string.
  auto it = routes_.find(path);
  return it == routes_.end() ? nullptr : &it->second;
}

std::vector<std::string> Router::paths() const {
  std::vector<std::string> out;
  // Paths come out in the map's sorted order.
  for (const auto& [p, r] : routes_) out.push_back(p);
  return out;
}

}  // namespace zentu::sandbox
