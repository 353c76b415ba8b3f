// What the nesting limit and the stack-free writer cost: parsing a reply
// with the depth pre-scan beside the library's parse alone, and jsonText
// beside the library's recursive dump, on reply-shaped JSON of two sizes.
// Compare the CPU times of each pair (same argument) in one run.
#include <benchmark/benchmark.h>

#include <string>

#include "common/BoundedJson.h"

namespace {

using zentu::Value;

// A reply with a list of records, about `size` bytes of compact JSON.
Value replyOfSize(std::size_t size) {
  Value v = {{"code", 1}, {"msg", "获取成功"}, {"data", {{"list", Value::array()}, {"page", 1}}}};
  int i = 0;
  while (v.dump().size() < size) {
    v["data"]["list"].push_back({{"id", 100000 + i},
                                 {"name", "player_" + std::to_string(i)},
                                 {"tags", {"a", "b", i}},
                                 {"amount", 6.5 + i % 50},
                                 {"extra", {{"note", "说明 \"quoted\""}, {"ok", true}}}});
    ++i;
  }
  return v;
}

void BM_ParseReplyJson(benchmark::State& state) {
  const std::string text = replyOfSize(static_cast<std::size_t>(state.range(0))).dump();
  for (auto _ : state) benchmark::DoNotOptimize(zentu::parseReplyJson(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseLibraryOnly(benchmark::State& state) {
  const std::string text = replyOfSize(static_cast<std::size_t>(state.range(0))).dump();
  for (auto _ : state) benchmark::DoNotOptimize(Value::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JsonText(benchmark::State& state) {
  const Value v = replyOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zentu::jsonText(v));
}

void BM_LibraryDump(benchmark::State& state) {
  const Value v = replyOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(v.dump(-1, ' ', false, Value::error_handler_t::replace));
}

BENCHMARK(BM_ParseReplyJson)->Arg(2048)->Arg(64 * 1024);
BENCHMARK(BM_ParseLibraryOnly)->Arg(2048)->Arg(64 * 1024);
BENCHMARK(BM_JsonText)->Arg(2048)->Arg(64 * 1024);
BENCHMARK(BM_LibraryDump)->Arg(2048)->Arg(64 * 1024);

}  // namespace

BENCHMARK_MAIN();
