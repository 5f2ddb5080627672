// What a page of tarvok --html must show, worked out from the tree text and
// the events of --trace --json alone, and what a page does show, read
// from its document. Both describe each drawn position the same way, in
// text order, so that one deepEqual compares them.

// A path as a key: "" for the root, "2.1" for the first child of move 2.
export function pathKey(path) {
  return path.join(".");
}

// readTree()
//
// The tree of a plainly written tree text, such as "((3,5),(2,9))": each
// position { children } or { value }; an empty group has no children and
// its level's start value.
export function readTree(text) {
  let at = 0;
  const group = (level) => {
    ++at;  // "("
    const children = [];
    while (text[at] !== ")") {
      if (text[at] === ",") {
        ++at;
      } else if (text[at] === "(") {
        children.push(group(level + 1));
      } else {
        const digits = /^-?\d+/.exec(text.slice(at))[0];
        at += digits.length;
        children.push({ value: Number(digits) });
      }
    }
    ++at;  // ")"
    return children.length ? { children }
                           : { value: level % 2 === 0 ? -2147483648 : 2147483647 };
  };
  return group(0);
}

const bottom = -2147483648;
const top = 2147483647;
// The window as the drawing shows it, its two lines joined by ", ", with
// infinity spelt as the trace spells it.
const end = (v) => (v === bottom ? "-inf" : v === top ? "+inf" : String(v));
const drawnWindow = (a, b) => "\u03b1 " + end(a) + ", \u03b2 " + end(b);
const label = (value, bound) =>
    (bound === "upper" ? "\u2264 " : bound === "lower" ? "\u2265 " : "") + value;

// expectedStates()
//
// Every drawn position of `tree` (to `depth` levels, all if negative), with
// a folded box after each position with children on the last drawn level,
// as the page must show it after `events`: its state ("none", "open",
// "done", "pruned"), value text and window text. `end` says the events are
// all of them, where the line of play shows.
export function expectedStates(tree, events, depth) {
  const entered = new Set(), window = new Map(), left = new Map();
  const cutValue = new Map(), sofar = new Map(), pruned = [];
  const player = new Map();
  for (const e of events) {
    const key = pathKey(e.path);
    const parentKey = pathKey(e.path.slice(0, -1));
    if (e.event === "enter") {
      entered.add(key);
      player.set(key, e.player);
      window.set(key, [e.alpha, e.beta]);
      if (e.path.length) window.set(parentKey, [e.alpha, e.beta]);
    } else if (e.event === "cut") {
      window.set(key, [e.alpha, e.beta]);
      cutValue.set(key, e.value);
      for (const p of e.skipped) pruned.push(pathKey(p));
    } else {
      window.set(key, [e.alpha, e.beta]);
      left.set(key, label(e.value, e.bound));
      if (e.path.length && !left.has(parentKey)) {
        const was = sofar.get(parentKey);
        const max = player.get(parentKey) === "max";
        if (was === undefined || (max ? e.value > was : e.value < was)) {
          sofar.set(parentKey, e.value);
        }
      }
    }
  }
  const prunedSet = new Set(pruned);
  const isPruned = (key) => {
    for (let at = key; at; at = at.slice(0, Math.max(0, at.lastIndexOf(".")))) {
      if (prunedSet.has(at)) return true;
    }
    return false;
  };
  const out = [];
  const walk = (position, path) => {
    const key = pathKey(path);
    const kids = position.children ?? [];
    const kind = kids.length === 0 ? "leaf" : path.length % 2 === 0 ? "max" : "min";
    const state = isPruned(key) ? "pruned" : left.has(key) ? "done"
                : entered.has(key) ? "open" : "none";
    let value = "";
    if (kind === "leaf") value = String(position.value);
    else if (left.has(key)) value = left.get(key);
    else if (cutValue.has(key)) value = String(cutValue.get(key));
    else if (sofar.has(key)) value = String(sofar.get(key));
    const w = state === "open" || state === "done"
                  ? drawnWindow(...window.get(key)) : "";
    out.push({ path: key, kind, state, value, window: w });
    if (!kids.length) return;
    if (path.length === depth) {
      out.push({ path: "box:" + key, kind: "folded",
                 state: state === "pruned" ? "pruned" : "none",
                 value: left.has(key) ? left.get(key) : "",
                 window: String(size(position) - 1) });
      return;
    }
    kids.forEach((child, i) => walk(child, [...path, i + 1]));
  };
  walk(tree, []);
  return out;
}

function size(position) {
  return 1 + (position.children ?? []).reduce((n, c) => n + size(c), 0);
}

// snapshot()
//
// What the page in the puppeteer tab `page` shows: the counter, the
// current line, the trace so far, the highlighted positions, every drawn
// position as expectedStates describes it (a box's count in place of its
// window), the positions on the line of play, the roots of the pruned
// subtrees, and the figures of the result when it shows.
export async function snapshot(page) {
  return page.evaluate(() => {
    const paths = [];
    const positions = [], highlighted = [], onLine = [], prunedRoots = [];
    const groups = document.querySelectorAll(".positions > .pos");
    groups.forEach((g, i) => {
      const parent = Number(g.dataset.parent);
      const kind = ["max", "min", "leaf", "folded"].find((k) => g.classList.contains(k));
      const path = parent < 0 ? "" : kind === "folded" ? "box:" + paths[parent]
                 : (paths[parent] ? paths[parent] + "." : "") + g.dataset.move;
      paths.push(path);
      const state = ["open", "done", "pruned"].find((s) => g.classList.contains(s)) ?? "none";
      const text = (selector) => {
        const el = g.querySelector(selector);
        if (el && el.children.length) {
          const lines = Array.from(el.children, (t) => t.textContent);
          return lines.every((t) => t === "") ? "" : lines.join(", ");
        }
        return el ? el.textContent : "";
      };
      positions.push({
        path, kind, state, value: text(".value"),
        window: kind === "folded" ? text(".count") : text(".window"),
      });
      if (g.classList.contains("current")) highlighted.push(path);
      if (kind !== "folded") {
        if (g.classList.contains("on-line")) onLine.push(path);
        if (state === "pruned" &&
            !groups[parent].classList.contains("pruned")) prunedRoots.push(path);
      }
      void i;
    });
    const figures = {};
    if (!document.getElementById("result").hidden) {
      for (const dd of document.querySelectorAll("#figures dd")) {
        figures[dd.dataset.figure] = dd.textContent;
      }
    }
    const lines = Array.from(document.querySelectorAll("#lines li:not(.chunk)"),
                            (li) => li.textContent);
    return {
      counter: document.getElementById("counter").textContent,
      current: document.getElementById("current").textContent,
      lines, lineCount: lines.length, lastLine: lines[lines.length - 1],
      highlighted, positions, onLine, prunedRoots, figures,
      onLineEdges: document.querySelectorAll(".edge.on-line").length,
    };
  });
}

// glance()
//
// The parts of snapshot that change at every step: the counter, the
// current line, the number of lines and the last, the highlighted
// positions; quick on a page of thousands of positions.
export async function glance(page) {
  return page.evaluate(() => {
    const highlighted = [];
    for (const g of document.querySelectorAll(".positions > .pos.current")) {
      const moves = [];
      for (let at = g; Number(at.dataset.parent) >= 0;
           at = document.getElementById("p" + at.dataset.parent)) {
        moves.push(at.dataset.move);
      }
      highlighted.push(moves.reverse().join("."));
    }
    // The lines are in chunks of their own.
    const list = document.querySelectorAll("#lines li:not(.chunk)");
    return {
      counter: document.getElementById("counter").textContent,
      current: document.getElementById("current").textContent,
      lineCount: list.length,
      lastLine: list.length ? list[list.length - 1].textContent : undefined,
      highlighted,
    };
  });
}
