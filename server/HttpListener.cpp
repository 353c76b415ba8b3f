#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// Converts fractional seconds from the limits, e.g. 0.5, to steady-clock ticks.
Clock::duration seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

// Reason phrase for the status line; an unlisted status gets "OK" below 400 and "Error" from 400
// up, e.g. 418 gives "Error".
const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 400 ? "OK" : "Error";
  }
}

// Header values go out on one line whatever a handler put in them.
void appendHeader(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  // CR and LF become spaces, so a value can never end its line early and start another header.
  for (char c : value) out += (c == '\r' || c == '\n') ? ' ' : c;
  out += "\r\n";
}

// The HTTP token set: visible ASCII without separators, used to check methods and header names.
bool tokenChar(char c) {
  return c > 32 && c < 127 && !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case-insensitive match of one item in a comma-separated header value, ignoring spaces and tabs
// around items: "Upgrade, Keep-Alive" contains "keep-alive".
bool containsToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = trim(list.substr(0, comma));
    if (item.size() == token.size() && strncasecmp(item.data(), token.data(), token.size()) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// A request the parser refused: its status and the reason for the log.
struct Refusal {
  int status;
  std::string why;
};

// The head of one request, parsed.
struct Head {
  std::string method, target;
  bool http10 = false;
  HttpHeaders headers;
  // Stays 0 when no Content-Length came.
  std::size_t bodyLength = 0;
  // Starts true; HTTP/1.0 turns it off, and a Connection header can change it either way.
  bool keepAlive = true;
  bool expectContinue = false;
};

enum class Parse { Incomplete, Done, Refused };

// Keys 0 and 1 mark the listening socket and the eventfd in epoll data; connection keys start at 2
// (nextKey), so they never collide.
constexpr std::uint64_t kListenKey = 0;
constexpr std::uint64_t kWakeKey = 1;

}  // namespace

struct HttpListener::Impl {
  Sandbox& sandbox;
  ListenerLimits limits;
  int epollFd = -1;
  int wakeFd = -1;
  int listenFd = -1;

  // Reading collects bytes; Handling means a worker has the request and the socket is not watched;
  // Writing sends out from outSent on.
  enum class State { Reading, Handling, Writing };
  struct Conn {
    int fd = -1;
    std::string peer;
    State state = State::Reading;
    std::string in;
    std::string out;
    std::size_t outSent = 0;
    // Kept while the body arrives, so the head is parsed once per request.
    std::optional<Head> head;  // once the whole head is in
    // Offset in `in` where the body starts, i.e. the head's length including its blank line.
    std::size_t headBytes = 0;
    bool continueSent = false;
    bool peerClosed = false;
    bool closeAfterWrite = false;
    // Replies fully written on this connection, compared with keepAliveMaxRequests.
    std::size_t served = 0;
    // One deadline serves each state: keep-alive idle, read or write timeout, all checked by
    // expire.
    Clock::time_point deadline;
    // True once any byte of the next request is buffered; selects the read timeout instead of the
    // keep-alive one.
    bool requestStarted = false;
    // The epoll mask last set, so watch skips epoll_ctl when nothing would change.
    std::uint32_t events = 0;
  };
  std::unordered_map<std::uint64_t, Conn> conns;
  std::uint64_t nextKey = 2;
  std::string base;

  struct Job {
    std::uint64_t key;
    HttpRequest request;
    bool head;  // a HEAD request: no body in the reply
    bool keepAlive;
  };
  // A finished reply: the bytes to send and whether the connection closes after them.
  struct Done {
    std::uint64_t key;
    std::string bytes;
    bool close;
  };
  std::mutex queueMutex;
  std::condition_variable queueCv;
  std::deque<Job> jobs;
  std::deque<Done> done;
  // Set by run once the loop has ended, so idle workers return.
  bool workersQuit = false;
  std::vector<std::thread> workers;

  std::mutex runMutex;
  std::condition_variable runCv;
  bool running = false;
  std::atomic<bool> stopRequested{false};
  // Cleared when the stop grace period ran out with connections still open; stop returns it.
  bool finishedInTime = true;
  std::size_t refusedConnections = 0;
  // Set while accepting is paused after running out of descriptors; the sweep re-adds the listener
  // once it has passed.
  std::optional<Clock::time_point> acceptPausedUntil;

  Impl(Sandbox& s, ListenerLimits l)
      : sandbox(s), limits(l), epollFd(epoll_create1(EPOLL_CLOEXEC)), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Impl() {
    if (listenFd >= 0) close(listenFd);
    if (wakeFd >= 0) close(wakeFd);
    if (epollFd >= 0) close(epollFd);
  }

  // Any write makes the eventfd readable and wakes epoll_wait; the counter's value is not used and
  // a failed write is ignored.
  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
  }

  // Only modifies an existing registration. A mask of 0 stops read and write events, though epoll
  // still reports errors and hangups.
  void watch(std::uint64_t key, Conn& c, std::uint32_t events) {
    if (c.events == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = key;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = events;
  }

  // Unknown keys are ignored, so closing twice is harmless; afterwards any Conn reference to it
  // dangles, so callers return right after.
  void closeConn(std::uint64_t key) {
    auto it = conns.find(key);
    if (it == conns.end()) return;
    epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
    close(it->second.fd);
    conns.erase(it);
  }

  void logRefusal(const Conn& c, const Refusal& r) {
    // Names the method and up to 200 bytes of target when the head was parsed, else just
    // "request".
    std::string what = c.head ? c.head->method + " " + c.head->target.substr(0, 200) : std::string("request");
    sandbox.log(LogLevel::Warn, "refused " + what + " from " + c.peer + ": HTTP " + std::to_string(r.status) + " (" +
                                    r.why + ")");
  }

  // Answers the refusal and closes the connection once it is written.
  void refuse(std::uint64_t key, Conn& c, const Refusal& r) {
    logRefusal(c, r);
    std::string body = "sandbox: HTTP " + std::to_string(r.status) + ": " + r.why + "\n";
    std::string bytes = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    appendHeader(bytes, "Content-Type", "text/plain; charset=utf-8");
    appendHeader(bytes, "Content-Length", std::to_string(body.size()));
    appendHeader(bytes, "Connection", "close");
    bytes += "\r\n";
    bytes += body;
    // Buffered input is dropped so nothing after the refused request gets parsed.
    c.in.clear();
    c.closeAfterWrite = true;
    beginWrite(key, c, std::move(bytes));
  }

  // Parses the head once it is complete. Lines end in CRLF (a bare LF is taken too).
  Parse parseHead(Conn& c, Refusal* refusal) {
    std::size_t start = 0;
    // Blank lines before a request line are skipped.
    while (start < c.in.size() && (c.in[start] == '\r' || c.in[start] == '\n')) ++start;
    if (start > 0) c.in.erase(0, start);
    // Any byte left after the skip means a request has begun, which selects the read timeout.
    if (!c.in.empty()) c.requestStarted = true;
    std::size_t pos = 0;
    std::vector<std::string_view> lines;
    for (;;) {
      std::size_t nl = c.in.find('\n', pos);
      std::size_t lineEnd = nl == std::string::npos ? c.in.size() : nl;
      // Checked even for an unterminated line, so an overlong line is refused before its newline
      // arrives; the first line gets 414, later ones 431.
      if (lineEnd - pos > limits.maxLineBytes) {
        *refusal = lines.empty() ? Refusal{414, "request line longer than " + std::to_string(limits.maxLineBytes) + " bytes"}
                                 : Refusal{431, "header line longer than " + std::to_string(limits.maxLineBytes) + " bytes"};
        return Parse::Refused;
      }
      // lineEnd counts from the buffer start, so this bounds the whole head read so far.
      if (lineEnd > limits.maxHeadBytes) {
        *refusal = {431, "request head larger than " + std::to_string(limits.maxHeadBytes) + " bytes"};
        return Parse::Refused;
      }
      if (nl == std::string::npos) return Parse::Incomplete;
      std::string_view line(c.in.data() + pos, nl - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      pos = nl + 1;
      // The blank line ends the head; the body starts at pos.
      if (line.empty()) break;
      // Checked before adding, so the request line plus at most maxHeaderCount header lines are
      // accepted.
      if (lines.size() > limits.maxHeaderCount) {
        *refusal = {431, "more than " + std::to_string(limits.maxHeaderCount) + " header lines"};
        return Parse::Refused;
      }
      lines.push_back(line);
    }

    Head head;
    std::string_view requestLine = lines.front();
    std::size_t sp1 = requestLine.find(' ');
    // Exactly two spaces are allowed: "GET / HTTP/1.1" splits into method, target and version,
    // while a target containing a space makes a third and is refused.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
      *refusal = {400, "malformed request line"};
      return Parse::Refused;
    }
    head.method = std::string(requestLine.substr(0, sp1));
    head.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
    std::string_view version = requestLine.substr(sp2 + 1);
    bool methodOk = !head.method.empty() && std::all_of(head.method.begin(), head.method.end(), tokenChar);
    if (!methodOk || head.target.empty() || (head.target[0] != '/' && head.target.rfind("http://", 0) != 0)) {
      *refusal = {400, "malformed request line"};
      return Parse::Refused;
    }
    // HTTP/1.0 closes after the reply unless a later Connection header asks for keep-alive.
    if (version == "HTTP/1.0") {
      head.http10 = true;
      head.keepAlive = false;
    } else if (version != "HTTP/1.1") {
      *refusal = {version.rfind("HTTP/", 0) == 0 ? 505 : 400, "unsupported protocol version"};
      return Parse::Refused;
    }

    bool haveLength = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      std::size_t colon = line.find(':');
      // A line without a colon gets an empty name and is refused as malformed.
      std::string_view name = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
      if (name.empty() || !std::all_of(name.begin(), name.end(), tokenChar)) {
        *refusal = {400, "malformed header line"};
        return Parse::Refused;
      }
      std::string_view value = trim(line.substr(colon + 1));
      // The name is compared case-insensitively; the size check rejects names that only share a
      // prefix.
      if (strncasecmp(name.data(), "Content-Length", name.size()) == 0 && name.size() == 14) {
        // Digits only and at most 18 of them, so stoull cannot overflow: eighteen nines is below
        // 2^64.
        if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
          *refusal = {400, "malformed Content-Length"};
          return Parse::Refused;
        }
        std::size_t n = std::stoull(std::string(value));
        // A repeated Content-Length is accepted only with the same value.
        if (haveLength && n != head.bodyLength) {
          *refusal = {400, "conflicting Content-Length headers"};
          return Parse::Refused;
        }
        haveLength = true;
        head.bodyLength = n;
      } else if (strncasecmp(name.data(), "Transfer-Encoding", name.size()) == 0 && name.size() == 17) {
        *refusal = {411, "only bodies with a Content-Length are accepted"};
        // Any Transfer-Encoding is refused, chunked included, since bodies are read only by
        // length.
        return Parse::Refused;
      } else if (strncasecmp(name.data(), "Connection", name.size()) == 0 && name.size() == 10) {
        if (containsToken(value, "close")) head.keepAlive = false;
        // With both close and keep-alive present, keep-alive wins because it is checked second.
        if (containsToken(value, "keep-alive")) head.keepAlive = true;
      } else if (strncasecmp(name.data(), "Expect", name.size()) == 0 && name.size() == 6) {
        // Any other Expect value clears the flag, so no 100 Continue is sent.
        head.expectContinue = strcasecmp(std::string(value).c_str(), "100-continue") == 0;
      }
      // Every header, the ones handled above included, is passed on to the handler.
      head.headers.emplace_back(std::string(name), std::string(value));
    }
    if (head.bodyLength > limits.maxBodyBytes) {
      // The head is kept so the refusal log can name the method and target.
      c.head = std::move(head);
      *refusal = {413, "body larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
      return Parse::Refused;
    }
    c.headBytes = pos;
    c.head = std::move(head);
    return Parse::Done;
  }

  // Takes the next complete request out of the buffer, if there is one.
  void advance(std::uint64_t key, Conn& c) {
    // Does nothing while a request is being handled or written; flush calls it again afterwards.
    if (c.state != State::Reading) return;
    if (!c.head) {
      Refusal refusal{400, ""};
      Parse p = parseHead(c, &refusal);
      if (p == Parse::Refused) return refuse(key, c, refusal);
      if (p == Parse::Incomplete) {
        // A peer that closed with half a head gets no reply.
        if (c.peerClosed) closeConn(key);
        return;
      }
    }
    Head& head = *c.head;
    if (c.in.size() - c.headBytes < head.bodyLength) {
      if (c.peerClosed) return closeConn(key);
      // The interim 100 Continue goes out at most once per request, by one direct send outside the
      // out buffer; a short or failed send is ignored.
      if (head.expectContinue && !c.continueSent) {
        c.continueSent = true;
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] ssize_t n = send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
      }
      return;
    }
    Job job;
    job.key = key;
    job.head = head.method == "HEAD";
    // The nth reply keeps the connection open only if n is below keepAliveMaxRequests: with a
    // limit of 100, the 100th reply closes it.
    job.keepAlive = head.keepAlive && c.served + 1 < limits.keepAliveMaxRequests;
    job.request.method = head.method;
    job.request.url = head.target[0] == '/' ? base + head.target : head.target;
    job.request.headers = std::move(head.headers);
    // Bytes after the body stay in `in` as the start of a pipelined request.
    job.request.body = c.in.substr(c.headBytes, head.bodyLength);
    c.in.erase(0, c.headBytes + head.bodyLength);
    // Gives back memory after a large body, once capacity exceeds twice the head limit.
    if (c.in.capacity() > 2 * limits.maxHeadBytes) c.in.shrink_to_fit();
    c.head.reset();
    c.headBytes = 0;
    c.continueSent = false;
    c.requestStarted = !c.in.empty();
    c.state = State::Handling;
    watch(key, c, 0);  // nothing more is read until the reply is out
    {
      std::lock_guard<std::mutex> lock(queueMutex);
      jobs.push_back(std::move(job));
    }
    queueCv.notify_one();
  }

  // Starts the write timeout and sends at once; flush registers for EPOLLOUT only if the socket
  // fills.
  void beginWrite(std::uint64_t key, Conn& c, std::string bytes) {
    c.state = State::Writing;
    c.out = std::move(bytes);
    c.outSent = 0;
    c.deadline = Clock::now() + seconds(limits.writeTimeoutSeconds);
    flush(key, c);
  }

  // Sends until done or the socket would block; any other error closes the connection.
  void flush(std::uint64_t key, Conn& c) {
    while (c.outSent < c.out.size()) {
      ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        watch(key, c, EPOLLOUT);
        return;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return closeConn(key);
      }
    }
    // Counted only once the last byte is out.
    ++c.served;
    // Swapping with an empty string releases the reply's memory, which clear would keep.
    std::string().swap(c.out);
    c.outSent = 0;
    // During stop no further request is read on the connection.
    if (c.closeAfterWrite || stopRequested.load()) return closeConn(key);
    c.state = State::Reading;
    // Read timeout if pipelined bytes already wait, else the keep-alive idle timeout.
    c.deadline = Clock::now() + seconds(c.requestStarted ? limits.readTimeoutSeconds : limits.keepAliveSeconds);
    // A peer that closed its side is not watched for reading; advance still serves a complete
    // pipelined request or closes.
    watch(key, c, c.peerClosed ? 0u : static_cast<std::uint32_t>(EPOLLIN));
    advance(key, c);  // a pipelined request may be waiting
  }

  void readFrom(std::uint64_t key, Conn& c) {
    char buf[16384];
    // Reads at most 64 KiB per event; epoll is level-triggered here, so leftover data triggers
    // again on the next pass.
    std::size_t budget = 4 * sizeof buf;  // then let other connections have a turn
    while (budget > 0) {
      ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        // The first byte of a request switches from the keep-alive to the read timeout.
        if (!c.requestStarted) {
          c.requestStarted = true;
          c.deadline = Clock::now() + seconds(limits.readTimeoutSeconds);
        }
        c.in.append(buf, static_cast<std::size_t>(n));
        budget -= std::min(budget, static_cast<std::size_t>(n));
        // Never buffer more than one request's worth before parsing it.
        if (c.in.size() > limits.maxHeadBytes + limits.maxBodyBytes) break;
      } else if (n == 0) {
        // Reading stops but the connection stays, so a complete request already buffered is still
        // answered.
        c.peerClosed = true;
        watch(key, c, 0);
        break;
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;
      } else {
        return closeConn(key);
      }
    }
    advance(key, c);
  }

  // Accepts until the backlog is empty (EAGAIN) or another error ends the loop.
  void acceptAll() {
    for (;;) {
      sockaddr_in addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: stop accepting for a moment (the socket would
          // stay readable and spin the loop); the rest wait in the backlog.
          epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
          acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
          sandbox.log(LogLevel::Warn, "out of file descriptors with " + std::to_string(conns.size()) +
                                          " connections open: accepting again in 100 ms");
        }
        return;
      }
      // Past maxConnections a new socket is closed at once; a warning is logged for the 1st,
      // 1001st, 2001st such refusal and so on.
      if (conns.size() >= limits.maxConnections) {
        if (refusedConnections++ % 1000 == 0) {
          sandbox.log(LogLevel::Warn, "too many connections (" + std::to_string(conns.size()) +
                                          "): new ones are closed at once");
        }
        close(fd);
        continue;
      }
      if (limits.tcpNoDelay) {
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      }
      char ip[INET_ADDRSTRLEN] = "?";
      // Peers are IPv4 only, since the listener binds 127.0.0.1.
      inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
      std::uint64_t key = nextKey++;
      Conn& c = conns[key];
      c.fd = fd;
      c.peer = ip;
      // A new connection stays on the keep-alive idle timeout until its first byte.
      c.deadline = Clock::now() + seconds(limits.keepAliveSeconds);
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = key;
      epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
      c.events = EPOLLIN;
    }
  }

  // Swaps the whole done queue out under the lock, so workers wait only for the swap.
  void takeReplies() {
    std::deque<Done> ready;
    {
      std::lock_guard<std::mutex> lock(queueMutex);
      ready.swap(done);
    }
    for (Done& d : ready) {
      auto it = conns.find(d.key);
      // The connection may have been closed while its reply was made, e.g. by a hangup; the reply
      // is then discarded.
      if (it == conns.end()) continue;
      it->second.closeAfterWrite = d.close;
      beginWrite(d.key, it->second, std::move(d.bytes));
    }
  }

  // Runs every 50 ms from the loop. Handling connections never expire, since a worker still owns
  // their request.
  void expire() {
    Clock::time_point now = Clock::now();
    std::vector<std::uint64_t> late;
    for (auto& [key, c] : conns)
      if (c.state != State::Handling && c.deadline <= now) late.push_back(key);
    for (std::uint64_t key : late) {
      Conn& c = conns[key];
      // A partly received request gets a 408; an idle keep-alive connection or a stalled write is
      // simply closed.
      if (c.state == State::Reading && c.requestStarted && !c.peerClosed) {
        refuse(key, c, {408, "request not complete within " + std::to_string(limits.readTimeoutSeconds) + " s"});
        // The refusal gets one write attempt; a client that reads nothing is dropped now.
        if (conns.count(key) && conns[key].state == State::Writing) closeConn(key);
      } else {
        closeConn(key);
      }
    }
  }

  // Closes every connection not in the middle of a request's handling or reply.
  void closeIdle() {
    std::vector<std::uint64_t> idle;
    for (auto& [key, c] : conns)
      if (c.state == State::Reading) idle.push_back(key);
    for (std::uint64_t key : idle) closeConn(key);
  }

  void serveLoop() {
    std::optional<Clock::time_point> stopDeadline;
    Clock::time_point nextSweep = Clock::now();
    epoll_event events[64];
    for (;;) {
      // On the first pass after stop the listener is removed and closed and the grace deadline
      // starts.
      if (stopRequested.load() && !stopDeadline) {
        stopDeadline = Clock::now() + seconds(limits.stopGraceSeconds);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
        close(listenFd);
        listenFd = -1;
      }
      if (stopDeadline) {
        // Each pass drops connections that returned to Reading, so keep-alive connections close
        // after their current reply.
        closeIdle();
        if (conns.empty()) break;
        if (Clock::now() >= *stopDeadline) {
          finishedInTime = false;
          break;
        }
      }
      // The 50 ms timeout lets stop and the sweep be noticed without traffic.
      int n = epoll_wait(epollFd, events, 64, 50);
      for (int i = 0; i < n; ++i) {
        std::uint64_t key = events[i].data.u64;
        if (key == kListenKey) {
          acceptAll();
        } else if (key == kWakeKey) {
          std::uint64_t count;
          [[maybe_unused]] ssize_t r = read(wakeFd, &count, sizeof count);
          takeReplies();
        } else {
          auto it = conns.find(key);
          if (it == conns.end()) continue;
          Conn& c = it->second;
          // Errors and hangups arrive even with a zero mask; for a Reading connection readFrom
          // finds the close through recv instead.
          if ((events[i].events & (EPOLLERR | EPOLLHUP)) && c.state != State::Reading) {
            closeConn(key);  // reset by the peer; a reply still being made is dropped
          } else if (c.state == State::Writing) {
            flush(key, c);
          } else if (c.state == State::Reading) {
            readFrom(key, c);
          }
        }
      }
      // Once per 50 ms: resume accepting after a descriptor pause (not after stop, when listenFd
      // is -1), then expire deadlines.
      if (Clock::now() >= nextSweep) {
        if (acceptPausedUntil && Clock::now() >= *acceptPausedUntil && listenFd >= 0) {
          acceptPausedUntil.reset();
          epoll_event ev{};
          ev.events = EPOLLIN;
          ev.data.u64 = kListenKey;
          epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &ev);
        }
        expire();
        nextSweep = Clock::now() + std::chrono::milliseconds(50);
      }
    }
    // Connections still open after the grace period are closed unanswered.
    std::vector<std::uint64_t> all;
    for (auto& [key, c] : conns) all.push_back(key);
    for (std::uint64_t key : all) closeConn(key);
  }

  // Each worker takes one job at a time, so sandbox.handle runs concurrently on up to threads
  // workers.
  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(queueMutex);
        queueCv.wait(lock, [&] { return workersQuit || !jobs.empty(); });
        // Only reached empty when workersQuit is set; run clears pending jobs first, so quitting
        // workers leave them.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // close starts as the opposite of the job's keepAlive.
      Done d{job.key, {}, !job.keepAlive};
      HttpResponse response;
      try {
        response = sandbox.handle(job.request);
      } catch (const std::exception& e) {
        sandbox.log(LogLevel::Error, "request " + job.request.url + " failed inside the listener: " + e.what());
        // A throwing handler becomes a plain 500, and the connection still follows the job's
        // keep-alive choice.
        response = HttpResponse{};
        response.status = 500;
        response.body = "sandbox: internal error\n";
      }
      if (response.failed) {
        // Announce a body and close before sending it: the client sees the
        // connection dropped mid-reply (a clean close before any byte would
        // let HTTP clients silently retry on a fresh connection).
        d.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\n";
        d.close = true;
      } else {
        std::string& out = d.bytes;
        out.reserve(256 + response.body.size());
        out += "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
        bool typed = false;
        for (const auto& [k, v] : response.headers) {
          // Content-Length and Connection set by the handler are dropped and written below from
          // the body size and the job's keep-alive choice.
          if (strcasecmp(k.c_str(), "Content-Length") == 0 || strcasecmp(k.c_str(), "Connection") == 0) continue;
          if (strcasecmp(k.c_str(), "Content-Type") == 0) typed = true;
          appendHeader(out, k, v);
        }
        if (!typed) appendHeader(out, "Content-Type", "text/plain");
        // For HEAD the body's length is announced but the body itself is left out.
        appendHeader(out, "Content-Length", std::to_string(response.body.size()));
        appendHeader(out, "Connection", d.close ? "close" : "keep-alive");
        out += "\r\n";
        if (!job.head) out += response.body;
      }
      {
        std::lock_guard<std::mutex> lock(queueMutex);
        done.push_back(std::move(d));
      }
      wake();
    }
  }
};

HttpListener::HttpListener(Sandbox& sandbox, ListenerLimits limits)
    : impl_(std::make_unique<Impl>(sandbox, limits)) {}

// Stopping here joins the thread started by start before the Impl is destroyed.
HttpListener::~HttpListener() { stop(); }

bool HttpListener::bind(int port, std::string* error) {
  auto fail = [&](const std::string& what, int err) {
    if (error) *error = what + (err == EADDRINUSE ? " (the port is in use)" : std::string(" (") + std::strerror(err) + ")");
    if (impl_->listenFd >= 0) close(impl_->listenFd);
    impl_->listenFd = -1;
    port_ = 0;
    return false;
  };
  std::string where = port == 0 ? "cannot bind a free port on 127.0.0.1" : "cannot listen on 127.0.0.1:" + std::to_string(port);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(where, errno);
  impl_->listenFd = fd;
  // Only SO_REUSEADDR (not SO_REUSEPORT, which would let a second server
  // bind a port already in use).
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(where, errno);
  // Backlog of up to 1024 pending connections.
  if (listen(fd, 1024) != 0) return fail(where, errno);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  impl_->base = baseUrl();
  // Done after the real port is known, so a bind to port 0 reports the port actually chosen.
  impl_->sandbox.setBaseUrl(impl_->base);
  return true;
}

std::string HttpListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Serves on the calling thread until stop. Returns at once when bind has not succeeded, when
// already running or when stop was called.
void HttpListener::run() {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.runMutex);
    if (m.listenFd < 0 || m.running || m.stopRequested.load()) return;
    m.running = true;
  }
  // Wakes a start() waiting for running.
  m.runCv.notify_all();
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kListenKey;
  epoll_ctl(m.epollFd, EPOLL_CTL_ADD, m.listenFd, &ev);
  ev.data.u64 = kWakeKey;
  epoll_ctl(m.epollFd, EPOLL_CTL_ADD, m.wakeFd, &ev);
  m.workersQuit = false;
  // At least one worker, even if threads is 0 or negative.
  for (int i = 0; i < std::max(1, m.limits.threads); ++i) m.workers.emplace_back([&m] { m.work(); });

  m.serveLoop();

  {
    std::lock_guard<std::mutex> lock(m.queueMutex);
    m.workersQuit = true;
    // Queued requests no worker took are dropped; serveLoop has already closed their connections.
    m.jobs.clear();
  }
  m.queueCv.notify_all();
  for (std::thread& t : m.workers) t.join();
  m.workers.clear();
  {
    std::lock_guard<std::mutex> lock(m.runMutex);
    m.running = false;
  }
  // Wakes a stop() waiting on a run() it did not start.
  m.runCv.notify_all();
}

// Runs run on a new thread and waits up to 5 s until it reports running.
void HttpListener::start() {
  {
    std::lock_guard<std::mutex> lock(impl_->runMutex);
    if (impl_->listenFd < 0 || impl_->running) return;
  }
  thread_ = std::thread([this] { run(); });
  // stop() right after start() must find the server running.
  std::unique_lock<std::mutex> lock(impl_->runMutex);
  impl_->runCv.wait_for(lock, std::chrono::seconds(5), [this] { return impl_->running; });
}

// Callable from any thread and more than once. stopRequested is never cleared, so a run about to
// start returns at once and a stopped listener does not run again. Returns false when the grace
// period ran out.
bool HttpListener::stop() {
  Impl& m = *impl_;
  m.stopRequested.store(true);
  {
    std::unique_lock<std::mutex> lock(m.runMutex);
    if (m.running) {
      // The eventfd wakes epoll_wait, so the loop sees stopRequested without waiting out its
      // timeout.
      m.wake();
      // When run was called directly on another thread there is nothing to join, so this waits
      // until it ends.
      if (!thread_.joinable()) m.runCv.wait(lock, [&] { return !m.running; });
    }
  }
  if (thread_.joinable()) thread_.join();
  return m.finishedInTime;
}

}  // namespace zentu::sandbox
