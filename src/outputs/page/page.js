// The page tarvok --html writes: draws the tree its data block holds and
// steps through the search's events. Everything the search found comes
// from the data; the script only lays the tree out and shows it.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("tarvok-data").textContent);
  const bottom = -2147483648;
  const top = 2147483647;
  const kinds = ["max", "min", "leaf", "folded"];
  const bounds = ["exact", "upper", "lower"];

  // --- The positions and the events, from the data's log. --------------
  const parent = [], kind = [], given = [], onLine = [], names = [];
  const move = [], depth = [], kids = [], events = [];
  for (const entry of data.log) {
    if (entry[0] !== 3) {
      events.push(entry);
      continue;
    }
    const id = parent.length;
    const p = entry[1];
    parent.push(p);
    kind.push(entry[2] & 3);
    onLine.push((entry[2] & 4) !== 0);
    given.push(entry[3]);
    names.push(entry.length > 4 ? entry[4] : "");
    kids.push([]);
    depth.push(p < 0 ? 0 : depth[p] + 1);
    if (p >= 0 && (entry[2] & 3) !== 3) {
      kids[p].push(id);
      move.push(kids[p].length);
    } else {
      move.push(0);
    }
  }
  const count = parent.length;
  const steps = events.length;
  // The last id of each subtree: a subtree's ids run on from its root's.
  const last = new Int32Array(count);
  for (let i = count - 1; i >= 0; --i) {
    const k = kids[i];
    last[i] = Math.max(i, k.length ? last[k[k.length - 1]] : i);
    if (kind[i] === 3) last[parent[i]] = Math.max(last[parent[i]], i);
  }
  const boxOf = new Int32Array(count).fill(-1);
  for (let i = 0; i < count; ++i) if (kind[i] === 3) boxOf[parent[i]] = i;

  // --- Paths and the trace's lines, as tarvok --trace writes them. -----
  const pathCache = new Map();
  // The moves from the root to `id`, joined by "."; "" for the root.
  function path(id) {
    let text = pathCache.get(id);
    if (text !== undefined) return text;
    const moves = [];
    let at = id;
    while (at > 0 && !pathCache.has(at)) {
      moves.push(move[at]);
      at = parent[at];
    }
    moves.reverse();
    const before = at > 0 ? pathCache.get(at) : "";
    text = before + (before && moves.length ? "." : "") + moves.join(".");
    pathCache.set(id, text);
    return text;
  }
  // The name of the position numbered `n` in breadth-first order: A, ...,
  // Z, AA, ... (names.h).
  function letters(n) {
    let text = "";
    for (n += 1; n > 0; n = Math.floor(n / 26)) {
      n -= 1;
      text = String.fromCharCode(65 + n % 26) + text;
    }
    return text;
  }
  function end(v) {
    return v === bottom ? "-inf" : v === top ? "+inf" : String(v);
  }
  function windowText(a, b) {
    return "[" + end(a) + ", " + end(b) + "]";
  }
  // The same, shorter, for the drawing.
  function drawnWindow(a, b) {
    return "[" + (a === bottom ? "-\u221e" : a) + ", " +
           (b === top ? "+\u221e" : b) + "]";
  }
  function labelText(value, bound) {
    return (bound === 1 ? "\u2264 " : bound === 2 ? "\u2265 " : "") + value;
  }
  // A line's indentation, event, path and name.
  function start(event, id) {
    const d = depth[id];
    const leftOut = d ? Math.floor((d - 1) / 16) * 16 : 0;
    return (leftOut ? "[" + leftOut + "] " : "") + "  ".repeat(d - leftOut) +
           event + (d ? path(id) : "root") + (names[id] ? " " + names[id] : "");
  }
  // The trace line of event `e`.
  function traceLine(e) {
    const id = e[1];
    if (e[0] === 0) {
      return start("enter ", id) + ": " + kinds[kind[id]] + " " +
             windowText(e[2], e[3]);
    }
    if (e[0] === 1) {
      const own = depth[id] ? path(id) + "." : "";
      const skipped = [];
      for (let m = e[5]; m <= e[6]; ++m) {
        skipped.push(own + m + (e.length > 7 ? " " + letters(e[7] + m - e[5])
                                              : ""));
      }
      return start("cut ", id) + ": " + e[2] + " " +
             (kind[id] === 0 ? "\u2265 beta " + end(e[4])
                             : "\u2264 alpha " + end(e[3])) +
             ", skips " + skipped.join(", ");
    }
    return start("leave ", id) + ": " + labelText(e[2], e[3]) + " " +
           windowText(e[4], e[5]);
  }

  // --- Layout: leaves in list order, each position over its children. ---
  const unit = 64, gap = 100;
  const x = new Float64Array(count), y = new Float64Array(count);
  let slot = 0;
  for (let i = 0; i < count; ++i) {
    y[i] = depth[i] * gap;
    if (kids[i].length === 0 && boxOf[i] < 0) x[i] = unit * slot++;
  }
  for (let i = count - 1; i >= 0; --i) {
    const k = kids[i];
    if (k.length) x[i] = (x[k[0]] + x[k[k.length - 1]]) / 2;
    else if (boxOf[i] >= 0) x[i] = x[boxOf[i]];
  }
  let height = 0;
  for (let i = 0; i < count; ++i) height = Math.max(height, y[i]);

  // --- The drawing. ------------------------------------------------------
  // Each shape from its position, in absolute coordinates: a transform on
  // every position would make the browser lay out and paint each apart.
  const shapes = [
    (x, y) => "M" + x + "," + (y - 20) + "l23,36h-46Z",
    (x, y) => "M" + x + "," + (y + 20) + "l23,-36h-46Z",
    (x, y) => "M" + (x - 18) + "," + (y - 14) + "h36v28h-36Z",
    (x, y) => "M" + (x - 26) + "," + (y - 20) + "h52v40h-52Z"];
  const valueY = [5, -5, 0, -10];
  const esc = (s) => String(s).replace(/[&<>"]/g,
      (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;"})[c]);
  const parts = [], edgeParts = [];
  for (let i = 0; i < count; ++i) {
    const k = kind[i], px = x[i], py = y[i];
    const at = (dx, dy) => '" x="' + (px + dx) + '" y="' + (py + dy) + '">';
    parts.push('<g class="pos ' + kinds[k] + '" id="p' + i +
        '" data-parent="' + parent[i] + '" data-move="' + move[i] + '">' +
        '<path class="shape" d="' + shapes[k](px, py) + '"></path>' +
        '<text class="value' + at(0, valueY[k]) + "</text>" +
        (k === 3 ? '<text class="count' + at(0, 4) + given[i] + "</text>" +
                   '<text class="count' + at(0, 14) +
                   (given[i] === 1 ? "position" : "positions") + "</text>"
                 : '<text class="window' + at(0, 32) + "</text>") +
        (names[i] ? '<text class="name' + at(-24, -22) + esc(names[i]) +
                    "</text>" : "") + "</g>");
    if (i > 0) {
      const p = parent[i];
      edgeParts.push('<path class="edge" id="e' + i + '" d="M' + x[p] + "," +
                     (y[p] + 18) + "L" + px + "," + (py - 18) + '"></path>');
    }
  }
  const layerSize = 256;
  // The positions go in layers of their own over the edges, a few hundred
  // a layer: a step changes a position or two, and the browser paints
  // again only the layers that changed.
  const edgesEl = document.getElementById("edges");
  edgesEl.innerHTML = edgeParts.join("");
  const board = document.getElementById("board");
  const views = [document.getElementById("view")];
  for (let from = 0; from < count; from += layerSize) {
    const layer = document.createElementNS(edgesEl.namespaceURI, "svg");
    layer.setAttribute("class", "layer");
    layer.setAttribute("aria-hidden", "true");
    layer.innerHTML = '<g class="view"><g class="positions">' +
                      parts.slice(from, from + layerSize).join("") + "</g></g>";
    board.insertBefore(layer, document.getElementById("zoom"));
    views.push(layer.firstChild);
  }
  const posEl = Array.from(document.querySelectorAll(".positions > .pos"));
  const edgeEl = [null].concat(Array.from(edgesEl.children));
  const valueEl = posEl.map((g) => g.querySelector(".value"));
  const windowEl = posEl.map((g) => g.querySelector(".window"));
  document.getElementById("tree-label").textContent =
      "The game tree, " + count + " drawn " +
      (count === 1 ? "position" : "positions");

  // --- The state after `n` steps, replayed from the events. -------------
  const state = new Uint8Array(count);  // 0 not reached, 1 open, 2 left, 3 pruned
  const alpha = new Int32Array(count), beta = new Int32Array(count);
  const value = new Int32Array(count), known = new Uint8Array(count);
  const bound = new Int8Array(count);
  function replay(n) {
    state.fill(0);
    known.fill(0);
    bound.fill(-1);
    alpha.fill(0);
    beta.fill(0);
    value.fill(0);
    for (let s = 0; s < n; ++s) {
      const e = events[s];
      const id = e[1];
      const p = parent[id];
      if (e[0] === 0) {
        state[id] = 1;
        alpha[id] = e[2];
        beta[id] = e[3];
        // A child enters with its parent's window as it stands.
        if (p >= 0) {
          alpha[p] = e[2];
          beta[p] = e[3];
        }
      } else if (e[0] === 1) {
        value[id] = e[2];
        known[id] = 1;
        alpha[id] = e[3];
        beta[id] = e[4];
        for (const c of kids[id]) {
          if (move[c] >= e[5] && move[c] <= e[6]) state.fill(3, c, last[c] + 1);
        }
      } else {
        state[id] = 2;
        value[id] = e[2];
        known[id] = 1;
        bound[id] = e[3];
        alpha[id] = e[4];
        beta[id] = e[5];
        // The value so far of the parent: the best of its children's.
        if (p >= 0 && state[p] === 1) {
          const better = kind[p] === 0 ? e[2] > value[p] : e[2] < value[p];
          if (!known[p] || better) value[p] = e[2];
          known[p] = 1;
        }
      }
    }
  }

  // The state last drawn: a position is drawn again only when its own
  // state, or its parent's for a box, has changed, or it is or was the
  // current one, or it is on the line of play as the last step comes or
  // goes.
  const was = {state: new Uint8Array(count), alpha: new Int32Array(count),
               beta: new Int32Array(count), value: new Int32Array(count),
               known: new Uint8Array(count), bound: new Int8Array(count),
               current: -1, end: false, drawn: false};
  const differs = (j) => state[j] !== was.state[j] || alpha[j] !== was.alpha[j] ||
      beta[j] !== was.beta[j] || value[j] !== was.value[j] ||
      known[j] !== was.known[j] || bound[j] !== was.bound[j];
  // What each position shows, kept to touch only what changes.
  const shownClass = new Array(count).fill("");
  const shownValue = new Array(count).fill(null);
  const shownWindow = new Array(count).fill(null);
  const shownEdge = new Array(count).fill("");
  function render(n) {
    replay(n);
    const current = n > 0 ? events[n - 1][1] : -1;
    const end = n === steps;
    for (let i = 0; i < count; ++i) {
      const k = kind[i];
      if (was.drawn && i !== current && i !== was.current && !differs(i) &&
          !(k === 3 && differs(parent[i])) && !(end !== was.end && onLine[i])) {
        continue;
      }
      const st = k === 3 ? (state[parent[i]] === 3 ? 3 : 0) : state[i];
      let cls = "pos " + kinds[k] + ["", " open", " done", " pruned"][st];
      if (i === current) cls += " current";
      if (end && onLine[i]) cls += " on-line";
      if (cls !== shownClass[i]) {
        posEl[i].setAttribute("class", cls);
        shownClass[i] = cls;
      }
      let v = "";
      if (k === 2) v = String(given[i]);
      else if (k === 3) {
        const p = parent[i];
        if (state[p] === 2) v = "= " + labelText(value[p], bound[p]);
      } else if (known[i]) {
        v = state[i] === 2 ? labelText(value[i], bound[i]) : String(value[i]);
      }
      if (v !== shownValue[i]) {
        valueEl[i].textContent = v;
        valueEl[i].setAttribute("class", k === 2 && st !== 2 ? "value given"
                                                             : "value");
        shownValue[i] = v;
      }
      if (windowEl[i]) {
        const w = st === 1 || st === 2 ? drawnWindow(alpha[i], beta[i]) : "";
        if (w !== shownWindow[i]) {
          windowEl[i].textContent = w;
          shownWindow[i] = w;
        }
      }
      if (i > 0) {
        const pruned = k === 3 ? st === 3 : state[i] === 3;
        const ec = "edge" + (pruned ? " pruned" : "") +
                   (end && onLine[i] ? " on-line" : "");
        if (ec !== shownEdge[i]) {
          edgeEl[i].setAttribute("class", ec);
          shownEdge[i] = ec;
        }
      }
    }
    for (const key of ["state", "alpha", "beta", "value", "known", "bound"]) {
      was[key].set({state, alpha, beta, value, known, bound}[key]);
    }
    was.current = current;
    was.end = end;
    was.drawn = true;
    return current;
  }

  // --- The trace so far, the counter and the result. ---------------------
  const linesEl = document.getElementById("lines");
  const currentEl = document.getElementById("current");
  const counterEl = document.getElementById("counter");
  const resultEl = document.getElementById("result");
  let linesShown = 0;
  function showLines(n) {
    if (n < linesShown / 2) {
      linesEl.textContent = "";
      linesShown = 0;
    }
    while (linesShown > n) {
      linesEl.lastChild.remove();
      --linesShown;
    }
    if (linesShown < n) {
      const more = document.createDocumentFragment();
      for (; linesShown < n; ++linesShown) {
        const li = document.createElement("li");
        li.textContent = traceLine(events[linesShown]);
        more.appendChild(li);
      }
      linesEl.appendChild(more);
    }
    linesEl.scrollTop = linesEl.scrollHeight;
  }
  function fillResult() {
    const r = data.result;
    const rows = [
      ["value", r.value],
      [r.best_moves.length === 1 ? "best move" : "best moves",
       r.best_moves.length ? r.best_moves.join(", ") +
           (r.best_count > r.best_moves.length
                ? " and " + (r.best_count - r.best_moves.length) + " more"
                : "")
                           : "none"],
      ["line of play", r.line.length ? r.line.map((s) => s[0] + " (" + s[1] +
                                                          ")").join(", ")
                                     : "none"],
      ["size", r.positions + " positions, " + r.leaves +
               " without children, height " + r.height],
      ["alpha-beta", "visits " + r.visited + " of " + r.positions +
                     " positions and " + r.leaves_visited + " of " + r.leaves +
                     " without children; prunes " + r.pruned +
                     (r.pruned === 1 ? " subtree" : " subtrees")],
    ];
    const dl = document.getElementById("figures");
    for (const [term, text] of rows) {
      const dt = document.createElement("dt");
      const dd = document.createElement("dd");
      dt.textContent = term;
      dd.textContent = text;
      dd.dataset.figure = term;
      dl.append(dt, dd);
    }
  }
  fillResult();

  const fold = document.getElementById("fold");
  if (data.depth >= 0) {
    fold.hidden = false;
    fold.textContent = data.auto
        ? "This tree has " + data.result.positions + " positions, too many to read " +
          "on a screen: the page draws the " + data.depth + " levels below " +
          "the root and folds what lies deeper into boxes that count it. " +
          "tarvok --html=DEPTH draws DEPTH levels."
        : "The positions more than " + data.depth + " levels below the root " +
          "are folded into boxes that count them.";
  }

  // --- Pan and zoom. -----------------------------------------------------
  const svg = document.getElementById("tree");
  let zoom = {k: 1, x: 0, y: 0};
  function applyZoom() {
    const t = "translate(" + zoom.x + "," + zoom.y + ") scale(" + zoom.k + ")";
    for (const view of views) view.setAttribute("transform", t);
  }
  function zoomAt(factor, px, py) {
    const k = Math.min(4, Math.max(0.02, zoom.k * factor));
    zoom.x = px - (px - zoom.x) * k / zoom.k;
    zoom.y = py - (py - zoom.y) * k / zoom.k;
    zoom.k = k;
    applyZoom();
  }
  function fit() {
    const w = svg.clientWidth || 800, h = svg.clientHeight || 600;
    const minX = x.reduce((a, b) => Math.min(a, b), 0) - unit;
    const maxX = x.reduce((a, b) => Math.max(a, b), 0) + unit;
    const k = Math.min(1.6, w / (maxX - minX), h / (height + 2 * gap));
    zoom = {k: Math.max(k, 0.02), x: 0, y: 0};
    zoom.x = (w - (maxX + minX) * zoom.k) / 2;
    zoom.y = 50 * zoom.k + Math.max(0, (h - (height + 2 * gap) * zoom.k) / 2);
    applyZoom();
  }
  // Brings position `id` into view if it has left it.
  function follow(id) {
    if (id < 0) return;
    const w = svg.clientWidth, h = svg.clientHeight;
    const sx = x[id] * zoom.k + zoom.x, sy = y[id] * zoom.k + zoom.y;
    if (sx > 40 && sx < w - 40 && sy > 40 && sy < h - 40) return;
    zoom.x = w / 2 - x[id] * zoom.k;
    zoom.y = h / 3 - y[id] * zoom.k;
    applyZoom();
  }
  const pointers = new Map();
  let pinch = null;
  svg.addEventListener("pointerdown", (ev) => {
    svg.setPointerCapture(ev.pointerId);
    pointers.set(ev.pointerId, {x: ev.offsetX, y: ev.offsetY});
    svg.classList.add("dragging");
  });
  svg.addEventListener("pointermove", (ev) => {
    const was = pointers.get(ev.pointerId);
    if (!was) return;
    const now = {x: ev.offsetX, y: ev.offsetY};
    pointers.set(ev.pointerId, now);
    if (pointers.size === 1) {
      zoom.x += now.x - was.x;
      zoom.y += now.y - was.y;
      applyZoom();
    } else if (pointers.size === 2) {
      const [a, b] = Array.from(pointers.values());
      const d = Math.hypot(a.x - b.x, a.y - b.y);
      if (pinch) zoomAt(d / pinch, (a.x + b.x) / 2, (a.y + b.y) / 2);
      pinch = d;
    }
  });
  const release = (ev) => {
    pointers.delete(ev.pointerId);
    pinch = null;
    if (!pointers.size) svg.classList.remove("dragging");
  };
  svg.addEventListener("pointerup", release);
  svg.addEventListener("pointercancel", release);
  svg.addEventListener("wheel", (ev) => {
    ev.preventDefault();
    zoomAt(Math.exp(-ev.deltaY * 0.0015), ev.offsetX, ev.offsetY);
  }, {passive: false});
  const centre = () => [svg.clientWidth / 2, svg.clientHeight / 2];
  document.getElementById("zoom-in").addEventListener(
      "click", () => zoomAt(1.25, ...centre()));
  document.getElementById("zoom-out").addEventListener(
      "click", () => zoomAt(0.8, ...centre()));
  document.getElementById("zoom-fit").addEventListener("click", fit);

  // --- Stepping. ---------------------------------------------------------
  let step = -1;
  function go(n, keepHash) {
    n = Math.max(0, Math.min(steps, n));
    if (n === step) return;
    step = n;
    const current = render(n);
    showLines(n);
    counterEl.textContent = "step " + n + " of " + steps;
    currentEl.textContent = n === 0 ? "Before the search: step 0 of " + steps
                                    : traceLine(events[n - 1]).trimStart();
    resultEl.hidden = n !== steps;
    linesEl.scrollTop = linesEl.scrollHeight;
    if (n === steps) stop();
    follow(current);
    if (!keepHash) {
      const hash = "#step=" + n;
      try {
        history.replaceState(null, "", hash);
      } catch (e) {
        location.hash = hash;
      }
    }
  }
  function stepOfHash() {
    const m = /^#step=(\d+)$/.exec(location.hash);
    return m ? Number(m[1]) : null;
  }

  const playButton = document.getElementById("play");
  const speed = document.getElementById("speed");
  let timer = null;
  function stop() {
    if (timer === null) return;
    clearInterval(timer);
    timer = null;
    playButton.textContent = "play";
    playButton.setAttribute("aria-label", "Play");
  }
  function play() {
    if (timer !== null) return stop();
    if (step === steps) go(0);
    playButton.textContent = "pause";
    playButton.setAttribute("aria-label", "Pause");
    timer = setInterval(() => go(step + 1), 1000 / Number(speed.value));
  }
  speed.addEventListener("change", () => {
    if (timer !== null) {
      stop();
      play();
    }
  });
  const buttons = {
    first: () => go(0), back: () => go(step - 1), forward: () => go(step + 1),
    last: () => go(steps), play: play,
  };
  for (const [name, action] of Object.entries(buttons)) {
    document.getElementById(name).addEventListener("click", action);
  }
  document.addEventListener("keydown", (ev) => {
    const on = ev.target;
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    if (on instanceof HTMLSelectElement || on instanceof HTMLInputElement) return;
    const act = {
      ArrowRight: () => go(step + 1), ArrowLeft: () => go(step - 1),
      Home: () => go(0), End: () => go(steps),
      "+": () => zoomAt(1.25, ...centre()), "=": () => zoomAt(1.25, ...centre()),
      "-": () => zoomAt(0.8, ...centre()), "0": fit,
    }[ev.key];
    if (ev.key === " " && !(on instanceof HTMLButtonElement)) {
      ev.preventDefault();
      play();
      return;
    }
    if (!act) return;
    ev.preventDefault();
    act();
  });
  window.addEventListener("hashchange", () => {
    const n = stepOfHash();
    if (n !== null) go(n, true);
  });

  fit();
  go(stepOfHash() ?? 0, true);
})();
