/*
 * Wraps zlib for gzip compression and for inflation under an output bound, logging compression
 * failures. compress() and Compressor::compress() both finish in deflateOnce, which sizes a single
 * output buffer and deflates the whole input in one Z_FINISH call. The two differ only in whether
 * the z_stream is created per call or kept and reset between calls. uncompress() inflates into a
 * growing buffer until the stream ends, the bound is reached or zlib reports an error. Inflation
 * failures return nothing and are logged only when the bound cut the stream.
 */
#include "common/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"

namespace zentu::gzip {
namespace {

constexpr const char* kCompressName = "gzipData";
constexpr int kGzipWindowBits = 31;     // deflate with the gzip wrapper
constexpr int kInflateWindowBits = 47;  // zlib or gzip header, detected
constexpr int kMemLevel = 8;

// Texts for the set-up of a stream.
const char* initErrorText(int code) {
  switch (code) {
    case Z_STREAM_ERROR:
      return "Invalid parameter passed in to function.";
    case Z_MEM_ERROR:
      return "Insufficient memory.";
    case Z_VERSION_ERROR:
      return "The version of zlib.h and the version of the library linked do not match.";
    default:
      return "Unknown error code.";
  }
}

// Texts for the work of a stream.
const char* workErrorText(int code) {
  switch (code) {
    case Z_ERRNO:
      return "Error occured while reading file.";
    case Z_STREAM_ERROR:
      return "The stream state was inconsistent (e.g., next_in or next_out was NULL).";
    case Z_DATA_ERROR:
      return "The deflate data was invalid or incomplete.";
    case Z_MEM_ERROR:
      return "Memory could not be allocated for processing.";
    case Z_BUF_ERROR:
      return "Ran out of output buffer for writing compressed bytes.";
    case Z_VERSION_ERROR:
      return "The version of zlib.h and the version of the library linked do not match.";
    default:
      return "Unknown error code.";
  }
}

// Uses zlib's own message when the stream holds one, otherwise zError's generic text for the code.
void logError(const char* operation, const char* text, const z_stream& stream, int code) {
  std::string line = std::string(operation) + ": " + text + " Message: " + (stream.msg ? stream.msg : zError(code));
  logLine(line);
}

int initDeflate(z_stream& stream, int level = Z_DEFAULT_COMPRESSION) {
  // Zeroing leaves zalloc, zfree and opaque null, which tells zlib to use its default allocator.
  std::memset(&stream, 0, sizeof stream);
  return deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
}

// One pass into one buffer. The buffer is the larger of n * 1.01 + 21 and
// zlib's own worst case for this stream, so even incompressible input fits.
std::optional<std::string> deflateOnce(z_stream& stream, std::string_view data) {
  auto n = static_cast<double>(data.size());
  // Example: 1000 bytes give floor(1010 + 21) = 1031 bytes, unless deflateBound asks for more.
  auto size = static_cast<uLong>(std::floor(n * 1.01 + 21));
  uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
  if (bound > size) size = bound;
  std::string out;
  out.resize(size);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&stream, Z_FINISH);
  if (rc != Z_STREAM_END) {
    // Z_OK or Z_BUF_ERROR here both mean the buffer was not enough.
    int code = (rc == Z_OK) ? Z_BUF_ERROR : rc;
    logError(kCompressName, workErrorText(code), stream, code);
    return std::nullopt;
  }
  // total_out counts only this body, because the stream is either fresh or was reset, so it is the
  // exact compressed length.
  out.resize(stream.total_out);
  return out;
}

bool refuseEmpty(std::string_view data) {
  if (!data.empty()) return false;
  logLine(std::string(kCompressName) + ": Error: Can't compress an empty or nil NSData object");
  return true;
}

}  // namespace

std::optional<std::string> compress(std::string_view data) {
  if (refuseEmpty(data)) return std::nullopt;
  // Inputs over 2147483640 bytes are refused and logged with the invalid-parameter text.
  if (data.size() > 0xFFFFFFF0u / 2) {
    logLine(std::string(kCompressName) + ": " + initErrorText(Z_STREAM_ERROR) + " Message: input too large");
    return std::nullopt;
  }
  z_stream stream;
  int rc = initDeflate(stream);
  if (rc != Z_OK) {
    logError(kCompressName, initErrorText(rc), stream, rc);
    return std::nullopt;
  }
  auto out = deflateOnce(stream, data);
  // The stream is released whether or not deflating succeeded.
  deflateEnd(&stream);
  return out;
}

std::optional<std::string> uncompress(std::string_view data, std::size_t maxOutput) {
  // Empty input gives an empty result, not a failure; a zero maxOutput refuses all other input.
  if (data.empty()) return std::string();
  if (data.size() > 0xFFFFFFF0u / 2 || maxOutput == 0) return std::nullopt;
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  if (inflateInit2(&stream, kInflateWindowBits) != Z_OK) return std::nullopt;

  // The growth step and the starting size both come from the input length. Example: 100 bytes
  // start at 150, grow to 150 + max(50, 75) = 225, then to 225 + max(50, 112) = 337, and never
  // past cap.
  const std::size_t step = data.size() / 2 > 0 ? data.size() / 2 : 1;
  // The cap also stays within what avail_out, an unsigned int, can describe.
  const std::size_t cap = std::min<std::size_t>(maxOutput, 0xFFFFFFFFu);
  std::string out;
  out.resize(std::min(cap, data.size() + data.size() / 2 > 0 ? data.size() + data.size() / 2 : 1));
  bool done = false;
  bool overflow = false;
  while (!done) {
    // The buffer grows only when full. If it is full and already at cap, the stream would inflate
    // further, so it is refused.
    if (stream.total_out >= out.size()) {
      if (out.size() >= cap) {
        overflow = true;
        break;
      }
      out.resize(std::min(cap, out.size() + std::max(step, out.size() / 2)));
    }
    // next_out is recomputed from total_out on every pass because resize may move the buffer.
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    // The loop stops at Z_STREAM_END, so any bytes after the end of the stream are left unread.
    int rc = inflate(&stream, Z_SYNC_FLUSH);
    if (rc == Z_STREAM_END) {
      done = true;
    } else if (rc == Z_BUF_ERROR && stream.avail_out == 0) {
      continue;  // the buffer is full: grow it and go on
    } else if (rc != Z_OK) {
      break;  // corrupt data, or the input ended before the stream did
    }
  }
  std::size_t produced = stream.total_out;
  // inflateEnd runs on every path after a successful init; a stream that did not end cleanly
  // returns nothing.
  if (inflateEnd(&stream) != Z_OK || !done) {
    if (overflow) logLine("gunzip: the stream inflates past " + std::to_string(cap) + " bytes; refused");
    return std::nullopt;
  }
  out.resize(produced);
  return out;
}

// Holds the long-lived stream and the result of its set-up, since a constructor cannot return the
// error.
struct Compressor::Impl {
  z_stream stream;
  int initResult = Z_OK;
};

Compressor::Compressor(int level) : impl_(new Impl) { impl_->initResult = initDeflate(impl_->stream, level); }

// deflateEnd is called only for a stream whose set-up succeeded.
Compressor::~Compressor() {
  if (impl_->initResult == Z_OK) deflateEnd(&impl_->stream);
  delete impl_;
}

std::optional<std::string> Compressor::compress(std::string_view data) {
  if (refuseEmpty(data)) return std::nullopt;
  // Oversized input goes to the free function, so it is refused and logged the same way.
  if (data.size() > 0xFFFFFFF0u / 2) return gzip::compress(data);
  // A failed set-up is reported again on every call.
  if (impl_->initResult != Z_OK) {
    logError(kCompressName, initErrorText(impl_->initResult), impl_->stream, impl_->initResult);
    return std::nullopt;
  }
  // Resetting before each body makes the output match a fresh stream's, as compress() produces.
  int rc = deflateReset(&impl_->stream);
  if (rc != Z_OK) {
    logError(kCompressName, workErrorText(rc), impl_->stream, rc);
    return std::nullopt;
  }
  return deflateOnce(impl_->stream, data);
}

}  // namespace zentu::gzip
