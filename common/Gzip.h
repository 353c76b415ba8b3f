// gzip and gunzip with zlib as the channel transport defines them:
// compression with window bits 31 into one buffer in one pass; the buffer is
// floor(n * 1.01 + 21) bytes or zlib's worst case for n bytes (deflateBound,
// gzip header and trailer included), whichever is larger, so incompressible
// input fits too. Inflation with window bits 47 (gzip or zlib header) into a
// buffer of 1.5 n, grown by n / 2 whenever full; bytes after the end of the
// stream are ignored. Compression errors are logged with the operation's
// name, the fixed error text and zlib's message. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentu::gzip {

// Nothing for empty input (logged) or on any zlib error (logged).
std::optional<std::string> compress(std::string_view data);
// Empty input comes back empty; nothing unless the stream ends cleanly.
std::optional<std::string> uncompress(std::string_view data);

// A reusable compressor (deflateReset between bodies): identical output to compress().
class Compressor {
 public:
  Compressor();
  ~Compressor();
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  std::optional<std::string> compress(std::string_view data);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace zentu::gzip
