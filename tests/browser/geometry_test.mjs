// What a reader sees of the page of tarvok --html, measured from the
// page's own SVG in Debian's chromium:
//
//   node geometry_test.mjs TARVOK
//
// For the example, the lecture tree and a depth-4 binary tree, in windows
// of 1024x768 and 1280x800, at "fit" and at every step: every value and
// name is drawn at 14 CSS px or more and every window at 12 or more; no
// text's box (a window's with its background) meets an edge, a shape
// other than its own position's, or another text's box; and the drawing
// fills nine tenths of the pane along one axis. For a tree of depth 5 and fan-out 3, too
// wide to read at fit: at step 100 the current position and its children
// are drawn at a readable size inside the view, and "fit" still shows the
// whole tree. A tree of 4,681 drawn positions, too many to have all in the
// document: a step puts the positions in the view in it at once, idle
// time those around it, and a small pan then finds the view's positions
// already made. The picture "save picture" writes is an SVG document of the
// step shown; printed, the page shows the tree fitted and the legend and
// no controls. Exits 0 when every check holds, else 1 with the failures on
// standard error.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [binary] = process.argv.slice(2);
let launch, openPage;
try {
  ({ launch, openPage } = await import("./browser.mjs"));
} catch (e) {
  console.error("geometry_test: cannot load puppeteer-core (" + e.message + "): " +
                "run scripts/test, which runs npm ci in tests/browser");
  process.exit(1);
}

const full = (fanOut, levels, leaf) => {
  let n = 0;
  const group = (d) => d === 0 ? String(leaf(n++))
      : "(" + Array.from({ length: fanOut }, () => group(d - 1)).join(",") + ")";
  return group(levels);
};
const trees = {
  example: { tree: "((3,12,8),(2,4,6),(14,5,2))" },
  lecture: { tree: "((((5,6),(7,4,5)),((3))),(((6),(6,9)),((7))),(((5)),((9,8),(6))))",
             options: ["--names"] },
  binary: { tree: full(2, 4, (n) => (n * 7) % 19 - 9), options: ["--names"] },
};
const sizes = [[1024, 768], [1280, 800]];

const scratch = mkdtempSync(join(tmpdir(), "tarvok-geometry-"));
const failures = [];
const pageOf = (name, tree, options = []) => {
  const file = join(scratch, name + ".html");
  writeFileSync(file, execFileSync(binary, ["--html", ...options, "-"],
                                   { input: tree + "\n" }));
  return file;
};

// Everything wrong with the drawing as it stands, measured in CSS pixels
// of the window.
function measure() {
  const problems = [];
  const svg = document.getElementById("tree");
  const pane = svg.getBoundingClientRect();
  const scale = document.getElementById("view").getScreenCTM().a;
  const texts = [], shapes = [], edges = [];
  for (const g of document.querySelectorAll(".positions > .pos")) {
    const id = g.id;
    const shape = g.querySelector(".shape");
    shapes.push({ id, box: shape.getBoundingClientRect() });
    for (const t of g.querySelectorAll("text")) {
      if (!t.textContent) continue;
      const windowBox = t.classList.contains("window");
      if (windowBox && t.closest(".window-box.empty")) continue;
      const box = (windowBox ? t.parentNode.querySelector("rect") : t).getBoundingClientRect();
      const size = parseFloat(getComputedStyle(t).fontSize) * scale;
      const what = id + " " + t.getAttribute("class") + " '" + t.textContent + "'";
      const least = windowBox ? 12 : t.classList.contains("value") ||
                                     t.classList.contains("name") ? 14 : 12;
      if (size < least - 0.01) problems.push(what + " drawn at " + size.toFixed(1) + " px");
      texts.push({ id, what, box, inside: t.classList.contains("value") ||
                                          t.classList.contains("count-line") });
    }
  }
  for (const e of document.querySelectorAll("#edges .edge")) {
    const m = e.getScreenCTM();
    const [a, b] = e.getAttribute("d").slice(1).split("L").map((p) => p.split(",").map(Number));
    const pt = ([x, y]) => [m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f];
    edges.push({ id: e.id, from: pt(a), to: pt(b) });
  }
  const shrink = (r, by) => ({ left: r.left + by, right: r.right - by,
                               top: r.top + by, bottom: r.bottom - by });
  const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom &&
                          b.top < a.bottom;
  // Whether the segment from p to q meets the rectangle r (Liang-Barsky).
  const crosses = (p, q, r) => {
    let t0 = 0, t1 = 1;
    const dx = q[0] - p[0], dy = q[1] - p[1];
    for (const [pp, qq] of [[-dx, p[0] - r.left], [dx, r.right - p[0]],
                            [-dy, p[1] - r.top], [dy, r.bottom - p[1]]]) {
      if (pp === 0) {
        if (qq < 0) return false;
      } else {
        const t = qq / pp;
        if (pp < 0) t0 = Math.max(t0, t); else t1 = Math.min(t1, t);
      }
    }
    return t0 < t1;
  };
  for (let i = 0; i < texts.length; ++i) {
    const t = texts[i], box = shrink(t.box, 0.5);
    for (const e of edges) {
      if (crosses(e.from, e.to, box)) problems.push(t.what + " crosses edge " + e.id);
    }
    for (const s of shapes) {
      if (s.id !== t.id && meets(box, s.box)) problems.push(t.what + " meets the shape of " + s.id);
      if (s.id === t.id && !t.inside && meets(box, shrink(s.box, 1))) {
        problems.push(t.what + " meets its own shape");
      }
    }
    for (let j = i + 1; j < texts.length; ++j) {
      if (meets(box, shrink(texts[j].box, 0.5))) problems.push(t.what + " meets " + texts[j].what);
    }
  }
  let drawn = null;
  for (const s of [...shapes, ...texts]) {
    const b = s.box;
    drawn = drawn ? { left: Math.min(drawn.left, b.left), right: Math.max(drawn.right, b.right),
                      top: Math.min(drawn.top, b.top), bottom: Math.max(drawn.bottom, b.bottom) }
                  : { left: b.left, right: b.right, top: b.top, bottom: b.bottom };
  }
  const fills = Math.max((drawn.right - drawn.left) / pane.width,
                         (drawn.bottom - drawn.top) / pane.height);
  if (drawn.left < pane.left - 1 || drawn.right > pane.right + 1 ||
      drawn.top < pane.top - 1 || drawn.bottom > pane.bottom + 1) {
    problems.push("the drawing at fit leaves the pane");
  }
  return { problems, fills };
}

const browser = await launch();
try {
  for (const [name, row] of Object.entries(trees)) {
    const file = pageOf(name, row.tree, row.options);
    for (const [width, height] of sizes) {
      const { page } = await openPage(browser, file, { width, height });
      await page.click("#zoom-fit");
      const steps = await page.evaluate(() => window.tarvok.state().steps);
      // The room for the windows is kept from the start: the drawing
      // fills the pane at the steps that show the most of them.
      let fills = 0;
      for (let n = 0; n <= steps; ++n) {
        await page.evaluate((n) => window.tarvok.step(n), n);
        const seen = await page.evaluate(measure);
        fills = Math.max(fills, seen.fills);
        for (const p of seen.problems.slice(0, 5)) {
          failures.push(name + " " + width + "x" + height + " step " + n + ": " + p);
        }
      }
      if (fills < 0.9) {
        failures.push(name + " " + width + "x" + height + ": the drawing fills only " +
                      (100 * fills).toFixed(0) + "% of the pane");
      }
      await page.close();
    }
  }

  // The picture of a step, and the printed page.
  {
    const { page } = await openPage(browser, pageOf("picture", trees.example.tree),
                                    { width: 1024, height: 768 });
    const seen = await page.evaluate(() => {
      window.tarvok.step(13);
      const text = window.tarvok.picture();
      const doc = new DOMParser().parseFromString(text, "image/svg+xml");
      return {
        root: doc.documentElement.nodeName, errors: doc.getElementsByTagName("parsererror").length,
        positions: doc.querySelectorAll(".pos").length,
        pruned: Array.from(doc.querySelectorAll(".pos.pruned"), (g) => g.querySelector(".value").textContent),
        current: doc.querySelectorAll(".pos.current").length,
        ids: doc.querySelectorAll("[id]").length,
        style: doc.querySelector("style") !== null,
        drawn: window.tarvok.state().positions.length,
      };
    });
    if (seen.root !== "svg" || seen.errors) failures.push("the picture is no SVG document");
    if (seen.positions !== seen.drawn) failures.push("the picture has " + seen.positions + " of " + seen.drawn + " positions");
    if (seen.pruned.join(",") !== "4,6") failures.push("the picture's pruned leaves: " + seen.pruned.join(","));
    if (seen.current !== 1 || seen.ids || !seen.style) failures.push("the picture's current, ids or style are wrong");
    await page.emulateMediaType("print");
    const printed = await page.evaluate(() => {
      window.dispatchEvent(new Event("beforeprint"));
      const shown = (id) => getComputedStyle(document.getElementById(id)).display !== "none";
      const pane = document.getElementById("tree").getBoundingClientRect();
      const tree = document.getElementById("view").getBoundingClientRect();
      return { controls: shown("controls") || shown("zoom"), legend: shown("legend") &&
                 document.getElementById("legend").open,
               fits: tree.width <= pane.width + 1 && tree.height <= pane.height + 1 };
    });
    if (printed.controls || !printed.legend || !printed.fits) {
      failures.push("printed: " + JSON.stringify(printed));
    }
    await page.close();
  }

  // Too wide to read at fit: drawn readable, the view following the steps.
  const wide = pageOf("wide", full(3, 5, (n) => (n * 37) % 101 - 50));
  for (const [width, height] of sizes) {
    const { page } = await openPage(browser, wide, { width, height });
    const seen = await page.evaluate(() => {
      window.tarvok.step(100);
      const pane = document.getElementById("tree").getBoundingClientRect();
      const current = document.querySelector(".positions > .pos.current");
      const group = [current, ...document.querySelectorAll(
          '.positions > .pos[data-parent="' + current.id.slice(1) + '"]')];
      const scale = document.getElementById("view").getScreenCTM().a;
      const outside = group.filter((g) => {
        const b = g.querySelector(".shape").getBoundingClientRect();
        return b.left < pane.left || b.right > pane.right || b.top < pane.top ||
               b.bottom > pane.bottom;
      }).map((g) => g.id);
      return { children: group.length - 1, outside,
               value: parseFloat(getComputedStyle(current.querySelector(".value")).fontSize) * scale };
    });
    const at = "depth 5 fan-out 3 " + width + "x" + height + " step 100: ";
    if (seen.children !== 3 && seen.children !== 0) failures.push(at + seen.children + " children drawn");
    if (seen.outside.length) failures.push(at + "outside the view: " + seen.outside.join(", "));
    if (seen.value < 14) failures.push(at + "values drawn at " + seen.value.toFixed(1) + " px");
    await page.click("#zoom-fit");
    const whole = await page.evaluate(() => {
      const pane = document.getElementById("tree").getBoundingClientRect();
      const b = document.getElementById("view").getBoundingClientRect();
      return b.width <= pane.width + 1 && b.height <= pane.height + 1;
    });
    if (!whole) failures.push("depth 5 fan-out 3 " + width + "x" + height + ": fit does not show it all");
    await page.close();
  }

  // Too many positions to have all in the document (4,681): a step that
  // pans makes at once those in the view; the band around it comes when
  // the browser is idle, so that a small pan then makes nothing.
  {
    const big = pageOf("big", full(8, 4, (n) => (n * 37) % 101 - 50), ["--html=4"]);
    const { page } = await openPage(browser, big, { width: 1280, height: 800 });
    const inDocument = () => page.evaluate(() =>
        Array.from(document.querySelectorAll(".positions > .pos"), (g) => g.id));
    const inPane = () => page.evaluate(() => {
      const pane = document.getElementById("tree").getBoundingClientRect();
      return Array.from(document.querySelectorAll(".positions > .pos"), (g) => {
        const b = g.querySelector(".shape").getBoundingClientRect();
        return b.right < pane.left || b.left > pane.right || b.bottom < pane.top ||
               b.top > pane.bottom ? 0 : 1;
      }).reduce((a, b) => a + b, 0);
    });
    // Until the document stays the same over ten idle periods.
    const idle = () => page.evaluate(() => new Promise((done) => {
      let rounds = 0, still = 0, was = -1;
      const more = () => {
        const now = document.querySelectorAll(".positions > .pos").length;
        still = now === was ? still + 1 : 0;
        was = now;
        if (still >= 10 || ++rounds >= 500) done(); else requestIdleCallback(more);
      };
      requestIdleCallback(more);
    }));
    const at = "4,681 positions, step 1000: ";
    const right = await page.evaluate(() => {
      window.tarvok.step(1000);
      const pane = document.getElementById("tree").getBoundingClientRect();
      const current = document.querySelector(".positions > .pos.current");
      return current !== null && current.querySelector(".shape").getBoundingClientRect().left < pane.right;
    });
    if (!right) failures.push(at + "the current position is not drawn in the view");
    const atOnce = (await inDocument()).length;
    await idle();
    const settled = await inDocument();
    const shown = await inPane();
    if (settled.length <= atOnce) {
      failures.push(at + "nothing made around the view when idle (" + atOnce + " positions)");
    }
    if (settled.length <= shown) failures.push(at + "no position outside the view");
    // A pan of a sixth of the pane, by the mouse.
    const box = await (await page.$("#tree")).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
    await page.mouse.up();
    // What the view shows after the pan was in the document before it
    // (what idle time makes meanwhile is outside the view).
    const nowInPane = await page.evaluate(() => {
      const pane = document.getElementById("tree").getBoundingClientRect();
      return Array.from(document.querySelectorAll(".positions > .pos"), (g) => {
        const b = g.querySelector(".shape").getBoundingClientRect();
        return b.right < pane.left || b.left > pane.right || b.bottom < pane.top ||
               b.top > pane.bottom ? null : g.id;
      }).filter((id) => id !== null);
    });
    const before = new Set(settled);
    const made = nowInPane.filter((id) => !before.has(id));
    if (made.length) failures.push(at + "a small pan made " + made.length + " positions in the view");
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
if (failures.length) {
  console.error("geometry: " + failures.length + " failed checks");
  for (const f of failures.slice(0, 60)) console.error("  " + f);
  process.exit(1);
}
console.log("geometry: every check held");
