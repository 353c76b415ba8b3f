// zentu-screenshot [output.png] [--scale N] [--alert]
//
// Builds a sample screen (a game window under an SDK window with a navigation
// bar, a pay-way list, a struck-through price, a field, a switch, buttons and
// a toast) and writes the whole screen as a PNG, so anyone can see what the
// toolkit draws. Exit status 0 when the file was written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Fill colour of the pay button at the bottom of the screen.
const Color kPurple = Color::hex("#6137E7");

// Serves as both the data source and the delegate of the pay-way table. Each entry pairs a row
// title with the name of its icon image. PayScreen keeps it in a shared_ptr member, so it lives as
// long as the screen does.
struct PayWays : TableViewDataSource, TableViewDelegate {
  std::vector<std::pair<std::string, std::string>> ways{{"支付宝", "qn_suIcon_center"}, {"微信支付", "qn_suIcon_right"},
                                                        {"平台币（余额:120）", "zol_pay_titleIcon"}};
  // The section argument is ignored, so every section lists all three ways.
  long numberOfRows(TableView&, long) override { return static_cast<long>(ways.size()); }
  // Dequeues by the "row" identifier, so the table must have TableViewCell registered under that
  // name before it loads its rows. The radio mark is placed from the table's own width. A table
  // 351 points wide puts it at x = 311, so its 20-point width ends 20 points from the right edge.
  // y = 15 centres it in the 50-point rows: (50 - 20) / 2.
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
    auto cell = table.dequeueReusableCell("row", ip);
    cell->textLabel()->setText(ways[ip.row].first);
    cell->textLabel()->setFont(Font::system(15));
    cell->imageView()->setImage(Image::named(ways[ip.row].second));
    auto mark = std::make_shared<ImageView>(Rect(table.width() - 40, 15, 20, 20));
    // Row 0 gets the selected image, which matches the selectRow(0) call made after loading.
    mark->setImage(Image::named(ip.row == 0 ? "zol_pay_btnSelectedBg" : "zol_pay_btnNormalBg"));
    cell->contentView()->addSubview(mark);
    return cell;
  }
};

class PayScreen : public ViewController {
 public:
  std::shared_ptr<PayWays> ways = std::make_shared<PayWays>();
  void viewDidLoad() override {
    setTitle("充值中心");
    navigationItem().setLeftBarButtonItem(BarButtonItem::withImage(Image::named("QN_nav_back"), [](BarButtonItem&) {}));
    auto v = view();
    v->setBackgroundColor(Color::white(0.98039));
    // Every vertical position below is offset from the bottom of the navigation bar, leaving
    // 12-point gaps. The card spans top+12..top+108 and the table top+120..top+270. Below them
    // come the coupon button at top+282..top+326 and the field at top+338..top+378. The switch row
    // sits at top+392..top+423 and the pay button at top+440..top+486.
    double top = Screen::safeAreaInsets().top + NavigationBar::kHeight;
    // Width minus 24 leaves a 12-point margin on each side; the table and the buttons use the same
    // margin.
    auto card = std::make_shared<View>(Rect(12, top + 12, v->width() - 24, 96));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(8);
    card->setShadow(Shadow{Color::black(), 0.12, 5, Size{0, 0}});
    v->addSubview(card);
    auto name = std::make_shared<Label>(Rect(16, 12, 260, 24));
    name->setText("商品名：1钻石礼包");
    name->setFont(Font::systemWithWeight(16, FontWeight::Medium));
    card->addSubview(name);
    // The strike-through is applied after the string is built, so it covers the whole original
    // price.
    AttributedString struck("648元", TextAttributes{Font::system(14), Color::gray()});
    struck.strikeThroughAll();
    auto full = std::make_shared<Label>(Rect(16, 44, 100, 20));
    full->setAttributedText(struck);
    card->addSubview(full);
    // The paid price is two runs in the same red: a small currency sign, then a large bold number.
    AttributedString pay("￥", TextAttributes{Font::systemWithWeight(14, FontWeight::Medium), Color::hex("#E02020")});
    pay.append("618", TextAttributes{Font::boldSystem(26), Color::hex("#E02020")});
    auto real = std::make_shared<Label>(Rect(16, 62, 200, 30));
    real->setAttributedText(pay);
    card->addSubview(real);
    // The badge sits 96 points in from the card's right edge and is 80 wide, leaving the same
    // 16-point inset the name label has on the left. Its corner radius of 11 is half its 22-point
    // height.
    auto discount = std::make_shared<Label>(Rect(card->width() - 96, 64, 80, 22));
    discount->setText("已优惠30元");
    discount->setFont(Font::system(12));
    discount->setTextColor(Color::whiteColor());
    discount->setTextAlignment(TextAlignment::Center);
    discount->setBackgroundColor(Color::orange());
    discount->setCornerRadius(11);
    discount->setClipsToBounds(true);
    card->addSubview(discount);

    // 150 points tall, exactly three rows of the 50-point height set next.
    auto table = std::make_shared<TableView>(Rect(12, top + 120, v->width() - 24, 150));
    table->setRowHeight(50);
    table->setCornerRadius(8);
    table->registerClass<TableViewCell>("row");
    table->setDataSource(ways);
    table->setDelegate(ways);
    v->addSubview(table);
    table->reloadData();
    table->selectRow(IndexPath::forRow(0));

    auto coupon = Button::make(ButtonType::Custom, Rect(12, top + 282, v->width() - 24, 44));
    coupon->setTitle("选择抵扣券");
    coupon->setTitleColor(Color::darkGray());
    coupon->titleLabel()->setFont(Font::system(15));
    coupon->setBackgroundColor(Color::whiteColor());
    coupon->setBorderColor(Color::hex("#999999"));
    coupon->setBorderWidth(1);
    coupon->setCornerRadius(6);
    v->addSubview(coupon);

    auto field = std::make_shared<TextField>(Rect(12, top + 338, v->width() - 24, 40));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入有效金额");
    field->setFont(Font::system(15));
    v->addSubview(field);

    auto autoLogin = std::make_shared<Label>(Rect(12, top + 392, 200, 31));
    autoLogin->setText("自动登录");
    autoLogin->setFont(Font::system(15));
    v->addSubview(autoLogin);
    // Right-aligned: x is the view width minus the 12-point margin minus the switch's width.
    auto sw = std::make_shared<Switch>(Rect(v->width() - 12 - Switch::kWidth, top + 392, 0, 0));
    sw->setOn(true);
    v->addSubview(sw);

    auto payButton = Button::make(ButtonType::Custom, Rect(12, top + 440, v->width() - 24, 46));
    payButton->setTitle("立即支付");
    payButton->titleLabel()->setFont(Font::systemWithWeight(17, FontWeight::Medium));
    payButton->setBackgroundColor(kPurple);
    // 23 is half the 46-point height, giving the button fully round ends.
    payButton->setCornerRadius(23);
    v->addSubview(payButton);

    // A toast, as the channel screens show them.
    auto box = std::make_shared<View>();
    box->setBackgroundColor(Color::black());
    box->setCornerRadius(5);
    box->setClipsToBounds(true);
    auto label = std::make_shared<Label>(Rect(10, 10, 0, 0));
    label->setText("服务器错误");
    label->setFont(Font::boldSystem(16));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    // This must run before the width and height are read for the box's frame.
    label->sizeToFit();
    box->addSubview(label);
    // The box is the label plus 20 points each way, so the label's (10, 10) origin leaves 10
    // points of padding on every side.
    double w = label->width() + 20, h = label->height() + 20;
    // Centred horizontally, and placed two thirds of the way down the free height plus 120. With a
    // view 812 tall and a box 40 tall: 2 * 772 / 3 + 120 ≈ 634.7.
    box->setFrame(Rect((v->width() - w) / 2, 2 * (v->height() - h) / 3 + 120, w, h));
    v->addSubview(box);
  }
};

}  // namespace

// Any argument that is not an option becomes the output path, so the last such word wins. "-h" or
// "--help" prints usage and exits with 0 before anything is drawn.
int main(int argc, char** argv) {
  std::string out = "zentu-screenshot.png";
  double scale = 2;
  bool alert = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) {
      scale = std::atof(argv[++i]);
    } else if (a == "--alert") {
      alert = true;
    } else if (a == "-h" || a == "--help") {
      std::printf("usage: zentu-screenshot [output.png] [--scale N] [--alert]\n");
      return 0;
    } else {
      out = a;
    }
  }
  auto data = std::filesystem::temp_directory_path() / "zentu-screenshot";
  // The runtime is started before any window or view is made. Its data and bundle folders both
  // point at one folder under the system temp directory.
  Runtime::start(RuntimeOptions{.dataFolder = data.string(), .bundlePath = data.string(), .manualClock = true});

  // The game window is created and shown first, so the SDK window made next is stacked over it.
  auto game = Window::create();
  auto gameRoot = std::make_shared<ViewController>();
  game->setRootViewController(gameRoot);
  gameRoot->view()->setBackgroundColor(Color::hex("#2E7D32"));
  auto gameTitle = std::make_shared<Label>(Rect(0, 100, Screen::bounds().width(), 40));
  gameTitle->setText("示例游戏");
  gameTitle->setTextColor(Color::whiteColor());
  gameTitle->setFont(Font::boldSystem(28));
  gameTitle->setTextAlignment(TextAlignment::Center);
  gameRoot->view()->addSubview(gameTitle);
  game->makeKeyAndVisible();

  auto sdk = Window::create();
  // A level 30 above normal keeps this window above the game window.
  sdk->setWindowLevel(kWindowLevelNormal + 30);
  sdk->setTag(30);
  auto screen = std::make_shared<PayScreen>();
  // The navigation controller supplies the bar whose height PayScreen adds to every y offset.
  sdk->setRootViewController(std::make_shared<NavigationController>(screen));
  sdk->makeKeyAndVisible();
  if (alert) {
    auto a = AlertController::make("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    a->addAction(AlertAction::make("确定", AlertActionStyle::Default));
    a->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
    screen->presentViewController(a, false);
  }
  // Runs queued main-queue work until none is left, so everything the setup queued has run before
  // the screen is captured.
  MainQueue::main().runUntilIdle();
  // On failure the path goes to stderr and the exit status is 1; on success the path is printed to
  // stdout.
  if (!writeScreenshot(out, scale)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
