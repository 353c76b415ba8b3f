// gzip and gunzip with zlib as the channel transport defines them:
// compression with window bits 31 into one buffer in one pass; the buffer is
// floor(n * 1.01 + 21) bytes or zlib's worst case for n bytes (deflateBound,
// gzip header and trailer included), whichever is larger, so incompressible
// input fits too. Inflation with window bits 47 (gzip or zlib header) into a
// buffer of 1.5 n, grown whenever full by n / 2 or by half of what it holds,
// whichever is more (so a stream that inflates a thousandfold costs a few
// copies, not thousands), up to a bound on the output; bytes after the end of
// the stream are ignored. Compression errors are logged with the operation's
// name, the fixed error text and zlib's message. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zentu::gzip {

// Nothing for empty input (logged) or on any zlib error (logged).
std::optional<std::string> compress(std::string_view data);
// Output beyond this is refused: a reply of a few kilobytes may not inflate
// into gigabytes.
inline constexpr std::size_t kMaxInflatedBytes = 64u << 20;
// Empty input comes back empty; nothing unless the stream ends cleanly within
// maxOutput bytes (logged when the bound cut it).
std::optional<std::string> uncompress(std::string_view data, std::size_t maxOutput = kMaxInflatedBytes);

// A reusable compressor (deflateReset between bodies): identical output to compress().
// Kept because a fresh stream's ~270 KB of state is costly where the allocator
// hands memory back between bodies, as glibc does by default in a process
// whose heap top is free. bench/codec, CPU medians of 5, reused vs fresh:
//   glibc defaults:                         200 B 7.5x, 2 KiB 2.3x, 20 KiB 1.1x
//   allocator keeping its buffers (mmap
//   threshold 4 MiB, trim threshold 16 MiB): 200 B 1.0x, 2 KiB 1.0x, 20 KiB 1.0x
// So the gain is all allocation; where no body rate matters, compress() is as good.
// `level` is zlib's (1 fastest to 9 smallest, -1 its default, compress()'s);
// any level gives a stream every gunzip reads.
class Compressor {
 public:
  explicit Compressor(int level = -1);
  ~Compressor();
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  std::optional<std::string> compress(std::string_view data);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace zentu::gzip
