// Raw sockets to a listener on 127.0.0.1, for tests that send bytes no HTTP
// client library would (malformed, slow, pipelined, half-closed).
#pragma once

#include <ctime>
#include <string>

namespace zentu::sandbox::testing {

// A socket connected to 127.0.0.1:port whose reads give up after `seconds`; -1 on failure.
int connectLoopback(int port, time_t seconds);

// Sends bytes on a new connection (then half-closes it when asked) and returns
// whatever comes back until the server closes; "<recv timed out>" is appended
// when the server neither answers nor closes within 20 s.
std::string rawExchange(int port, const std::string& bytes, bool halfClose = true);

// One connection, closed with the object.
class LoopbackClient {
 public:
  explicit LoopbackClient(int port, time_t readTimeoutSeconds = 10);
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;
  bool connected() const { return fd_ >= 0; }
  // False once the server has closed the connection.
  bool send(const std::string& bytes);
  void halfClose();
  // Reads until `marker` arrived, the connection ended or a read timed out.
  std::string receive(const std::string& marker);
  // Reads until the server closes or resets (or a read times out: then "<recv timed out>" is appended).
  std::string receiveAll();

 private:
  int fd_ = -1;
};

}  // namespace zentu::sandbox::testing
