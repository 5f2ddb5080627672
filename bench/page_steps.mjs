// Times stepping through a page of tarvok --html in Debian's chromium:
//
//   node bench/page_steps.mjs [TARVOK] [BRANCHING] [LEVELS] [OPTION...]
//
// TARVOK defaults to build/release/tarvok. The tree has BRANCHING (8)
// children to every inner position over LEVELS (4) levels below the root,
// 4,681 positions by default, with leaf values from a fixed sequence; the
// page is tarvok --html, or tarvok OPTION... when given (--html=10 draws
// 10 levels, --names names them). Prints the time the page takes to load,
// from the start of the navigation to the first frame drawn, and, for
// every step forward with the right arrow, and for
// jumps between random steps through the address (#step=N), the median,
// 95th percentile and largest time from the key or the address change to
// the end of the style and layout it causes, and (for one step in 20) to
// the next frame. Needs
// tests/browser/node_modules (npm ci there).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { launch, openPage } from "../tests/browser/browser.mjs";

const [binary = "build/release/tarvok", branching = "8", levels = "4",
       ...pageOptions] = process.argv.slice(2);
let seed = 7;
const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
const group = (n) => {
  if (n === 0) return String((next() >> 8) % 1999 - 999);
  const children = [];
  for (let i = 0; i < Number(branching); ++i) children.push(group(n - 1));
  return "(" + children.join(",") + ")";
};
const scratch = mkdtempSync(join(tmpdir(), "tarvok-steps-"));
const file = join(scratch, "page.html");
writeFileSync(file, execFileSync(binary, [...(pageOptions.length ? pageOptions : ["--html"]), "-"],
                                 { input: group(Number(levels)) + "\n",
                                   maxBuffer: 1 << 30 }));

const browser = await launch();
try {
  const { page } = await openPage(browser, file);
  const figures = await page.evaluate(async () => {
    // The load: from the start of the navigation to the first frame.
    const loaded = await new Promise((r) => requestAnimationFrame(
        () => setTimeout(() => r(performance.now()), 0)));
    const drawn = window.tarvok ? window.tarvok.state().positions.length
                                : document.querySelectorAll(".positions > .pos").length;
    const steps = Number(/of (\d+)/.exec(document.getElementById("counter").textContent)[1]);
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const settle = () => {
      void document.body.offsetHeight;
      void document.getElementById("tree").getBBox();
    };
    const sum = (times) => {
      times.sort((a, b) => a - b);
      const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
      return { count: times.length, median: at(0.5), p95: at(0.95), max: times[times.length - 1] };
    };
    // On a long search, runs of 200 steps from ten places spread over it.
    const work = [], painted = [];
    const runs = steps > 2000 ? 10 : 1, run = steps > 2000 ? 200 : steps;
    for (let n = 0; n < runs * run; ++n) {
      if (runs > 1 && n % run === 0) {
        location.hash = "#step=" + Math.floor(steps * (n / run) / runs);
        await new Promise((r) => window.addEventListener("hashchange", r, { once: true }));
        await frame();
      }
      const t0 = performance.now();
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
      settle();
      work.push(performance.now() - t0);
      // Every step would take a frame each: the paint is timed on some.
      if (n % 20 === 0) {
        await frame();
        painted.push(performance.now() - t0);
      }
    }
    let s = 12345;
    const jumps = [], jumpsPainted = [];
    for (let i = 0; i < 200; ++i) {
      s = (s * 1103515245 + 12345) % 2147483648;
      const hash = "#step=" + (s % (steps + 1));
      if (hash === location.hash) continue;  // no change, no event
      const t0 = performance.now();
      location.hash = hash;
      await new Promise((r) => window.addEventListener("hashchange", r, { once: true }));
      settle();
      jumps.push(performance.now() - t0);
      await frame();
      jumpsPainted.push(performance.now() - t0);
    }
    return { loaded, drawn, steps, step: sum(work), stepPainted: sum(painted),
             jump: sum(jumps), jumpPainted: sum(jumpsPainted) };
  });
  const ms = (x) => x.toFixed(1);
  console.log(`${figures.drawn} drawn positions, ${figures.steps} steps; ` +
              `loaded in ${ms(figures.loaded)} ms`);
  console.log("| what | count | median ms | 95% ms | max ms |");
  console.log("|---|---:|---:|---:|---:|");
  for (const [what, f] of [["a step, to style and layout", figures.step],
                           ["a step, to the next frame", figures.stepPainted],
                           ["a jump, to style and layout", figures.jump],
                           ["a jump, to the next frame", figures.jumpPainted]]) {
    console.log(`| ${what} | ${f.count} | ${ms(f.median)} | ${ms(f.p95)} | ${ms(f.max)} |`);
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
