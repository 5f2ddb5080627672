// The playground's page: the tree typed in the text box is given to the
// WebAssembly build of tarvok (window.tarvok.run, runner.js) with the
// options chosen, and each view shows what the program writes, unchanged:
// the value and --explain, --trace, --tree, --dot, and the pages of --html
// and --html --practice (the program's own page, its own script). The page
// itself evaluates nothing; it only reads the tree's text far enough to
// know where each position stands in it, for editing by the drawing.
"use strict";
(function () {
  const tarvok = window.tarvok;
  const $ = (id) => document.getElementById(id);
  const text = $("text");
  const views = ["value", "trace", "tree", "dot", "html", "practice"];
  // The options the program offers besides those every build has: a
  // control is shown only when --help lists its option.
  const optional = {
    algorithm: ["minimax", "alphabeta", "pvs", "mtdf", "sss"],
    order: ["as-written", "best", "worst", "shuffle"],
  };
  // Above this many positions, a view whose fold depth is not set draws
  // that many levels only.
  const largeTree = 2000;
  const largeFold = 3;

  // --- The state, and the address that keeps it. -------------------------
  const fields = ["lenient", "root", "cut", "algorithm", "order", "names", "fold",
                  "seed", "depth", "fanout", "values", "distinct", "min-pruned"];
  let view = "value";
  let step = null;  // the step of the stepping page, from the address
  function control(name) { return $(name); }
  function valueOf(name) {
    const c = control(name);
    return c.type === "checkbox" ? (c.checked ? "1" : "") : c.value;
  }
  function setValue(name, v) {
    const c = control(name);
    if (c.type === "checkbox") c.checked = v === "1";
    else if (v !== undefined && v !== null) c.value = v;
  }
  function readAddress() {
    const p = new URLSearchParams(location.hash.slice(1));
    if (p.has("tree")) text.value = p.get("tree");
    for (const f of fields) if (p.has(f)) setValue(f, p.get(f));
    if (p.has("view") && views.includes(p.get("view"))) view = p.get("view");
    step = p.has("step") && /^\d+$/.test(p.get("step")) ? Number(p.get("step")) : null;
  }
  function writeAddress() {
    const p = new URLSearchParams();
    p.set("tree", text.value);
    for (const f of fields) {
      const v = valueOf(f);
      const c = control(f);
      if (v !== (c.type === "checkbox" ? "" : c.defaultValue)) p.set(f, v);
    }
    if (view !== "value") p.set("view", view);
    if (step !== null && (view === "html")) p.set("step", String(step));
    try {
      history.replaceState(null, "", "#" + p.toString());
    } catch (e) {
      // A page opened where the address cannot change keeps its own.
    }
  }

  // --- The command lines. -------------------------------------------------
  function common() {
    const a = [];
    if (valueOf("lenient")) a.push("--lenient");
    if (valueOf("root") !== "max") a.push("--root=" + valueOf("root"));
    if (valueOf("cut") !== "equal") a.push("--cut=" + valueOf("cut"));
    for (const name of Object.keys(optional)) {
      if (!$(name + "-control").hidden && valueOf(name)) a.push("--" + name + "=" + valueOf(name));
    }
    return a;
  }
  // The positions a text holds, about: for folding a large tree.
  function roughPositions(t) {
    let n = 1;
    for (let i = 0; i < t.length; ++i) {
      const c = t.charCodeAt(i);
      if (c === 44 || c === 40) ++n;  // ',' '('
    }
    return n;
  }
  function foldDepth() {
    const f = valueOf("fold");
    if (f !== "") return f;
    return roughPositions(text.value) > largeTree ? String(largeFold) : "";
  }
  function outputArgs(which) {
    const f = foldDepth();
    const depth = f === "" ? "" : "=" + f;
    const names = valueOf("names") ? ["--names"] : [];
    switch (which) {
      case "value": return [];
      case "explain": return ["--explain", ...names];
      case "trace": return ["--trace" + depth, ...names];
      case "tree": return ["--tree" + depth, ...names];
      case "dot": return ["--dot" + depth, ...names];
      case "html": return ["--html" + depth, ...names];
      case "practice": return ["--html" + depth, "--practice", ...names];
    }
    return [];
  }
  function argsFor(which) { return [...common(), ...outputArgs(which), "-"]; }
  function shown(args) {
    return "tarvok " + args.map((a) => (/^[\w@%+=:,./-]+$/.test(a) ? a : "'" + a.replace(/'/g, "'\\''") + "'")).join(" ") + " < tree.txt";
  }

  // --- Running, one run at a time, the newest request winning. ------------
  let generation = 0;
  const cache = new Map();
  async function run(args) {
    const key = JSON.stringify(args) + "\n" + text.value;
    if (cache.has(key)) return cache.get(key);
    // Let the page draw what it has before the program runs.
    await new Promise((r) => setTimeout(r, 0));
    const r = await tarvok.run(args, text.value);
    if (cache.size > 64) cache.clear();
    cache.set(key, r);
    return r;
  }
  function busy(on) { document.body.dataset.busy = on ? "1" : ""; }

  async function update() {
    const mine = ++generation;
    busy(true);
    writeAddress();
    try {
      const valueArgs = argsFor("value");
      const r = await run(valueArgs);
      if (mine !== generation) return;
      showReading(r);
      $("value").textContent = r.status === 0 ? r.stdout.trim() : "";
      // For bench/playground.mjs: when the first value was shown.
      if (!performance.getEntriesByName("tarvok-first-value").length) {
        performance.mark("tarvok-first-value");
      }
      await showView(mine);
    } finally {
      if (mine === generation) {
        busy(false);
        document.body.dataset.ready = "1";
        // How many updates the page has finished, for the tests.
        document.body.dataset.updates = String(Number(document.body.dataset.updates || 0) + 1);
      }
    }
  }
  function showReading(r) {
    const d = $("diagnostics");
    if (r.status === 0) {
      d.classList.remove("error");
      d.textContent = r.stderr || (valueOf("lenient") ? "Read leniently." : "Read strictly: a plainly written tree.");
    } else {
      d.classList.add("error");
      d.textContent = r.stderr;
    }
  }
  async function showView(mine) {
    const which = view === "value" ? "explain" : view;
    const args = argsFor(which);
    $("command-line").textContent = shown(args);
    const r = await run(args);
    if (mine !== generation) return;
    const out = r.status === 0 ? r.stdout : r.stderr;
    if (view === "value") $("explain").textContent = out;
    else if (view === "trace") $("trace").textContent = out;
    else if (view === "dot") $("dot").textContent = out;
    else if (view === "tree") drawTree(r);
    else frame(view, r);
  }

  // --- The pages of --html, in frames. ------------------------------------
  const framed = { html: null, practice: null };
  function frame(which, r) {
    const f = $(which + "-frame");
    const page = r.status === 0 ? r.stdout
      : "<!DOCTYPE html><title>error</title><pre>" + r.stderr.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</pre>";
    if (framed[which] === page) return;
    framed[which] = page;
    f.addEventListener("load", () => {
      if (which === "html" && step !== null && f.contentWindow.tarvok) {
        f.contentWindow.tarvok.step(step);
      }
    }, { once: true });
    f.srcdoc = page;
  }
  // The step the stepping page shows goes into the address.
  setInterval(() => {
    if (view !== "html") return;
    const w = $("html-frame").contentWindow;
    if (!w || !w.tarvok || !w.tarvok.state) return;
    let s;
    try { s = w.tarvok.state().step; } catch (e) { return; }
    if (s !== step) {
      step = s;
      writeAddress();
    }
  }, 250);

  // --- Where each position stands in the text. ----------------------------
  // {start, end, children} for a group, {start, end, value} for a leaf;
  // null when the text is not a tree of groups, commas and integers.
  function positionsOf(t) {
    let i = 0;
    const space = () => { while (i < t.length && /\s/.test(t[i])) ++i; };
    function node() {
      space();
      const start = i;
      if (t[i] === "(") {
        ++i;
        const children = [];
        for (;;) {
          const c = node();
          if (!c) return null;
          children.push(c);
          space();
          if (t[i] === ",") { ++i; continue; }
          if (t[i] === ")") { ++i; break; }
          return null;
        }
        return { start, end: i, children };
      }
      const m = /^[+-]?\d+/.exec(t.slice(i, i + 32));
      if (!m) return null;
      i += m[0].length;
      return { start, end: i, value: m[0] };
    }
    const root = node();
    space();
    return root && i === t.length ? root : null;
  }

  // --- The drawing of --tree, its positions buttons. ----------------------
  const drawing = $("drawing");
  const menu = $("menu");
  let menuFor = null;
  function drawTree(r) {
    drawing.textContent = "";
    closeMenu();
    if (r.status !== 0) {
      drawing.textContent = r.stderr;
      return;
    }
    const lines = r.stdout.replace(/\n$/, "").split("\n");
    const root = positionsOf(text.value);
    const rows = [];
    // Pairs the drawn lines with the positions of the text: each line is a
    // position in depth-first order, but a pruned position's line stands
    // for its whole subtree, and a "not drawn" line for all the children.
    let at = 0;
    function walk(node, parent, index) {
      if (at >= lines.length) return;
      const line = lines[at++];
      rows.push({ line, node, parent, index });
      if (!node.children) return;
      if (/^[\s│├└─|`+-]*(?:[A-Z]+ )?pruned, /.test(line)) return;
      if (at < lines.length && /not drawn, /.test(lines[at])) {
        rows.push({ line: lines[at++], node: null });
        return;
      }
      node.children.forEach((c, k) => walk(c, node, k));
    }
    if (root) walk(root, null, 0);
    if (!root || at !== lines.length) {
      // Not a text the page can edit: the drawing as written.
      drawing.textContent = r.stdout;
      return;
    }
    const fragment = document.createDocumentFragment();
    rows.forEach((row, k) => {
      const div = document.createElement("div");
      div.className = "row";
      div.setAttribute("role", "treeitem");
      const m = /^([\s│├└─]*)(.*)$/.exec(row.line);
      div.append(m[1]);
      if (!row.node) {
        div.append(m[2]);
      } else {
        const label = document.createElement(row.node.children ? "span" : "button");
        label.textContent = m[2];
        if (!row.node.children) {
          label.type = "button";
          label.className = "leaf";
          label.title = "Edit this leaf's value";
          label.setAttribute("aria-label", "leaf " + row.node.value + ": edit its value");
          label.addEventListener("click", () => editLeaf(label, row.node));
        }
        div.append(label, " ");
        const more = document.createElement("button");
        more.type = "button";
        more.className = "more";
        more.textContent = "\u22ef";
        more.setAttribute("aria-haspopup", "menu");
        more.setAttribute("aria-label", "the menu of position " + (k + 1));
        more.addEventListener("click", () => openMenu(more, row));
        div.append(more);
      }
      fragment.append(div);
    });
    drawing.append(fragment);
  }
  function replaceText(start, end, by) {
    const t = text.value;
    text.value = t.slice(0, start) + by + t.slice(end);
    update();
  }
  function editLeaf(button, node) {
    const input = document.createElement("input");
    input.type = "text";
    input.value = node.value;
    input.setAttribute("aria-label", "the leaf's value");
    button.replaceWith(input);
    input.focus();
    input.select();
    let done = false;
    const finish = (keep) => {
      if (done) return;
      done = true;
      const v = input.value.trim();
      if (keep && /^[+-]?\d+$/.test(v) && v !== node.value) replaceText(node.start, node.end, v);
      else input.replaceWith(button);
    };
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") { e.preventDefault(); finish(true); }
      if (e.key === "Escape") { e.preventDefault(); finish(false); button.focus(); }
    });
    input.addEventListener("blur", () => finish(true));
  }
  function openMenu(button, row) {
    menuFor = { button, row };
    const leaf = !row.node.children;
    const siblings = row.parent ? row.parent.children.length : 0;
    menu.querySelector('[data-action="add"]').disabled = leaf;
    menu.querySelector('[data-action="group"]').disabled = !leaf;
    menu.querySelector('[data-action="remove"]').disabled = siblings < 2;
    const box = button.getBoundingClientRect();
    menu.style.left = (box.left + window.scrollX) + "px";
    menu.style.top = (box.bottom + window.scrollY) + "px";
    menu.hidden = false;
    const first = menu.querySelector("button:not(:disabled)");
    if (first) first.focus();
  }
  function closeMenu() {
    menu.hidden = true;
    const was = menuFor;
    menuFor = null;
    return was;
  }
  menu.addEventListener("click", (e) => {
    const b = e.target.closest("button");
    if (!b || b.disabled || !menuFor) return;
    const { row } = closeMenu();
    const node = row.node;
    if (b.dataset.action === "add") {
      replaceText(node.end - 1, node.end - 1, ",0");
    } else if (b.dataset.action === "group") {
      replaceText(node.start, node.end, "(" + node.value + ")");
    } else if (b.dataset.action === "remove") {
      const kids = row.parent.children;
      const i = row.index;
      if (i > 0) replaceText(kids[i - 1].end, node.end, "");
      else replaceText(node.start, kids[1].start, "");
    }
  });
  menu.addEventListener("keydown", (e) => {
    const items = [...menu.querySelectorAll("button:not(:disabled)")];
    const i = items.indexOf(document.activeElement);
    if (e.key === "Escape") {
      e.preventDefault();
      const was = closeMenu();
      if (was) was.button.focus();
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const next = items[(i + (e.key === "ArrowDown" ? 1 : items.length - 1)) % items.length];
      if (next) next.focus();
    }
  });
  document.addEventListener("click", (e) => {
    if (!menu.hidden && !menu.contains(e.target) && !(menuFor && menuFor.button === e.target)) closeMenu();
  });

  // --- The views, as tabs. ------------------------------------------------
  const tabs = views.map((v) => $("tab-" + v));
  function choose(v, focus) {
    view = v;
    for (const w of views) {
      const on = w === v;
      $("tab-" + w).setAttribute("aria-selected", on ? "true" : "false");
      $("tab-" + w).tabIndex = on ? 0 : -1;
      $("view-" + w).hidden = !on;
    }
    if (focus) $("tab-" + v).focus();
    update();
  }
  tabs.forEach((t, i) => {
    t.addEventListener("click", () => choose(views[i]));
    t.addEventListener("keydown", (e) => {
      const to = { ArrowRight: i + 1, ArrowLeft: i - 1, Home: 0, End: views.length - 1 }[e.key];
      if (to === undefined) return;
      e.preventDefault();
      choose(views[(to + views.length) % views.length], true);
    });
  });

  // --- The controls. ------------------------------------------------------
  let typing = null;
  text.addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(update, 120);
  });
  for (const f of fields.slice(0, 7)) control(f).addEventListener("change", update);
  $("fold").addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(update, 200);
  });
  for (const f of fields.slice(7)) control(f).addEventListener("change", writeAddress);
  $("generate").addEventListener("click", generate);
  async function generate() {
    const a = ["--generate=1", "--seed=" + (valueOf("seed") || "1"),
               "--depth=" + (valueOf("depth") || "3"), "--fanout=" + (valueOf("fanout") || "2-3"),
               "--values=" + (valueOf("values") || "0..20")];
    if (valueOf("distinct")) a.push("--distinct");
    if (valueOf("min-pruned") && valueOf("min-pruned") !== "0") a.push("--min-pruned=" + valueOf("min-pruned"));
    if (valueOf("root") !== "max") a.push("--root=" + valueOf("root"));
    if (valueOf("cut") !== "equal") a.push("--cut=" + valueOf("cut"));
    const r = await tarvok.run(a, "");
    if (r.status !== 0) {
      $("diagnostics").classList.add("error");
      $("diagnostics").textContent = r.stderr;
      return;
    }
    text.value = r.stdout.replace(/\n$/, "");
    update();
  }
  $("copy-dot").addEventListener("click", async () => {
    const dot = $("dot").textContent;
    let ok = false;
    try {
      await navigator.clipboard.writeText(dot);
      ok = true;
    } catch (e) {
      const range = document.createRange();
      range.selectNodeContents($("dot"));
      const sel = getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
      ok = document.execCommand("copy");
      sel.removeAllRanges();
    }
    $("copied").textContent = ok ? "copied" : "select the text and copy it";
  });
  window.addEventListener("hashchange", () => {
    readAddress();
    choose(view);
  });

  // --- Start: what the program offers, then the state of the address. -----
  async function start() {
    const help = (await tarvok.run(["--help"], "")).stdout;
    for (const [name, values] of Object.entries(optional)) {
      if (!new RegExp("--" + name + "=").test(help)) continue;
      const select = $(name);
      const listed = values.filter((v) => help.includes(v));
      select.append(new Option("the default", ""));
      for (const v of listed.length ? listed : values) select.append(new Option(v, v));
      $(name + "-control").hidden = false;
    }
    readAddress();
    choose(view);
  }
  start();
})();
