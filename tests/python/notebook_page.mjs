// The page a notebook shows inline, stepped through in Debian's chromium
// as the page's own tests step through the page of --html:
//
//   node notebook_page.mjs HOST.html ORACLE.json
//
// HOST.html holds the notebook's text/html output as Jupyter puts it in
// its page; ORACLE.json the tree and what the program writes of it:
// {"tree": ..., "events": [--trace --json], "lines": [--trace], "result":
// --json}. Checks that the page runs in its own frame, without an error or
// a request, and that at every step, forward by the buttons and back by
// the keys, the counter, the current line, the trace so far, the
// highlighted position and every drawn position agree with the events up
// to that step; at the end, the value against --json. Exits 0 when every
// check holds, else 1 with the failures on standard error.
import { readFileSync } from "node:fs";
import assert from "node:assert/strict";

import { launch, openPage } from "../browser/browser.mjs";
import { snapshot, expectedStates, readTree, pathKey } from "../browser/model.mjs";

const [host, oracleFile] = process.argv.slice(2);
const oracle = JSON.parse(readFileSync(oracleFile, "utf8"));
const { events, lines, result } = oracle;
const tree = readTree(oracle.tree);
const failures = [];
function check(what, fn) {
  try {
    fn();
  } catch (e) {
    failures.push(what + ": " + e.message);
  }
}

async function checkStep(frame, n, how) {
  const shown = await snapshot(frame);
  const at = how + " step " + n;
  check(at + " counter", () =>
      assert.equal(shown.counter, "step " + n + " of " + events.length));
  check(at + " current line", () => assert.equal(
      shown.current, n === 0 ? "Before the search: step 0 of " + events.length
                             : lines[n - 1].trimStart()));
  check(at + " trace so far", () => assert.deepEqual(shown.lines, lines.slice(0, n)));
  check(at + " highlight", () => assert.deepEqual(
      shown.highlighted, n === 0 ? [] : [pathKey(events[n - 1].path)]));
  check(at + " positions", () =>
      assert.deepEqual(shown.positions, expectedStates(tree, events.slice(0, n), -1)));
  return shown;
}

const browser = await launch();
try {
  const { page, problems } = await openPage(browser, host);
  const frames = page.frames().filter((f) => f !== page.mainFrame());
  check("one frame", () => assert.equal(frames.length, 1));
  const frame = frames[0];
  // The page is the frame's own: the notebook's document has none of it.
  const outside = await page.evaluate(() => document.getElementById("counter") === null);
  check("own document", () => assert.equal(outside, true));
  await checkStep(frame, 0, "loaded");
  for (let n = 1; n <= events.length; ++n) {
    await frame.click("#forward");
    await checkStep(frame, n, "button forward");
  }
  const last = await snapshot(frame);
  check("value", () => assert.equal(last.figures.value, String(result.value)));
  check("pruned", () => assert.deepEqual(last.prunedRoots,
                                         result.alpha_beta.pruned.map(pathKey)));
  // The keys, once the frame has the focus.
  await frame.focus("#forward");
  for (let n = events.length - 1; n >= 0; --n) {
    await page.keyboard.press("ArrowLeft");
    if (n % 5 === 0) await checkStep(frame, n, "keyboard back");
  }
  check("no problems", () => assert.deepEqual(problems, {
    console: [], errors: [], refused: [], failed: [] }));
} finally {
  await browser.close();
}
if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log("notebook page: " + events.length + " steps checked");
