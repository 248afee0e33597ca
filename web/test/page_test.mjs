// The page in a real browser: Debian's chromium, driven by playwright-core
// with real key and mouse events. The conversions of the examples through
// every button and Ctrl+Enter, every message and error box, the key filter,
// the clear button, a 1 MB paste, the link's tooltip and target, the layout
// against the window's description, the accessibility tree (and axe-core),
// screenshots against references at ratios 1 and 2, light and dark, and that
// the page asks the network for nothing.
//   node page_test.mjs PAGE REFERENCES [--update-reference]
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { waitInPage } from "./wait.mjs";

const [pagePath, references, update] = process.argv.slice(2);
const pageUrl = pathToFileURL(pagePath).href;
const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const failures = [];
const check = (what, got, want) => {
  if (JSON.stringify(got) !== JSON.stringify(want)) failures.push(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
};
// The window's description, as the page reads it, for the layout.
const site = "www.velmora.rf";

// The browser on the machine: VELMORA_CHROMIUM, else chromium on PATH.
const executablePath = process.env.VELMORA_CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({
  executablePath,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});

// A fresh page at `settings` (locale, colour scheme, device pixel ratio),
// every request but the page's own file noted (and refused).
const requests = [];
async function open(settings = {}, { ready = true, before = null } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...settings });
  if (before) await context.addInitScript(before);  // run before the page's scripts
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url === pageUrl) return route.continue();
    requests.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  await page.goto(pageUrl, { waitUntil: ready ? "load" : "commit" });
  if (ready) await page.waitForSelector("body[data-ready=true]");
  return page;
}

// Waits, for a while, until `predicate` holds.
async function until(predicate, what) {
  for (const end = Date.now() + 30000; Date.now() < end;) {
    if (predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  failures.push(`timed out waiting for ${what}`);
}
const runs = (page) => page.evaluate(() => Number(document.body.dataset.runs || 0));
// The field's text replaced as a user would: emptied with keys, then the
// text pasted with Shift+Insert (a paste takes any text).
async function fill(page, field, text) {
  await page.click(`#${field}`);
  await page.keyboard.press("End");
  await page.keyboard.press("Shift+Home");
  await page.keyboard.press("Backspace");
  if (text) {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.keyboard.press("Shift+Insert");
  }
}
// Runs a conversion by `way` and answers its boxes with Return: the boxes'
// texts, whether each was an alert dialog with the keyboard on OK, and
// where the keyboard was afterwards.
async function convert(page, way) {
  const before = await runs(page);
  if (way === "ctrl+enter") {
    await page.keyboard.press("Control+Enter");
  } else {
    await page.click(`[data-control=${way}]`);
  }
  const boxes = [];
  for (;;) {
    const state = await waitInPage(page, (n) => {
      if (document.getElementById("box")) return "box";
      return Number(document.body.dataset.runs || 0) > n ? "done" : false;
    }, before);
    if (state === "done") break;
    const box = await page.evaluate(() => {
      const b = document.getElementById("box");
      return { role: b.getAttribute("role"), text: document.getElementById("box-message").textContent,
        caption: document.getElementById("box-caption").textContent, focus: document.activeElement.textContent,
        error: b.querySelector(".icon") !== null };
    });
    boxes.push(box);
    await page.keyboard.press("Enter");
    await waitInPage(page, () => !document.getElementById("box"));
  }
  return boxes;
}
const value = (page, field) => page.inputValue(`#${field}`);
// The families that draw the window's texts, as the browser reports them.
async function windowFonts(page) {
  const session = await page.context().newCDPSession(page);
  await session.send("DOM.enable");
  await session.send("CSS.enable");
  const { root } = await session.send("DOM.getDocument", { depth: -1 });
  const { nodeIds } = await session.send("DOM.querySelectorAll",
    { nodeId: root.nodeId, selector: "#window [data-control], #window [data-control] *" });
  const families = new Set();
  for (const nodeId of nodeIds) {
    for (const font of (await session.send("CSS.getPlatformFontsForNode", { nodeId })).fonts) {
      families.add(`${font.familyName}${font.isCustomFont ? " (the page's)" : ""}`);
    }
  }
  return [...families].sort();
}
const pageFonts = ["Liberation Sans", "Liberation Serif", "Velmora CJK (the page's)"];

// ---------------------------------------------------------------------------
// The examples: dBm and watt inputs, what the results hold afterwards, the
// dBm input where the run clamped it, the user messages and the error box.
const examples = [
  ["37", "", "5.01187233627272", "", null, [], null],
  ["30", "", "1", "", null, [], null],
  ["0", "", "0.001", "", null, [], null],
  ["-30", "", "1E-6", "", null, [], null],
  ["-0.5", "", "0.000891250938133746", "", null, [], null],
  ["9999", "", "7.94328234724282E996", "", null, [], null],
  ["-9999", "", "1.25892541179417E-1003", "", null, [], null],
  ["37.3", "", "5.37031796370252", "", null, [], null],
  ["10000", "1", "", "", "9999", ["Dbm最大允许输入的数值为9999"], null],
  ["-10000", "", "", "", "-9999", ["Dbm最小允许输入的数值为-9999"], null],
  ["", "1", "", "30", null, [], null],
  ["", "0.5", "", "26.9897000433602", null, [], null],
  ["", "0.001", "", "-2.35431510388986E-19", null, [], null],
  ["37", "-1", "5.01187233627272", "", null, ["Dbw 不能为负数"], null],
  ["37", "0", "5.01187233627272", "", null, [], "Floating point division by zero."],
  ["", "1e4930", "", "", null, [], "Floating point overflow."],
  ["", "1e4929", "", "49320", null, [], null],
  ["37", "5", "5.01187233627272", "36.9897000433602", null, [], null],
  ["", "", "", "", null, ["请输入需要转换的数值"], null],
  ["-", "1", "", "", null, [], "'-' is not a valid floating point value."],
  ["37", "abc", "5.01187233627272", "", null, [], "'abc' is not a valid floating point value."],
];

{
  const page = await open();
  // Every example with Ctrl+Enter, the first ones also with each button.
  const ways = ["ctrl+enter", "SpeedButton3", "SpeedButton1", "SpeedButton2"];
  for (const [index, [dbm, watts, wattResult, dbmResult, clamped, messages, error]] of examples.entries()) {
    for (const way of index < 3 ? ways : ["ctrl+enter"]) {
      const name = `${JSON.stringify(dbm)} dBm, ${JSON.stringify(watts)} W by ${way}`;
      await page.click("[data-control=SpeedButton4]");
      await fill(page, "Edt_M_MtoW", dbm);
      await fill(page, "Edt_W_WtoM", watts);
      await page.click("#Edt_M_MtoW");
      const boxes = await convert(page, way);
      check(`${name}: watt result`, await value(page, "Edt_W_MtoW"), wattResult);
      check(`${name}: dBm result`, await value(page, "Edt_M_WtoM"), dbmResult);
      if (clamped !== null) check(`${name}: dBm input`, await value(page, "Edt_M_MtoW"), clamped);
      const wanted = [...messages.map((text) => ({ role: "alertdialog", text, caption: "Velmora", focus: "OK", error: false })),
        ...(error ? [{ role: "alertdialog", text: error, caption: "Velmora", focus: "OK", error: true }] : [])];
      check(`${name}: boxes`, boxes, wanted);
      check(`${name}: the keyboard afterwards`, await page.evaluate(() => document.activeElement.id), "Edt_M_MtoW");
    }
  }

  // What screen readers are told after a conversion.
  await page.click("[data-control=SpeedButton4]");
  await fill(page, "Edt_M_MtoW", "37");
  await fill(page, "Edt_W_WtoM", "5");
  await convert(page, "ctrl+enter");
  await waitInPage(page, () => document.getElementById("notification").textContent !== "");
  check("the notice after a conversion", await page.evaluate(() => {
    const notification = document.getElementById("notification");
    return [notification.getAttribute("aria-live"), notification.textContent];
  }), ["polite", "Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602"]);

  // The key filter: typed characters pass one by one (digits, "-", ".", the
  // separator); Ctrl+letter keys, Enter and Escape do nothing.
  const typed = [
    ["letters and signs", "a3b.7,e-+ ", "3.7-"],
    ["Ctrl+A then a digit", null, "379"],
  ];
  for (const [name, keys, want] of typed) {
    await page.click("[data-control=SpeedButton4]");
    await page.click("#Edt_M_MtoW");
    if (keys !== null) {
      await page.keyboard.type(keys);
    } else {
      await page.keyboard.type("37");
      await page.keyboard.press("Control+a");
      await page.keyboard.type("9");
    }
    await page.keyboard.press("Enter");
    await page.keyboard.press("Escape");
    check(`key filter: ${name}`, await value(page, "Edt_M_MtoW"), want);
  }
  for (const shortcut of ["Control+v", "Control+x", "Control+z"]) {
    await page.evaluate(() => navigator.clipboard.writeText("55"));
    await page.keyboard.press("Shift+Home");
    await page.keyboard.press(shortcut);
    check(`key filter: ${shortcut} does nothing`, await value(page, "Edt_M_MtoW"), "379");
  }

  // Tab goes through the four fields in their order, and wraps around.
  await page.click("#Edt_M_MtoW");
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  check("Tab order", order, ["Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM", "Edt_M_MtoW"]);

  // The clear button empties every field, silently.
  for (const field of ["Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"]) await fill(page, field, "1");
  const before = await page.evaluate(() => document.getElementById("notification").textContent);
  await page.click("[data-control=SpeedButton4]");
  check("clear", await Promise.all(["Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"].map((f) => value(page, f))),
    ["", "", "", ""]);
  check("clear says nothing", await page.evaluate(() => document.getElementById("notification").textContent), before);

  // A megabyte pasted stays whole, converts to the error box with the
  // message shortened in the middle, within the screen; the page still
  // takes keys afterwards.
  const megabyte = "1".repeat(999999) + "-";
  await fill(page, "Edt_M_MtoW", megabyte);
  check("1 MB pasted", (await value(page, "Edt_M_MtoW")).length, 1000000);
  const huge = await convert(page, "ctrl+enter");
  check("1 MB: one error box", huge.length, 1);
  if (huge.length === 1) {
    check("1 MB: shortened in the middle", [huge[0].text.length, huge[0].text.includes("…")], [1000, true]);
    check("1 MB: its head", huge[0].text.slice(0, 10), "'111111111");
  }
  await page.keyboard.press("End");
  await page.keyboard.type("5");
  check("1 MB: a key after the box", (await value(page, "Edt_M_MtoW")).slice(-2), "-5");

  // The link and the logo open the maker's site in a new tab, without a
  // way back to the page; the link's tooltip comes after the pointer rests.
  check("the link", await page.evaluate(() => [...document.querySelectorAll("a")].map((a) => [a.href, a.target, a.rel])),
    [[`http://${site}/`, "_blank", "noopener noreferrer"], [`http://${site}/`, "_blank", "noopener noreferrer"]]);
  // Timed in the page itself: when the pointer came, the tooltip was shown and
  // it went.
  await page.evaluate(() => {
    window.tooltipTimes = {};
    document.querySelector("[data-control=lablogin]").addEventListener("mouseenter", () => {
      window.tooltipTimes.entered = performance.now();
    });
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) if (node.className === "tooltip") window.tooltipTimes.shown = performance.now();
        for (const node of change.removedNodes) if (node.className === "tooltip") window.tooltipTimes.gone = performance.now();
      }
    }).observe(document.body, { childList: true });
  });
  await page.hover("[data-control=lablogin]");
  await page.waitForSelector(".tooltip");
  check("the tooltip", await page.textContent(".tooltip"), `Go to ${site}`);
  await page.waitForSelector(".tooltip", { state: "detached", timeout: 10000 });
  const tooltip = await page.evaluate(() => window.tooltipTimes);
  check("the tooltip after half a second", tooltip.shown - tooltip.entered >= 500, true);
  check("the tooltip for two and a half seconds", tooltip.gone - tooltip.shown >= 2500, true);
  requests.length = 0;
  const [tab] = await Promise.all([page.context().waitForEvent("page"), page.click("[data-control=lablogin]")]);
  await until(() => requests.length > 0, "the link's tab to ask for the site");
  check("the link's tab asked for the site, the page for nothing", requests, [`http://${site}/`]);
  check("the link's tab cannot reach the page", await tab.evaluate(() => window.opener), null);
  await tab.close();
  requests.length = 0;  // the site asked for by that click alone

  // The accessibility tree: each field named apart and labelled, the
  // buttons named, the box an alert dialog with its message.
  const tree = await (await page.context().newCDPSession(page)).send("Accessibility.getFullAXTree");
  const named = tree.nodes.filter((n) => !n.ignored && n.name && n.name.value)
    .map((n) => [n.role.value, n.name.value]);
  for (const [role, name] of [["textbox", "Dbm 输入"], ["textbox", "Dbw 结果"], ["textbox", "Dbw 输入"],
    ["textbox", "Dbm 结果"], ["button", "转换"], ["button", "清除"], ["button", "转换（上行箭头）"],
    ["button", "转换（下行箭头）"], ["link", site], ["link", "Velmora 标志"]]) {
    if (!named.some(([r, n]) => r === role && n === name)) failures.push(`accessibility: no ${role} named ${name}`);
  }
  check("labels tied to their fields", await page.evaluate(() =>
    ["Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"].map((id) => document.getElementById(id).labels[0].textContent)),
  ["Dbm:", "Dbw:", "Dbw:", "Dbm:"]);
  check("descriptions", await page.evaluate(() =>
    document.getElementById(document.getElementById("Edt_M_MtoW").getAttribute("aria-describedby")).textContent),
  "要换算为瓦特的 Dbm 数值");
  // Every text of the window is drawn in the fonts the page names: its
  // Chinese in the page's own font, never in one the system falls back to
  // (which a machine without Chinese fonts lacks).
  check("the window's fonts", await windowFonts(page), pageFonts);
  // axe-core finds nothing, at rest and with a box open.
  await page.addScriptTag({ content: axeSource });
  const axe = () => page.evaluate(async () => (await window.axe.run(document)).violations.map((v) => v.id));
  check("axe-core at rest", await axe(), []);
  await page.click("[data-control=SpeedButton4]");
  await page.click("#Edt_M_MtoW");
  await page.keyboard.press("Control+Enter");
  await page.waitForSelector("#box");
  check("axe-core with a box", await axe(), []);
  await page.keyboard.press("Enter");
  await page.context().close();
}

// A browser without native base64 decoding or paint timing (as of 2023):
// the font and the module come from the page's bytes the other way, the
// rest starts after the next frame, and the window works the same.
{
  const page = await open({}, { before: () => {
    delete Uint8Array.fromBase64;
    Object.defineProperty(PerformanceObserver, "supportedEntryTypes", { value: Object.freeze([]) });
  } });
  check("an older browser: native base64", await page.evaluate(() => typeof Uint8Array.fromBase64), "undefined");
  check("an older browser: the window's fonts", await windowFonts(page), pageFonts);
  await page.click("#Edt_M_MtoW");
  await page.keyboard.type("37");
  check("an older browser: boxes", await convert(page, "ctrl+enter"), []);
  check("an older browser: 37 dBm", await value(page, "Edt_W_MtoW"), "5.01187233627272");
  await page.context().close();
}

// Decimal-comma languages type and read the comma.
{
  const page = await open({ locale: "de-DE" });
  await page.click("#Edt_M_MtoW");
  await page.keyboard.type("37,3");
  await convert(page, "ctrl+enter");
  check("de-DE: the dBm input", await value(page, "Edt_M_MtoW"), "37,3");
  check("de-DE: the watt result", await value(page, "Edt_W_MtoW"), "5,37031796370252");
  await page.context().close();
}

// Keys typed as the page opens, before it has made its module or looked up
// the separator: a digit passes at once, the comma and a letter are judged
// by the filter as later keys are.
{
  const page = await open({ locale: "de-DE" }, { ready: false });
  await page.waitForSelector("#Edt_M_MtoW:focus");
  await page.keyboard.type("1,5a.");
  check("de-DE: keys as the page opens", await value(page, "Edt_M_MtoW"), "1,5.");
  await page.context().close();
}

// The layout at every density and scheme: every control's box is the
// description's, to the pixel; the logo's canvas holds the density's
// pixels; the window as drawn is the reference's.
// (A browser's zoom is its device pixel ratio: 50 % at ratio 1 is 0.5.)
for (const [ratio, scheme] of [[1, "light"], [2, "light"], [1, "dark"], [2, "dark"], [0.5, "light"], [1.5, "light"],
  [3, "light"]]) {
  const page = await open({ deviceScaleFactor: ratio, colorScheme: scheme });
  // The description as the build wrote it, not as the page holds it.
  const description = JSON.parse(readFileSync(join(dirname(pagePath), "description.json"), "utf8"));
  const boxes = await page.evaluate(() => {
    const origin = document.getElementById("window").getBoundingClientRect();
    return [...document.querySelectorAll("[data-control]")].map((e) => {
      const r = e.getBoundingClientRect();
      return [e.dataset.control, [r.left - origin.left, r.top - origin.top, r.width, r.height]];
    });
  });
  check(`layout at ${ratio}, ${scheme}`, boxes, description.controls.map((c) => [c.name, c.rect]));
  check(`logo at ${ratio}`, await page.evaluate(() => {
    const c = document.querySelector("[data-control=Image1] canvas");
    return [c.width, c.height];
  }), [Math.round(131 * ratio), Math.round(45 * ratio)]);
  if (ratio === 1 || ratio === 2) {
    await fill(page, "Edt_M_MtoW", "37");
    await fill(page, "Edt_W_WtoM", "5");
    await page.click("#Edt_M_MtoW");
    await convert(page, "ctrl+enter");
    await page.click("[data-control=Label5]");  // the caret out of the shot
    await page.evaluate(() => document.activeElement.blur());
    const shot = await page.locator("#window").screenshot();
    const name = `page-${scheme}-${ratio}x.png`;
    const reference = `${references}/${name}`;
    if (update === "--update-reference") {
      writeFileSync(reference, shot);
      console.log(`page_test: ${reference} written`);
    } else if (!existsSync(reference)) {
      failures.push(`${name}: no reference (run with --update-reference and look at it)`);
    } else {
      const differing = await page.evaluate(async ([a, b]) => {
        const pixels = async (data) => {
          const image = new Image();
          image.src = `data:image/png;base64,${data}`;
          await image.decode();
          const canvas = new OffscreenCanvas(image.width, image.height);
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          return [image.width, image.height, context.getImageData(0, 0, image.width, image.height).data];
        };
        const [[wa, ha, pa], [wb, hb, pb]] = await Promise.all([pixels(a), pixels(b)]);
        if (wa !== wb || ha !== hb) return `${wa}x${ha} against ${wb}x${hb}`;
        let n = 0;
        for (let i = 0; i < pa.length; i += 4) {
          if (pa[i] !== pb[i] || pa[i + 1] !== pb[i + 1] || pa[i + 2] !== pb[i + 2]) ++n;
        }
        return n;
      }, [shot.toString("base64"), readFileSync(reference).toString("base64")]);
      check(`${name}: pixels that differ from the reference`, differing, 0);
    }
  }
  await page.context().close();
}

// Under forced colours the glyphs take the text's colour.
{
  const page = await open({ forcedColors: "active" });
  const inks = await page.evaluate(() => {
    const c = document.querySelector("[data-control=SpeedButton3] canvas");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) if (data[i + 3]) seen.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return [...seen];
  });
  const text = await page.evaluate(() => getComputedStyle(document.getElementById("window")).color);
  check("forced colours: the glyph's ink", inks, [text.replace(/rgb\(|\)| /g, "")]);
  await page.context().close();
}

await browser.close();
check("requests to the network", requests, []);
for (const failure of failures) console.log(`FAIL: ${failure}`);
console.log(failures.length ? `page_test: ${failures.length} failures` : "ok: the page in chromium");
process.exit(failures.length ? 1 : 0);
