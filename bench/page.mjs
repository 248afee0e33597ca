// The page's figures in chromium (not a test): navigation to first paint and
// to the first key accepted, against a bare page that inlines as many bytes
// and holds one input; and the time from Ctrl+Enter to the results in the
// fields, as medians.
//   node bench/page.mjs PAGE RUNS
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { waitInPage } from "../web/test/wait.mjs";

const require = createRequire(new URL("../web/test/", import.meta.url));
const { chromium } = require("playwright-core");
const [pagePath, runsText] = process.argv.slice(2);
const runs = Number(runsText || 15);
const size = readFileSync(pagePath).length;
// The bare page: one input, and the same number of bytes as data it never reads.
const bare = join(mkdtempSync(join(tmpdir(), "velmora-bench-")), "bare.html");
const head = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>bare</title></head><body><input autofocus><script type="text/plain">';
const tail = "</script></body></html>";
writeFileSync(bare, head + "x".repeat(Math.max(0, size - head.length - tail.length)) + tail);

const executablePath = process.env.VELMORA_CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"] });
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Milliseconds from the navigation's start to the first paint and to the
// first typed key that reached an input.
async function start(path) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    document.addEventListener("input", () => { window.firstKeyAt ??= performance.now(); }, true);
  });
  await page.goto(pathToFileURL(path).href, { waitUntil: "commit" });
  for (;;) {
    await page.keyboard.press("3");
    if (await page.evaluate(() => window.firstKeyAt !== undefined)) break;
  }
  const paint = await waitInPage(page, () =>
    performance.getEntriesByType("paint").find((e) => e.name === "first-paint")?.startTime);
  const key = await page.evaluate(() => window.firstKeyAt);
  await context.close();
  return { paint, key };
}

const figures = { velmora: [], bare: [] };
for (let i = 0; i < runs; ++i) {  // in turns
  figures.velmora.push(await start(pagePath));
  figures.bare.push(await start(bare));
}
const summary = (name) => ({ paint: median(figures[name].map((f) => f.paint)), key: median(figures[name].map((f) => f.key)) });
const ours = summary("velmora"), base = summary("bare");
console.log(`page: ${size} bytes`);
console.log(`first paint: ${ours.paint.toFixed(1)} ms, bare page ${base.paint.toFixed(1)} ms, ratio ${(ours.paint / base.paint).toFixed(2)}`);
console.log(`first key accepted: ${ours.key.toFixed(1)} ms, bare page ${base.key.toFixed(1)} ms, ratio ${(ours.key / base.key).toFixed(2)}`);

// Ctrl+Enter to the results written, inside the page: from the key's
// arrival to the end of its handling (the conversion writes the fields
// before the key's event is done).
{
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector("body[data-ready=true]");
  await page.evaluate(() => {
    window.keyTimes = [];
    document.addEventListener("keydown", (e) => { if (e.key === "Enter") window.keyAt = performance.now(); }, true);
    window.addEventListener("keydown", (e) => {
      if (e.key === "Enter") window.keyTimes.push(performance.now() - window.keyAt);
    });
  });
  await page.keyboard.type("37.5");
  for (let i = 0; i < 101; ++i) await page.keyboard.press("Control+Enter");
  const times = await page.evaluate(() => window.keyTimes);
  const result = await page.inputValue("#Edt_W_MtoW");
  console.log(`Ctrl+Enter to the result (${result}): median ${median(times).toFixed(3)} ms over ${times.length}`);
  await context.close();
}
await browser.close();
