// Writes the demo SAP system's programs as transfer texts (one file per program) into
// data/sap/programs/, from which kivo-gateway seeds the system's program store:
//
//   node tools/make-demo-programs.mjs ../../data/sap/programs
//
// Between them the programs have every part a transfer text can carry: includes, text
// elements, screens with flow logic, GUI statuses and titles, a function group with its
// function modules, and the dictionary tables a program uses.
import fs from "node:fs";
import path from "node:path";
import {resolvedTables} from "../lib/demo-dictionary.mjs";

const out = process.argv[2];
if (!out) throw new Error("usage: make-demo-programs.mjs FOLDER");
fs.mkdirSync(out, {recursive: true});

const field = (v) => (String(v).includes(";") || String(v).startsWith("\"") ? `"${String(v).replace(/"/g, '""')}"` : String(v));
const record = (...values) => values.map(field).join(";");
const CREATED = ["DEVELOPER", "20240115", "DEVELOPER", "20250610"];

function attribute(name, type) {
  const f = Array(30).fill("");
  Object.assign(f, {0: name, 1: "A", 9: type, 12: CREATED[0], 13: CREATED[1], 14: CREATED[2], 15: CREATED[3],
    18: "T", 20: "E", 21: "X", 28: "X"});
  if (type === "1") f[7] = "1000";
  return record(...f);
}

function program({name, type = "1", title, sources, texts = [], sections = {}}) {
  const s = {SOURCE_CODE: [], SOURCE_ATTRIBUTE: [], SOURCE_TITLE: [record(name, "E", title)], TEXT_ELEMENTS: [], ...sections};
  for (const [unit, code] of Object.entries(sources)) {
    for (const line of code.trim().split("\n")) s.SOURCE_CODE.push(record(unit, line));
    s.SOURCE_ATTRIBUTE.push(attribute(unit, unit === name ? type : "I"));
  }
  for (const [kind, key, text] of texts) s.TEXT_ELEMENTS.push(record(name, "E", kind, key, text, String(text.length)));
  const order = ["SOURCE_CODE", "SOURCE_ATTRIBUTE", "SOURCE_TITLE", "TEXT_ELEMENTS", "MENUTEXT", "OBJECTTREE",
    "SCREENS", "SCREENS_DESCRIPTION", "SCREENS_ELEMENTS", "SCREENS_FLOWLOGIC", "SCREENS_PARAMS", "STATUS_LIST",
    "STATUS_MENUTREE", "STATUS_FUNCTIONKEYS", "FUNCTIONS", "TABLES", "TABLES_DESCRIPTION", "CUA_STA", "CUA_FUN",
    "CUA_MEN", "CUA_MTX", "CUA_ACT", "CUA_BUT", "CUA_PFK", "CUA_SET", "CUA_DOC", "CUA_TIT", "CUA_BIV"];
  let text = "";
  for (const section of order) {
    if (!s[section]?.length) continue;
    text += `[${section}]\r\n${s[section].join("\r\n")}\r\n[END-${section}]\r\n`;
  }
  fs.writeFileSync(path.join(out, name.replace(/\//g, "#") + ".txt"), text);
}

// The dictionary tables a program uses, as TABLES and TABLES_DESCRIPTION carry them.
function tableSections(names) {
  const tables = resolvedTables().filter((t) => names.includes(t.name));
  return {
    TABLES: tables.flatMap((t) => t.fields.map((f) => record(t.name, f.name, String(f.position).padStart(4, "0"),
      f.key ? "X" : "", f.rollname, f.checktable, f.datatype, String(f.leng).padStart(6, "0"),
      String(f.decimals).padStart(6, "0"), f.reftable, f.reffield, f.text))),
    TABLES_DESCRIPTION: tables.map((t) => record(t.name, "E", t.tabclass, "A", t.text)),
  };
}

program({name: "ZKIVO_HELLO", title: "KIVO demo: hello world", sources: {ZKIVO_HELLO: `
REPORT zkivo_hello.
WRITE: / text-001.
WRITE: / |Today is { sy-datum DATE = ISO }|.`}, texts: [["I", "001", "Hello from the demo system"], ["R", "", "KIVO demo: hello world"]]});

program({name: "ZKIVO_SALES_LIST", title: "KIVO demo: sales orders by company code",
  sources: {
    ZKIVO_SALES_LIST: `
REPORT zkivo_sales_list.
INCLUDE zkivo_sales_list_top.
START-OF-SELECTION.
  SELECT * FROM vbak INTO TABLE gt_vbak WHERE bukrs_vf IN s_bukrs.
  LOOP AT gt_vbak INTO gs_vbak.
    WRITE: / gs_vbak-vbeln, gs_vbak-erdat, gs_vbak-kunnr, gs_vbak-netwr, gs_vbak-waerk.
  ENDLOOP.`,
    ZKIVO_SALES_LIST_TOP: `
*&---------------------------------------------------------------------*
*& Include ZKIVO_SALES_LIST_TOP: declarations
*&---------------------------------------------------------------------*
TABLES vbak.
DATA: gt_vbak TYPE STANDARD TABLE OF vbak,
      gs_vbak TYPE vbak.
SELECT-OPTIONS s_bukrs FOR vbak-bukrs_vf DEFAULT '1000'.`},
  texts: [["S", "S_BUKRS", "Company code"], ["R", "", "KIVO demo: sales orders by company code"]],
  sections: tableSections(["VBAK"])});

program({name: "ZKIVO_PURCHASE_LIST", title: "KIVO demo: purchase orders with items",
  sources: {ZKIVO_PURCHASE_LIST: `
REPORT zkivo_purchase_list.
DATA: gt_ekko TYPE STANDARD TABLE OF ekko, gs_ekko TYPE ekko,
      gt_ekpo TYPE STANDARD TABLE OF ekpo, gs_ekpo TYPE ekpo.
PARAMETERS p_lifnr TYPE lfa1-lifnr DEFAULT '0000300001'.
START-OF-SELECTION.
  SELECT * FROM ekko INTO TABLE gt_ekko WHERE lifnr = p_lifnr.
  LOOP AT gt_ekko INTO gs_ekko.
    WRITE: / gs_ekko-ebeln, gs_ekko-bedat, gs_ekko-waers.
    SELECT * FROM ekpo INTO TABLE gt_ekpo WHERE ebeln = gs_ekko-ebeln.
    LOOP AT gt_ekpo INTO gs_ekpo.
      WRITE: /5 gs_ekpo-ebelp, gs_ekpo-matnr, gs_ekpo-menge, gs_ekpo-netwr.
    ENDLOOP.
  ENDLOOP.`}, texts: [["S", "P_LIFNR", "Vendor"]], sections: tableSections(["EKKO", "EKPO", "LFA1"])});

program({name: "ZKIVO_COMPANY_CODES", title: "KIVO demo: company codes", sources: {ZKIVO_COMPANY_CODES: `
REPORT zkivo_company_codes.
DATA gs_t001 TYPE t001.
SELECT * FROM t001 INTO gs_t001.
  WRITE: / gs_t001-bukrs, gs_t001-butxt, gs_t001-ort01, gs_t001-waers.
ENDSELECT.`}, sections: tableSections(["T001"])});

program({name: "ZKIVO_TEXT_FILE", title: "KIVO demo: customers to a text file", sources: {ZKIVO_TEXT_FILE: `
REPORT zkivo_text_file.
DATA: gt_kna1 TYPE STANDARD TABLE OF kna1, gs_kna1 TYPE kna1, gv_line TYPE string.
PARAMETERS p_file(128) TYPE c LOWER CASE DEFAULT 'customers.txt'.
START-OF-SELECTION.
  SELECT * FROM kna1 INTO TABLE gt_kna1 UP TO 10 ROWS.
  OPEN DATASET p_file FOR OUTPUT IN TEXT MODE ENCODING DEFAULT.
  LOOP AT gt_kna1 INTO gs_kna1.
    CONCATENATE gs_kna1-kunnr gs_kna1-name1 gs_kna1-ort01 INTO gv_line SEPARATED BY ';'.
    TRANSFER gv_line TO p_file.
  ENDLOOP.
  CLOSE DATASET p_file.
  WRITE: / 'Written:', p_file.`}, texts: [["S", "P_FILE", "File name"]], sections: tableSections(["KNA1"])});

program({name: "YKIVO_VENDOR_CITIES", title: "KIVO demo: vendors per city", sources: {YKIVO_VENDOR_CITIES: `
REPORT ykivo_vendor_cities.
TYPES: BEGIN OF ty_city, ort01 TYPE lfa1-ort01, count TYPE i, END OF ty_city.
DATA: gt_lfa1 TYPE STANDARD TABLE OF lfa1, gs_lfa1 TYPE lfa1,
      gt_city TYPE STANDARD TABLE OF ty_city, gs_city TYPE ty_city.
SELECT * FROM lfa1 INTO TABLE gt_lfa1.
LOOP AT gt_lfa1 INTO gs_lfa1.
  gs_city-ort01 = gs_lfa1-ort01.
  gs_city-count = 1.
  COLLECT gs_city INTO gt_city.
ENDLOOP.
SORT gt_city BY count DESCENDING.
LOOP AT gt_city INTO gs_city.
  WRITE: / gs_city-ort01, gs_city-count.
ENDLOOP.`}});

const dialogScreens = {
  SCREENS: [record("ZKIVO_MATERIAL_DIALOG", "0100", "", "0200", "MAT", "27", "120", "", "", "", "", "27", "120", "",
    "", "", "", "MATNR", "20250610", "120000"), record("ZKIVO_MATERIAL_DIALOG", "0200", "", "0100", "MAT", "20", "100",
    "", "", "", "", "20", "100", "", "", "", "", "", "20250610", "120000")],
  SCREENS_DESCRIPTION: [record("ZKIVO_MATERIAL_DIALOG", "0100", "E", "Material selection"),
    record("ZKIVO_MATERIAL_DIALOG", "0200", "E", "Material details")],
  SCREENS_ELEMENTS: [record("ZKIVO_MATERIAL_DIALOG 0100", "SCREEN", "0100", "", "", "27", "120"),
    record("ZKIVO_MATERIAL_DIALOG 0100", "TEXT", "%#AUTOTEXT001", "Material", "2", "3", "10"),
    record("ZKIVO_MATERIAL_DIALOG 0100", "TEMPLATE", "GV_MATNR", "__________________", "2", "15", "18"),
    record("ZKIVO_MATERIAL_DIALOG 0100", "OKCODE", "OK_CODE", "", "", "", "20"),
    record("ZKIVO_MATERIAL_DIALOG 0200", "TEXT", "%#AUTOTEXT002", "Description", "2", "3", "12"),
    record("ZKIVO_MATERIAL_DIALOG 0200", "OUTPUT", "GV_MAKTX", "________________________________________", "2", "16", "40")],
  SCREENS_FLOWLOGIC: [..."PROCESS BEFORE OUTPUT.|  MODULE status_0100.|PROCESS AFTER INPUT.|  MODULE user_command_0100."
    .split("|").map((l) => record("ZKIVO_MATERIAL_DIALOG 0100", l)),
  ..."PROCESS BEFORE OUTPUT.|  MODULE status_0200.|PROCESS AFTER INPUT.|  MODULE user_command_0200."
    .split("|").map((l) => record("ZKIVO_MATERIAL_DIALOG 0200", l))],
  SCREENS_PARAMS: [record("ZKIVO_MATERIAL_DIALOG 0100", "GV_MATNR", "MARA", "MATNR"),
    record("ZKIVO_MATERIAL_DIALOG 0200", "GV_MAKTX", "MAKT", "MAKTX")],
  STATUS_LIST: [record("ZKIVO_MATERIAL_DIALOG", "MAIN", "D", "Main status"), record("ZKIVO_MATERIAL_DIALOG", "DETAIL", "D", "Detail status")],
  STATUS_MENUTREE: [record("ZKIVO_MATERIAL_DIALOG", "MAIN", "01", "Material"), record("ZKIVO_MATERIAL_DIALOG", "MAIN", "02", "Goto")],
  STATUS_FUNCTIONKEYS: [record("ZKIVO_MATERIAL_DIALOG", "MAIN", "F3", "BACK", "Back"),
    record("ZKIVO_MATERIAL_DIALOG", "MAIN", "F8", "SHOW", "Show details"),
    record("ZKIVO_MATERIAL_DIALOG", "DETAIL", "F3", "BACK", "Back")],
  MENUTEXT: [record("ZKIVO_MATERIAL_DIALOG", "E", "F", "BACK", "", "", "Back"),
    record("ZKIVO_MATERIAL_DIALOG", "E", "F", "SHOW", "", "", "Show details"),
    record("ZKIVO_MATERIAL_DIALOG", "E", "T", "T100", "", "", "Material selection")],
  OBJECTTREE: [record("ZKIVO_MATERIAL_DIALOG", "PROG", "ZKIVO_MATERIAL_DIALOG", "01"),
    record("ZKIVO_MATERIAL_DIALOG", "DYNP", "Screens", "02"), record("ZKIVO_MATERIAL_DIALOG", "DYNP", "0100", "03"),
    record("ZKIVO_MATERIAL_DIALOG", "DYNP", "0200", "03"), record("ZKIVO_MATERIAL_DIALOG", "CUAD", "GUI Status", "02"),
    record("ZKIVO_MATERIAL_DIALOG", "CUAD", "MAIN", "03"), record("ZKIVO_MATERIAL_DIALOG", "CUAT", "T100", "03")],
  CUA_STA: [record("MAIN", "000001", "D", "000001", "000001", "Main status"), record("DETAIL", "000002", "D", "000001", "000001", "Detail status")],
  CUA_FUN: [record("BACK", "001", "", "", "Back"), record("SHOW", "001", "", "", "Show details")],
  CUA_MEN: [record("000001", "01", "F", "SHOW", "")],
  CUA_MTX: [record("000001", "Material", "")],
  CUA_ACT: [record("000001", "01", "000001")],
  CUA_BUT: [record("000001", "01", "SHOW")],
  CUA_PFK: [record("000001", "03", "BACK"), record("000001", "08", "SHOW")],
  CUA_SET: [record("000001", "BACK", ""), record("000001", "SHOW", "")],
  CUA_DOC: [record("MAIN", "E", "Status of the selection screen")],
  CUA_TIT: [record("T100", "Material selection"), record("T200", "Material &1")],
  CUA_BIV: [record("000001", "BACK", "0001")],
};
program({name: "ZKIVO_MATERIAL_DIALOG", type: "M", title: "KIVO demo: material dialog", sources: {
  ZKIVO_MATERIAL_DIALOG: `
PROGRAM zkivo_material_dialog.
INCLUDE zkivo_material_dialog_top.
INCLUDE zkivo_material_dialog_o01.
INCLUDE zkivo_material_dialog_i01.`,
  ZKIVO_MATERIAL_DIALOG_TOP: `
DATA: ok_code TYPE sy-ucomm,
      gv_matnr TYPE mara-matnr,
      gv_maktx TYPE makt-maktx.`,
  ZKIVO_MATERIAL_DIALOG_O01: `
MODULE status_0100 OUTPUT.
  SET PF-STATUS 'MAIN'.
  SET TITLEBAR 'T100'.
ENDMODULE.
MODULE status_0200 OUTPUT.
  SET PF-STATUS 'DETAIL'.
  SET TITLEBAR 'T200' WITH gv_matnr.
ENDMODULE.`,
  ZKIVO_MATERIAL_DIALOG_I01: `
MODULE user_command_0100 INPUT.
  CASE ok_code.
    WHEN 'SHOW'.
      SELECT SINGLE maktx FROM makt INTO gv_maktx WHERE matnr = gv_matnr AND spras = sy-langu.
      CALL SCREEN 200.
    WHEN 'BACK'.
      LEAVE PROGRAM.
  ENDCASE.
ENDMODULE.
MODULE user_command_0200 INPUT.
  IF ok_code = 'BACK'.
    SET SCREEN 100.
  ENDIF.
ENDMODULE.`}, texts: [["I", "001", "Material"], ["I", "002", "Description"]],
sections: {...dialogScreens, ...tableSections(["MARA", "MAKT"])}});

program({name: "SAPLZKIVO_TOOLS", type: "F", title: "KIVO demo: function group of small tools", sources: {
  SAPLZKIVO_TOOLS: `
*******************************************************************
*   System-defined Include-files.                                 *
*******************************************************************
  INCLUDE lzkivo_toolstop.
  INCLUDE lzkivo_toolsuxx.`,
  LZKIVO_TOOLSTOP: `
FUNCTION-POOL zkivo_tools.`,
  LZKIVO_TOOLSUXX: `
INCLUDE lzkivo_toolsu01.
INCLUDE lzkivo_toolsu02.`,
  LZKIVO_TOOLSU01: `
FUNCTION z_kivo_customer_name.
*"----------------------------------------------------------------------
*"  IMPORTING
*"     VALUE(IV_KUNNR) TYPE  KNA1-KUNNR
*"  EXPORTING
*"     VALUE(EV_NAME) TYPE  KNA1-NAME1
*"  EXCEPTIONS
*"      NOT_FOUND
*"----------------------------------------------------------------------
  SELECT SINGLE name1 FROM kna1 INTO ev_name WHERE kunnr = iv_kunnr.
  IF sy-subrc <> 0.
    RAISE not_found.
  ENDIF.
ENDFUNCTION.`,
  LZKIVO_TOOLSU02: `
FUNCTION z_kivo_order_total.
*"----------------------------------------------------------------------
*"  IMPORTING
*"     VALUE(IV_VBELN) TYPE  VBAK-VBELN
*"  EXPORTING
*"     VALUE(EV_NETWR) TYPE  VBAK-NETWR
*"     VALUE(EV_WAERK) TYPE  VBAK-WAERK
*"----------------------------------------------------------------------
  SELECT SINGLE netwr waerk FROM vbak INTO (ev_netwr, ev_waerk) WHERE vbeln = iv_vbeln.
ENDFUNCTION.`},
sections: {FUNCTIONS: [record("Z_KIVO_CUSTOMER_NAME", "LZKIVO_TOOLSU01", "Name of a customer"),
  record("Z_KIVO_ORDER_TOTAL", "LZKIVO_TOOLSU02", "Net value of a sales order")],
OBJECTTREE: [record("SAPLZKIVO_TOOLS", "FUGR", "ZKIVO_TOOLS", "01"), record("SAPLZKIVO_TOOLS", "FUNC", "Function Modules", "02"),
  record("SAPLZKIVO_TOOLS", "FUNC", "Z_KIVO_CUSTOMER_NAME", "03"), record("SAPLZKIVO_TOOLS", "FUNC", "Z_KIVO_ORDER_TOTAL", "03")],
...tableSections(["KNA1", "VBAK"])}});

program({name: "ZKIVO_CUSTOMER_REPORT", title: "KIVO demo: customer report with its own GUI status",
  sources: {ZKIVO_CUSTOMER_REPORT: `
REPORT zkivo_customer_report.
DATA: gt_kna1 TYPE STANDARD TABLE OF kna1, gs_kna1 TYPE kna1.
PARAMETERS p_land1 TYPE kna1-land1 DEFAULT 'DE'.
START-OF-SELECTION.
  SET PF-STATUS 'LIST'.
  SET TITLEBAR 'LIST' WITH p_land1.
  SELECT * FROM kna1 INTO TABLE gt_kna1 WHERE land1 = p_land1.
  LOOP AT gt_kna1 INTO gs_kna1.
    WRITE: / gs_kna1-kunnr, gs_kna1-name1, gs_kna1-ort01.
  ENDLOOP.
AT USER-COMMAND.
  IF sy-ucomm = 'REFRESH'.
    WRITE: / 'Refreshed'.
  ENDIF.`}, texts: [["S", "P_LAND1", "Country"], ["I", "001", "Customers"]],
  sections: {STATUS_LIST: [record("ZKIVO_CUSTOMER_REPORT", "LIST", "L", "List status")],
    STATUS_FUNCTIONKEYS: [record("ZKIVO_CUSTOMER_REPORT", "LIST", "F5", "REFRESH", "Refresh")],
    CUA_STA: [record("LIST", "000001", "L", "000001", "000001", "List status")],
    CUA_FUN: [record("REFRESH", "001", "", "", "Refresh")],
    CUA_PFK: [record("000001", "05", "REFRESH")], CUA_SET: [record("000001", "REFRESH", "")],
    CUA_TIT: [record("LIST", "Customers of &1")], ...tableSections(["KNA1"])}});

program({name: "ZKIVO_MATERIAL_WEIGHTS", title: "KIVO demo: heaviest materials", sources: {ZKIVO_MATERIAL_WEIGHTS: `
REPORT zkivo_material_weights.
DATA: gt_mara TYPE STANDARD TABLE OF mara, gs_mara TYPE mara, gs_makt TYPE makt.
SELECT * FROM mara INTO TABLE gt_mara WHERE mtart = 'FERT'.
SORT gt_mara BY brgew DESCENDING.
LOOP AT gt_mara INTO gs_mara TO 10.
  SELECT SINGLE * FROM makt INTO gs_makt WHERE matnr = gs_mara-matnr AND spras = 'E'.
  WRITE: / gs_mara-matnr, gs_makt-maktx, gs_mara-brgew, gs_mara-gewei.
ENDLOOP.`}, sections: tableSections(["MARA", "MAKT"])});
