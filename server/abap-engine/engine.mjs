// The ABAP engine worker of kivo-gateway. The gateway starts it and talks to it over stdin and
// stdout with frames: a decimal byte count, a line feed, then that many bytes of JSON. One
// request at a time; each answer carries the request's id.
//
// Requests: {id, op: "check", source, db, version} -> {id, ok, diagnostics:[{line, column, severity, message}]}
//           {id, op: "run", source, db, programs}  -> {id, ok, output} or {id, ok:false, error, line, kind, output}
//           {id, op: "pretty", source}             -> {id, ok, text}
//           {id, op: "warm", db}                   -> {id, ok}
//           {id, op: "probe", path, host, port}    -> what this process may touch (for the gateway's tests)
import fs from "node:fs";
import net from "node:net";
import {Engine, EngineError} from "./lib/engine.mjs";

// Only frames go to stdout: anything else the runtime or a library prints goes to stderr.
const frameOut = process.stdout.write.bind(process.stdout);
process.stdout.write = process.stderr.write.bind(process.stderr);
console.log = console.error;
console.info = console.error;
console.warn = console.error;

const scratchFolder = process.env.KIVO_ENGINE_SCRATCH || process.cwd();
const engine = new Engine({
  scratchFolder: scratchFolder.replace(/\/+$/, "") + "/run",
  maxOutputChars: Number(process.env.KIVO_ENGINE_MAX_OUTPUT || 1000000),
});

function send(message) {
  const body = Buffer.from(JSON.stringify(message), "utf8");
  frameOut(`${body.length}\n`);
  frameOut(body);
}

async function probe(request) {
  const result = {};
  if (request.path) {
    try {
      fs.readFileSync(request.path);
      result.read = "allowed";
    } catch (e) {
      result.read = e.code === "ERR_ACCESS_DENIED" ? "denied" : `failed: ${e.code ?? e.message}`;
    }
  }
  if (request.host) {
    result.connect = await new Promise((resolve) => {
      const socket = net.connect({host: request.host, port: request.port ?? 80});
      const done = (text) => {
        socket.destroy();
        resolve(text);
      };
      socket.setTimeout(2000, () => done("timeout"));
      socket.on("connect", () => done("connected"));
      socket.on("error", (e) => done(`failed: ${e.code ?? e.message}`));
    });
  }
  try {
    const child = await import("node:child_process");
    child.execFileSync("/bin/true");
    result.spawn = "allowed";
  } catch (e) {
    result.spawn = e.code === "ERR_ACCESS_DENIED" ? "denied" : `failed: ${e.code ?? e.message}`;
  }
  return result;
}

async function handle(request) {
  switch (request.op) {
    case "check":
      return {diagnostics: await engine.check(request.source ?? "", request.db, request.version || "v702")};
    case "run":
      return {output: await engine.run(request.source ?? "", request.db, request.programs)};
    case "pretty":
      return {text: engine.pretty(request.source ?? "")};
    case "warm":
      await engine.system(request.db);
      return {};
    case "probe":
      return probe(request);
    default:
      throw new EngineError(`unknown request ${request.op}`);
  }
}

let buffer = Buffer.alloc(0);
let queue = Promise.resolve();

function takeFrames() {
  for (;;) {
    const newline = buffer.indexOf(10);
    if (newline < 0) return;
    const length = Number(buffer.subarray(0, newline).toString("ascii"));
    if (!Number.isInteger(length) || length < 0) {
      process.stderr.write("abap-engine: bad frame header\n");
      process.exit(3);
    }
    if (buffer.length < newline + 1 + length) return;
    const body = buffer.subarray(newline + 1, newline + 1 + length).toString("utf8");
    buffer = buffer.subarray(newline + 1 + length);
    queue = queue.then(() => serve(body));
  }
}

async function serve(body) {
  let request;
  try {
    request = JSON.parse(body);
  } catch {
    send({id: null, ok: false, error: "the request is not JSON", kind: "protocol"});
    return;
  }
  try {
    send({id: request.id, ok: true, ...(await handle(request))});
  } catch (e) {
    const error = e instanceof EngineError ? e : new EngineError(String(e?.message ?? e), undefined, "internal");
    send({id: request.id, ok: false, error: error.message, line: error.line ?? null, kind: error.kind,
      output: error.output ?? ""});
  }
}

process.stdin.on("data", (chunk) => {
  buffer = Buffer.concat([buffer, chunk]);
  takeFrames();
});
process.stdin.on("end", () => queue.then(() => process.exit(0)));
send({id: "ready", ok: true});
