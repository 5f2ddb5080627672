// Measures the playground (the wasm preset's page) in Debian's chromium:
//
//   node bench/playground.mjs [PAGE] [RUNS]
//
// PAGE defaults to build/wasm/tarvok-playground.html, RUNS to 10. Prints
// the file's size; over RUNS fresh tabs, the time from the start of the
// navigation to the first value shown (the page's performance mark
// "tarvok-first-value"), median and largest; and for a tree of 111,111
// positions (five levels of ten children) pasted into the text box, the
// time until its value and its drawing, folded, are shown, and the longest
// task the page ran meanwhile (PerformanceObserver "longtask": the page
// answers nothing while one runs). Needs tests/browser/node_modules (npm
// ci there).
import { statSync } from "node:fs";

import { launch, openPage } from "../tests/browser/browser.mjs";

const [page = "build/wasm/tarvok-playground.html", runs = "10"] = process.argv.slice(2);

function largeTree() {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const group = (levels) => {
    if (levels === 0) return String((next() >> 8) % 201 - 100);
    const children = [];
    for (let i = 0; i < 10; ++i) children.push(group(levels - 1));
    return "(" + children.join(",") + ")";
  };
  return group(5);
}
const settled = (tab) => tab.waitForFunction(
  () => document.body.dataset.ready === "1" && !document.body.dataset.busy, { timeout: 300000 });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

console.log(`file: ${statSync(page).size} bytes`);
const browser = await launch();
try {
  const firsts = [];
  for (let i = 0; i < Number(runs); ++i) {
    const { page: tab } = await openPage(browser, page);
    await settled(tab);
    firsts.push(await tab.evaluate(() => performance.getEntriesByName("tarvok-first-value")[0].startTime));
    await tab.close();
  }
  console.log(`open to first value: median ${median(firsts).toFixed(0)} ms, ` +
              `largest ${Math.max(...firsts).toFixed(0)} ms (${runs} runs)`);

  const { page: tab } = await openPage(browser, page);
  await settled(tab);
  await tab.click("#tab-tree");
  await settled(tab);
  const tree = largeTree();
  const result = await tab.evaluate(async (text) => {
    const tasks = [];
    const observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) tasks.push(e.duration);
    });
    observer.observe({ type: "longtask", buffered: false });
    const before = document.body.dataset.updates;
    const t0 = performance.now();
    const box = document.getElementById("text");
    box.value = text;
    box.dispatchEvent(new Event("input"));
    while (document.body.dataset.updates === before || document.body.dataset.busy) {
      await new Promise((r) => setTimeout(r, 5));
    }
    const t1 = performance.now();
    await new Promise((r) => setTimeout(r, 100));
    observer.disconnect();
    return { total: t1 - t0, longest: Math.max(0, ...tasks), tasks: tasks.length,
             value: document.getElementById("value").textContent,
             rows: document.querySelectorAll("#drawing .row").length };
  }, tree);
  console.log(`111,111 positions: value ${result.value} and ${result.rows} rows drawn ` +
              `in ${result.total.toFixed(0)} ms (120 ms of it the wait for typing to pause); longest task ${result.longest.toFixed(0)} ms ` +
              `(${result.tasks} tasks over 50 ms)`);
} finally {
  await browser.close();
}
