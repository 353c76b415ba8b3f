// Throughput of the body scramble and of gzip, each beside the obvious
// alternative in the same run; the ratios are printed at the end.
//
//   codec_bench [--benchmark_repetitions=3]   (ratios then use the medians)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "common/BodyCoding.h"
#include "common/Crypto.h"
#include "common/Gzip.h"

namespace {

using zentu::CodeTable;

// Compact JSON of about `size` bytes, shaped like a reply with a list of records.
std::string jsonOfSize(std::size_t size) {
  zentu::Value v = {{"code", 1}, {"msg", "ok"}, {"data", zentu::Value::array()}};
  int i = 0;
  while (v.dump().size() < size) {
    v["data"].push_back({{"id", 100000 + i},
                         {"name", std::string("player_").append(std::to_string(i))},
                         {"server", std::string("S").append(std::to_string(i % 17))},
                         {"amount", 6.0 + i % 50},
                         {"time", 1700000000 + i * 37}});
    ++i;
  }
  std::string s = v.dump();
  s.resize(size);  // the coders take any bytes; only the size matters here
  return s;
}

// The straightforward encoder: Base64 text first, then one std::to_string per character into a stream.
std::string naiveScramble(const std::string& bytes, const CodeTable& table) {
  std::string text = zentu::base64Encode(bytes, 64);
  std::ostringstream out;
  out << "x";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i) out << "_";
    out << std::to_string(static_cast<int>(text[i]) + static_cast<int>(table.at(i)));
  }
  out << "y";
  return out.str();
}

// The straightforward decoder: split with a stream, std::stoi each part, drop the line breaks, decode Base64.
std::optional<std::string> naiveUnscramble(const std::string& framed, const CodeTable& table) {
  std::stringstream in(framed.substr(1, framed.size() - 2));
  std::string part, text;
  for (std::size_t i = 0; std::getline(in, part, '_'); ++i)
    text.push_back(static_cast<char>((std::stoi(part) - table.at(i)) & 0xFFFF));
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined.push_back(text[i]);
  }
  return zentu::base64Decode(joined);
}

void BM_Encode(benchmark::State& state) {
  std::string json = jsonOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zentu::body::scramble(json));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_EncodeNaive(benchmark::State& state) {
  std::string json = jsonOfSize(static_cast<std::size_t>(state.range(0)));
  if (naiveScramble(json, CodeTable::shared()) != zentu::body::scramble(json)) state.SkipWithError("outputs differ");
  for (auto _ : state) benchmark::DoNotOptimize(naiveScramble(json, CodeTable::shared()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_Decode(benchmark::State& state) {
  std::string json = jsonOfSize(static_cast<std::size_t>(state.range(0)));
  std::string framed = zentu::body::scramble(json);
  for (auto _ : state) benchmark::DoNotOptimize(zentu::body::unscramble(framed));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_DecodeNaive(benchmark::State& state) {
  std::string json = jsonOfSize(static_cast<std::size_t>(state.range(0)));
  std::string framed = zentu::body::scramble(json);
  if (naiveUnscramble(framed, CodeTable::shared()) != json) state.SkipWithError("outputs differ");
  for (auto _ : state) benchmark::DoNotOptimize(naiveUnscramble(framed, CodeTable::shared()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// A channel body of the given size: the framed text the gzip step really sees.
std::string bodyOfSize(std::size_t size) {
  std::string framed = zentu::body::scramble(jsonOfSize(size));
  framed.resize(size);
  return framed;
}

void BM_GzipFresh(benchmark::State& state) {
  std::string body = bodyOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zentu::gzip::compress(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_GzipReused(benchmark::State& state) {
  std::string body = bodyOfSize(static_cast<std::size_t>(state.range(0)));
  zentu::gzip::Compressor compressor;
  if (compressor.compress(body) != zentu::gzip::compress(body)) state.SkipWithError("outputs differ");
  for (auto _ : state) benchmark::DoNotOptimize(compressor.compress(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

// gzip first: the 64 KiB runs leave the allocator holding large free blocks,
// which makes a fresh stream's allocations cheaper than they are in a young process.
BENCHMARK(BM_GzipFresh)->Arg(200)->Arg(2048)->Arg(20480);
BENCHMARK(BM_GzipReused)->Arg(200)->Arg(2048)->Arg(20480);
BENCHMARK(BM_Encode)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_EncodeNaive)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_Decode)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_DecodeNaive)->Arg(1024)->Arg(64 * 1024);

// Console output as usual, plus the CPU time per iteration of every run kept for the
// ratios (CPU time: the machine is shared, wall time is noisy).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio(const std::string& what, const std::string& slow, const std::string& fast, double target) const {
    // With --benchmark_repetitions, the medians.
    auto s = times_.find(slow + "_median"), f = times_.find(fast + "_median");
    if (s == times_.end() || f == times_.end()) s = times_.find(slow), f = times_.find(fast);
    if (s == times_.end() || f == times_.end() || f->second <= 0) return;
    double ratio = s->second / f->second;
    std::printf("%-44s %7.1fx  (target %.0fx: %s)\n", what.c_str(), ratio, target, ratio >= target ? "met" : "MISSED");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios in this run (alternative time / ours):\n");
  for (const char* size : {"1024", "65536"}) {
    reporter.printRatio(std::string("encode ") + size + " B vs naive", std::string("BM_EncodeNaive/") + size,
                        std::string("BM_Encode/") + size, 25);
    reporter.printRatio(std::string("decode ") + size + " B vs naive", std::string("BM_DecodeNaive/") + size,
                        std::string("BM_Decode/") + size, 8);
  }
  for (const char* size : {"200", "2048", "20480"}) {
    reporter.printRatio(std::string("gzip ") + size + " B reused stream vs fresh", std::string("BM_GzipFresh/") + size,
                        std::string("BM_GzipReused/") + size, std::string(size) == "200" ? 3 : 1);
  }
  benchmark::Shutdown();
  return 0;
}
