// The page tarvok --html writes: draws the tree its data block holds and
// steps through the search's events. Everything the search found comes
// from the data; the script only lays the tree out and shows it.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("tarvok-data").textContent);
  // --cut=strict cuts only when a value passes the bound, not when it
  // reaches it.
  const strictCut = data.cut === "strict";
  const bottom = -2147483648;
  const top = 2147483647;
  const kinds = ["max", "min", "leaf", "folded"];
  const bounds = ["exact", "upper", "lower"];
  // Under --order the search takes the children in another order: each
  // drawn position's entry ends with its move as written, and a cut lists
  // the moves it skips, in the order the search would have taken them.
  const ordered = typeof data.order === "string";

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
    // A name is a string; in another order a number, the move, may follow.
    names.push(typeof entry[4] === "string" ? entry[4] : "");
    kids.push([]);
    depth.push(p < 0 ? 0 : depth[p] + 1);
    if (p >= 0 && (entry[2] & 3) !== 3) {
      kids[p].push(id);
      move.push(ordered ? entry[entry.length - 1] : kids[p].length);
    } else {
      move.push(0);
    }
  }
  // Each child in its written place, whatever order the search met it in.
  if (ordered) for (const k of kids) k.sort((a, b) => move[a] - move[b]);
  const count = parent.length;
  const steps = events.length;
  // The last id of each subtree: a subtree's ids run on from its root's.
  const last = new Int32Array(count);
  for (let i = count - 1; i >= 0; --i) {
    let end = i;
    for (const c of kids[i]) end = Math.max(end, last[c]);
    last[i] = end;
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
  // The moves cut event `e` skips, in the order the search would have
  // taken them, and whether it skips move `m`.
  function skippedMoves(e) {
    if (ordered) return e[5];
    const moves = [];
    for (let m = e[5]; m <= e[6]; ++m) moves.push(m);
    return moves;
  }
  function skips(e, m) {
    return ordered ? e[5].includes(m) : m >= e[5] && m <= e[6];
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
      skippedMoves(e).forEach((m, j) => {
        const name = e.length <= 7 ? "" : ordered ? letters(e[7][j])
                                                  : letters(e[7] + m - e[5]);
        skipped.push(own + m + (name ? " " + name : ""));
      });
      return start("cut ", id) + ": " + e[2] + " " +
             (kind[id] === 0 ? (strictCut ? "> beta " : "\u2265 beta ") + end(e[4])
                             : (strictCut ? "< alpha " : "\u2264 alpha ") + end(e[3])) +
             ", skips " + skipped.join(", ");
    }
    return start("leave ", id) + ": " + labelText(e[2], e[3]) + " " +
           windowText(e[4], e[5]);
  }

  // --- What each position may show, to size it. --------------------------
  // The widest value label and window a position shows at any step, in
  // characters.
  const labelChars = new Uint8Array(count), windowChars = new Uint8Array(count);
  const endChars = (v) => end(v).length;
  for (const e of events) {
    const id = e[1];
    let label = 0;
    if (e[0] === 0) {
      const w = 2 + Math.max(endChars(e[2]), endChars(e[3]));
      if (w > windowChars[id]) windowChars[id] = w;
      if (parent[id] >= 0 && w > windowChars[parent[id]]) windowChars[parent[id]] = w;
    } else if (e[0] === 1) {
      label = String(e[2]).length;
    } else {
      label = labelText(e[2], e[3]).length;
      const w = 2 + Math.max(endChars(e[4]), endChars(e[5]));
      if (w > windowChars[id]) windowChars[id] = w;
      // The value so far of the parent.
      const p = parent[id];
      if (p >= 0 && String(e[2]).length > labelChars[p]) labelChars[p] = String(e[2]).length;
    }
    if (label > labelChars[id]) labelChars[id] = label;
  }
  for (let i = 0; i < count; ++i) {
    if (kind[i] === 2) labelChars[i] = Math.max(labelChars[i], String(given[i]).length);
  }

  // --- Layout. -------------------------------------------------------------
  // Sizes in the drawing's units, which "fit" scales: the value, the name
  // and the window are drawn at valueSize, nameSize and windowSize, and
  // the page calls a scale readable when the smallest of them shows at 14
  // and 12 CSS pixels.
  const valueSize = 17, nameSize = 16, windowSize = 14, countSize = 13;
  const readable = Math.max(14 / nameSize, 12 / windowSize);
  const digit = 0.62 * valueSize, mono = 0.61 * windowSize, nameChar = 0.6 * nameSize;
  const gap = 84;    // between levels
  const sep = 6;     // between neighbours on a level
  // Above and below the centre of each kind of shape: where edges meet it.
  const rise = [26, 20, 18, 26], fall = [20, 26, 18, 26];
  const windowH = 2 * windowSize + 6;
  const half = new Float64Array(count);   // half the shape's width
  const leftExt = new Float64Array(count), rightExt = new Float64Array(count);
  const below = new Float64Array(count);  // a leaf's window under it
  const nameW = (i) => names[i] ? names[i].length * nameChar + 4 : 0;
  const windowW = (i) => windowChars[i] ? windowChars[i] * mono + 8 : 0;
  for (let i = 0; i < count; ++i) {
    const k = kind[i];
    const text = labelChars[i] * digit;
    if (k === 3) {
      half[i] = Math.max(30, text / 2 + 8,
                         (String(given[i]).length + 10) * countSize * 0.62 / 2 + 8);
    } else if (k === 2) {
      half[i] = Math.max(18, text / 2 + 7);
    } else {
      half[i] = Math.max(24, (text / 2 + 3) / 0.72);
    }
    leftExt[i] = half[i] + nameW(i);
    rightExt[i] = half[i];
    if (k === 2) {
      below[i] = windowW(i) / 2;
      rightExt[i] = Math.max(rightExt[i], below[i]);
      leftExt[i] = Math.max(leftExt[i], below[i]);
    } else if (k !== 3 && windowChars[i]) {
      rightExt[i] += windowW(i) + 4;
    }
  }
  // Each subtree is laid out apart, with its contour: the leftmost and
  // rightmost extent on each of its levels, deepest first so that a parent
  // adds its own level at the end, kept as stored + base. Children are
  // placed left to right as close as their contours allow, and the parent
  // over the middle of its first and last.
  const relX = new Float64Array(count);
  const contour = new Array(count);
  const layoutKids = (i) => kids[i].length ? kids[i] : boxOf[i] >= 0 ? [boxOf[i]] : [];
  for (let i = count - 1; i >= 0; --i) {
    const k = layoutKids(i);
    let acc;
    if (k.length === 0) {
      acc = below[i] ? {L: [-below[i]], R: [below[i]], base: 0} : {L: [], R: [], base: 0};
    } else {
      acc = contour[k[0]];
      contour[k[0]] = null;
      relX[k[0]] = 0;
      for (let j = 1; j < k.length; ++j) {
        const c = contour[k[j]];
        contour[k[j]] = null;
        const la = acc.L.length, lc = c.L.length;
        let d = 0;
        for (let r = 0; r < la && r < lc; ++r) {
          d = Math.max(d, acc.R[la - 1 - r] + acc.base - (c.L[lc - 1 - r] + c.base) + sep);
        }
        relX[k[j]] = d;
        if (lc <= la) {
          for (let r = 0; r < lc; ++r) acc.R[la - 1 - r] = c.R[lc - 1 - r] + c.base + d - acc.base;
        } else {
          const base = c.base + d;
          for (let r = 0; r < la; ++r) c.L[lc - 1 - r] = acc.L[la - 1 - r] + acc.base - base;
          acc = {L: c.L, R: c.R, base};
        }
      }
      const middle = relX[k[k.length - 1]] / 2;
      for (const c of k) relX[c] -= middle;
      acc.base -= middle;
    }
    acc.L.push(-leftExt[i] - acc.base);
    acc.R.push(rightExt[i] - acc.base);
    contour[i] = acc;
  }
  const x = new Float64Array(count), y = new Float64Array(count);
  let minX = 0, maxX = 0, height = 0;
  for (let i = 0; i < count; ++i) {
    x[i] = parent[i] < 0 ? 0 : x[parent[i]] + relX[i];
    y[i] = depth[i] * gap;
    minX = Math.min(minX, x[i] - leftExt[i]);
    maxX = Math.max(maxX, x[i] + rightExt[i]);
    height = Math.max(height, y[i] + fall[kind[i]] + (below[i] ? windowH + 6 : 0));
  }
  contour.length = 0;
  const margin = 6;
  const bounds_ = {x: minX - margin, y: -rise[kind[0]] - margin,
                   w: maxX - minX + 2 * margin, h: height + rise[kind[0]] + 2 * margin};

  // --- The drawing. ------------------------------------------------------
  // Only the positions in and near the view are in the document (all of
  // them in a tree of up to fullLimit); each is made when it comes near
  // and dropped when it goes far. Far out, where they would be too small
  // to read, the positions are drawn as a few paths of marks instead.
  const fullLimit = 3000;
  const shapes = [
    (i) => "M" + x[i] + "," + (y[i] - 26) + "l" + half[i] + ",46h" + (-2 * half[i]) + "Z",
    (i) => "M" + x[i] + "," + (y[i] + 26) + "l" + half[i] + ",-46h" + (-2 * half[i]) + "Z",
    (i) => "M" + (x[i] - half[i]) + "," + (y[i] - 18) + "h" + 2 * half[i] + "v36h" + (-2 * half[i]) + "Z",
    (i) => "M" + (x[i] - half[i]) + "," + (y[i] - 26) + "h" + 2 * half[i] + "v52h" + (-2 * half[i]) + "Z"];
  const valueY = [8, -8, 0, -8];
  const esc = (s) => String(s).replace(/[&<>"]/g,
      (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;"})[c]);
  function positionMarkup(i) {
    const k = kind[i], px = x[i], py = y[i];
    const at = (dx, dy) => '" x="' + (px + dx) + '" y="' + (py + dy) + '">';
    let inner = '<path class="shape" d="' + shapes[k](i) + '"></path>' +
        '<text class="value' + at(0, valueY[k]) + "</text>";
    if (k === 3) {
      inner += '<text class="count-line' + at(0, 12) + '<tspan class="count">' + given[i] +
               '</tspan><tspan class="count-word"> ' +
               (given[i] === 1 ? "position" : "positions") + "</tspan></text>";
    } else if (windowChars[i]) {
      const w = windowW(i);
      const wx = k === 2 ? px - w / 2 : px + half[i] + 4;
      const wy = k === 2 ? py + 18 + 6 : py - windowH / 2;
      inner += '<g class="window-box"><rect x="' + wx + '" y="' + wy + '" width="' + w +
               '" height="' + windowH + '" rx="3"></rect><text class="window" x="' +
               (wx + 4) + '" y="' + (wy + 3 + windowSize / 2) + '"><tspan x="' + (wx + 4) +
               '"></tspan><tspan x="' + (wx + 4) + '" dy="' + (windowSize + 1) +
               '"></tspan></text></g>';
    } else {
      inner += '<text class="window"></text>';
    }
    if (names[i]) {
      inner += '<text class="name' + at(-half[i] - 2, k === 1 ? -8 : 6) + esc(names[i]) + "</text>";
    }
    return '<g class="pos ' + kinds[k] + '" id="p' + i + '" data-parent="' + parent[i] +
           '" data-move="' + move[i] + '">' + inner + "</g>";
  }
  function edgeD(i) {
    const p = parent[i];
    return "M" + x[p] + "," + (y[p] + fall[kind[p]]) + "L" + x[i] + "," + (y[i] - rise[kind[i]]);
  }
  const svg = document.getElementById("tree");
  // The size of the pane, kept: reading it at every step would have the
  // browser lay the page out at once.
  const svgSize = {w: svg.clientWidth, h: svg.clientHeight};
  new ResizeObserver(() => {
    svgSize.w = svg.clientWidth;
    svgSize.h = svg.clientHeight;
  }).observe(svg);
  const viewEl = document.getElementById("view");
  const edgesEl = document.getElementById("edges");
  const positionsEl = document.getElementById("positions");
  const overviewEl = document.getElementById("overview");
  const posEl = new Array(count).fill(null), edgeEl = new Array(count).fill(null);
  const valueEl = new Array(count), windowEl = new Array(count);
  // What each drawn position shows, kept to touch only what changes.
  const shownClass = new Array(count), shownValue = new Array(count);
  const shownWindow = new Array(count), shownEdge = new Array(count);
  let builtCount = 0;
  function build(list) {
    if (!list.length) return;
    const holder = document.createElementNS(svg.namespaceURI, "g");
    holder.innerHTML = list.map(positionMarkup).join("");
    const edgeHolder = document.createElementNS(svg.namespaceURI, "g");
    const withEdge = list.filter((i) => i > 0);
    edgeHolder.innerHTML = withEdge.map((i) => '<path class="edge" id="e' + i +
                                         '" d="' + edgeD(i) + '"></path>').join("");
    list.forEach((i, n) => {
      const g = holder.children[n];
      posEl[i] = g;
      valueEl[i] = g.querySelector(".value");
      windowEl[i] = g.querySelector(".window");
      shownClass[i] = shownValue[i] = shownWindow[i] = shownEdge[i] = undefined;
    });
    withEdge.forEach((i, n) => { edgeEl[i] = edgeHolder.children[n]; });
    // Made all at once, a small tree's are in the order of its text.
    const more = document.createDocumentFragment();
    const moreEdges = document.createDocumentFragment();
    for (const i of list) {
      more.appendChild(posEl[i]);
      if (i > 0) moreEdges.appendChild(edgeEl[i]);
    }
    positionsEl.appendChild(more);
    edgesEl.appendChild(moreEdges);
    builtCount += list.length;
  }
  function drop(i) {
    posEl[i].remove();
    posEl[i] = null;
    if (edgeEl[i]) {
      edgeEl[i].remove();
      edgeEl[i] = null;
    }
    --builtCount;
  }
  document.getElementById("tree-label").textContent =
      "The game tree, " + count + " drawn " +
      (count === 1 ? "position" : "positions");

  // The positions in the rectangle [x0, x1] by [y0, y1] of the drawing: by
  // level, each level's positions sorted by x (the ids on a level run left
  // to right).
  const levels = [];
  for (let i = 0; i < count; ++i) (levels[depth[i]] ??= []).push(i);
  for (const level of levels) level.sort((a, b) => x[a] - x[b]);
  function inRect(x0, x1, y0, y1, limit) {
    const out = [];
    for (let d = 0; d < levels.length; ++d) {
      if (d * gap + 90 < y0 || d * gap - 40 > y1) continue;
      const level = levels[d];
      let lo = 0, hi = level.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (x[level[mid]] + rightExt[level[mid]] < x0) lo = mid + 1; else hi = mid;
      }
      for (let j = lo; j < level.length && x[level[j]] - leftExt[level[j]] <= x1; ++j) {
        out.push(level[j]);
        if (out.length > limit) return null;
      }
    }
    return out;
  }
  // The positions to have in the document for the view: those in it and,
  // if `around`, a third of a view around it, and the children near it of
  // those, whose edges run into it; null when there are more than `limit`.
  function wanted(k, zx, zy, limit, around) {
    const w = svgSize.w || 800, h = svgSize.h || 600;
    const x0 = -zx / k, y0 = -zy / k, x1 = x0 + w / k, y1 = y0 + h / k;
    // The band around the view, so that a small pan builds nothing.
    const mw = (x1 - x0) / 3, mh = (y1 - y0) / 3;
    const bw = around ? mw : 0, bh = around ? mh : 0;
    const list = inRect(x0 - bw, x1 + bw, y0 - bh, y1 + bh, limit);
    if (!list) return null;
    const seen = new Set(list);
    for (const i of list.slice()) {
      const k2 = kids[i];
      if (!k2.length) continue;
      let lo = 0, hi = k2.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (x[k2[mid]] < x0 - 3 * mw) lo = mid + 1; else hi = mid;
      }
      for (let j = lo; j < k2.length && x[k2[j]] <= x1 + 3 * mw; ++j) {
        if (!seen.has(k2[j])) {
          seen.add(k2[j]);
          list.push(k2[j]);
          if (list.length > limit) return null;
        }
      }
    }
    return list;
  }

  // --- The state after `n` steps, replayed from the events. -------------
  const state = new Uint8Array(count);  // 0 not reached, 1 open, 2 left, 3 pruned
  const alpha = new Int32Array(count), beta = new Int32Array(count);
  const value = new Int32Array(count), known = new Uint8Array(count);
  const bound = new Int8Array(count);
  // The state is kept from one step to the next: a step forward applies
  // one event, a step back replays from the nearest checkpoint, one every
  // checkEvery steps.
  const checkEvery = 512;
  const checkpoints = [];
  let replayed = 0;
  const arrays = [state, alpha, beta, value, known, bound];
  function apply(s) {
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
        if (skips(e, move[c])) state.fill(3, c, last[c] + 1);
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
  function replay(n) {
    if (n < replayed || checkpoints.length === 0) {
      const c = Math.min(Math.floor(n / checkEvery), checkpoints.length - 1);
      if (c < 0) {
        state.fill(0); known.fill(0); bound.fill(-1);
        alpha.fill(0); beta.fill(0); value.fill(0);
        checkpoints.push(arrays.map((a) => a.slice()));
        replayed = 0;
      } else {
        checkpoints[c].forEach((saved, j) => arrays[j].set(saved));
        replayed = c * checkEvery;
      }
    }
    // A checkpoint costs a copy of the state: kept for searches long
    // enough to need them, and at most about 64 MB of them.
    const keep = steps > 4 * checkEvery &&
                 checkpoints.length * count * 15 < 64e6;
    while (replayed < n) {
      apply(replayed++);
      if (keep && replayed % checkEvery === 0 &&
          checkpoints.length === replayed / checkEvery) {
        checkpoints.push(arrays.map((a) => a.slice()));
      }
    }
  }
  // What position `i` shows after the steps replayed: its class, value
  // text and window lines.
  const end2 = (v) => v === bottom ? "-inf" : v === top ? "+inf" : String(v);
  function shown(i, current, atEnd) {
    const k = kind[i];
    const st = k === 3 ? (state[parent[i]] === 3 ? 3 : 0) : state[i];
    let cls = "pos " + kinds[k] + ["", " open", " done", " pruned"][st];
    if (i === current) cls += " current";
    if (atEnd && onLine[i]) cls += " on-line";
    let v = "";
    if (k === 2) v = String(given[i]);
    else if (k === 3) {
      const p = parent[i];
      if (state[p] === 2) v = labelText(value[p], bound[p]);
    } else if (known[i]) {
      v = state[i] === 2 ? labelText(value[i], bound[i]) : String(value[i]);
    }
    const w = k !== 3 && (st === 1 || st === 2) ? [alpha[i], beta[i]] : null;
    return {st, cls, v, w};
  }
  let lastCurrent = -1, lastEnd = false;
  function drawPosition(i, current, atEnd) {
    const {st, cls, v, w} = shown(i, current, atEnd);
    if (cls !== shownClass[i]) {
      posEl[i].setAttribute("class", cls);
      shownClass[i] = cls;
    }
    if (v !== shownValue[i]) {
      valueEl[i].textContent = v;
      valueEl[i].setAttribute("class", kind[i] === 2 && st !== 2 ? "value given" : "value");
      shownValue[i] = v;
    }
    const wt = w ? "\u03b1 " + end2(w[0]) + "\n\u03b2 " + end2(w[1]) : "";
    if (wt !== shownWindow[i] && windowEl[i]) {
      const spans = windowEl[i].children;
      if (spans.length === 2) {
        spans[0].textContent = w ? "\u03b1 " + end2(w[0]) : "";
        spans[1].textContent = w ? "\u03b2 " + end2(w[1]) : "";
        windowEl[i].parentNode.setAttribute("class", w ? "window-box" : "window-box empty");
      }
      shownWindow[i] = wt;
    }
    if (i > 0) {
      const pruned = kind[i] === 3 ? st === 3 : state[i] === 3;
      const ec = "edge" + (pruned ? " pruned" : "") + (atEnd && onLine[i] ? " on-line" : "");
      if (ec !== shownEdge[i]) {
        edgeEl[i].setAttribute("class", ec);
        shownEdge[i] = ec;
      }
    }
  }
  // Draws what the steps replayed show on what is in the document, or on
  // the marks of the overview.
  let overview = false;
  function paint() {
    const current = lastCurrent, atEnd = lastEnd;
    if (quizzing) {
      for (let i = 0; i < count; ++i) if (posEl[i]) quizPosition(i);
      return;
    }
    if (overview) return paintOverview(current);
    for (let i = 0; i < count; ++i) if (posEl[i]) drawPosition(i, current, atEnd);
  }
  let overviewEdges = false;
  function paintOverview(current) {
    if (!overviewEdges) {
      const parts = [];
      for (let i = 1; i < count; ++i) parts.push(edgeD(i));
      overviewEl.querySelector(".edges").setAttribute("d", parts.join(""));
      overviewEdges = true;
    }
    const parts = [[], [], [], []];
    for (let i = 0; i < count; ++i) {
      const st = kind[i] === 3 ? (state[parent[i]] === 3 ? 3 : 0) : state[i];
      const h = half[i];
      parts[st].push("M" + (x[i] - h) + "," + (y[i] - 18) + "h" + 2 * h + "v36h" + (-2 * h) + "Z");
    }
    const marks = overviewEl.querySelectorAll(".marks");
    parts.forEach((p, s) => marks[s].setAttribute("d", p.join("")));
    const c = overviewEl.querySelector(".current-mark");
    c.setAttribute("d", current < 0 ? "" : "M" + (x[current] - 40) + "," + (y[current] - 40) + "h80v80h-80Z");
  }
  function render(n) {
    replay(n);
    lastCurrent = n > 0 ? events[n - 1][1] : -1;
    lastEnd = n === steps;
    paint();
    return lastCurrent;
  }
  // Makes the positions in `list` that are not in the document and draws
  // them as the step shows them.
  function buildFresh(list) {
    const fresh = list.filter((i) => !posEl[i]);
    build(fresh);
    for (const i of fresh) {
      if (quizzing) quizPosition(i); else drawPosition(i, lastCurrent, lastEnd);
    }
  }
  // Drops what is in the document and not in `list` once there is enough
  // of it: each position in the document costs the browser at every
  // layout.
  function dropFar(list, slack) {
    if (builtCount <= list.length + slack) return;
    const keep = new Uint8Array(count);
    for (const i of list) keep[i] = 1;
    for (let i = 0; i < count; ++i) if (posEl[i] && !keep[i]) drop(i);
  }
  // A step or a pan makes at once only the positions in the view itself
  // (a pan that follows the search brings in a view's worth at most); the
  // band around it, which the next pans bring into the view, is made when
  // the browser is idle, a few at a time, so that no step waits for it.
  const whenIdle = window.requestIdleCallback
      ? (f) => requestIdleCallback(f, {timeout: 300})
      : (f) => setTimeout(() => f({timeRemaining: () => 8}), 20);
  let aroundQueued = false;
  function queueAround() {
    if (aroundQueued) return;
    aroundQueued = true;
    whenIdle(buildAround);
  }
  function buildAround(deadline) {
    aroundQueued = false;
    if (overview || count <= fullLimit) return;
    const list = wanted(zoom.k, zoom.x, zoom.y, fullLimit, true);
    if (!list) return;
    dropFar(list, 64);
    const fresh = list.filter((i) => !posEl[i]);
    let n = 0;
    while (n < fresh.length && deadline.timeRemaining() > 3) {
      buildFresh(fresh.slice(n, n + 24));
      n += 24;
    }
    if (n < fresh.length) queueAround();
  }
  // Brings the document in line with the view: makes the positions in it,
  // drops those far from it, or switches to the overview.
  function sync() {
    if (count <= fullLimit) {
      if (!builtCount) {
        build(Array.from({length: count}, (_, i) => i));
        paint();
      }
      return;
    }
    const list = wanted(zoom.k, zoom.x, zoom.y, fullLimit, true);
    const wasOverview = overview;
    overview = list === null;
    overviewEl.style.display = overview ? "" : "none";
    positionsEl.style.display = edgesEl.style.display = overview ? "none" : "";
    if (overview) {
      for (let i = 0; i < count; ++i) if (posEl[i]) drop(i);
      if (!wasOverview) paint();
      return;
    }
    // Steps without a pause between them leave no idle time: what has
    // gone far is dropped here too, with more slack.
    dropFar(list, 256);
    buildFresh(wanted(zoom.k, zoom.x, zoom.y, fullLimit, false));
    if (list.some((i) => !posEl[i])) queueAround();
  }

  // --- The trace so far, the counter and the result. ---------------------
  const linesEl = document.getElementById("lines");
  const currentEl = document.getElementById("current");
  const counterEl = document.getElementById("counter");
  const resultEl = document.getElementById("result");
  let linesShown = 0;
  // The lines go in chunks of chunkSize, each laid out apart, and the
  // chunks out of sight not at all: a search of many steps has as many
  // lines. The last line is marked by a class: a rule on :last-child would
  // have the browser style every line again as one is added.
  const chunkSize = 256;
  let lastLine = null;
  function showLines(n) {
    if (lastLine) lastLine.classList.remove("last");
    if (n < linesShown / 2) {
      linesEl.textContent = "";
      linesShown = 0;
    }
    while (linesShown > n) {
      const chunk = linesEl.lastChild.firstChild;
      chunk.lastChild.remove();
      if (!chunk.firstChild) linesEl.lastChild.remove();
      --linesShown;
    }
    while (linesShown < n) {
      let chunk = linesShown % chunkSize ? linesEl.lastChild.firstChild : null;
      if (!chunk) {
        const holder = document.createElement("li");
        holder.className = "chunk";
        chunk = document.createElement("ol");
        holder.appendChild(chunk);
        linesEl.appendChild(holder);
      }
      const more = document.createDocumentFragment();
      for (; linesShown < n; ) {
        const li = document.createElement("li");
        li.textContent = traceLine(events[linesShown]);
        more.appendChild(li);
        if (++linesShown % chunkSize === 0) break;
      }
      chunk.appendChild(more);
    }
    lastLine = linesEl.lastChild ? linesEl.lastChild.firstChild.lastChild : null;
    if (lastLine) lastLine.classList.add("last");
    // Scrolled down before the next frame, once a frame however many
    // steps it shows.
    if (!scrollQueued) {
      scrollQueued = true;
      requestAnimationFrame(() => {
        scrollQueued = false;
        linesEl.scrollTop = linesEl.scrollHeight;
      });
    }
  }
  let scrollQueued = false;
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
    if (data.auto) {
      // The command as one piece that never breaks inside.
      const command = document.createElement("code");
      command.textContent = "tarvok --html=DEPTH";
      fold.append("This tree has " + data.result.positions + " positions, too many to read " +
                  "on a screen: the page draws the " + data.depth + " levels below " +
                  "the root and folds what lies deeper into boxes that count it. ",
                  command, " draws DEPTH levels.");
    } else {
      fold.textContent = "The positions more than " + data.depth + " levels below the root " +
                         "are folded into boxes that count them.";
    }
  }

  // --- Pan and zoom. -----------------------------------------------------
  let zoom = {k: 1, x: 0, y: 0};
  let syncQueued = false;
  function applyZoom() {
    viewEl.setAttribute("transform",
                        "translate(" + zoom.x + "," + zoom.y + ") scale(" + zoom.k + ")");
    // A drag moves the view many times a frame: the document follows once.
    if (count > fullLimit && !syncQueued) {
      syncQueued = true;
      requestAnimationFrame(() => {
        syncQueued = false;
        sync();
      });
    }
  }
  // The scale at which the whole drawing fills the pane.
  function fitScale() {
    const w = svgSize.w || 800, h = svgSize.h || 600;
    return Math.min(3, w / bounds_.w, h / bounds_.h);
  }
  const leastScale = () => Math.min(0.02, fitScale());
  function zoomAt(factor, px, py) {
    const k = Math.min(4, Math.max(leastScale(), zoom.k * factor));
    zoom.x = px - (px - zoom.x) * k / zoom.k;
    zoom.y = py - (py - zoom.y) * k / zoom.k;
    zoom.k = k;
    applyZoom();
  }
  function fit() {
    const w = svgSize.w || 800, h = svgSize.h || 600;
    const k = fitScale();
    zoom = {k, x: (w - bounds_.w * k) / 2 - bounds_.x * k,
            y: (h - bounds_.h * k) / 2 - bounds_.y * k};
    applyZoom();
  }
  // The first view: "fit", or for a tree too large to read at fit, a
  // readable scale at the root, which the steps then follow.
  function firstView() {
    if (fitScale() >= readable) return fit();
    const w = svgSize.w || 800;
    zoom = {k: readable, x: w / 2 - x[0] * readable,
            y: (-bounds_.y + 10) * readable};
    applyZoom();
  }
  // Brings position `id` and its children into view if they have left
  // it; when they are wider than the view, centres `id`.
  function follow(id) {
    if (id < 0) return;
    const w = svgSize.w, h = svgSize.h;
    const k = zoom.k;
    let left = x[id] - leftExt[id], right = x[id] + rightExt[id];
    for (const c of layoutKids(id)) {
      left = Math.min(left, x[c] - leftExt[c]);
      right = Math.max(right, x[c] + rightExt[c]);
    }
    const topY = y[id] - 40, bottomY = y[id] + (layoutKids(id).length ? gap : 0) + 70;
    const sx0 = left * k + zoom.x, sx1 = right * k + zoom.x;
    const sy0 = topY * k + zoom.y, sy1 = bottomY * k + zoom.y;
    if (sx0 >= 0 && sx1 <= w && sy0 >= 0 && sy1 <= h) return;
    // Along an axis where the whole tree fits, the whole tree shows.
    if (bounds_.w * k <= w) zoom.x = (w - bounds_.w * k) / 2 - bounds_.x * k;
    else if ((right - left) * k <= w - 20) zoom.x = w / 2 - (left + right) / 2 * k;
    else zoom.x = w / 2 - x[id] * k;
    if (bounds_.h * k <= h) zoom.y = (h - bounds_.h * k) / 2 - bounds_.y * k;
    else if ((bottomY - topY) * k <= h - 20) zoom.y = h / 2 - (topY + bottomY) / 2 * k;
    else zoom.y = h / 3 - y[id] * k;
    applyZoom();
    if (count > fullLimit) sync();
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
  const centre = () => [svgSize.w / 2, svgSize.h / 2];
  document.getElementById("zoom-in").addEventListener(
      "click", () => zoomAt(1.25, ...centre()));
  document.getElementById("zoom-out").addEventListener(
      "click", () => zoomAt(0.8, ...centre()));
  document.getElementById("zoom-fit").addEventListener("click", fit);

  // --- The picture of the step, as an SVG file, and printing. ------------
  // The drawing as it stands, in a document of its own with the page's
  // style: the whole tree when it is all drawn, else what is near the view.
  function picture() {
    const copy = viewEl.cloneNode(true);
    copy.removeAttribute("transform");
    copy.removeAttribute("id");
    for (const el of copy.querySelectorAll("[id]")) el.removeAttribute("id");
    for (const el of copy.querySelectorAll("[style]")) {
      if (el.style.display === "none") el.remove();
    }
    let box = bounds_;
    if (count > fullLimit) {
      box = {x: -zoom.x / zoom.k, y: -zoom.y / zoom.k, w: svgSize.w / zoom.k, h: svgSize.h / zoom.k};
    }
    const style = document.querySelector("style").textContent;
    return '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<svg xmlns="' + svg.namespaceURI + '" viewBox="' + [box.x, box.y, box.w, box.h].join(" ") +
        '" width="' + Math.ceil(box.w) + '" height="' + Math.ceil(box.h) + '">' +
        "<title>Alpha-beta, " + esc(counterEl.textContent) + "</title>" +
        "<style>" + style.replace(/\]\]>/g, "") + " svg { background: var(--bg); }</style>" +
        '<rect x="' + box.x + '" y="' + box.y + '" width="' + box.w + '" height="' + box.h +
        '" fill="var(--bg)"></rect>' + copy.innerHTML + "</svg>\n";
  }
  document.getElementById("save").addEventListener("click", () => {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([picture()], {type: "image/svg+xml"}));
    a.download = "alpha-beta-step-" + step + ".svg";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  });
  // Printing fits the tree to the page, and puts the view back after.
  let beforePrint = null;
  window.addEventListener("beforeprint", () => {
    beforePrint = {...zoom};
    document.getElementById("legend").open = true;
    fit();
    if (count > fullLimit) sync();
  });
  window.addEventListener("afterprint", () => {
    if (!beforePrint) return;
    zoom = beforePrint;
    beforePrint = null;
    applyZoom();
  });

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
    // The quiz does not step.
    if (quizzing && !["+", "=", "-", "0"].includes(ev.key)) return;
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

  const pathOf = (id) => {
    const moves = [];
    for (let at = kind[id] === 3 ? parent[id] : id; at > 0; at = parent[at]) moves.push(move[at]);
    return moves.reverse();
  };
  // --- Practice (--practice): the page asks, then grades. ---------------
  // What the search finds, from the events, for grading; shown only by
  // "Check" and "Show solution".
  const practice = data.practice === true;
  let quizzing = practice;
  const enterStep = new Int32Array(count).fill(-1), leaveStep = new Int32Array(count).fill(-1);
  const cutStep = new Int32Array(count).fill(-1);  // of a pruned subtree's root, its parent's cut
  const expectLabel = new Array(count).fill(""), expectWindow = new Array(count).fill(null);
  const expectValue = new Int32Array(count), expectBound = new Int8Array(count);
  events.forEach((e, s) => {
    const id = e[1];
    if (e[0] === 0) {
      enterStep[id] = s;
      expectWindow[id] = [e[2], e[3]];
    } else if (e[0] === 1) {
      for (const c of kids[id]) if (skips(e, move[c])) cutStep[c] = s;
    } else {
      leaveStep[id] = s;
      expectLabel[id] = labelText(e[2], e[3]);
      expectValue[id] = e[2];
      expectBound[id] = e[3];
    }
  });
  const marked = new Uint8Array(count);
  const answers = new Array(count).fill(""), windowAnswers = new Array(count).fill(null);
  let grades = null;  // the last check's records by id, while the answers stand
  const under = (i) => {
    for (let at = parent[i]; at >= 0; at = parent[at]) if (marked[at]) return true;
    return false;
  };
  const takesLabel = (i) => kind[i] < 2;
  const nameOf = (i) => kind[i] === 2 ? "the leaf " + given[i] + (names[i] ? " (" + names[i] + ")" : "")
      : names[i] || (i === 0 ? "the root" : "position " + pathOf(i).join("."));
  const Name = (i) => { const n = nameOf(i); return n[0].toUpperCase() + n.slice(1); };
  // A label as typed: {bound, value}, bound as in the events; null if it
  // is none.
  function readLabel(text) {
    const t = String(text).trim().replace(/\u2265/g, ">=").replace(/\u2264/g, "<=")
        .replace(/\u2212/g, "-");
    const m = /^(>=|<=|=)?\s*([+-]?\d+)$/.exec(t);
    if (!m) return null;
    return {bound: m[1] === ">=" ? 2 : m[1] === "<=" ? 1 : 0, value: Number(m[2])};
  }
  function readEnd(text) {
    const t = String(text).trim().replace(/\u2212/g, "-").replace(/\u221e/g, "inf");
    if (/^-inf$/i.test(t)) return bottom;
    if (/^\+?inf$/i.test(t)) return top;
    return /^[+-]?\d+$/.test(t) ? Number(t) : null;
  }
  const gradeWindows = () => windowsBox.checked;
  // The records of a check, in the order the search meets the positions.
  function grade() {
    const records = [];
    for (let i = 0; i < count; ++i) {
      if (kind[i] === 3 || under(i)) continue;
      const pruned = cutStep[i] >= 0;
      if (i > 0 && (pruned || marked[i])) {
        const right = pruned === (marked[i] === 1);
        records.push({id: i, what: "cut", step: pruned ? cutStep[i] : enterStep[i],
                      path: pathOf(i), expected: pruned ? "pruned" : "not pruned",
                      given: marked[i] ? "marked" : "not marked", right});
      }
      if (marked[i] || !takesLabel(i) || enterStep[i] < 0) continue;
      const g = readLabel(answers[i]);
      const exact = expectBound[i] === 0;
      const right = g !== null && g.value === expectValue[i] &&
                    (g.bound === expectBound[i] || (exact && g.bound === 0));
      records.push({id: i, what: "label", step: leaveStep[i], path: pathOf(i),
                    expected: expectLabel[i], given: String(answers[i]).trim(), right});
      if (gradeWindows()) {
        const w = windowAnswers[i] || ["", ""];
        const a = readEnd(w[0]), b = readEnd(w[1]);
        const e = expectWindow[i];
        records.push({id: i, what: "window", step: enterStep[i], path: pathOf(i),
                      expected: "\u03b1 " + end(e[0]) + ", \u03b2 " + end(e[1]),
                      given: "\u03b1 " + String(w[0]).trim() + ", \u03b2 " + String(w[1]).trim(),
                      right: a === e[0] && b === e[1]});
      }
    }
    return records;
  }
  // Why a record is right or wrong, in words.
  function reason(r) {
    const i = r.id;
    if (r.what === "cut") {
      if (r.expected === "pruned") {
        const p = parent[i], e = events[cutStep[i]];
        const knows = kind[p] === 1 ? nameOf(p) + " \u2264 " + e[2] + " \u2264 \u03b1 " + end(e[3])
                                    : nameOf(p) + " \u2265 " + e[2] + " \u2265 \u03b2 " + end(e[4]);
        const above = kind[p] === 1 ? "MAX above already has a choice worth at least " + end(e[3])
                                    : "MIN above already has a choice worth at most " + end(e[4]);
        return Name(i) + " is pruned: the search already knows " + knows + ", and " + above + ".";
      }
      return Name(i) + " is not pruned: the search visits it (step " + (enterStep[i] + 1) + ").";
    }
    if (r.what === "window") {
      return nameOf(i) + " is entered with the window " + r.expected + ".";
    }
    const v = expectValue[i];
    const who = Name(i);
    if (expectBound[i] === 1) return who + ": the search stops after " + v + ", so it knows only that " + nameOf(i) + " is at most " + v + ".";
    if (expectBound[i] === 2) return who + ": the search stops after " + v + ", so it knows only that " + nameOf(i) + " is at least " + v + ".";
    return who + ": the search sees every child that matters, so " + nameOf(i) + " is exactly " + v + ".";
  }

  const quizEl = document.getElementById("quiz");
  const blanksEl = document.getElementById("blanks");
  const windowsBox = document.getElementById("quiz-windows");
  const scoreEl = document.getElementById("score");
  const gradesEl = document.getElementById("grades");
  const showMe = document.getElementById("show-me"), toQuiz = document.getElementById("to-quiz");
  const rowOf = new Array(count).fill(null);
  function buildBlanks() {
    blanksEl.textContent = "";
    for (let i = 0; i < count; ++i) {
      if (!takesLabel(i)) continue;
      const li = document.createElement("li");
      const label = document.createElement("label");
      const input = document.createElement("input");
      input.id = "blank-" + i;
      input.autocomplete = "off";
      input.spellcheck = false;
      label.htmlFor = input.id;
      label.textContent = names[i] || (i === 0 ? "root" : pathOf(i).join("."));
      input.setAttribute("aria-label", "label of " + nameOf(i));
      input.value = answers[i];
      input.addEventListener("input", () => setAnswer(i, input.value));
      li.append(label, input);
      if (gradeWindows()) {
        for (const [j, greek] of [[0, "\u03b1"], [1, "\u03b2"]]) {
          const w = document.createElement("input");
          w.className = "window-blank";
          w.setAttribute("aria-label", greek + " of the window at " + nameOf(i));
          w.placeholder = greek;
          w.value = windowAnswers[i] ? windowAnswers[i][j] : "";
          w.addEventListener("input", () => {
            windowAnswers[i] = windowAnswers[i] || ["", ""];
            windowAnswers[i][j] = w.value;
            touched();
          });
          li.append(w);
        }
      }
      rowOf[i] = li;
      blanksEl.appendChild(li);
    }
    refreshBlanks();
  }
  function refreshBlanks() {
    for (let i = 0; i < count; ++i) {
      const li = rowOf[i];
      if (!li) continue;
      const off = marked[i] === 1 || under(i);
      for (const input of li.querySelectorAll("input")) input.disabled = off;
      const g = grades && grades.get(i);
      li.className = g ? (g.every((r) => r.right) ? "right" : "wrong") : "";
    }
  }
  // An answer changed: the last grades no longer stand.
  function touched() {
    if (grades) {
      grades = null;
      gradesEl.textContent = "";
      scoreEl.textContent = "";
      showMe.hidden = true;
    }
    refreshBlanks();
    if (quizzing) paint();
  }
  function setAnswer(i, text) {
    answers[i] = String(text);
    const input = document.getElementById("blank-" + i);
    if (input && input.value !== answers[i]) input.value = answers[i];
    touched();
  }
  function setMark(i, on) {
    if (i <= 0 || kind[i] === 3 || under(i)) return false;
    marked[i] = on ? 1 : 0;
    touched();
    return true;
  }
  let firstWrong = -1;
  function runCheck() {
    const records = grade();
    grades = new Map();
    for (const r of records) {
      if (!grades.has(r.id)) grades.set(r.id, []);
      grades.get(r.id).push(r);
    }
    const right = records.filter((r) => r.right).length;
    gradesEl.textContent = "";
    for (const r of records) {
      if (r.right) continue;
      const li = document.createElement("li");
      li.className = "wrong";
      li.textContent = reason(r) + (r.given ? " (You gave " + r.given + ".)" : "");
      gradesEl.appendChild(li);
    }
    const wrong = records.filter((r) => !r.right);
    firstWrong = wrong.length ? Math.min(...wrong.map((r) => r.step)) : -1;
    showMe.hidden = firstWrong < 0;
    scoreEl.textContent = right + " of " + records.length + " right" +
        (wrong.length ? "." : ": all of them.");
    refreshBlanks();
    if (quizzing) paint();
    return {score: right, total: records.length,
            positions: records.map((r) => ({path: r.path, what: r.what, expected: r.expected,
                                            given: r.given, right: r.right}))};
  }
  function solution() {
    for (let i = 0; i < count; ++i) {
      marked[i] = cutStep[i] >= 0 && kind[i] !== 3 ? 1 : 0;
      answers[i] = takesLabel(i) && enterStep[i] >= 0 ? expectLabel[i] : "";
      windowAnswers[i] = expectWindow[i] && takesLabel(i) ? [end(expectWindow[i][0]), end(expectWindow[i][1])] : null;
    }
    buildBlanks();
    return runCheck();
  }
  function again() {
    marked.fill(0);
    answers.fill("");
    windowAnswers.fill(null);
    grades = null;
    gradesEl.textContent = "";
    scoreEl.textContent = "";
    showMe.hidden = true;
    buildBlanks();
    paint();
  }
  // What position `i` shows in the quiz.
  function quizPosition(i) {
    const k = kind[i];
    let cls = "pos " + kinds[k];
    if (marked[i]) cls += " marked";
    else if (under(i)) cls += " under";
    const g = grades && grades.get(i);
    if (g) cls += g.every((r) => r.right) ? " graded-right" : " graded-wrong";
    if (cls !== shownClass[i]) {
      posEl[i].setAttribute("class", cls);
      shownClass[i] = cls;
    }
    const v = k === 2 ? String(given[i]) : k === 3 ? "" : answers[i];
    if (v !== shownValue[i]) {
      valueEl[i].textContent = v;
      valueEl[i].setAttribute("class", "value");
      shownValue[i] = v;
    }
    if (windowEl[i] && windowEl[i].children.length === 2) {
      const w = gradeWindows() && windowAnswers[i] && k !== 2 ? windowAnswers[i] : null;
      const wt = w ? w.join("\n") : "";
      if (wt !== shownWindow[i]) {
        windowEl[i].children[0].textContent = w ? "\u03b1 " + w[0] : "";
        windowEl[i].children[1].textContent = w ? "\u03b2 " + w[1] : "";
        windowEl[i].parentNode.setAttribute("class", w ? "window-box" : "window-box empty");
        shownWindow[i] = wt;
      }
    }
    if (i > 0 && edgeEl[i]) {
      const ec = "edge" + (marked[i] ? " marked" : "");
      if (ec !== shownEdge[i]) {
        edgeEl[i].setAttribute("class", ec);
        shownEdge[i] = ec;
      }
    }
    if (posEl[i].getAttribute("tabindex") === null && i > 0 && k !== 3) {
      posEl[i].setAttribute("tabindex", "0");
      posEl[i].setAttribute("role", "checkbox");
      posEl[i].setAttribute("aria-label", "cut off " + nameOf(i));
    }
    if (i > 0 && k !== 3) posEl[i].setAttribute("aria-checked", marked[i] ? "true" : "false");
  }
  function setQuizzing(on) {
    quizzing = on;
    document.body.classList.toggle("quizzing", on);
    toQuiz.hidden = on;
    for (let i = 0; i < count; ++i) {
      shownClass[i] = shownValue[i] = shownWindow[i] = shownEdge[i] = undefined;
      if (posEl[i] && !on) {
        posEl[i].removeAttribute("tabindex");
        posEl[i].removeAttribute("role");
        posEl[i].removeAttribute("aria-checked");
      }
    }
    paint();
  }
  if (practice) {
    quizEl.hidden = false;
    document.querySelector("h1").textContent = "Alpha-beta, practice";
    windowsBox.addEventListener("change", () => {
      buildBlanks();
      touched();
    });
    blanksEl.addEventListener("keydown", (ev) => {
      if (ev.key === "Enter") {
        ev.preventDefault();
        runCheck();
      }
    });
    document.getElementById("check").addEventListener("click", runCheck);
    document.getElementById("solution").addEventListener("click", solution);
    document.getElementById("again").addEventListener("click", again);
    showMe.addEventListener("click", () => {
      setQuizzing(false);
      go(firstWrong + 1);
    });
    toQuiz.addEventListener("click", () => setQuizzing(true));
    // A click on a position, or its edge, toggles its mark; a drag pans.
    let down = null;
    svg.addEventListener("pointerdown", (ev) => {
      const at = ev.target.closest ? ev.target.closest(".pos, .edge") : null;
      down = at ? {id: Number(at.id.slice(1)), x: ev.clientX, y: ev.clientY} : null;
    }, true);
    svg.addEventListener("pointerup", (ev) => {
      if (!quizzing || !down) return;
      if (Math.hypot(ev.clientX - down.x, ev.clientY - down.y) < 5) setMark(down.id, !marked[down.id]);
      down = null;
    });
    positionsEl.addEventListener("keydown", (ev) => {
      const g = ev.target.closest ? ev.target.closest(".pos") : null;
      if (!quizzing || !g || (ev.key !== " " && ev.key !== "Enter")) return;
      ev.preventDefault();
      ev.stopPropagation();
      const i = Number(g.id.slice(1));
      setMark(i, !marked[i]);
    });
    document.body.classList.add("quizzing");
    buildBlanks();
  }

  // --- For automation and tests (doc/tarvok.1). -------------------------
  const api = {
    step(n) {
      go(Number(n));
      return step;
    },
    state() {
      const positions = [];
      for (let i = 0; i < count; ++i) {
        if (quizzing) {
          positions.push({
            path: pathOf(i), kind: kinds[kind[i]], state: under(i) ? "under" : "none",
            value: kind[i] === 2 ? String(given[i]) : kind[i] === 3 ? "" : answers[i],
            window: gradeWindows() && windowAnswers[i] ? windowAnswers[i].slice() : null,
            marked: marked[i] === 1,
          });
          continue;
        }
        const {st, v, w} = shown(i, lastCurrent, lastEnd);
        positions.push({
          path: pathOf(i), kind: kinds[kind[i]],
          state: ["none", "open", "done", "pruned"][st], value: v,
          window: w ? [end(w[0]), end(w[1])] : null, marked: marked[i] === 1,
        });
      }
      return {step, steps, current: lastCurrent < 0 ? null : pathOf(lastCurrent),
              practice, quizzing, positions};
    },
    // The SVG file that "save picture" writes.
    picture: () => picture(),
  };
  // A position by its path, as in the JSON trace; -1 if none is drawn.
  const idOfPath = (path) => {
    let at = 0;
    for (const m of path) {
      const next = kids[at].find((c) => move[c] === m);
      if (next === undefined) return -1;
      at = next;
    }
    return at;
  };
  if (practice) {
    api.answer = (path, text) => {
      const i = idOfPath(path);
      if (i < 0 || !takesLabel(i)) return false;
      if (Array.isArray(text)) {
        windowAnswers[i] = [String(text[0]), String(text[1])];
        if (!gradeWindows()) {
          windowsBox.checked = true;
          buildBlanks();
        }
        touched();
        return true;
      }
      setAnswer(i, text);
      return true;
    };
    api.mark = (path, on) => {
      const i = idOfPath(path);
      return i >= 0 && setMark(i, on !== false);
    };
    api.check = () => runCheck();
    api.windows = (on) => {
      windowsBox.checked = on !== false;
      buildBlanks();
      touched();
    };
  }
  window.tarvok = api;

  firstView();
  sync();
  go(stepOfHash() ?? 0, true);
})();
