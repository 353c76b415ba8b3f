// The client work of opening the pay sheet: the pay-way reply decoded from the
// captured coded body, the sheet built in its window, its rows made and laid
// out, and one frame rendered; beside the frame of an empty window of the same
// size, in the same run. The reply is answered at once (no network, no
// server): what is measured is the device's own work before the player sees
// the sheet. Goal: the sheet ready in under 5 ms. Build in Release.
//
//   pay_bench [--benchmark_repetitions=3]   (ratios then use the medians)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/QNServerConfig.h"
#include "channel/pay/QNPayVC.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

using namespace zentu;

// The sandbox's "payv2/getPayWay" reply for a 6 yuan order of a seeded player,
// as captured from the wire (decoded), five ways with balances and discounts.
constexpr const char* kCapturedPayWays = R"({"code":1,"msg":"成功","data":[
{"paytype":"zfb","name":"支付宝","yue":"","icon":"http://127.0.0.1:8600/sandbox/static/pay_zfb.png","money_str":"¥6.00","amount_str":"¥6.00","discount":"","amount":"6"},
{"paytype":"wx","name":"微信支付","yue":"","icon":"http://127.0.0.1:8600/sandbox/static/pay_wx.png","money_str":"¥6.00","amount_str":"¥6.00","discount":"","amount":"6"},
{"paytype":"ptb","name":"平台币","yue":"500","icon":"http://127.0.0.1:8600/sandbox/static/pay_ptb.png","money_str":"¥6.00","amount_str":"¥5.70","discount":"9.5折","amount":"5.7"},
{"paytype":"djq","name":"代金券","yue":"100","icon":"http://127.0.0.1:8600/sandbox/static/pay_djq.png","money_str":"¥6.00","amount_str":"¥6.00","discount":"","amount":"6"},
{"paytype":"xb","name":"星币","yue":"200","icon":"http://127.0.0.1:8600/sandbox/static/pay_xb.png","money_str":"¥6.00","amount_str":"¥5.40","discount":"9折","amount":"5.4"}]})";

// Answers every request with the coded body at once, decoding it on the calling thread
// (the real transport decodes on its worker, then posts to the main queue).
class CapturedReplyTransport final : public HttpTransport {
 public:
  explicit CapturedReplyTransport(std::string body) : body_(std::move(body)) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    HttpResponse response;
    response.status = 200;
    response.body = body_;
    response.effectiveUrl = request.url;
    if (decode) response.decoded = decode(response);
    completion(std::move(response));
  }

 private:
  std::string body_;
};

struct World {
  World() {
    Runtime::resetForTests();
    QNServerConfig::shared().setServerURL("http://127.0.0.1:8600/sdkapiv3/");
    codedReply = DecodeGzipBase64::codingJSON(Value::parse(kCapturedPayWays)).value();
    HttpTransport::setShared(std::make_shared<CapturedReplyTransport>(codedReply));
    QNPayVC::registerLayouts();
  }
  std::string codedReply;
};

World& world() {
  static World w;
  return w;
}

// Lets the closing fade run out so the window goes, as the player would wait.
void settle() {
  MainQueue::main().advance(1);
  MainQueue::main().runUntilIdle();
}

std::shared_ptr<QNPayVC> openSheet() {
  // role id, server id, amount, pass-through data, product name and description, order sign
  const QNScreenLinks::PayOrder order{"r1", "s1", "6", "", "钻石", "60钻石", "sign"};
  QNPayVC::loadToPayVCWithroleid(order, nullptr, nullptr);
  MainQueue::main().runUntilIdle();  // the first row is chosen on the next turn
  for (auto& w : ui::App::shared().windows()) {
    if (w->isHidden() || !w->rootViewController()) continue;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(w->rootViewController()->presentedViewController());
    if (!nav) continue;
    for (auto& vc : nav->viewControllers())
      if (auto sheet = std::dynamic_pointer_cast<QNPayVC>(vc)) return sheet;
  }
  return nullptr;
}

void BM_EmptyWindowFrame(benchmark::State& state) {
  world();
  auto window = ui::Window::create(ui::Screen::bounds());
  window->setBackgroundColor(ui::Color::whiteColor());
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->makeKeyAndVisible();
  for (auto _ : state) {
    window->setNeedsLayout();
    benchmark::DoNotOptimize(ui::renderView(*window));
  }
  window->setHidden(true);
  settle();
}

// Reply decoding only, for where the time goes.
void BM_PayWayReplyDecode(benchmark::State& state) {
  const std::string& body = world().codedReply;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeGzipBase64::decodingJSON(body));
}

// Open to ready: reply decoded, rows built and laid out; with or without the first frame.
void runOpen(benchmark::State& state, bool render) {
  world();
  std::size_t rows = 0;
  for (auto _ : state) {
    auto sheet = openSheet();
    if (!sheet) {
      state.SkipWithError("the sheet did not open");
      break;
    }
    auto window = sheet->keyWindow();
    window->layoutIfNeeded();
    if (render) benchmark::DoNotOptimize(ui::renderView(*window));
    rows = static_cast<std::size_t>(sheet->tableView()->numberOfRows(0));
    state.PauseTiming();
    sheet->popAction();
    sheet.reset();
    settle();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
void BM_PaySheetOpenToFrame(benchmark::State& state) { runOpen(state, true); }
void BM_PaySheetOpenNoFrame(benchmark::State& state) { runOpen(state, false); }

BENCHMARK(BM_EmptyWindowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PayWayReplyDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaySheetOpenNoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaySheetOpenToFrame)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the CPU time of every run (in microseconds) for the
// ratios (CPU time: the machine is shared, wall time is noisy).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The run's time, the median with repetitions; negative when it did not run.
  double micros(const std::string& name) const {
    auto it = times_.find(name + "_median");
    if (it == times_.end()) it = times_.find(name);
    return it == times_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.micros("BM_EmptyWindowFrame");
  const double open = reporter.micros("BM_PaySheetOpenToFrame");
  const double build = reporter.micros("BM_PaySheetOpenNoFrame");
  const double decode = reporter.micros("BM_PayWayReplyDecode");
  if (frame > 0 && open > 0) {
    std::printf("\nIn this run (CPU time):\n");
    std::printf("  pay sheet open to first frame  %8.3f ms  (goal under 5 ms: %s)\n", open / 1000,
                open < 5000 ? "met" : "MISSED");
    std::printf("  empty window frame             %8.3f ms\n", frame / 1000);
    std::printf("  ratio sheet / empty frame      %8.2fx\n", open / frame);
    if (build > 0) std::printf("  of which without the frame     %8.3f ms\n", build / 1000);
    if (decode > 0) std::printf("  of which reply decoding        %8.3f ms\n", decode / 1000);
  }
  benchmark::Shutdown();
  return 0;
}
