// A person at the simulator's page: starts the SDK, signs in through the login
// card by clicking on the phone and typing (sandbox account adult01), pays
// with platform coins on the pay sheet and then in the Alipay app through the
// page's panel, and reads the notifications the game received in the log pane. Elements on the phone are found through
// /api/views, never by guessing pixels.
const { test, expect } = require("@playwright/test");
const { spawn } = require("child_process");

let simulator;
let base;
let output = "";

test.beforeAll(async () => {
  const program = process.env.ZENTU_SIMULATOR;
  if (!program) throw new Error("ZENTU_SIMULATOR must name the zentu-simulator program");
  simulator = spawn(program, ["--port", "0", "--hash-cost", "1000"], { stdio: ["ignore", "pipe", "pipe"] });
  simulator.stdout.on("data", (d) => { output += d; });
  simulator.stderr.on("data", (d) => { output += d; });
  base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the simulator printed no address:\n" + output)), 30000);
    simulator.stdout.on("data", () => {
      const m = output.match(/zentu-simulator: page (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    simulator.on("exit", (code) => reject(new Error(`the simulator ended (${code}):\n${output}`)));
  });
});

test.afterAll(async () => {
  if (!simulator || simulator.exitCode !== null) return;
  const ended = new Promise((resolve) => simulator.on("exit", (code, signal) => resolve({ code, signal })));
  simulator.kill("SIGTERM");
  const { code } = await ended;
  expect(code, "the simulator stops cleanly on SIGTERM:\n" + output.slice(-4000)).toBe(0);
});

// Every view that shows on the phone (hidden views and what is inside them left out).
function visibleNodes(tree) {
  const out = [];
  const walk = (node, parents) => {
    if (node.hidden) return;
    out.push({ ...node, parents });
    for (const child of node.children) walk(child, [...parents, node.class]);
  };
  for (const window of tree.windows) walk(window, []);
  return out;
}

function onScreen(node, screen) {
  const cx = node.frame.x + node.frame.width / 2, cy = node.frame.y + node.frame.height / 2;
  return cx > 0 && cx < screen.width && cy > 0 && cy < screen.height;
}

// Waits until a view on the screen matches, and returns it.
async function findView(request, match, what) {
  let found = null;
  await expect.poll(async () => {
    const tree = await (await request.get(base + "/api/views")).json();
    found = visibleNodes(tree).find((n) => onScreen(n, tree.screen) && match(n)) || null;
    return found !== null;
  }, { message: "waiting for " + what, timeout: 20000 }).toBe(true);
  return found;
}

// A click at the centre of a view, through the phone's picture.
async function tapView(page, node) {
  const box = await page.locator("#screen").boundingBox();
  const k = box.width / 390;
  await page.mouse.click(box.x + (node.frame.x + node.frame.width / 2) * k,
                         box.y + (node.frame.y + node.frame.height / 2) * k);
}

function logEntry(page, name) {
  return page.locator(`#log li[data-name="${name}"]`);
}

test("signs in through the login card and pays with platform coins and in the Alipay app", async ({ page, request }) => {
  await page.goto(base + "/");
  // The first frame shows as a picture of the phone's size (the page loads it as a blob).
  await expect(page.locator("#screen")).not.toHaveAttribute("data-frame", "0");
  expect(await page.locator("#screen").evaluate((img) => img.naturalHeight / img.naturalWidth))
      .toBeCloseTo(844 / 390, 2);

  await page.click("#init");
  await expect(logEntry(page, "kZentuSDKNotiInitDidFinished")).toContainText('{"error":0}');

  // The login card opens; its password page is the "账号登录" tab.
  await page.click("#login");
  await tapView(page, await findView(request, (n) => n.class === "Button" && n.text === "账号登录", "the login card"));
  const pwdPage = (n) => n.parents.includes("QNPwdLoginView");
  await findView(request, (n) => n.class === "QNPwdLoginView", "the password page");
  const fields = async () => {
    const tree = await (await request.get(base + "/api/views")).json();
    return visibleNodes(tree).filter((n) => n.class === "TextField" && pwdPage(n) && onScreen(n, tree.screen));
  };
  let [user, password] = await fields();
  await tapView(page, user);
  await page.keyboard.type("adult01");
  await tapView(page, password);
  await page.keyboard.type("sandbox123");
  await expect.poll(async () => (await fields()).map((f) => f.text))
      .toEqual(["adult01", "•".repeat("sandbox123".length)]);
  [user, password] = await fields();
  expect(password.secure).toBe(true);
  expect(password.focused).toBe(true);

  await tapView(page, await findView(request, (n) => n.class === "Button" && n.text === "登录" && pwdPage(n),
                                     "the login button"));
  // The sandbox's notice, then the sub-account chooser.
  await tapView(page, await findView(request, (n) => n.text === "我知道了", "the notice"));
  await tapView(page, await findView(request, (n) => n.class === "TableViewCell" && n.parents.includes("QNSubView"),
                                     "the sub-account chooser"));

  const login = logEntry(page, "kZentuSDKNotiLogin");
  await expect(login).toContainText('"error":0');
  await expect(login).toContainText('"user_token":"***"');
  await expect(logEntry(page, "kZentuSDKNotiRealAuth")).toContainText('"isRealName":"1"');

  await page.click("#role");
  await page.fill("#amount", "6");
  await page.fill("#product", "钻石");
  await page.click("#pay");
  // The pay sheet: platform coins at 95 %, then "立即支付".
  await tapView(page, await findView(request, (n) => n.class === "Label" && (n.text || "").startsWith("平台币"),
                                     "the platform-coin row"));
  await tapView(page, await findView(request, (n) => n.class === "Button" && n.text === "立即支付", "the pay button"));

  const recharge = logEntry(page, "kZentuSDKNotiRecharge");
  await expect(recharge).toContainText('"error":0');
  await expect(recharge).toHaveCount(1);
  await expect(page.locator("#log li.error")).toHaveCount(0);
  await expect(page.locator("#log")).toContainText("payOrderInfo() returns 0");

  // Alipay: the SDK opens the payment app, the page's panel asks, the person pays there.
  await page.click("#pay");
  await tapView(page, await findView(request, (n) => n.class === "Label" && n.text === "支付宝", "the Alipay row"));
  await tapView(page, await findView(request, (n) => n.class === "Button" && n.text === "立即支付", "the pay button"));
  await expect(page.locator("#app-panel")).toBeVisible();
  await expect(page.locator("#app-detail")).toContainText("¥6.00 for 钻石");
  await page.click("#app-pay");
  await expect(page.locator("#app-panel")).toBeHidden();
  await findView(request, (n) => n.text === "支付成功", "the result box");
  await tapView(page, await findView(request, (n) => n.class === "Button" && n.text === "返回游戏", "返回游戏"));
  await expect(recharge).toHaveCount(2);
  await expect(recharge.nth(1)).toContainText('"error":0');
  await expect(page.locator("#log li.app")).toContainText(["opened", "chosen (pay)", "paid"]);

  // The phone shows the game again once the sheet has closed.
  await findView(request, (n) => n.text === "示例游戏", "the game's screen");
  // The page keeps up with the frames the simulator draws.
  await expect.poll(async () => {
    const drawn = (await (await request.get(base + "/api/state")).json()).frame.version;
    return drawn - Number(await page.locator("#screen").getAttribute("data-frame"));
  }).toBe(0);
  await page.screenshot({ path: test.info().outputPath("simulator.png") });
});
