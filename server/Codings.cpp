/*
 * Converts between HTTP messages and route parameters or replies in each route's coding.
 * splitTarget separates path and query; decodeParams parses the query as a form, then merges body
 * fields decoded per coding (gunzip then unscramble for Channel, unscramble for Publisher, a form
 * for Plain and Html, JSON or a form for Admin), checking size and nesting before any value is
 * built. encodeReply goes the other way, picking the body and Content-Type per coding, while
 * undecodableReply and errorReply build fixed responses. The inflater and the compressor are kept
 * per thread, so calls on different threads share no state.
 */
#include "server/Codings.h"

#include <strings.h>
#include <zlib.h>

#include "common/BodyCoding.h"
#include "common/BoundedJson.h"
#include "common/FormEncoding.h"
#include "common/Gzip.h"

namespace zentu::sandbox {

Target splitTarget(std::string_view url) {
  std::size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    std::size_t slash = url.find('/', scheme + 3);
    url = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
  }
  Target t;
  std::size_t q = url.find('?');
  t.path = std::string(url.substr(0, q));
  if (q != std::string_view::npos) t.query = std::string(url.substr(q + 1));
  std::size_t hash = t.query.find('#');
  if (hash != std::string::npos) t.query.resize(hash);
  if (t.path.empty()) t.path = "/";
  return t;
}

namespace {
// One inflater per thread, reset between bodies (no allocation per request).
struct Inflater {
  z_stream zs{};
  // Stays false if inflateInit2 fails; every boundedGunzip on that thread then returns nothing.
  bool ready = false;
  Inflater() { ready = inflateInit2(&zs, 47) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
};
}  // namespace

std::optional<std::string> boundedGunzip(std::string_view data, std::size_t limit) {
  // Empty input is a successful empty result, not a truncated stream.
  if (data.empty()) return std::string();
  thread_local Inflater inflater;
  // The reset clears what an earlier body, failed or not, left in this thread's stream.
  if (!inflater.ready || inflateReset(&inflater.zs) != Z_OK) return std::nullopt;
  z_stream& zs = inflater.zs;
  std::string out;
  // Output arrives 16 KiB at a time and the limit is checked after each chunk, so out may reach
  // limit plus one chunk before the call gives up with nothing.
  char buffer[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Any zlib error ends the loop; only Z_STREAM_END counts as success afterwards.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - zs.avail_out);
    if (out.size() > limit) {
      rc = Z_MEM_ERROR;
      break;
    }
    // Z_OK with all input used and output space left means inflate is waiting for bytes that will
    // never arrive, so the loop stops here instead of calling inflate again.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_DATA_ERROR;  // truncated stream
      break;
    }
  }
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

namespace {

// Deepest "[" nesting of any key in form text ("a[b][]=1" has 2); a
// percent-escaped bracket counts too. Stops counting past the limit.
std::size_t formNestingDepth(std::string_view form) {
  std::size_t deepest = 0, depth = 0;
  bool inKey = true;
  // Counting stops once deepest passes the limit, since the caller only asks whether it does;
  // depth restarts at each '&', and brackets after '=' are not counted, so "x=[[[&y[z]=1" gives 1.
  for (std::size_t i = 0; i < form.size() && deepest <= kReplyNestingLimit; ++i) {
    char c = form[i];
    if (c == '&') {
      inKey = true;
      depth = 0;
    } else if (c == '=') {
      inKey = false;
    } else if (inKey && (c == '[' || (c == '%' && i + 2 < form.size() && form[i + 1] == '5' &&
                                       (form[i + 2] == 'B' || form[i + 2] == 'b')))) {
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

// The form's fields, or nothing when a key nests deeper than replies may.
std::optional<Value> boundedForm(std::string_view form, std::string* why) {
  // Depth is checked on the raw text before formDecode runs, so an over-nested key never builds
  // nested values.
  if (formNestingDepth(form) > kReplyNestingLimit) {
    *why = "form keys nest deeper than " + std::to_string(kReplyNestingLimit) + " levels";
    return std::nullopt;
  }
  Value v = formDecode(form);
  // A non-object decode result is replaced by an empty object, so callers can always merge into
  // it.
  return v.is_object() ? v : Value::object();
}

// A JSON object nested at most as deep as replies may be, or nothing and why.
std::optional<Value> boundedObject(std::string_view text, std::string* why, const char* what) {
  std::string error;
  // The nesting bound comes from parseReplyJson; this function adds only the object check, with
  // what naming the source in the reason.
  auto v = parseReplyJson(text, &error);
  if (!v) {
    *why = std::string(what) + " is not JSON: " + error;
    return std::nullopt;
  }
  if (!v->is_object()) {
    *why = std::string(what) + " is not a JSON object";
    return std::nullopt;
  }
  return v;
}

void merge(Value& params, Value&& fields) {
  // Fields overwrite same-named params: query a=1 with body a=2 leaves a=2.
  for (auto& [k, v] : fields.items()) params[k] = std::move(v);
}

}  // namespace

std::optional<Value> decodeParams(Coding coding, const HttpRequest& request, std::string_view query,
                                  std::size_t maxDecoded, std::string* error) {
  // error may be null; a failure then only returns nothing.
  auto fail = [&](std::string why) -> std::optional<Value> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string why;
  // Whatever the coding, the query is decoded as a form, and its fields are the base that body
  // fields overwrite.
  auto fromQuery = boundedForm(query, &why);
  if (!fromQuery) return fail("query: " + why);
  Value params = std::move(*fromQuery);
  const std::string& body = request.body;
  switch (coding) {
    case Coding::Publisher:
    case Coding::Channel: {
      // An empty coded body is valid and means query parameters only.
      if (body.empty()) return params;
      std::string framed;
      if (coding == Coding::Channel) {
        // maxDecoded bounds only this inflated Channel body; a Publisher body is unscrambled as
        // received.
        auto inflated = boundedGunzip(body, maxDecoded);
        if (!inflated) return fail("body is not gzip, or inflates beyond the limit");
        framed = std::move(*inflated);
      } else {
        framed = body;
      }
      auto json = body::unscramble(framed);
      if (!json) return fail("body is not a coded JSON text");
      auto decoded = boundedObject(*json, &why, "coded body");
      if (!decoded) return fail(why);
      merge(params, std::move(*decoded));
      return params;
    }
    case Coding::Plain:
    case Coding::Html: {
      // Plain and Html bodies are read as forms even when empty, and Content-Type is not
      // consulted.
      auto form = boundedForm(body, &why);
      if (!form) return fail("body: " + why);
      merge(params, std::move(*form));
      return params;
    }
    case Coding::Admin: {
      if (body.empty()) return params;
      bool json = false;
      // Only the first header named Content-Type, matched case-insensitively at exactly 12
      // characters, decides; any value containing "json" selects JSON.
      for (const auto& [name, value] : request.headers) {
        if (name.size() == 12 && strncasecmp(name.c_str(), "Content-Type", 12) == 0) {
          json = value.find("json") != std::string::npos;
          break;
        }
      }
      // Without a JSON type, a body starting with '{' is still read as JSON, so an Admin form body
      // cannot begin with '{'.
      if (!json && !body.empty() && (body.front() == '{')) json = true;
      auto fields = json ? boundedObject(body, &why, "body") : boundedForm(body, &why);
      // JSON reasons already name "body" through boundedObject, so only form reasons get the
      // prefix.
      if (!fields) return fail(json ? why : "body: " + why);
      merge(params, std::move(*fields));
      return params;
    }
  }
  return params;
}

// The reply's headers are copied first and Content-Type is appended last; a non-empty
// reply.contentType replaces the type chosen per coding.
HttpResponse encodeReply(Coding coding, const Reply& reply) {
  HttpResponse r;
  r.status = reply.status;
  r.headers = reply.headers;
  std::string type;
  switch (coding) {
    case Coding::Publisher:
      r.body = body::encode(reply.body);
      type = "text/html";
      break;
    case Coding::Channel: {
      // The channel coding (gzip of the scrambled JSON) with a compressor kept
      // per thread, at zlib's fastest level: replies travel over loopback, so
      // CPU counts, not bytes (level 1 costs about 0.6x the default here and
      // gives 10 % more bytes).
      thread_local gzip::Compressor compressor(1);
      auto coded = compressor.compress(body::encode(reply.body));
      // If compression fails, the reply's status and headers are dropped in favour of a plain 500.
      if (!coded) return errorReply(500, "reply could not be coded");
      r.body = std::move(*coded);
      type = "text/html";
      break;
    }
    case Coding::Plain:
    case Coding::Admin:
      r.body = body::compactJson(reply.body);
      type = "application/json; charset=utf-8";
      break;
    case Coding::Html:
      r.body = reply.page;
      type = "text/html; charset=utf-8";
      break;
  }
  if (!reply.page.empty() && coding != Coding::Html) {  // redirects and pages from JSON routes
    r.body = reply.page;
    type = "text/html; charset=utf-8";
  }
  r.headers.emplace_back("Content-Type", reply.contentType.empty() ? type : reply.contentType);
  return r;
}

HttpResponse undecodableReply(Coding coding) {
  HttpResponse r;
  r.status = 200;
  // Status is 200, so the failure shows up only when the client decodes the body; the Content-Type
  // is of the kind that coding normally sends.
  r.body = coding == Coding::Html ? std::string("\xff\xfe<broken") : std::string("sandbox: deliberately undecodable reply");
  r.headers.emplace_back("Content-Type", coding == Coding::Plain || coding == Coding::Admin
                                             ? "application/json"
                                             : "text/html");
  return r;
}

HttpResponse errorReply(int status, std::string_view text) {
  HttpResponse r;
  r.status = status;
  // The body is the text followed by a newline.
  r.body = std::string(text) + "\n";
  r.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  return r;
}

}  // namespace zentu::sandbox
