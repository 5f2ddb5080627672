// The page of tarvok --html for the people who use it with other means
// than a mouse and the default colours, and its pan and zoom:
//
//   node access_test.mjs TARVOK
//
// On the example's page: every control is a button with a name; the
// current event is in a polite live region; Space plays and pauses, but
// presses the button that has the focus; + and - zoom and do not step; a
// drag with the mouse or a finger pans, the wheel zooms; and in the light,
// dark and high-contrast schemes, and with forced colours, every text the
// page shows stands out from its background (4.5:1, 7:1 in high
// contrast) and every shape from the page (3:1). Exits 0 when every check
// holds, else 1 with the failures on standard error.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";

const [binary] = process.argv.slice(2);
let launch, openPage;
try {
  ({ launch, openPage } = await import("./browser.mjs"));
} catch (e) {
  console.error("access_test: cannot load puppeteer-core (" + e.message + "): " +
                "run scripts/test, which runs npm ci in tests/browser");
  process.exit(1);
}

const scratch = mkdtempSync(join(tmpdir(), "tarvok-access-"));
const pageFile = join(scratch, "page.html");
writeFileSync(pageFile, execFileSync(binary, ["--html", "-"], {
  input: "((3,12,8),(2,4,6),(14,5,2))\n",
}));

const failures = [];
async function check(what, fn) {
  try {
    await fn();
  } catch (e) {
    failures.push(what + ": " + e.message);
  }
}

const counter = (page) => page.$eval("#counter", (p) => p.textContent);
const transform = (page) => page.$eval("#view", (g) => g.getAttribute("transform"));
const scale = async (page) => Number(/scale\(([^)]*)\)/.exec(await transform(page))[1]);

// The colours in use at the current step, as [what, foreground,
// background, least ratio] rows, read from the computed styles.
async function colourPairs(page, textRatio) {
  return page.evaluate((textRatio) => {
    const style = (el) => getComputedStyle(el);
    const bodyBg = style(document.body).backgroundColor;
    const rows = [];
    const text = (what, el, bg) => {
      if (el) rows.push([what, style(el).color, bg ?? bodyBg, textRatio]);
    };
    const svgText = (what, el) => {
      if (el) rows.push([what, style(el).fill, bodyBg, textRatio]);
    };
    text("heading", document.querySelector("h1"));
    text("counter", document.getElementById("counter"),
         style(document.getElementById("side")).backgroundColor);
    text("current line", document.getElementById("current"),
         style(document.getElementById("current")).backgroundColor);
    text("trace line", document.querySelector("#lines li"),
         style(document.getElementById("lines")).backgroundColor);
    text("keys", document.getElementById("keys"),
         style(document.getElementById("side")).backgroundColor);
    for (const b of document.querySelectorAll("button")) {
      text("button " + b.id, b, style(b).backgroundColor);
    }
    svgText("leaf value", document.querySelector(".pos.leaf .value"));
    svgText("inner value", document.querySelector(".pos.done:not(.leaf) .value"));
    svgText("window", document.querySelector(".pos.done .window"));
    svgText("pruned value", document.querySelector(".pos.pruned .value"));
    for (const [what, sel] of [["max", ".pos.max .shape"], ["min", ".pos.min .shape"],
                               ["leaf", ".pos.leaf .shape"], ["edge", ".edge"],
                               ["pruned", ".pos.pruned .shape"],
                               ["current", ".pos.current .shape"]]) {
      const el = document.querySelector(sel);
      if (el) rows.push([what + " stroke", style(el).stroke, bodyBg, 3]);
    }
    return rows;
  }, textRatio);
}

function luminance(colour) {
  const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map(Number).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

const browser = await launch();
try {
  const { page, problems } = await openPage(browser, pageFile);

  await check("buttons and their names", async () => {
    const tree = await page.accessibility.snapshot();
    const buttons = [];
    const walk = (n) => {
      if (n.role === "button") buttons.push(n.name);
      (n.children ?? []).forEach(walk);
    };
    walk(tree);
    assert.deepEqual(buttons, ["Zoom in", "Zoom out", "Fit the tree to the view",
                               "Save the picture of this step as an SVG file",
                               "First step", "Step back", "Play", "Step forward",
                               "Last step"]);
  });
  await check("live region", async () => {
    const live = await page.$eval("#current", (p) => [p.getAttribute("aria-live"),
                                                      p.getAttribute("role")]);
    assert.deepEqual(live, ["polite", "status"]);
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.$eval("#current", (p) => p.textContent),
                 "enter root: max [-inf, +inf]");
  });

  await check("Space plays and pauses", async () => {
    await page.keyboard.press("Home");
    await page.select("#speed", "1");
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("Space");
    assert.equal(await page.$eval("#play", (b) => b.getAttribute("aria-label")), "Pause");
    await page.waitForFunction(() => document.getElementById("counter").textContent !==
                                       "step 0 of 23", { timeout: 5000 });
    await page.keyboard.press("Space");
    assert.equal(await page.$eval("#play", (b) => b.getAttribute("aria-label")), "Play");
    const stopped = await counter(page);
    await new Promise((r) => setTimeout(r, 1300));
    assert.equal(await counter(page), stopped);
  });
  await check("Space presses the focused button", async () => {
    await page.keyboard.press("Home");
    await page.focus("#forward");
    await page.keyboard.press("Space");
    await page.keyboard.press("Space");
    assert.equal(await counter(page), "step 2 of 23");
    assert.equal(await page.$eval("#play", (b) => b.getAttribute("aria-label")), "Play");
  });
  await check("+ and - zoom and do not step", async () => {
    await page.keyboard.press("End");
    const before = await scale(page);
    await page.keyboard.press("+");
    const bigger = await scale(page);
    await page.keyboard.press("-");
    await page.keyboard.press("-");
    const smaller = await scale(page);
    assert.ok(bigger > before && smaller < before, [before, bigger, smaller].join(" "));
    assert.equal(await counter(page), "step 23 of 23");
    await page.keyboard.press("0");
    assert.equal(await scale(page), before);
  });
  await check("the mouse pans and zooms", async () => {
    const box = await (await page.$("#tree")).boundingBox();
    const start = await transform(page);
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.x + 160, box.y + 140, { steps: 4 });
    await page.mouse.up();
    const moved = await transform(page);
    assert.notEqual(moved, start);
    const [x0, y0] = /translate\(([^,]*),([^)]*)\)/.exec(start).slice(1).map(Number);
    const [x1, y1] = /translate\(([^,]*),([^)]*)\)/.exec(moved).slice(1).map(Number);
    assert.deepEqual([Math.round(x1 - x0), Math.round(y1 - y0)], [60, 40]);
    const before = await scale(page);
    await page.mouse.wheel({ deltaY: -200 });
    await page.waitForFunction((k) => !document.getElementById("view")
        .getAttribute("transform").endsWith("scale(" + k + ")"), {}, before);
    assert.ok(await scale(page) > before);
  });
  await check("a finger pans", async () => {
    const box = await (await page.$("#tree")).boundingBox();
    const start = await transform(page);
    await page.touchscreen.touchStart(box.x + 200, box.y + 200);
    await page.touchscreen.touchMove(box.x + 230, box.y + 180);
    await page.touchscreen.touchEnd();
    assert.notEqual(await transform(page), start);
  });

  // The colours, at the last step and at a step with a highlight.
  const schemes = [
    ["light", [{ name: "prefers-color-scheme", value: "light" }], 4.5],
    ["dark", [{ name: "prefers-color-scheme", value: "dark" }], 4.5],
    ["high contrast", [{ name: "prefers-contrast", value: "more" }], 7],
    ["dark high contrast", [{ name: "prefers-color-scheme", value: "dark" },
                            { name: "prefers-contrast", value: "more" }], 7],
    ["forced colours", [{ name: "forced-colors", value: "active" }], 4.5],
  ];
  const backgrounds = {};
  for (const [name, features, ratio] of schemes) {
    for (const hash of ["#step=14", "#step=23"]) {
      const opened = await openPage(browser, pageFile, { hash });
      const session = await opened.page.createCDPSession();
      await session.send("Emulation.setEmulatedMedia", { features });
      const rows = await colourPairs(opened.page, ratio);
      backgrounds[name] = rows[0][2];
      await check(name + " " + hash, () => {
        const low = rows.filter(([, fg, bg, least]) => contrast(fg, bg) < least)
                        .map(([what, fg, bg]) => what + " " + fg + " on " + bg + " " +
                                                 contrast(fg, bg).toFixed(2));
        assert.deepEqual(low, []);
      });
      await check(name + " " + hash + " problems", () =>
          assert.deepEqual(opened.problems, { console: [], errors: [], refused: [],
                                              failed: [] }));
      await opened.page.close();
    }
  }
  await check("dark is dark", () => {
    assert.ok(luminance(backgrounds.light) > 0.8, backgrounds.light);
    assert.ok(luminance(backgrounds.dark) < 0.05, backgrounds.dark);
    assert.ok(luminance(backgrounds["dark high contrast"]) < 0.01);
  });
  await check("nothing fetched, nothing wrong", () => assert.deepEqual(
      problems, { console: [], errors: [], refused: [], failed: [] }));
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

if (failures.length) {
  console.error("access: " + failures.length + " failed checks");
  for (const f of failures) console.error("  " + f);
  process.exit(1);
}
console.log("access: every check held");
