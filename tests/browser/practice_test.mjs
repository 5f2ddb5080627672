// The quiz page of tarvok --html --practice in Debian's chromium, graded
// against the program's own --trace --json and --json:
//
//   node practice_test.mjs TARVOK
//
// For each tree of the table: before any check the page shows no inner
// value, no mark and no trace; all right answers (labels typed as >= and
// <=, the pruned list marked) give the full score, one record for each
// visited inner position and each pruned position; each kind of mistake (a
// wrong value, an exact value where the search has a bound, the wrong
// bound's sign, a pruned position not marked, a visited position marked)
// is flagged at its position and nowhere else, and "Show me" opens the
// steps where the first wrong answer is decided. On the example, the
// whole quiz by keyboard alone: Tab, Space on the positions to cut, typing,
// Enter; the blanks come in the order the search visits them, and the
// score is in a live region. Exits 0 when every check holds, else 1.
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
  console.error("practice_test: cannot load puppeteer-core (" + e.message + "): " +
                "run scripts/test, which runs npm ci in tests/browser");
  process.exit(1);
}

const cases = {
  example: { tree: "((3,12,8),(2,4,6),(14,5,2))" },
  lecture: { tree: "((((5,6),(7,4,5)),((3))),(((6),(6,9)),((7))),(((5)),((9,8),(6))))",
             options: ["--names"] },
  ties: { tree: "((5,5),(5,(5,5)),(5))" },
  minRoot: { tree: "((3,12,8),(2,4,6),(14,5,2))", options: ["--root=min"] },
  emptyGroups: { tree: "((3,()),(4,(()),5),(),(2,-1))" },
  folded: { tree: "((8,9),(3,(1,2),(4,(5,6))),(7,10))", options: ["--html=1"] },
  // Under another order the quiz asks for what that search finds: other
  // cuts, labels and windows, at the positions as written.
  orderBest: { tree: "((((5,6),(7,4,5)),((3))),(((6),(6,9)),((7))),(((5)),((9,8),(6))))",
               options: ["--names", "--order=best"] },
  orderShuffle: { tree: "((8,9),(3,(1,2),(4,(5,6))),(7,10))",
                  options: ["--order=shuffle", "--seed=3"] },
  orderWorstFolded: { tree: "((3,12,8),(2,4,6),(14,5,2),(7,(1,9),3))",
                      options: ["--html=1", "--order=worst"] },
};

const scratch = mkdtempSync(join(tmpdir(), "tarvok-practice-"));
const failures = [];
const check = async (what, fn) => {
  try {
    await fn();
  } catch (e) {
    failures.push(what + ": " + e.message);
  }
};
const key = (path) => path.join(".");
const ascii = (label) => label.replace("\u2265", ">=").replace("\u2264", "<=");

const browser = await launch();
try {
  for (const [name, row] of Object.entries(cases)) {
    const treeFile = join(scratch, name + ".txt");
    writeFileSync(treeFile, row.tree + "\n");
    const options = row.options ?? [];
    const depthOption = options.find((o) => o.startsWith("--html="));
    const depth = depthOption ? Number(depthOption.slice(7)) : -1;
    const other = options.filter((o) => o !== depthOption);
    const run = (args) => execFileSync(binary, [...args, treeFile]).toString();
    const pageFile = join(scratch, name + ".html");
    writeFileSync(pageFile, run([depthOption ?? "--html", "--practice", ...other]));
    // The options of the search, which the oracle runs with too.
    const root = other.filter((o) => /^--(root|order|seed)=/.test(o));
    const events = run([depth >= 0 ? "--trace=" + depth : "--trace", "--json", ...root])
        .trimEnd().split("\n").map((l) => JSON.parse(l));
    const pruned = JSON.parse(run(["--json", ...root])).alpha_beta.pruned
        .filter((p) => depth < 0 || p.length <= depth);
    // The search's label of each visited inner position, in visiting order.
    const labels = [];
    const stepOf = new Map();
    const inner = new Set(events.filter((e) => e.event === "enter" && e.player !== "leaf")
                                .map((e) => key(e.path)));
    events.forEach((e, s) => {
      if (e.event === "leave" && inner.has(key(e.path))) {
        labels.push({ path: e.path, label: (e.bound === "upper" ? "\u2264 " : e.bound === "lower"
                                                ? "\u2265 " : "") + e.value, bound: e.bound,
                      value: e.value });
        stepOf.set(key(e.path), s);
      }
    });
    const visitedLeaves = events.filter((e) => e.event === "enter" && e.player === "leaf")
        .map((e) => e.path);

    const { page, problems } = await openPage(browser, pageFile, { width: 1024, height: 768 });
    const answerAll = async (except = {}) => page.evaluate((labels, pruned, except) => {
      document.getElementById("again").click();
      for (const l of labels) {
        const text = except.label && except.label.path === l.path.join(".") ? except.label.text
                                                                            : l.text;
        window.tarvok.answer(l.path, text);
      }
      for (const p of pruned) if (except.unmark !== p.join(".")) window.tarvok.mark(p, true);
      if (except.mark) window.tarvok.mark(except.mark, true);
      return window.tarvok.check();
    }, labels.map((l) => ({ path: l.path, text: ascii(l.label) })), pruned, except);
    const wrongAt = (result) => result.positions.filter((r) => !r.right).map((r) => key(r.path));

    await check(name + ": nothing shown before a check", async () => {
      const seen = await page.evaluate(() => ({
        state: window.tarvok.state(),
        values: Array.from(document.querySelectorAll(".positions > .pos:not(.leaf) .value"),
                           (t) => t.textContent),
        lines: document.querySelectorAll("#lines li:not(.chunk)").length,
        pruned: document.querySelectorAll(".pos.pruned, .edge.pruned").length,
        grades: document.getElementById("grades").textContent,
      }));
      assert.ok(seen.state.quizzing);
      assert.deepEqual(seen.values.filter((v) => v !== ""), []);
      assert.deepEqual(seen.state.positions.filter((p) => p.marked), []);
      assert.equal(seen.lines, 0);
      assert.equal(seen.pruned, 0);
      assert.equal(seen.grades, "");
    });
    await check(name + ": all right", async () => {
      const result = await answerAll();
      assert.equal(result.total, labels.length + pruned.length);
      assert.equal(result.score, result.total);
      assert.deepEqual(result.positions.filter((r) => r.what === "cut").map((r) => key(r.path)),
                       pruned.map(key));
      const score = await page.$eval("#score", (p) => [p.textContent, p.getAttribute("aria-live")]);
      assert.deepEqual(score, [result.total + " of " + result.total + " right: all of them.",
                               "polite"]);
    });
    // Each kind of mistake, where the tree has a place for it.
    const exact = labels.find((l) => l.bound === "exact");
    const bounded = labels.find((l) => l.bound !== "exact");
    const mistakes = [];
    if (exact) mistakes.push(["a wrong value", { label: { path: key(exact.path), text: String(exact.value + 1) } }, exact.path]);
    if (bounded) {
      mistakes.push(["an exact value for a bound", { label: { path: key(bounded.path), text: String(bounded.value) } }, bounded.path]);
      mistakes.push(["the wrong bound", { label: { path: key(bounded.path),
                     text: (bounded.bound === "upper" ? ">= " : "<= ") + bounded.value } }, bounded.path]);
    }
    if (pruned.length) mistakes.push(["a pruned position not marked", { unmark: key(pruned[0]) }, pruned[0]]);
    if (visitedLeaves.length) mistakes.push(["a visited position marked", { mark: visitedLeaves[0] }, visitedLeaves[0]]);
    for (const [what, except, at] of mistakes) {
      await check(name + ": " + what, async () => {
        const result = await answerAll(except);
        assert.deepEqual(wrongAt(result), [key(at)]);
        assert.equal(result.score, result.total - 1);
        const listed = await page.$$eval("#grades li", (l) => l.length);
        assert.equal(listed, 1);
      });
    }
    if (exact) {
      await check(name + ": show me", async () => {
        await answerAll({ label: { path: key(exact.path), text: String(exact.value + 1) } });
        await page.click("#show-me");
        const counter = await page.$eval("#counter", (p) => p.textContent);
        assert.equal(counter, "step " + (stepOf.get(key(exact.path)) + 1) + " of " + events.length);
        await page.click("#to-quiz");
      });
    }
    await check(name + ": show solution and try again", async () => {
      await page.click("#solution");
      const shown = await page.evaluate(() => window.tarvok.state().positions
          .filter((p) => p.kind === "max" || p.kind === "min").map((p) => p.value));
      assert.ok(labels.every((l) => shown.includes(l.label)));
      assert.match(await page.$eval("#score", (p) => p.textContent), /right: all of them/);
      await page.click("#again");
      const after = await page.evaluate(() => window.tarvok.state().positions
          .filter((p) => p.marked || (p.kind !== "leaf" && p.value !== "")).length);
      assert.equal(after, 0);
    });
    await check(name + ": nothing went wrong", () =>
        assert.deepEqual(problems, { console: [], errors: [], refused: [], failed: [] }));

    if (name === "example") {
      await check("keyboard alone", async () => {
        await page.click("#again");
        await page.evaluate(() => document.activeElement && document.activeElement.blur());
        const prunedKeys = new Set(pruned.map(key));
        const labelOf = new Map(labels.map((l) => [key(l.path), ascii(l.label)]));
        const blanks = [];
        for (let n = 0; n < 60 && blanks.length < inner.size; ++n) {
          await page.keyboard.press("Tab");
          const at = await page.evaluate(() => {
            const el = document.activeElement;
            const pos = el.closest ? el.closest(".pos") : null;
            if (pos) {
              const moves = [];
              for (let g = pos; Number(g.dataset.parent) >= 0;
                   g = document.getElementById("p" + g.dataset.parent)) moves.push(g.dataset.move);
              return { pos: moves.reverse().join(".") };
            }
            if (el.id && el.id.startsWith("blank-")) {
              const i = el.id.slice(6);
              const moves = [];
              for (let g = document.getElementById("p" + i); Number(g.dataset.parent) >= 0;
                   g = document.getElementById("p" + g.dataset.parent)) moves.push(g.dataset.move);
              return { blank: moves.reverse().join(".") };
            }
            return {};
          });
          if (at.pos !== undefined && prunedKeys.has(at.pos)) await page.keyboard.press("Space");
          if (at.blank !== undefined) {
            blanks.push(at.blank);
            await page.keyboard.type(labelOf.get(at.blank) ?? "?");
          }
        }
        // In the order the search enters them.
        assert.deepEqual(blanks, [...inner]);
        await page.keyboard.press("Enter");
        const score = await page.$eval("#score", (p) => p.textContent);
        const total = labels.length + pruned.length;
        assert.equal(score, total + " of " + total + " right: all of them.");
      });
    }
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
if (failures.length) {
  console.error("practice: " + failures.length + " failed checks");
  for (const f of failures) console.error("  " + f);
  process.exit(1);
}
console.log("practice: every check held");
