// The sandbox behind its own listener on a free loopback port, for tests that
// go over real HTTP. Idle kept-alive connections close after 0.2 s, so a test
// ends without waiting on them; the sandbox's base URL is the listener's.
#pragma once

#include <memory>
#include <string>

#include "server/HttpListener.h"
#include "server/Sandbox.h"

namespace zentu::testing {

// False, with `error` saying why, when the sandbox or its port cannot start.
inline bool startLoopbackSandbox(sandbox::SandboxOptions options, std::unique_ptr<sandbox::Sandbox>& sb,
                                 std::unique_ptr<sandbox::HttpListener>& listener, std::string& error) {
  sb = sandbox::Sandbox::create(std::move(options), &error);
  if (!sb) return false;
  sandbox::ListenerLimits limits;
  limits.keepAliveSeconds = 0.2;
  listener = std::make_unique<sandbox::HttpListener>(*sb, limits);
  if (!listener->bind(0, &error)) return false;
  sb->setBaseUrl(listener->baseUrl());
  listener->start();
  return true;
}

}  // namespace zentu::testing
