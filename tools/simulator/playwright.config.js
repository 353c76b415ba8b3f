// The simulator's browser test: Playwright drives Debian's chromium (no
// browser download). ZENTU_SIMULATOR names the program; ZENTU_CHROMIUM the
// browser (default /usr/bin/chromium).
const fs = require("fs");
const { defineConfig } = require("@playwright/test");

const chromium = process.env.ZENTU_CHROMIUM || "/usr/bin/chromium";
if (!fs.existsSync(chromium)) {
  throw new Error(`no chromium at ${chromium}: install Debian's chromium package (scripts/install-deps.sh)`);
}

module.exports = defineConfig({
  testDir: "./browser",
  testMatch: "*.test.js",
  timeout: 50000,
  expect: { timeout: 15000 },
  retries: 0,
  workers: 1,
  reporter: [["list"]],
  use: {
    browserName: "chromium",
    viewport: { width: 1100, height: 960 },
    launchOptions: { executablePath: chromium, args: ["--no-sandbox", "--disable-gpu"] },
  },
});
