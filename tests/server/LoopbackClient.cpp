#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zentu::sandbox::testing {

int connectLoopback(int port, time_t seconds) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // A failed connect closes the socket and returns -1, which connected() reports as false.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string rawExchange(int port, const std::string& bytes, bool halfClose) {
  LoopbackClient c(port, 20);
  if (!c.connected()) return "connect failed";
  c.send(bytes);
  if (halfClose) c.halfClose();
  return c.receiveAll();
}

LoopbackClient::LoopbackClient(int port, time_t readTimeoutSeconds) : fd_(connectLoopback(port, readTimeoutSeconds)) {}

LoopbackClient::~LoopbackClient() {
  if (fd_ >= 0) close(fd_);
}

bool LoopbackClient::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a connection the server has closed fail with an error instead
    // of raising SIGPIPE, so send() returns false.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void LoopbackClient::halfClose() { shutdown(fd_, SHUT_WR); }

std::string LoopbackClient::receive(const std::string& marker) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while (got.find(marker) == std::string::npos && (n = recv(fd_, buf, sizeof buf, 0)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  return got;
}

std::string LoopbackClient::receiveAll() {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd_, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<std::size_t>(n));
  // recv returns -1 with EAGAIN or EWOULDBLOCK when SO_RCVTIMEO expires, but returns 0 on an
  // orderly close, so only a timeout adds the marker.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) got += "<recv timed out>";
  return got;
}

}  // namespace zentu::sandbox::testing
