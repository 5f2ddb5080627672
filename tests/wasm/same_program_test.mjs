// The playground runs the same program: the WebAssembly build (tarvok.js,
// through playground/runner.js, as the page runs it) and the native build
// are given the same command line and standard input, and must write the
// same bytes on both streams and end with the same status.
//
//   node same_program_test.mjs --list                  the option sets
//   node same_program_test.mjs TARVOK TARVOK_JS SET    one set, every input
//
// The inputs: every file of the fuzz corpora (fuzz/corpus/*), their
// regression inputs (fuzz/regressions/*) and the examples' data file. The
// cli corpus is command lines, one argument a line: those run as
// arguments, with a small tree as input, under the set "cli".
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const require = createRequire(import.meta.url);
const source = new URL("../../", import.meta.url).pathname;

// Each set: the arguments before the input's operand, and the operand
// (`-` reads standard input; null gives none: the prompt, or -f).
export const optionSets = {
  prompt: { args: [], operand: null },
  file_mode: { args: ["-f"], operand: null },
  file_mode_json: { args: ["-f", "--json"], operand: null },
  strict: { args: [], operand: "-" },
  lenient: { args: ["--lenient"], operand: "-" },
  json: { args: ["--json", "--search"], operand: "-" },
  explain_names: { args: ["--explain", "--names"], operand: "-" },
  explain_min: { args: ["--explain", "--root=min"], operand: "-" },
  tree: { args: ["--lenient", "--tree"], operand: "-" },
  tree_fold: { args: ["--lenient", "--tree=2", "--search"], operand: "-" },
  dot: { args: ["--lenient", "--dot", "--names"], operand: "-" },
  trace: { args: ["--lenient", "--trace"], operand: "-" },
  json_trace: { args: ["--lenient", "--trace", "--json"], operand: "-" },
  html: { args: ["--lenient", "--html=3"], operand: "-" },
  html_names: { args: ["--lenient", "--html=2", "--names", "--root=min"], operand: "-" },
  explain_mtdf_best: { args: ["--lenient", "--explain", "--algorithm=mtdf", "--guess=3", "--order=best"], operand: "-" },
  json_pvs: { args: ["--lenient", "--json", "--algorithm=pvs"], operand: "-" },
  // The searches of --algorithm walk without recursion: on the inputs
  // nested deeper than a JavaScript engine's stack would take a call a
  // level (some 4,000), each algorithm under an order of its own.
  deep_algorithms: {
    variants: [
      ["--lenient", "--json", "--algorithm=minimax", "--order=worst"],
      ["--lenient", "--explain", "--algorithm=pvs", "--order=shuffle", "--seed=3"],
      ["--lenient", "--trace", "--json", "--algorithm=mtdf", "--order=best", "--guess=-2"],
      ["--lenient", "--explain", "--algorithm=sss", "--order=as-written"],
    ],
    operand: "-",
    deeperThan: 3000,
  },
  notation_shuffle: { args: ["--lenient", "--notation", "--order=shuffle", "--seed=5"], operand: "-" },
  lines: { args: ["--lines", "--jobs=4"], operand: "-" },
  lines_lenient_json: { args: ["--lines", "--lenient", "--json"], operand: "-" },
  cli: { args: null, operand: null },
};

if (process.argv[2] === "--list") {
  console.log(Object.keys(optionSets).join("\n"));
  process.exit(0);
}

const [nativeArg, tarvokJsArg, setName] = process.argv.slice(2);
const native = nativeArg && resolve(nativeArg);
const tarvokJs = tarvokJsArg && resolve(tarvokJsArg);
const set = optionSets[setName];
if (!native || !tarvokJs || !set) {
  console.error("usage: node same_program_test.mjs TARVOK TARVOK_JS SET | --list");
  process.exit(2);
}

function inputs() {
  const files = [];
  for (const top of ["fuzz/corpus", "fuzz/regressions"]) {
    for (const dir of readdirSync(join(source, top))) {
      if (setName === "cli" ? dir !== "cli" : dir === "cli") continue;
      const path = join(source, top, dir);
      if (!statSync(path).isDirectory()) continue;
      for (const name of readdirSync(path).sort()) {
        if (name.endsWith(".md")) continue;
        files.push(join(top, dir, name));
      }
    }
  }
  if (setName !== "cli") files.push("examples/tarvok_data.txt");
  return files;
}

// How deep the groups of `bytes` nest, counting "(" and ")".
function nesting(bytes) {
  let depth = 0;
  let deepest = 0;
  for (const b of bytes) {
    if (b === 0x28 && ++depth > deepest) deepest = depth;
    if (b === 0x29 && depth > 0) --depth;
  }
  return deepest;
}

// The command lines and standard input for one input file: a list of
// runs, empty when the file is left out.
function casesOf(bytes) {
  const withOperand = (args) => (set.operand ? [...args, set.operand] : args);
  if (set.variants) {
    if (nesting(bytes) <= set.deeperThan) return [];
    return set.variants.map((args) => ({ args: withOperand(args), input: bytes }));
  }
  if (set.args) return [{ args: withOperand(set.args), input: bytes }];
  // A cli corpus file: its lines are the arguments, after "--" none; the
  // tree read, where one is, is a small one.
  // An argument holding a NUL byte cannot be given to a program: such
  // a file is left out (and counted).
  const text = Buffer.from(bytes).toString("utf8");
  if (text.includes("\0")) return [];
  const args = text.split("\n").filter((a, i, all) => i < all.length - 1 || a !== "");
  return [{ args, input: Buffer.from("((3,12,8),(2,4,6),(14,5,2))\n") }];
}

// The native program in a directory of its own, holding the input as
// tarvok_data.txt, as the WebAssembly build's does.
const scratch = mkdtempSync(join(tmpdir(), "tarvok-wasm-"));
function runNative(args, input, worker) {
  const dir = join(scratch, String(worker));
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, "tarvok_data.txt"), input);
  return new Promise((done) => {
    // The page is a UTF-8 terminal: the messages show the characters.
    const child = spawn(native, args, { cwd: dir, env: { LC_ALL: "C.UTF-8" } });
    const out = [];
    const err = [];
    child.stdout.on("data", (d) => out.push(d));
    child.stderr.on("data", (d) => err.push(d));
    child.stdin.on("error", () => {});
    child.stdin.end(input);
    child.on("error", (e) => done({ status: -1, stdout: Buffer.from(String(e)), stderr: Buffer.alloc(0) }));
    child.on("close", (status, signal) => done({
      status: signal ? 128 : status,
      stdout: Buffer.concat(out),
      stderr: Buffer.concat(err),
    }));
  });
}

const factory = require(tarvokJs);
const { makeTarvok } = require(join(source, "playground/runner.js"));
const wasm = makeTarvok(factory);

function show(bytes) {
  const text = Buffer.from(bytes).toString("utf8");
  return JSON.stringify(text.length > 300 ? text.slice(0, 300) + "..." : text);
}

// Three native runs at a time go on while the WebAssembly build runs the
// same three (it holds the thread it runs on); each is compared and let go.
const all = inputs().map((file) => ({ file, runs: casesOf(readFileSync(join(source, file))) }));
const cases = all.flatMap((c) => c.runs.map((run) => ({ file: c.file, ...run })));
const left = all.filter((c) => c.runs.length === 0).length;
let runs = 0;
const differences = [];
function compare({ file, args }, a, b) {
  ++runs;
  for (const what of ["status", "stdout", "stderr"]) {
    const same = what === "status" ? a.status === b.status
      : Buffer.compare(a[what], Buffer.from(b[what].buffer, b[what].byteOffset, b[what].length)) === 0;
    if (!same) {
      differences.push(`${file} ${JSON.stringify(args)}: ${what} differs:\n` +
        `  native: ${what === "status" ? a.status : show(a[what])}\n` +
        `  wasm:   ${what === "status" ? b.status : show(b[what])}`);
      return;
    }
  }
}
try {
  for (let i = 0; i < cases.length; i += 3) {
    const chunk = cases.slice(i, i + 3);
    const natives = Promise.all(chunk.map((c, k) => runNative(c.args, c.input, k)));
    const wasms = [];
    for (const c of chunk) {
      wasms.push(await wasm.runBytes(c.args, c.input));
      await new Promise((r) => setImmediate(r));
    }
    (await natives).forEach((a, k) => compare(chunk[k], a, wasms[k]));
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
const why = set.variants ? `nested ${set.deeperThan} deep or less` : "a NUL in an argument";
console.log(`${setName}: ${runs} runs, ${differences.length} differences` +
            (left ? ` (${left} inputs left out: ${why})` : ""));
for (const d of differences.slice(0, 20)) console.log(d);
process.exit(differences.length === 0 && runs > 0 ? 0 : 1);
