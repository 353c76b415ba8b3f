// One coded request's client-side work: the parameter dictionary to the
// request body, and the reply body back to a Value. Compared in the same run
// with the plain alternative: JSON text out, JSON text in.
#include <benchmark/benchmark.h>

#include "channel/core/DecodeGzipBase64.h"
#include "platform/Runtime.h"
#include "platform/Value.h"

namespace {

using zentu::DecodeGzipBase64;
using zentu::Value;

// Seven-entry request dictionary; runCoded and runPlain each turn it into a request body once per
// iteration.
Value loginParams() {
  return {{"z", "alice2024"}, {"b", "p4ssw0rd!"}, {"c", "3"}, {"d", "1001"},
          {"e", "6D92078A-8246-4BA4-AE5B-76104861E7DC"}, {"f", "77"}, {"x", "2002"}};
}

// Fifteen entries mixing integer and string values, including one non-ASCII string, for the
// login-sized pair of rows.
Value loginReply() {
  return {{"z", 1},           {"x", "登录成功"}, {"b", "alice2024"}, {"c", "p4ssw0rd!"},
          {"d", "9f86d081884c7d659a2feaa0c55ad015"}, {"e", "1700000000"}, {"rz", "1"},
          {"ic", "0"},        {"sid", "88231"},  {"isck", "1"},      {"frz", 1},
          {"nrz", "1"},       {"lmit", ""},       {"tk", "b5f1c0a2d7e94c3f8a6b1e2d3c4f5a6b"},
          {"url", "http://127.0.0.1:8600/box/index?u=alice2024"}};
}

// A page of records of about 16 KiB of JSON.
Value bigReply() {
  Value lists = Value::array();
  int i = 0;
  // Records are appended until the compact dump reaches 16 * 1024 bytes, so the array ends just
  // past 16 KiB; the size check re-dumps the whole array on every pass, which costs only set-up
  // time.
  while (true) {
    lists.push_back({{"id", 100000 + i},
                     {"order", "1700000000000" + std::to_string(1000 + i)},
                     {"amount", "6.00"},
                     {"paytype", i % 2 ? "zfb" : "wx"},
                     {"title", "60 钻石 礼包"},
                     {"time", "2023-11-14 22:13:20"}});
    ++i;
    if (lists.dump().size() >= 16 * 1024) break;
  }
  return {{"code", 1}, {"msg", "ok"}, {"now_page", 1}, {"total_page", 9}, {"lists", lists}};
}

void runCoded(benchmark::State& state, const Value& params, const Value& reply) {
  // The reply is coded once, outside the loop, so each iteration times only coding the params and
  // decoding the reply; .value() requires codingJSON to succeed on this reply.
  const std::string replyBody = DecodeGzipBase64::codingJSON(reply).value();
  for (auto _ : state) {
    std::optional<std::string> body = DecodeGzipBase64::codingJSON(params);
    std::optional<Value> decoded = DecodeGzipBase64::decodingJSON(replyBody);
    benchmark::DoNotOptimize(body);
    benchmark::DoNotOptimize(decoded);
  }
  // reply_json_bytes is the compact JSON size and reply_wire_bytes the coded body size, so the two
  // counters show what the coding adds or saves on the wire.
  state.counters["reply_json_bytes"] = static_cast<double>(reply.dump().size());
  state.counters["reply_wire_bytes"] = static_cast<double>(replyBody.size());
}

void runPlain(benchmark::State& state, const Value& params, const Value& reply) {
  const std::string replyBody = reply.dump();
  for (auto _ : state) {
    std::string body = params.dump();
    Value decoded = Value::parse(replyBody);
    benchmark::DoNotOptimize(body);
    benchmark::DoNotOptimize(decoded);
  }
  // Plain JSON goes on the wire unchanged, so both counters are equal, which gives the baseline
  // for the coded rows.
  state.counters["reply_json_bytes"] = static_cast<double>(replyBody.size());
  state.counters["reply_wire_bytes"] = static_cast<double>(replyBody.size());
}

void BM_Coded_LoginSized(benchmark::State& s) { runCoded(s, loginParams(), loginReply()); }
void BM_PlainJson_LoginSized(benchmark::State& s) { runPlain(s, loginParams(), loginReply()); }
// The params stay login-sized; only the reply grows, so the gap between the two pairs comes from
// handling the larger reply.
void BM_Coded_16KiBReply(benchmark::State& s) { runCoded(s, loginParams(), bigReply()); }
void BM_PlainJson_16KiBReply(benchmark::State& s) { runPlain(s, loginParams(), bigReply()); }

// The two halves of the coded request, for where the time goes.
void BM_CodedEncode_LoginParams(benchmark::State& state) {
  const Value params = loginParams();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeGzipBase64::codingJSON(params));
}
void BM_CodedDecode_16KiBReply(benchmark::State& state) {
  // The body is coded once before timing, so only decodingJSON is measured.
  const std::string body = DecodeGzipBase64::codingJSON(bigReply()).value();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeGzipBase64::decodingJSON(body));
}

BENCHMARK(BM_Coded_LoginSized);
BENCHMARK(BM_PlainJson_LoginSized);
BENCHMARK(BM_Coded_16KiBReply);
BENCHMARK(BM_PlainJson_16KiBReply);
BENCHMARK(BM_CodedEncode_LoginParams);
BENCHMARK(BM_CodedDecode_16KiBReply);

}  // namespace

int main(int argc, char** argv) {
  // The runtime is reset once, before Initialize, so every benchmark starts from that state.
  zentu::Runtime::resetForTests();
  benchmark::Initialize(&argc, argv);
  // Unrecognised flags end the program with exit code 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
