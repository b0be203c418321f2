// Dictionary objects as abapGit files, the form in which abaplint (checker) and the transpiler
// (runtime) learn about tables, structures and data elements.

// Dictionary data type -> ABAP type code and internal length in bytes.
export function internalType(datatype, leng, decimals) {
  switch (datatype) {
    case "CHAR": case "CLNT": case "LANG": case "CUKY": case "UNIT": case "LCHR":
      return {inttype: "C", intlen: leng * 2};
    case "NUMC": case "ACCP":
      return {inttype: "N", intlen: leng * 2};
    case "DATS":
      return {inttype: "D", intlen: 16};
    case "TIMS":
      return {inttype: "T", intlen: 12};
    case "CURR": case "QUAN": case "DEC":
      return {inttype: "P", intlen: Math.floor(leng / 2) + 1, decimals};
    case "INT1": case "INT2": case "INT4":
      return {inttype: datatype === "INT4" ? "I" : "b", intlen: 4};
    case "FLTP":
      return {inttype: "F", intlen: 8};
    case "STRG":
      return {inttype: "g", intlen: 8};
    case "RAW":
      return {inttype: "X", intlen: leng};
    default:
      throw new Error("unknown dictionary data type " + datatype);
  }
}

const pad6 = (n) => String(n).padStart(6, "0");
const esc = (s) => String(s ?? "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

function wrap(serializer, values) {
  return `<?xml version="1.0" encoding="utf-8"?>
<abapGit version="v1.0.0" serializer="${serializer}" serializer_version="v1.0.0">
 <asx:abap xmlns:asx="http://www.sap.com/abapxml" version="1.0">
  <asx:values>
${values}
  </asx:values>
 </asx:abap>
</abapGit>`;
}

// A data element with its own type (no domain object needed).
export function dtelFile(d) {
  const it = internalType(d.datatype, d.leng, d.decimals ?? 0);
  return {
    filename: d.name.toLowerCase().replace(/\//g, "#") + ".dtel.xml",
    contents: wrap("LCL_OBJECT_DTEL", `   <DD04V>
    <ROLLNAME>${esc(d.name)}</ROLLNAME>
    <DDLANGUAGE>E</DDLANGUAGE>
    <DDTEXT>${esc(d.text)}</DDTEXT>
    <SCRTEXT_M>${esc(String(d.text ?? "").slice(0, 20))}</SCRTEXT_M>
    <DTELMASTER>E</DTELMASTER>
    <DATATYPE>${d.datatype}</DATATYPE>
    <LENG>${pad6(d.leng)}</LENG>
    <DECIMALS>${pad6(d.decimals ?? 0)}</DECIMALS>
    <OUTPUTLEN>${pad6(d.leng)}</OUTPUTLEN>
   </DD04V>`).replace("<DATATYPE>", `<INTTYPE>${it.inttype}</INTTYPE>\n    <DATATYPE>`),
  };
}

// A table or structure. fields: {name, rollname?, datatype, leng, decimals, key, reftable, reffield}.
export function tablFile(t) {
  const fields = t.fields.map((f) => {
    const it = internalType(f.datatype, f.leng, f.decimals ?? 0);
    const typing = f.rollname
      ? `     <ROLLNAME>${esc(f.rollname)}</ROLLNAME>\n     <COMPTYPE>E</COMPTYPE>`
      : `     <INTTYPE>${it.inttype}</INTTYPE>
     <INTLEN>${pad6(it.intlen)}</INTLEN>
     <DATATYPE>${f.datatype}</DATATYPE>
     <LENG>${pad6(f.leng)}</LENG>
     <DECIMALS>${pad6(f.decimals ?? 0)}</DECIMALS>`;
    return `    <DD03P>
     <FIELDNAME>${esc(f.name)}</FIELDNAME>
${f.key ? "     <KEYFLAG>X</KEYFLAG>\n" : ""}${typing}
${f.key ? "     <NOTNULL>X</NOTNULL>\n" : ""}${f.reftable ? `     <REFTABLE>${esc(f.reftable)}</REFTABLE>\n     <REFFIELD>${esc(f.reffield)}</REFFIELD>\n` : ""}    </DD03P>`;
  });
  return {
    filename: t.name.toLowerCase().replace(/\//g, "#") + ".tabl.xml",
    contents: wrap("LCL_OBJECT_TABL", `   <DD02V>
    <TABNAME>${esc(t.name)}</TABNAME>
    <DDLANGUAGE>E</DDLANGUAGE>
    <TABCLASS>${t.tabclass ?? "TRANSP"}</TABCLASS>
    <DDTEXT>${esc(t.text)}</DDTEXT>
    <CONTFLAG>A</CONTFLAG>
   </DD02V>
   <DD03P_TABLE>
${fields.join("\n")}
   </DD03P_TABLE>`),
  };
}

// A table type: a standard table of a dictionary structure.
export function ttypFile(name, rowType, text) {
  return {
    filename: name.toLowerCase() + ".ttyp.xml",
    contents: wrap("LCL_OBJECT_TTYP", `   <DD40V>
    <TYPENAME>${esc(name)}</TYPENAME>
    <DDLANGUAGE>E</DDLANGUAGE>
    <ROWTYPE>${esc(rowType)}</ROWTYPE>
    <ROWKIND>S</ROWKIND>
    <DATATYPE>STRU</DATATYPE>
    <ACCESSMODE>T</ACCESSMODE>
    <KEYDEF>D</KEYDEF>
    <KEYKIND>N</KEYKIND>
    <DDTEXT>${esc(text)}</DDTEXT>
   </DD40V>`),
  };
}

// Reads the dictionary of a simulated system (tables DD02L, DD02T, DD03L, DD04T of its
// database) into table and data element descriptions.
export function readDictionary(db) {
  const rows = (sql) => {
    const out = [];
    const st = db.prepare(sql);
    try {
      while (st.step()) out.push(st.getAsObject());
    } finally {
      st.free();
    }
    return out;
  };
  const trim = (v) => String(v ?? "").trim();
  const tables = new Map();
  for (const r of rows("SELECT l.tabname, l.tabclass, t.ddtext FROM dd02l l LEFT JOIN dd02t t ON t.tabname = l.tabname AND t.ddlanguage = 'E' ORDER BY l.tabname")) {
    tables.set(trim(r.tabname), {name: trim(r.tabname), tabclass: trim(r.tabclass) || "TRANSP", text: trim(r.ddtext), fields: []});
  }
  const dtels = new Map();
  for (const r of rows("SELECT f.*, d.ddtext AS fieldtext FROM dd03l f LEFT JOIN dd04t d ON d.rollname = f.rollname AND d.ddlanguage = 'E' ORDER BY f.tabname, CAST(f.position AS INTEGER)")) {
    const table = tables.get(trim(r.tabname));
    if (table === undefined) continue;
    const field = {
      name: trim(r.fieldname),
      datatype: trim(r.datatype),
      leng: Number(r.leng),
      decimals: Number(r.decimals || 0),
      key: trim(r.keyflag) === "X",
      reftable: trim(r.reftable),
      reffield: trim(r.reffield),
      rollname: trim(r.rollname) || undefined,
    };
    table.fields.push(field);
    if (field.rollname && !dtels.has(field.rollname)) {
      dtels.set(field.rollname, {name: field.rollname, datatype: field.datatype, leng: field.leng,
        decimals: field.decimals, text: trim(r.fieldtext)});
    }
  }
  return {tables: [...tables.values()].filter((t) => t.fields.length > 0), dataElements: [...dtels.values()]};
}

export function dictionaryFiles(dictionary) {
  return [...dictionary.dataElements.map(dtelFile), ...dictionary.tables.map(tablFile)];
}
