// Check, pretty print and run ABAP for one simulated SAP system at a time. Everything that is
// the same from run to run (the parsed standard objects and dictionary, their transpiled code,
// the database image) is kept per system and rebuilt only when the system's database changes.
import fs from "node:fs";
import path from "node:path";
import crypto from "node:crypto";
import initSqlJs from "sql.js";
import * as abaplint from "@abaplint/core";
import {Transpiler} from "@abaplint/transpiler";
import {HandleABAP} from "@abaplint/transpiler/build/src/handlers/handle_abap.js";
import {HandleFUGR} from "@abaplint/transpiler/build/src/handlers/handle_fugr.js";
import {OutputLayout} from "@abaplint/transpiler/build/src/output_layout.js";
import {WriteTranspiler} from "@abaplint/transpiler/build/src/statements/write.js";
import {ParameterTranspiler} from "@abaplint/transpiler/build/src/statements/parameter.js";
import {SelectionDefault} from "@abaplint/transpiler/build/src/statements/_selection.js";
import {FormTranspiler} from "@abaplint/transpiler/build/src/statements/form.js";
import {Chunk} from "@abaplint/transpiler/build/src/chunk.js";
import runtime from "@abaplint/runtime";
import {SQLiteDatabaseClient} from "@abaplint/database-sqlite";
import {dictionaryFiles, readDictionary} from "./ddic.mjs";
import {NOT_AVAILABLE, fugrFiles, standardFunctionInterfaces, stdlibFiles} from "./stdlib.mjs";
import {functionImportDoku, programStoreGroups} from "./fminterface.mjs";

const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
const PROGRAM_FILE = "zqor_run.prog.abap";
const TRANSPILE_OPTIONS = {unknownTypes: "runtimeError", ignoreSourceMap: true};
const MAX_DIAGNOSTICS = 200;

// A failure with a message meant for the user, and the source line when there is one.
export class EngineError extends Error {
  constructor(message, line, kind = "error") {
    super(message);
    this.line = line;
    this.kind = kind;
  }
}

function checkConfig(version) {
  return new abaplint.Config(JSON.stringify({
    global: {files: "/**/*.*"},
    syntax: {version, errorNamespace: "^(Z|Y|LCL_|LIF_|LCX_|TY_)"},
    rules: {check_syntax: true, parser_error: true},
  }));
}

let sqlJs;
async function sqlite() {
  sqlJs ??= await initSqlJs();
  return sqlJs;
}

// Orders transpiled objects so that every object comes after those it needs.
function dependencyOrder(objects) {
  const byName = new Map(objects.map((o) => [o.object.name.toLowerCase(), o]));
  const done = new Set();
  const result = [];
  const visit = (o, trail) => {
    if (done.has(o) || trail.has(o)) return;
    trail.add(o);
    for (const r of o.requires) {
      const dep = r.name ? byName.get(r.name.toLowerCase()) : undefined;
      if (dep) visit(dep, trail);
    }
    done.add(o);
    result.push(o);
  };
  const rank = (o) => (["TABL", "DTEL", "TTYP", "TYPE", "DOMA", "VIEW"].includes(o.object.type) ? 0 :
    o.object.type === "INTF" ? 1 : o.object.type === "CLAS" ? 2 : 3);
  for (const o of [...objects].sort((a, b) => rank(a) - rank(b))) visit(o, new Set());
  return result;
}

function compile(output) {
  const preamble = output.requires
    .filter((r) => r.name)
    .map((r) => {
      const js = r.name.toLowerCase().replace(/\//g, "$");
      const key = r.name.toUpperCase();
      return `const ${js} = abap.Classes['${key}'] ?? abap.Interfaces['${key}'];`;
    }).join("\n");
  return new AsyncFunction(preamble + "\n" + output.chunk.getCode());
}

// The transpiler's WRITE drops NO-GAP and the position and length of an item; pass them on,
// so the list writer below can lay the line out the way a classic list does.
const transpileWrite = WriteTranspiler.prototype.transpile;
WriteTranspiler.prototype.transpile = function (node, traversal) {
  const chunk = transpileWrite.call(this, node, traversal);
  const extra = [];
  if (/\bNO-GAP\b/i.test(node.concatTokens())) extra.push("noGap: true");
  const place = node.findFirstExpression(abaplint.Expressions.WriteOffsetLength)?.concatTokens() ?? "";
  const m = /^(?:AT\s*)?\/?\s*(\d+)?(?:\((\d+)\))?$/i.exec(place.trim());
  if (m?.[1]) extra.push(`column: ${Number(m[1])}`);
  if (place.includes("/") && !/newLine: true/.test(chunk.getCode())) extra.push("newLine: true");
  if (m?.[2]) extra.push(`length: ${Number(m[2])}`);
  const code = chunk.getCode();
  if (extra.length === 0 || !code.startsWith("abap.statements.write(")) return chunk;
  return new Chunk(code.endsWith("});") ? code.slice(0, -3) + "," + extra.join(",") + "});"
    : code.slice(0, -2) + ",{" + extra.join(",") + "});");
};

// The transpiler refuses a parameter declared with LENGTH or DECIMALS (its type would lose them)
// and the program then stops where the parameter is declared. Reports declare such parameters
// ("PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50."): build them from the statement's own words.
const transpileParameter = ParameterTranspiler.prototype.transpile;
const SIZED_PARAMETER_TYPES = {
  C: (length) => `new abap.types.Character(${length}, {})`,
  N: (length) => `new abap.types.Numc({length: ${length}})`,
  P: (length, decimals) => `new abap.types.Packed({length: ${length}, decimals: ${decimals}})`,
};
ParameterTranspiler.prototype.transpile = function (node, traversal) {
  const chunk = transpileParameter.call(this, node, traversal);
  if (!chunk.getCode().includes("Parameter, not supported")) return chunk;
  const variable = SelectionDefault.variable(node, traversal);
  const sized = /\bTYPE\s+([CNP])\s+LENGTH\s+'?(\d+)'?(?:\s+DECIMALS\s+(\d+))?/i.exec(node.concatTokens());
  if (variable === undefined || sized === null) return chunk;
  let code = `let ${variable.name} = ` +
    SIZED_PARAMETER_TYPES[sized[1].toUpperCase()](Number(sized[2]), Number(sized[3] ?? 0)) + ";";
  const operand = SelectionDefault.after(node, "DEFAULT");
  if (operand) code += SelectionDefault.set(node, variable.name, variable.type, operand, traversal);
  return new Chunk(code);
};

// A FORM declares its parameters as they are written ("USING FU_TEXT") while PERFORM hands them
// over, and the body reads them, in lower case: a parameter written in upper case is then not
// defined. Declare and read them in lower case.
const transpileForm = FormTranspiler.prototype.transpile;
FormTranspiler.prototype.transpile = function (node, traversal) {
  const chunk = transpileForm.call(this, node, traversal);
  const code = chunk.getCode().replace(/^let (\S+) = INPUT\.(\S+);$/gm,
    (line, variable, key) => `let ${variable.toLowerCase()} = INPUT.${key.toLowerCase()};`);
  return code === chunk.getCode() ? chunk : new Chunk(code);
};

// A row limit held in a numeric-text field reaches the database as "UP TO 0000000050 ROWS", and
// the SQLite client's clean-up of "LIMIT 0" then cuts the number apart. The limit is a number:
// its leading zeros go.
const selectRows = SQLiteDatabaseClient.prototype.select;
SQLiteDatabaseClient.prototype.select = function (options) {
  options.select = options.select.replace(/ UP TO 0+(\d)/i, " UP TO $1");
  return selectRows.call(this, options);
};

// Classic list layout over the runtime's WRITE: one blank between items unless NO-GAP,
// integers right-aligned in eleven places, items placed at a given column and cut to a length.
function listWriter(abap) {
  const original = abap.statements.write.bind(abap.statements);
  let lastNoGap = false;
  return (source, options = {}) => {
    const context = abap.context;
    if (options.target || options.skipLine) {
      lastNoGap = false;
      return original(source, options);
    }
    const saved = context.console;
    const item = new runtime.MemoryConsole();
    context.console = item;
    try {
      original(source, {...options, newLine: false});
    } finally {
      context.console = saved;
    }
    let text = item.get();
    const value = source?.getPointer ? source.getPointer() : source;
    if (value instanceof abap.types.Integer) text = text.padStart(11);
    if (options.length !== undefined) text = text.padEnd(options.length).slice(0, options.length);
    if (context.newLinePending) {
      context.newLinePending = false;
      if (!options.newLine && !saved.isEmpty() && !saved.get().endsWith("\n")) saved.add("\n");
    }
    if (options.newLine && !saved.isEmpty()) saved.add("\n");
    const all = saved.get();
    const column = all.length - (all.lastIndexOf("\n") + 1);
    if (options.column !== undefined && column < options.column - 1) saved.add(" ".repeat(options.column - 1 - column));
    else if (options.column === undefined && column > 0 && !lastNoGap) saved.add(" ");
    saved.add(text);
    lastNoGap = options.noGap === true;
  };
}

// The transpiler passes TABLES parameters in the case the caller wrote them; function modules
// read them in lower case.
function lowerKeys(input) {
  if (!input || typeof input !== "object") return input;
  const out = {};
  for (const [kind, values] of Object.entries(input)) {
    if (values && typeof values === "object" && !Array.isArray(values) && ["exporting", "importing", "tables", "changing"].includes(kind)) {
      out[kind] = Object.fromEntries(Object.entries(values).map(([k, v]) => [k.toLowerCase(), v]));
    } else {
      out[kind] = values;
    }
  }
  return out;
}

class SystemContext {
  static async load(dbPath) {
    const stat = fs.statSync(dbPath);
    const context = new SystemContext();
    context.key = `${stat.mtimeMs}:${stat.size}`;
    context.dbBytes = fs.readFileSync(dbPath);
    const SQL = await sqlite();
    const db = new SQL.Database(context.dbBytes);
    try {
      context.dictionary = readDictionary(db);
    } finally {
      db.close();
    }
    const names = new Set([...context.dictionary.tables.map((t) => t.name),
      ...context.dictionary.dataElements.map((d) => d.name)]);
    context.files = [...stdlibFiles(names), ...dictionaryFiles(context.dictionary)];
    context.checkRegistries = new Map();

    // The transpiler's own registry: standard objects and dictionary are validated and
    // transpiled once; each run adds only its program.
    const transpiled = await new Transpiler(TRANSPILE_OPTIONS).runRaw(context.files);
    context.runRegistry = transpiled.reg;
    context.baseCode = dependencyOrder(transpiled.objects).map(compile);
    return context;
  }

  checkRegistry(version) {
    let reg = this.checkRegistries.get(version);
    if (reg === undefined) {
      reg = new abaplint.Registry(checkConfig(version));
      for (const f of this.files) reg.addFile(new abaplint.MemoryFile(f.filename, f.contents));
      reg.parse();
      this.checkRegistries.set(version, reg);
    }
    return reg;
  }
}

// A program in a registry for as long as one check or transpile needs it.
function withProgram(reg, source, work) {
  const file = new abaplint.MemoryFile(PROGRAM_FILE, source);
  reg.addFile(file);
  try {
    reg.parse();
    return work(reg.getFirstObject() && reg.getObject("PROG", "ZQOR_RUN"));
  } finally {
    reg.removeFile(file);
  }
}

function diagnosticsOf(issues) {
  return issues
    .filter((i) => i.getFilename() === PROGRAM_FILE)
    .sort((a, b) => a.getStart().getRow() - b.getStart().getRow() || a.getStart().getCol() - b.getStart().getCol())
    .slice(0, MAX_DIAGNOSTICS)
    .map((i) => ({line: i.getStart().getRow(), column: i.getStart().getCol(), severity: String(i.getSeverity()),
      message: i.getMessage(), key: i.getKey()}));
}

// OPEN DATASET works on files of the run's scratch folder; any other path is refused.
class ScratchDataset {
  constructor(folder, maxBytes) {
    this.folder = folder;
    this.maxBytes = maxBytes;
    this.written = 0;
  }
  resolve(name) {
    const trimmed = String(name).trim();
    const full = path.resolve(this.folder, trimmed.replace(/^[\\/]+/, (m) => (path.isAbsolute(trimmed) ? "/" : m)));
    if (full !== this.folder && !full.startsWith(this.folder + path.sep)) {
      throw new EngineError(`file access outside the scratch folder is not allowed (${trimmed})`, undefined, "file");
    }
    return full;
  }
  async open(name, mode) {
    const file = this.resolve(name);
    let fd;
    try {
      fd = fs.openSync(file, {INPUT: "r", OUTPUT: "w+", APPENDING: "a+", UPDATE: "r+"}[mode]);
    } catch (e) {
      if (mode === "UPDATE" && e.code === "ENOENT") fd = fs.openSync(file, "w+");
      else return {message: e.code === "ENOENT" ? "No such file or directory" : String(e.message)};
    }
    const self = this;
    return {
      async read(position, length) {
        const buffer = Buffer.alloc(length);
        const n = fs.readSync(fd, buffer, 0, length, position);
        return new Uint8Array(buffer.subarray(0, n));
      },
      async write(position, bytes) {
        self.written += bytes.length;
        if (self.written > self.maxBytes) {
          throw new EngineError(`the program wrote more than ${self.maxBytes} bytes to files`, undefined, "file");
        }
        fs.writeSync(fd, bytes, 0, bytes.length, position);
      },
      async size() {
        return fs.fstatSync(fd).size;
      },
      async close() {
        fs.closeSync(fd);
      },
    };
  }
  async delete(name) {
    try {
      fs.unlinkSync(this.resolve(name));
      return true;
    } catch (e) {
      if (e instanceof EngineError) throw e;
      return false;
    }
  }
}

class CappedConsole {
  constructor(maxChars) {
    this.maxChars = maxChars;
    this.data = "";
  }
  clear() {
    this.data = "";
  }
  add(text) {
    this.data += text;
    if (this.data.length > this.maxChars) {
      throw new EngineError(`the output is larger than ${this.maxChars} characters`, undefined, "output");
    }
  }
  get() {
    return this.data;
  }
  isEmpty() {
    return this.data.length === 0;
  }
  getTrimmed() {
    return this.data.split("\n").map((l) => l.trimEnd()).join("\n");
  }
}

function describeRuntimeError(e) {
  if (e instanceof EngineError) return e;
  const line = e?.EXTRA_CX?.INTERNAL_LINE;
  const className = e?.constructor?.INTERNAL_NAME;
  if (className === "CX_KIVO_NOT_AVAILABLE") {
    return new EngineError(`${e.object?.get?.() ?? "this object"} is not available in the simulated system`, line,
      "unavailable");
  }
  if (e?.kivoUnavailable) return new EngineError(`${e.kivoUnavailable} is not available in the simulated system`, line, "unavailable");
  if (className) return new EngineError(`uncaught exception ${className}`, line, "runtime");
  if (e?.classic) return new EngineError(`uncaught exception ${String(e.classic).toUpperCase()} (RAISE without handler)`, line, "runtime");
  const text = typeof e === "string" ? e : String(e?.message ?? e);
  const missing = /Global class (\w+) not found/.exec(text) ?? /^(CX_\w+) not found/.exec(text);
  if (missing) {
    const cx = missing[1];
    if (cx === "CX_SY_DYN_CALL_ILLEGAL_FUNC") return new EngineError("the called function module does not exist", line, "runtime");
    return new EngineError(`runtime error ${cx}`, line, "runtime");
  }
  if (e instanceof RangeError && /call stack/i.test(text)) return new EngineError("the program recursed too deeply", line, "runtime");
  return new EngineError(`runtime error: ${text}`, line, "runtime");
}

export class Engine {
  constructor({scratchFolder, maxOutputChars = 1000000, maxFileBytes = 16 * 1024 * 1024} = {}) {
    this.scratchFolder = scratchFolder;
    this.maxOutputChars = maxOutputChars;
    this.maxFileBytes = maxFileBytes;
    this.systems = new Map();
    this.programCache = new Map();
    this.standardFunctions = standardFunctionInterfaces();
    this.stores = new Map();
  }

  // The function groups of a program store, read again only when the store changes. A store
  // that does not exist (yet) has none.
  async programStore(storePath) {
    if (!storePath || !fs.existsSync(storePath)) return {key: "", groups: [], modules: new Map(), code: new Map()};
    const stat = fs.statSync(storePath);
    const key = `${storePath}:${stat.mtimeMs}:${stat.size}`;
    const cached = this.stores.get(storePath);
    if (cached?.key === key) return cached;
    const SQL = await sqlite();
    const db = new SQL.Database(fs.readFileSync(storePath));
    let groups;
    try {
      groups = programStoreGroups(db);
    } catch (e) {
      throw new EngineError(`the program store cannot be read (${e?.message ?? e})`);
    } finally {
      db.close();
    }
    const modules = new Map(groups.flatMap((g) => g.modules.map((m) => [m.name, m])));
    const store = {key, groups, modules, code: new Map()};
    this.stores.set(storePath, store);
    return store;
  }

  // The store's function groups transpiled against one system; a group that does not pass the
  // transpiler's check leaves its modules answering why.
  storeCode(store, context) {
    let compiled = store.code.get(context);
    if (compiled) return compiled;
    compiled = {parts: [], broken: new Map()};
    const reg = context.runRegistry;
    const signature = (list) => list.map((p) => `${p.name} ${p.type || "ANY"}${p.optional ? " ?" : ""}`);
    for (const g of store.groups) {
      const files = fugrFiles(g.group, g.group, g.modules.map((m) => ({name: m.name, text: m.text,
        source: m.source, importing: signature(m.interface.importing), exporting: signature(m.interface.exporting),
        changing: signature(m.interface.changing), tables: signature(m.interface.tables),
        exceptions: m.interface.exceptions})), g.includes).map((f) => new abaplint.MemoryFile(f.filename, f.contents));
      // A module's file holds its whole include, so a finding's line is the include's line.
      const lower = g.group.toLowerCase();
      const includes = new Map([...g.includes.map((i) => [`${lower}.fugr.${i.name.toLowerCase()}.abap`, i.name]),
        ...g.modules.map((m) => [`${lower}.fugr.${m.name.toLowerCase()}.abap`, m.include]),
        [`${lower}.fugr.sapl${lower}.abap`, `SAPL${g.group}`]]);
      const includeOf = (filename) => includes.get(filename);
      for (const f of files) reg.addFile(f);
      try {
        reg.parse();
        const obj = reg.getObject("FUGR", g.group);
        const issue = reg.findIssuesObject(obj).find((i) => includeOf(i.getFilename()) !== undefined &&
          i.getKey() !== "ambiguous_statement");
        if (issue) {
          throw new Error(`${issue.getMessage()} (include ${includeOf(issue.getFilename())}, ` +
            `line ${issue.getStart().getRow()})`);
        }
        compiled.parts.push(...dependencyOrder(new HandleFUGR(TRANSPILE_OPTIONS).runObject(obj, reg)).map(compile));
      } catch (e) {
        for (const m of g.modules) compiled.broken.set(m.name, `function group ${g.group} cannot run: ${e?.message ?? e}`);
      } finally {
        for (const f of files) reg.removeFile(f);
      }
    }
    store.code.set(context, compiled);
    return compiled;
  }

  async system(dbPath) {
    if (!dbPath) throw new EngineError("no system database given");
    const stat = fs.statSync(dbPath);
    const key = `${stat.mtimeMs}:${stat.size}`;
    let context = this.systems.get(dbPath);
    if (context === undefined || context.key !== key) {
      context = await SystemContext.load(dbPath);
      this.systems.set(dbPath, context);
      for (const k of [...this.programCache.keys()]) if (k.startsWith(dbPath + "\n")) this.programCache.delete(k);
    }
    return context;
  }

  async check(source, dbPath, version = "v702") {
    const context = await this.system(dbPath);
    return withProgram(context.checkRegistry(version), source, (obj) => {
      if (!obj) return [];
      return diagnosticsOf(context.checkRegistry(version).findIssuesObject(obj));
    });
  }

  pretty(source) {
    const reg = new abaplint.Registry(checkConfig("v702"));
    reg.addFile(new abaplint.MemoryFile(PROGRAM_FILE, source));
    reg.parse();
    const file = reg.getFirstObject()?.getABAPFiles()[0];
    if (!file) throw new EngineError("nothing to pretty print");
    const errors = reg.findIssues().filter((i) => i.getKey() === "parser_error");
    if (errors.length > 0) {
      throw new EngineError(errors[0].getMessage(), errors[0].getStart().getRow(), "syntax");
    }
    return new abaplint.PrettyPrinter(file, reg.getConfig()).run();
  }

  // The program's transpiled code, cached by system and source hash.
  async transpile(source, context, dbPath) {
    const hash = crypto.createHash("sha256").update(source).digest("hex");
    const cacheKey = dbPath + "\n" + hash;
    const cached = this.programCache.get(cacheKey);
    if (cached) return cached;
    const kernel = /'@KERNEL/i.exec(source);
    if (kernel) {
      throw new EngineError("statement not supported by the simulated system ('@KERNEL)",
        source.slice(0, kernel.index).split("\n").length, "unsupported");
    }
    const reg = context.runRegistry;
    const compiled = withProgram(reg, source, (obj) => {
      if (!obj) throw new EngineError("the source holds no program");
      const issues = reg.findIssuesObject(obj).filter((i) => i.getFilename() === PROGRAM_FILE &&
        (i.getKey() !== "ambiguous_statement"));
      if (issues.length > 0) {
        const first = issues.sort((a, b) => a.getStart().getRow() - b.getStart().getRow())[0];
        const kind = first.getKey() === "avoid_use" || first.getKey() === "parser_error" ? "unsupported" : "syntax";
        throw new EngineError(first.getMessage(), first.getStart().getRow(), kind);
      }
      let outputs;
      try {
        outputs = new HandleABAP(TRANSPILE_OPTIONS, new OutputLayout(reg)).runObject(obj, reg);
      } catch (e) {
        throw new EngineError(`statement not supported by the simulated system: ${e?.message ?? e}`, undefined, "unsupported");
      }
      return dependencyOrder(outputs).map(compile);
    });
    if (this.programCache.size > 200) this.programCache.delete(this.programCache.keys().next().value);
    this.programCache.set(cacheKey, compiled);
    return compiled;
  }

  async run(source, dbPath, storePath) {
    const context = await this.system(dbPath);
    const program = await this.transpile(source, context, dbPath);
    const store = await this.programStore(storePath);
    const storeCode = this.storeCode(store, context);
    const lookup = (name) => this.standardFunctions.get(name) ?? store.modules.get(name);

    const console = new CappedConsole(this.maxOutputChars);
    fs.rmSync(this.scratchFolder, {recursive: true, force: true});
    fs.mkdirSync(this.scratchFolder, {recursive: true});
    const abap = new runtime.ABAP({console, dataset: new ScratchDataset(this.scratchFolder, this.maxFileBytes)});
    globalThis.abap = abap;
    const db = new SQLiteDatabaseClient();
    await db.connect(context.dbBytes);
    abap.context.databaseConnections["DEFAULT"] = db;
    try {
      for (const define of context.baseCode) await define();
      for (const define of storeCode.parts) await define();
      for (const [name, reason] of storeCode.broken) {
        abap.FunctionModules[name] = async () => {
          throw new EngineError(reason, undefined, "runtime");
        };
      }
      for (const name of NOT_AVAILABLE) {
        abap.FunctionModules[name] = async () => {
          throw Object.assign(new Error(name), {kivoUnavailable: `function module ${name}`});
        };
      }
      abap.FunctionModules["FUNCTION_IMPORT_DOKU"] = functionImportDoku(abap, lookup);
      for (const [name, fm] of Object.entries(abap.FunctionModules)) {
        abap.FunctionModules[name] = (input) => fm(lowerKeys(input));
      }
      abap.statements.write = listWriter(abap);
      for (const part of program) await part();
      if (typeof abap.Forms["PROG-ZQOR_RUN-$MAIN"] === "function") await abap.Forms["PROG-ZQOR_RUN-$MAIN"]();
    } catch (e) {
      const error = describeRuntimeError(e);
      error.output = console.get().split("\n").map((line) => line.trimEnd());
      throw error;
    } finally {
      await db.disconnect().catch(() => undefined);
      fs.rmSync(this.scratchFolder, {recursive: true, force: true});
    }
    return console.get().split("\n").map((line) => line.trimEnd());
  }
}

