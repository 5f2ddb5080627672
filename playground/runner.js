// window.tarvok.run(args, input): runs the WebAssembly build of tarvok
// (tarvok.js, the factory tarvokModule) with the command line `args`
// (without the program's name) and `input` as its standard input and as
// tarvok_data.txt in its directory, which -f reads; resolves to
// {status, stdout, stderr}. Each run is an instance of its own: the
// program starts afresh, as from a shell; the WebAssembly is compiled once,
// on the first run, and each later run instantiates what it compiled. Also
// a CommonJS module for node, where the tests run the same build:
// makeTarvok(tarvokModule).
"use strict";
(function (root) {
  function makeTarvok(factory) {
    // The compiled WebAssembly, once a run has compiled it.
    let compiled = null;
    // The options that have a run instantiate it (see createWasm in
    // tarvok.js: the runtime takes the instance and goes on).
    // `fail` is called with the reason when that fails (memory refused),
    // and the compiled module is let go.
    function instantiating(fail) {
      const module = compiled;
      return {
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(module, imports).then(
            (instance) => receive(instance, module),
            (reason) => {
              compiled = null;
              fail(reason);
            });
          return {};
        },
      };
    }
    // The first run compiles as the runtime does, later and on its own
    // (from its inlined bytes, with WebAssembly.instantiate); until that
    // run has started, the modules compiled are noted, and the one whose
    // instance the runtime took (its exports are the instance's asm) is
    // kept.
    async function keepingCompiled(start) {
      const instantiate = WebAssembly.instantiate;
      const made = [];
      WebAssembly.instantiate = function (source, imports) {
        const result = instantiate.call(WebAssembly, source, imports);
        if (source instanceof WebAssembly.Module) return result;
        return result.then((r) => {
          if (r && r.module && r.instance) made.push(r);
          return r;
        });
      };
      try {
        const instance = await start();
        const taken = made.find((r) => r.instance.exports === instance.asm);
        if (taken) compiled = taken.module;
        return instance;
      } finally {
        WebAssembly.instantiate = instantiate;
      }
    }
    const encoder = new TextEncoder();
    const decoder = new TextDecoder("utf-8");
    // Bytes gathered, one or a run at a time, in a buffer that doubles.
    function byteSink() {
      let bytes = new Uint8Array(1 << 12);
      let size = 0;
      function room(more) {
        if (size + more <= bytes.length) return;
        let length = bytes.length * 2;
        while (length < size + more) length *= 2;
        const grown = new Uint8Array(length);
        grown.set(bytes.subarray(0, size));
        bytes = grown;
      }
      return {
        put(b) {
          room(1);
          bytes[size++] = b;
        },
        putAll(run) {
          room(run.length);
          bytes.set(run, size);
          size += run.length;
        },
        bytes: () => bytes.slice(0, size),
      };
    }
    // Runs once, the streams as bytes: {status, stdout, stderr}, the two
    // streams Uint8Arrays.
    async function runBytes(args, input) {
      const stdin = typeof input === "string" ? encoder.encode(input)
        : input instanceof Uint8Array ? input : new Uint8Array(0);
      const out = byteSink();
      const err = byteSink();
      let status = null;
      let read = 0;
      // Under node each instance listens to the process for its own
      // failures; those listeners go with the run.
      const listened = typeof process === "object" && process.listeners
        ? ["uncaughtException", "unhandledRejection"].map((e) => [e, process.listeners(e)])
        : [];
      // The WebAssembly is inlined in tarvok.js as a data: address, which
      // the runtime would fetch where fetch exists, and the page's policy
      // refuses every fetch; without it, the runtime decodes it in place.
      const fetching = Object.getOwnPropertyDescriptor(root, "fetch");
      if (fetching) root.fetch = undefined;
      let starting;
      try {
        const options = {
        noInitialRun: true,
        // The runtime's own reports of a failure go to standard error,
        // as the program's would, not to a console.
        print: () => {},
        printErr: () => {},
        quit: (code, thrown) => {
          status = code;
          // The JavaScript engine's stack, which WebAssembly's calls take,
          // ran out: said, as the program says what stops it.
          if (thrown instanceof RangeError) {
            for (const b of encoder.encode("tarvok: the page's stack ran out: "
                + "the tree is nested too deep for this search here\n")) {
              err.put(b);
            }
          }
          throw thrown;
        },
        onExit: (code) => {
          status = code;
        },
        preRun: [(module) => {
          module.FS.init(
            () => (read < stdin.length ? stdin[read++] : null),
            (byte) => { if (byte !== null) out.put(byte & 255); },
            (byte) => { if (byte !== null) err.put(byte & 255); });
          // The runtime hands a write to those one byte a call; a trace
          // of megabytes then takes seconds. Standard output and error
          // take each write whole instead.
          for (const [fd, sink] of [[1, out], [2, err]]) {
            const stream = module.FS.streams && module.FS.streams[fd];
            if (!stream || !stream.stream_ops) continue;
            stream.stream_ops = Object.assign({}, stream.stream_ops, {
              write: (s, buffer, offset, length) => {
                sink.putAll(buffer.subarray(offset, offset + length));
                return length;
              },
            });
          }
          module.FS.writeFile("tarvok_data.txt", stdin);
        }],
        };
        if (compiled) {
          // The runtime waits for the instance it is given: a failure to
          // make one ends the run as the runtime's own would.
          let fail;
          const failed = new Promise((resolve, reject) => { fail = reject; });
          starting = Promise.race(
            [factory(Object.assign(options, instantiating(fail))), failed]);
        } else {
          starting = keepingCompiled(() => factory(options));
        }
      } finally {
        if (fetching) Object.defineProperty(root, "fetch", fetching);
      }
      const instance = await starting;
      let returned;
      try {
        returned = instance.callMain(args.map(String));
      } catch (thrown) {
        // A run the runtime could not finish (its stack or memory
        // exhausted): reported as the shell reports a crash.
        if (status === null) {
          const message = "tarvok: " + (thrown && thrown.message
            ? thrown.message : String(thrown)) + "\n";
          for (const b of encoder.encode(message)) err.put(b);
          status = 134;
        }
      }
      for (const [event, before] of listened) {
        for (const l of process.listeners(event)) {
          if (!before.includes(l)) process.removeListener(event, l);
        }
      }
      if (status === null) status = typeof returned === "number" ? returned : 1;
      return { status, stdout: out.bytes(), stderr: err.bytes() };
    }
    async function run(args, input) {
      const r = await runBytes(Array.from(args || []), input);
      return {
        status: r.status,
        stdout: decoder.decode(r.stdout),
        stderr: decoder.decode(r.stderr),
      };
    }
    return { run, runBytes };
  }
  if (typeof module === "object" && module.exports) {
    module.exports = { makeTarvok };
  } else {
    root.tarvok = makeTarvok(root.tarvokModule);
  }
})(typeof window === "object" ? window : globalThis);
