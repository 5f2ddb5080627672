// The playground (tarvok-playground.html, the wasm preset's page) in
// Debian's chromium, opened from its file with every other request
// refused, against the native program as the oracle:
//
//   node playground_test.mjs TARVOK PAGE CASE   one row of the table below
//   node playground_test.mjs - - --list         the rows' names
//
// Every row also checks that nothing was written to the console as an
// error, no script failed, and no request was made. Exits 0 when every
// check holds, else 1 with the failure on standard error.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { launch, openPage } from "./browser.mjs";

const [tarvokArg, pagePath, name] = process.argv.slice(2);
const tarvokPath = tarvokArg && resolve(tarvokArg);

// The native program, as a UTF-8 terminal runs it (the page's locale), in
// a directory where tarvok_data.txt holds the input too, as the page's
// does.
const scratch = mkdtempSync(join(tmpdir(), "tarvok-playground-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));
function native(args, input = "") {
  writeFileSync(join(scratch, "tarvok_data.txt"), input);
  try {
    return { status: 0, stdout: execFileSync(tarvokPath, args, {
      input, cwd: scratch, env: { LC_ALL: "C.UTF-8" }, encoding: "utf8", maxBuffer: 1 << 28,
      stdio: ["pipe", "pipe", "pipe"] }), stderr: "" };
  } catch (e) {
    return { status: e.status, stdout: e.stdout, stderr: e.stderr };
  }
}

const example = "((3,12,8),(2,4,6),(14,5,2))";

async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.ready === "1" && !document.body.dataset.busy,
                             { timeout: 120000 });
}
async function typeTree(page, tree) {
  await settled(page);
  const before = await page.evaluate(() => document.body.dataset.updates);
  await page.$eval("#text", (t) => { t.value = ""; });
  await page.focus("#text");
  // Typed, as a user types: the page reads it as it goes.
  if (tree.length < 200) await page.keyboard.type(tree);
  else {
    await page.$eval("#text", (t, v) => {
      t.value = v;
      t.dispatchEvent(new Event("input"));
    }, tree);
  }
  // The page reads the text once typing pauses.
  await page.waitForFunction((n) => document.body.dataset.updates !== n, { timeout: 120000 }, before);
  await settled(page);
}
async function show(page, view) {
  await page.click("#tab-" + view);
  await new Promise((r) => setTimeout(r, 50));
  await settled(page);
}
const text = (page, id) => page.$eval(id, (e) => e.textContent);
// The drawing as the program wrote it: each row's text without its menu
// button.
const drawn = (page) => page.$$eval("#drawing .row", (rows) => rows.map((r) =>
  [...r.childNodes].filter((n) => !(n.classList && n.classList.contains("more")))
    .map((n) => n.textContent).join("").replace(/ $/, "")).join("\n") + "\n");

// A tree of 111,111 positions: five levels of ten children.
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

const cases = {
  // The example as typed shows 3, with its report.
  example: async (page) => {
    await typeTree(page, example);
    assert.equal(await text(page, "#value"), "3");
    assert.equal(await text(page, "#explain"), native(["--explain", "-"], example).stdout);
    assert.equal(await text(page, "#diagnostics"), "Read strictly: a plainly written tree.");
  },
  // A mistyped tree: the program's own message, the caret under the
  // column it names; leniently read, the prompt's value.
  mistyped: async (page) => {
    const tree = "((3,12 8),(2,4,6))";
    await typeTree(page, tree);
    const shown = await text(page, "#diagnostics");
    assert.equal(shown, native(["-"], tree).stderr);
    assert.match(shown, /^<stdin>:1:8: error: /);
    const lines = shown.split("\n");
    const excerpt = lines.find((l) => l.includes(tree));
    const caret = lines[lines.indexOf(excerpt) + 1];
    assert.equal(caret.indexOf("^"), excerpt.indexOf(tree) + 7, "the caret stands under column 8");
    assert.equal(await text(page, "#value"), "");
    await page.click("#lenient");
    await settled(page);
    assert.equal(await text(page, "#value"), native(["--lenient", "-"], tree).stdout.trim());
  },
  // A named character in the message, and its note.
  namedCharacter: async (page) => {
    const tree = "((3,12),\ufe59 2))";
    await typeTree(page, tree);
    assert.equal(await text(page, "#diagnostics"), native(["-"], tree).stderr);
    assert.match(await text(page, "#diagnostics"), /U\+FE59 SMALL LEFT PARENTHESIS; did you mean '\('\?/);
  },
  // Each view is the native program's output for the same tree and options.
  views: async (page) => {
    const tree = "(((3,5),(6,9)),((1,2),(0,-1)),(2,(4,4)))";
    await typeTree(page, tree);
    await page.select("#root", "min");
    await page.select("#cut", "strict");
    await page.click("#names");
    await page.type("#fold", "2");
    await new Promise((r) => setTimeout(r, 300));
    await settled(page);
    const o = ["--root=min", "--cut=strict"];
    assert.equal(await text(page, "#value"), native([...o, "-"], tree).stdout.trim());
    assert.equal(await text(page, "#explain"), native([...o, "--explain", "--names", "-"], tree).stdout);
    await show(page, "trace");
    assert.equal(await text(page, "#trace"), native([...o, "--trace=2", "--names", "-"], tree).stdout);
    await show(page, "tree");
    assert.equal(await drawn(page), native([...o, "--tree=2", "--names", "-"], tree).stdout);
    await show(page, "dot");
    assert.equal(await text(page, "#dot"), native([...o, "--dot=2", "--names", "-"], tree).stdout);
    await show(page, "html");
    assert.equal(await page.$eval("#html-frame", (f) => f.srcdoc),
                 native([...o, "--html=2", "--names", "-"], tree).stdout);
    await show(page, "practice");
    assert.equal(await page.$eval("#practice-frame", (f) => f.srcdoc),
                 native([...o, "--html=2", "--practice", "--names", "-"], tree).stdout);
    // The framed page runs its own script: it steps.
    await page.waitForFunction(() => {
      const w = document.getElementById("practice-frame").contentWindow;
      return w && w.tarvok && w.tarvok.state().practice;
    });
  },
  // A click on a leaf edits it; the menu adds, removes and groups; the text
  // follows and the value is the program's for the new text.
  editing: async (page) => {
    await typeTree(page, example);
    await show(page, "tree");
    const leaves = await page.$$("#drawing button.leaf");
    assert.equal(leaves.length, 9);
    await leaves[0].click();
    await page.keyboard.press("Backspace");
    await page.keyboard.type("10");
    await page.keyboard.press("Enter");
    await settled(page);
    const edited = "((10,12,8),(2,4,6),(14,5,2))";
    assert.equal(await page.$eval("#text", (t) => t.value), edited);
    assert.equal(await text(page, "#value"), native(["-"], edited).stdout.trim());
    assert.equal(await text(page, "#value"), "8");
    assert.equal(await drawn(page), native(["--tree", "-"], edited).stdout);
    // The second min position's menu, from the keyboard: add a child.
    const menus = await page.$$("#drawing button.more");
    await menus[5].focus();
    await page.keyboard.press("Enter");
    await page.waitForSelector("#menu:not([hidden])");
    await page.keyboard.press("Enter");  // the first item: add a child
    await settled(page);
    assert.equal(await page.$eval("#text", (t) => t.value), "((10,12,8),(2,4,6,0),(14,5,2))");
    // Remove the first leaf of the first group.
    await (await page.$$("#drawing button.more"))[2].click();
    await page.click('#menu [data-action="remove"]');
    await settled(page);
    assert.equal(await page.$eval("#text", (t) => t.value), "((12,8),(2,4,6,0),(14,5,2))");
    // Turn the last leaf into a group.
    const more = await page.$$("#drawing button.more");
    await more[more.length - 1].click();
    await page.click('#menu [data-action="group"]');
    await settled(page);
    const grouped = "((12,8),(2,4,6,0),(14,5,(2)))";
    assert.equal(await page.$eval("#text", (t) => t.value), grouped);
    assert.equal(await text(page, "#value"), native(["-"], grouped).stdout.trim());
    // Remove a last child, its comma with it: the 0 added above.
    // (pruned: the root, its first move and its leaves 12 and 8, the
    // second move and its leaves 2, 4, 6, 0)
    await (await page.$$("#drawing button.more"))[8].click();
    await page.click('#menu [data-action="remove"]');
    await settled(page);
    assert.equal(await page.$eval("#text", (t) => t.value), "((12,8),(2,4,6),(14,5,(2)))");
  },
  // The random tree for a seed is the program's --generate for the same
  // options.
  random: async (page) => {
    // The program's own message where it refuses the options.
    await settled(page);
    await page.click("#distinct");
    await page.click("#generate");
    await page.waitForFunction(() => /--distinct/.test(document.getElementById("diagnostics").textContent));
    assert.equal(await text(page, "#diagnostics"),
                 native(["--generate=1", "--seed=1", "--depth=3", "--fanout=2-3", "--values=0..20",
                         "--distinct"]).stderr);
    await page.click("#distinct");
    await settled(page);
    await page.$eval("#seed", (e) => { e.value = "7"; });
    await page.$eval("#depth", (e) => { e.value = "2-4"; });
    await page.$eval("#values", (e) => { e.value = "0..99"; });
    await page.$eval("#min-pruned", (e) => { e.value = "2"; });
    await page.click("#distinct");
    await page.select("#root", "min");
    await settled(page);
    await page.click("#generate");
    await page.waitForFunction((t) => document.getElementById("text").value !== t, {}, example);
    await settled(page);
    const want = native(["--generate=1", "--seed=7", "--depth=2-4", "--fanout=2-3",
                         "--values=0..99", "--distinct", "--min-pruned=2",
                         "--root=min"]).stdout.trim();
    assert.notEqual(want, "");
    assert.equal(await page.$eval("#text", (t) => t.value), want);
    assert.equal(await text(page, "#value"), native(["--root=min", "-"], want).stdout.trim());
  },
  // A link with a state opens that state: the tree, the options, the view
  // and the step of the stepping page.
  fragment: {
    hash: "#" + new URLSearchParams({ tree: "((4,(1,9)),(2,7))", root: "min", names: "1",
                                     view: "html", step: "5" }).toString(),
    run: async (page) => {
      await settled(page);
      assert.equal(await page.$eval("#text", (t) => t.value), "((4,(1,9)),(2,7))");
      assert.equal(await page.$eval("#root", (s) => s.value), "min");
      assert.equal(await page.$eval("#tab-html", (t) => t.getAttribute("aria-selected")), "true");
      assert.equal(await page.$eval("#html-frame", (f) => f.srcdoc),
                   native(["--root=min", "--html", "--names", "-"], "((4,(1,9)),(2,7))").stdout);
      await page.waitForFunction(() => {
        const w = document.getElementById("html-frame").contentWindow;
        return w && w.tarvok && w.tarvok.state().step === 5;
      });
      // Stepping on changes the address.
      await page.$eval("#html-frame", (f) => f.contentWindow.tarvok.step(7));
      await page.waitForFunction(() => /(^|&|#)step=7(&|$)/.test(location.hash));
    },
  },
  // 111,111 positions: evaluated, and drawn folded.
  large: async (page) => {
    const tree = largeTree();
    await typeTree(page, tree);
    assert.equal(await text(page, "#value"), native(["-"], tree).stdout.trim());
    await show(page, "tree");
    assert.equal(await drawn(page), native(["--tree=3", "-"], tree).stdout);
    assert.match(await text(page, "#drawing"), /not drawn, /);
  },
  // The policy is the --html page's with WebAssembly allowed, and
  // nothing else: no script evaluates text, nothing is fetched.
  policy: async (page, problems) => {
    await settled(page);
    const policy = (p) => p.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.equal(await policy(page),
                 "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline' 'wasm-unsafe-eval'");
    const html = native(["--html", "-"], example).stdout;
    const own = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)[1];
    assert.equal(await policy(page), own + " 'wasm-unsafe-eval'");
    const source = await page.content();
    assert.doesNotMatch(source, /new Function|[^\w.$]eval\(/);
    // A fetch from the page is refused by the policy.
    const refused = await page.evaluate(() => fetch("https://example.org/").then(() => false, () => true));
    assert.ok(refused);
    assert.ok(problems.console.length > 0 &&
              problems.console.every((m) => /Content Security Policy/.test(m)), problems.console.join("\n"));
    problems.console.length = 0;
    assert.deepEqual(problems.refused, [], "refused by the policy, before any request");
    // The program runs from the page's API.
    const r = await page.evaluate(() => window.tarvok.run(["--explain", "-"], "((3,5),(2,9))"));
    assert.deepEqual(r, native(["--explain", "-"], "((3,5),(2,9))"));
    const f = await page.evaluate(() => window.tarvok.run(["-f"], "(1,(2 3)"));
    assert.deepEqual(f, native(["-f"], "(1,(2 3)"));
  },
  // The keyboard reaches every view; dark and light follow the system.
  keyboard: {
    media: [{ name: "prefers-color-scheme", value: "dark" }],
    run: async (page) => {
      await settled(page);
      await page.focus("#tab-value");
      await page.keyboard.press("ArrowRight");
      await settled(page);
      assert.equal(await page.evaluate(() => document.activeElement.id), "tab-trace");
      assert.equal(await page.$eval("#view-trace", (v) => v.hidden), false);
      await page.keyboard.press("End");
      await settled(page);
      assert.equal(await page.evaluate(() => document.activeElement.id), "tab-practice");
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const [r, g, b] = background.match(/\d+/g).map(Number);
      assert.ok(r + g + b < 150, "a dark background in dark mode: " + background);
    },
  },
};

if (name === "--list") {
  console.log(Object.keys(cases).join("\n"));
  process.exit(0);
}
const row = cases[name];
if (!row || !tarvokPath || !pagePath) {
  console.error("usage: node playground_test.mjs TARVOK PAGE CASE | - - --list");
  process.exit(2);
}
const run = typeof row === "function" ? row : row.run;
const browser = await launch();
let failed = false;
try {
  const { page, problems } = await openPage(browser, pagePath, {
    hash: row.hash || "", media: row.media || [] });
  await run(page, problems);
  assert.deepEqual(problems, { console: [], errors: [], refused: [], failed: [] });
  console.log(name + ": ok");
} catch (e) {
  failed = true;
  console.error(name + ": " + (e && e.stack ? e.stack : e));
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
