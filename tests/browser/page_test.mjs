// The page of tarvok --html in a real browser, against the program's own
// --trace --json, --trace and --json as the oracle:
//
//   node page_test.mjs TARVOK CASE     one row of the table below
//   node page_test.mjs TARVOK --list   the rows' names
//
// For the row's tree, writes the page to a scratch directory, opens it in
// Debian's chromium with every request refused, and checks: no console
// error, no failed or refused request; stepping through every event with
// the keyboard and again with the buttons, that at each step the counter,
// the highlighted position, the current line and the trace so far, and
// every drawn position's window and value agree with the events up to that
// step; at the last step, the value, the line of play and the pruned
// positions against --json; and that #step=N opened directly shows what
// stepping to N shows. Exits 0 when every check holds, else 1 with the
// failures on standard error.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";

import { snapshot, glance, expectedStates, readTree, pathKey } from "./model.mjs";

// A tree of about 100,000 positions: five levels of ten children, leaf
// values from a fixed sequence, so that the search prunes unevenly.
function largeTree() {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const group = (levels) => {
    if (levels === 0) return String((next() >> 8) % 201 - 100);
    const children = [];
    for (let i = 0; i < 10; ++i) children.push(group(levels - 1));
    return "(" + children.join(",") + ")";
  };
  return group(5);  // 111,111 positions
}

// The table: a tree, the options, and for a page that folds by itself the
// depth it must choose (1 + 10 + 100 + 1,000 positions and 1,000 boxes fit
// in 5,000 elements; 11,111 and 10,000 boxes do not).
const cases = {
  example: { tree: "((3,12,8),(2,4,6),(14,5,2))", events: 23 },
  worked: { tree: "(((3,5),(6,9)),((1,2),(0,-1)))" },
  ties: { tree: "((5,5),(5,(5,5)),(5))" },
  emptyGroups: { tree: "((3,()),(4,(()),5),(),(2,-1))" },
  prunedInner: { tree: "((8,9),(3,(1,2),(4,(5,6))),(7,10))" },
  rootOnly: { tree: "()" },
  leafRoot: { tree: "(7)" },
  folded: { tree: "(((3,5),(6,9)),((1,2),(0,-1)),((4,(8,1)),7))", options: ["--html=1"] },
  foldedPruned: { tree: "((8,9),(3,(1,2),(4,(5,6))),(7,10))", options: ["--html=1"] },
  names: { tree: "(((3,5),(6,9)),((1,2),(0,-1)),(2,(4,4)))", options: ["--names"] },
  namesFolded: { tree: "(((3,5),(6,9)),((1,2),(0,-1)),(2,(4,4)))",
                 options: ["--html=1", "--names"] },
  // The strict rule cuts at 1 < 2, not at the first 2: only 2.4 is pruned.
  cutStrict: { tree: "((2,5),(2,2,1,7))", options: ["--cut=strict"], pruned: [[2, 4]] },
  deepChain: { tree: "(".repeat(20) + "4" + ")".repeat(20) },
  // Under another order the steps follow that search, and the drawing
  // keeps every position in its written place, named as written.
  orderBest: { tree: "(((3,5),(6,9)),((1,2),(0,-1)),(2,(4,4)))",
               options: ["--names", "--order=best"],
               pruned: [[1, 2, 1], [3, 2], [2, 1]] },
  orderWorst: { tree: "((8,9),(3,(1,2),(4,(5,6))),(7,10))", options: ["--order=worst"] },
  orderShuffle: { tree: "((3,12,8),(2,4,6),(14,5,2),(7,(1,9),3))",
                  options: ["--names", "--order=shuffle", "--seed=5"] },
  orderFolded: { tree: "(((3,5),(6,9)),((1,2),(0,-1)),((4,(8,1)),7))",
                 options: ["--html=1", "--names", "--order=best"] },
  large: { tree: largeTree(), auto: 3, sample: 53 },
};

const [binary, name] = process.argv.slice(2);
if (name === "--list") {
  console.log(Object.keys(cases).join("\n"));
  process.exit(0);
}
const row = cases[name];
if (!binary || !row) {
  console.error("usage: node page_test.mjs TARVOK CASE|--list");
  process.exit(2);
}

let launch, openPage;
try {
  ({ launch, openPage } = await import("./browser.mjs"));
} catch (e) {
  console.error("page_test: cannot load puppeteer-core (" + e.message + "): " +
                "run scripts/test, which runs npm ci in tests/browser");
  process.exit(1);
}

const scratch = mkdtempSync(join(tmpdir(), "tarvok-page-"));
const treeFile = join(scratch, "tree.txt");
writeFileSync(treeFile, row.tree + "\n");
const run = (args) =>
  execFileSync(binary, [...args, treeFile], { maxBuffer: 1 << 30 }).toString();

const options = row.options ?? [];
const depthOption = options.find((o) => o.startsWith("--html="));
const depth = depthOption ? Number(depthOption.slice(7)) : row.auto ?? -1;
const traceOption = depth >= 0 ? "--trace=" + depth : "--trace";
const names = options.includes("--names");
// The options of the search itself, which the trace and the figures the
// page is checked against must be made with too.
const searchOptions = options.filter((o) => /^--(cut|order|seed)=/.test(o));
const ordered = options.some((o) => o.startsWith("--order="));
const pageFile = join(scratch, "page.html");
writeFileSync(pageFile, run(options.length && depthOption ? options
                                                          : ["--html", ...options]));
const events = run([traceOption, "--json", ...searchOptions]).trimEnd().split("\n")
                   .map((line) => JSON.parse(line));
const lines = run([traceOption, ...(names ? ["--names"] : []), ...searchOptions]).trimEnd()
                  .split("\n");
const result = JSON.parse(run(["--json", ...searchOptions]));
if (row.pruned !== undefined) assert.deepEqual(result.alpha_beta.pruned, row.pruned);
const tree = readTree(row.tree);
if (row.events !== undefined) assert.equal(events.length, row.events);
assert.equal(lines.length, events.length);

// A list of positions as an object keyed by path: the same whatever the
// list's order, for a deepEqual.
const byPath = (list) => Object.fromEntries(list.map((p) => [p.path, p]));

const failures = [];
function check(what, fn) {
  try {
    fn();
  } catch (e) {
    failures.push(what + ": " + e.message);
  }
}

// Whether step `n` is one to check position by position.
const checked = (n) => !row.sample || n % row.sample === 0 ||
                       n === events.length || n < 3;

// Checks what the page shows at step `n` against the oracle: the whole
// snapshot at the steps checked, the parts that change every step at all.
async function checkStep(page, n, how) {
  const full = checked(n);
  const shown = full ? await snapshot(page) : await glance(page);
  const at = how + " step " + n;
  check(at + " counter", () =>
      assert.equal(shown.counter, "step " + n + " of " + events.length));
  check(at + " current line", () => assert.equal(
      shown.current, n === 0 ? "Before the search: step 0 of " + events.length
                             : lines[n - 1].trimStart()));
  check(at + " trace so far", () => {
    assert.equal(shown.lineCount, n);
    if (n) assert.equal(shown.lastLine, lines[n - 1]);
    if (full) assert.deepEqual(shown.lines, lines.slice(0, n));
  });
  check(at + " highlight", () => assert.deepEqual(
      shown.highlighted, n === 0 ? [] : [pathKey(events[n - 1].path)]));
  if (full) {
    const want = expectedStates(tree, events.slice(0, n), depth);
    // In another order the document holds the positions in the order the
    // search met them; each must show what it must, wherever it stands.
    check(at + " positions", () => assert.deepEqual(
        ordered ? byPath(shown.positions) : shown.positions,
        ordered ? byPath(want) : want));
    // The line of play would give the answer away before the end.
    if (n < events.length) {
      check(at + " no line of play", () =>
          assert.deepEqual([shown.onLine, shown.onLineEdges], [[], 0]));
    }
  }
  return shown;
}

// Where the page in `page` draws each position, by path: the x and y of
// its value, and its name.
async function layout(page) {
  return page.evaluate(() => {
    const paths = [], at = {};
    for (const g of document.querySelectorAll(".positions > .pos")) {
      const parent = Number(g.dataset.parent);
      const path = parent < 0 ? "" : g.classList.contains("folded") ? "box:" + paths[parent]
                 : (paths[parent] ? paths[parent] + "." : "") + g.dataset.move;
      paths.push(path);
      const value = g.querySelector(".value");
      at[path] = { x: Number(value.getAttribute("x")), y: Number(value.getAttribute("y")),
                   name: g.querySelector(".name")?.textContent ?? "" };
    }
    return at;
  });
}

const browser = await launch();
try {
  const { page, problems } = await openPage(browser, pageFile);
  const states = [];  // what the steps checked show
  // The keyboard, forward from step 0 to the end, then Home and End.
  states[0] = await checkStep(page, 0, "keyboard");
  for (let n = 1; n <= events.length; ++n) {
    // Between the steps checked, the presses go out together.
    let batch = 1;
    while (!checked(n + batch - 1)) ++batch;
    await Promise.all(Array.from({ length: batch },
                                 () => page.keyboard.press("ArrowRight")));
    n += batch - 1;
    states[n] = await checkStep(page, n, "keyboard");
  }
  await page.keyboard.press("ArrowRight");  // no step after the last
  await checkStep(page, events.length, "keyboard past the end");
  await page.keyboard.press("Home");
  await checkStep(page, 0, "Home");
  await page.keyboard.press("ArrowLeft");  // no step before the first
  await checkStep(page, 0, "keyboard before the start");
  await page.keyboard.press("End");
  const last = await checkStep(page, events.length, "End");

  // The last step against --json.
  check("value", () => assert.equal(last.figures.value, String(result.value)));
  check("line of play", () => {
    assert.equal(last.figures["line of play"],
                 result.line.length ? result.line.map((s) => s.move + " (" +
                                                  s.value + ")").join(", ")
                                    : "none");
    const moves = result.line.map((s) => s.move);
    const onLine = [];
    for (let k = 0; k <= moves.length && k <= (depth < 0 ? moves.length : depth); ++k) {
      onLine.push(pathKey(moves.slice(0, k)));
    }
    assert.deepEqual(last.onLine, onLine);
    // An edge into each but the root, and into the box the line runs on in.
    const intoBox = depth >= 0 && moves.length > depth ? 1 : 0;
    assert.equal(last.onLineEdges, onLine.length - 1 + intoBox);
  });
  check("pruned", () => assert.deepEqual(
      last.prunedRoots,
      result.alpha_beta.pruned.filter((p) => depth < 0 || p.length <= depth)
          .map(pathKey)));
  check("figures", () => assert.equal(
      last.figures.size, result.positions + " positions, " + result.leaves +
                         " without children, height " + result.height));

  // The buttons, back to the start and forward again.
  await page.click("#first");
  await checkStep(page, 0, "button first");
  const forward = row.sample ? Math.min(events.length, row.sample) : events.length;
  for (let n = 1; n <= forward; ++n) {
    await page.click("#forward");
    const shown = await checkStep(page, n, "button forward");
    if (checked(n)) {
      check("button forward step " + n + " as the keyboard",
            () => assert.deepEqual(shown, states[n]));
    }
  }
  await page.click("#last");
  await checkStep(page, events.length, "button last");
  for (let n = events.length - 1; n >= events.length - forward; --n) {
    await page.click("#back");
    await checkStep(page, n, "button back");
  }
  // Play runs on from where it stands and stops at the end.
  await page.select("#speed", "100");
  await page.click("#last");
  for (let i = 0; i < 3; ++i) await page.click("#back");
  await page.click("#play");
  await page.waitForFunction(
      (want) => document.getElementById("counter").textContent === want,
      { timeout: 10000 }, "step " + events.length + " of " + events.length);
  const playLabel = await page.$eval("#play", (b) => b.getAttribute("aria-label"));
  check("play ends paused", () => assert.equal(playLabel, "Play"));

  // The address keeps the step.
  const hash = await page.evaluate(() => location.hash);
  check("address", () => assert.equal(hash, "#step=" + events.length));

  // #step=N opened directly, and by a change of the address.
  let middle = Math.floor(events.length / 2);
  while (!checked(middle)) --middle;
  const links = [0, 1, middle, events.length]
                    .filter((n, i, all) => n <= events.length && all.indexOf(n) === i);
  for (const n of links) {
    const direct = await openPage(browser, pageFile, { hash: "#step=" + n });
    const shown = await snapshot(direct.page);
    check("#step=" + n, () => assert.deepEqual(shown, states[n]));
    await direct.page.close();
  }
  const beyond = await openPage(browser, pageFile, { hash: "#step=999999999" });
  const beyondShown = await snapshot(beyond.page);
  check("#step past the end shows the last", () =>
      assert.deepEqual(beyondShown, states[events.length]));
  await beyond.page.close();
  await page.evaluate((n) => { location.hash = "#step=" + n; }, links[2]);
  await page.waitForFunction(
      (want) => document.getElementById("counter").textContent === want, {},
      "step " + links[2] + " of " + events.length);
  const changed = await snapshot(page);
  check("hashchange", () => assert.deepEqual(changed, states[links[2]]));

  // The fold note.
  const note = await page.$eval("#fold", (p) => (p.hidden ? "" : p.textContent));
  check("fold note", () => {
    if (depth < 0) assert.equal(note, "");
    else if (row.auto !== undefined) {
      assert.match(note, new RegExp("has " + result.positions +
                                    " positions.*draws the " + depth +
                                    " levels.*--html=DEPTH"));
    } else {
      assert.match(note, new RegExp("more than " + depth + " levels"));
    }
  });

  check("nothing fetched, nothing wrong", () => assert.deepEqual(
      problems, { console: [], errors: [], refused: [], failed: [] }));

  // In another order, the drawing is that of the tree as written: the
  // same positions with the same names on the same levels, each level's
  // positions in the same order from left to right; only the widths of
  // the windows each search shows may move them apart.
  if (ordered) {
    const writtenFile = join(scratch, "written.html");
    writeFileSync(writtenFile, run((depthOption ? options : ["--html", ...options])
                                       .filter((o) => !/^--(order|seed)=/.test(o))));
    const written = await openPage(browser, writtenFile);
    const here = await layout(page), there = await layout(written.page);
    check("layout as written", () => {
      assert.deepEqual(Object.keys(here).sort(), Object.keys(there).sort());
      for (const [path, at] of Object.entries(there)) {
        assert.equal(here[path].y, at.y, path + " level");
        assert.equal(here[path].name, at.name, path + " name");
      }
      const rows = (drawn) => {
        const byY = new Map();
        for (const [path, at] of Object.entries(drawn)) {
          if (!byY.has(at.y)) byY.set(at.y, []);
          byY.get(at.y).push([at.x, path]);
        }
        return [...byY.entries()].sort((a, b) => a[0] - b[0])
            .map(([, row]) => row.sort((a, b) => a[0] - b[0]).map((p) => p[1]));
      };
      assert.deepEqual(rows(here), rows(there));
    });
    await written.page.close();
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

if (failures.length) {
  console.error(name + ": " + failures.length + " failed checks");
  for (const f of failures.slice(0, 40)) console.error("  " + f);
  process.exit(1);
}
console.log(name + ": " + events.length + " steps, every check held");
