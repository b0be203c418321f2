// The interfaces of the function modules a system knows, and FUNCTION_IMPORT_DOKU over them:
// the standard function modules of the engine and those of the system's program store, whose
// interface lives (as on SAP) in the comment block at the top of each module's source.

const KINDS = ["IMPORTING", "EXPORTING", "CHANGING", "TABLES", "EXCEPTIONS"];

// One parameter line of the comment block, e.g. VALUE(IV_X) TYPE  KNA1-KUNNR DEFAULT 'A' OPTIONAL.
function parameterOf(text) {
  const name = /^(?:VALUE|REFERENCE)\(\s*([\w/]+)\s*\)|^([\w/]+)/i.exec(text);
  if (!name) return undefined;
  const type = /\b(?:TYPE|LIKE|STRUCTURE)\s+(?:REF\s+TO\s+)?(\S+)/i.exec(text);
  const fallback = /\bDEFAULT\s+('(?:[^']|'')*'|\S+)/i.exec(text);
  return {
    name: (name[1] ?? name[2]).toUpperCase(),
    type: type ? type[1].toUpperCase() : "",
    optional: /\bOPTIONAL\b/i.test(text) || fallback !== null,
    default: fallback ? fallback[1] : "",
  };
}

// The interface from the lines of one function module's source.
export function interfaceFromComment(lines) {
  const result = {importing: [], exporting: [], changing: [], tables: [], exceptions: []};
  let kind;
  for (const line of lines) {
    if (!line.startsWith('*"')) {
      if (kind !== undefined && !/^\s*FUNCTION\b/i.test(line) && line.trim() !== "") break;
      continue;
    }
    const text = line.slice(2).trim();
    if (text === "" || /^-+$/.test(text)) continue;
    const keyword = text.toUpperCase().replace(/:$/, "");
    if (KINDS.includes(keyword)) {
      kind = keyword.toLowerCase();
    } else if (kind === "exceptions") {
      const name = /^[\w/]+/.exec(text);
      if (name) result.exceptions.push(name[0].toUpperCase());
    } else if (kind !== undefined) {
      const parameter = parameterOf(text);
      if (parameter) result[kind].push(parameter);
    }
  }
  return result;
}

// A transfer record's fields: ";" separated, a field in double quotes may hold ";" and "".
function recordFields(line) {
  const fields = [];
  let i = 0;
  for (;;) {
    if (line[i] === '"') {
      let value = "";
      let j = i + 1;
      for (; j < line.length; ++j) {
        if (line[j] === '"' && line[j + 1] === '"') {
          value += '"';
          ++j;
        } else if (line[j] === '"') {
          break;
        } else {
          value += line[j];
        }
      }
      fields.push(value);
      i = line.indexOf(";", j);
    } else {
      const end = line.indexOf(";", i);
      fields.push(line.slice(i, end < 0 ? undefined : end));
      i = end;
    }
    if (i < 0) return fields;
    ++i;
  }
}

// The function groups of the program store: their modules (name, text, include, interface, source)
// and the other includes of the group (TOP first, as the group's main program lists them).
export function programStoreGroups(db) {
  const sections = (program, section) => {
    const statement = db.prepare("SELECT line FROM program_sections WHERE program = ? AND section = ? ORDER BY seq");
    statement.bind([program, section]);
    const lines = [];
    while (statement.step()) lines.push(String(statement.get()[0]));
    statement.free();
    return lines;
  };
  const groups = [];
  const programs = db.exec("SELECT DISTINCT program FROM program_sections WHERE section = 'FUNCTIONS'");
  for (const [program] of programs[0]?.values ?? []) {
    const byInclude = new Map();
    for (const line of sections(program, "SOURCE_CODE")) {
      const cut = line.indexOf(";");
      if (cut < 0) continue;
      const include = line.slice(0, cut).toUpperCase();
      if (!byInclude.has(include)) byInclude.set(include, []);
      byInclude.get(include).push(line.slice(cut + 1));
    }
    const modules = [];
    for (const line of sections(program, "FUNCTIONS")) {
      const [name, include, text] = recordFields(line);
      if (!name) continue;
      const lines = byInclude.get(String(include).toUpperCase()) ?? [];
      modules.push({name: name.toUpperCase(), text: text ?? "", include: String(include).toUpperCase(),
        interface: interfaceFromComment(lines), source: lines.join("\n")});
    }
    const name = String(program).toUpperCase();
    const moduleIncludes = new Set(modules.map((m) => m.include));
    const includes = [...byInclude.entries()]
      .filter(([include]) => include !== name && !include.endsWith("UXX") && !moduleIncludes.has(include))
      .map(([include, lines]) => ({name: include, contents: lines.join("\n")}));
    groups.push({group: name.startsWith("SAPL") ? name.slice(4) : name, modules, includes});
  }
  return groups;
}

// FUNCTION_IMPORT_DOKU as the runtime calls it: parameters by lower-case name.
export function functionImportDoku(abap, lookup) {
  const fill = (table, rows) => {
    if (!table) return;
    table.clear();
    for (const values of rows) {
      const row = table.getRowType().clone();
      const fields = row.get();
      for (const [field, value] of Object.entries(values)) fields[field]?.set(value);
      abap.statements.append({source: row, target: table});
    }
  };
  const flag = (on) => (on ? "X" : "");
  return async (input) => {
    const name = String(input?.exporting?.funcname?.get?.() ?? "").trim().toUpperCase();
    if (name === "" || !/^[\w/]+$/.test(name)) throw new abap.ClassicError({classic: "INVALID_NAME"});
    const module = lookup(name);
    if (!module) throw new abap.ClassicError({classic: "FUNCTION_NOT_FOUND"});
    const fm = module.interface;
    const tables = input.tables ?? {};
    fill(tables.import_parameter, fm.importing.map((p) =>
      ({parameter: p.name, typ: p.type, optional: flag(p.optional), default: p.default})));
    fill(tables.export_parameter, fm.exporting.map((p) => ({parameter: p.name, typ: p.type})));
    fill(tables.changing_parameter, fm.changing.map((p) =>
      ({parameter: p.name, typ: p.type, optional: flag(p.optional), default: p.default})));
    fill(tables.tables_parameter, fm.tables.map((p) =>
      ({parameter: p.name, dbstruct: p.type, optional: flag(p.optional)})));
    fill(tables.exception_list, fm.exceptions.map((e) => ({exception: e})));
    fill(tables.dokumentation, []);
    const importing = input.importing ?? {};
    importing.short_text?.set(module.text);
    importing.global_flag?.set("X");
  };
}
