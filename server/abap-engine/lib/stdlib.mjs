// The standard objects every simulated SAP system has: the types, function modules and classes
// that our core programs and the generated report programs use. Where the simulated system
// cannot do what an object does (a GUI, an FTP server, the user's PC), the checker still knows
// its interface and a run stops with a clear error when it is called.
import {tablFile, dtelFile, ttypFile} from "./ddic.mjs";

const xmlEsc = (s) => String(s ?? "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// Function modules a run cannot carry out here; the runtime answers with this list's reason.
export const NOT_AVAILABLE = new Set([
  "REUSE_ALV_GRID_DISPLAY", "REUSE_ALV_LIST_DISPLAY", "GUI_DOWNLOAD", "GUI_UPLOAD", "FTP_CONNECT",
  "FTP_COMMAND", "FTP_DISCONNECT", "HTTP_SCRAMBLE", "SCMS_BINARY_TO_XSTRING", "SCMS_XSTRING_TO_BINARY",
  "SCMS_STRING_TO_XSTRING", "SCMS_BINARY_TO_STRING", "SCMS_TEXT_TO_XSTRING",
]);

// A parameter: "NAME TYPE" with "?" after the type for an optional one.
function params(list, tag) {
  return list.map((p) => {
    const [name, type, opt] = p.split(" ");
    const typing = tag === "RSTBL" ? `<DBSTRUCT>${type}</DBSTRUCT>` : `<TYP>${type}</TYP>`;
    return `<${tag}><PARAMETER>${name}</PARAMETER>${type === "ANY" && tag !== "RSTBL" ? "" : typing}` +
      `${opt === "?" ? "<OPTIONAL>X</OPTIONAL>" : ""}</${tag}>`;
  }).join("");
}

// The abapGit files of a function group. A module brings its whole source or only its body; the
// includes (TOP first) default to an empty TOP include.
export function fugrFiles(group, text, modules, includes) {
  const lower = group.toLowerCase();
  const own = includes ?? [{name: `L${group}TOP`, contents: `FUNCTION-POOL ${lower}.`}];
  const items = modules.map((m) => `<item><FUNCNAME>${m.name}</FUNCNAME><SHORT_TEXT>${xmlEsc(m.text)}</SHORT_TEXT>` +
    (m.importing ? `<IMPORT>${params(m.importing, "RSIMP")}</IMPORT>` : "") +
    (m.changing ? `<CHANGING>${params(m.changing, "RSCHA")}</CHANGING>` : "") +
    (m.exporting ? `<EXPORT>${params(m.exporting, "RSEXP")}</EXPORT>` : "") +
    (m.tables ? `<TABLES>${params(m.tables, "RSTBL")}</TABLES>` : "") +
    (m.exceptions ? `<EXCEPTION>${m.exceptions.map((e) => `<RSEXC><EXCEPTION>${e}</EXCEPTION></RSEXC>`).join("")}</EXCEPTION>` : "") +
    "</item>").join("");
  return [
    {filename: `${lower}.fugr.xml`, contents: `<?xml version="1.0" encoding="utf-8"?>
<abapGit version="v1.0.0" serializer="LCL_OBJECT_FUGR" serializer_version="v1.0.0">
 <asx:abap xmlns:asx="http://www.sap.com/abapxml" version="1.0">
  <asx:values>
   <AREAT>${xmlEsc(text)}</AREAT>
   <INCLUDES>${own.map((i) => `<SOBJ_NAME>${i.name}</SOBJ_NAME>`).join("")}<SOBJ_NAME>SAPL${group}</SOBJ_NAME></INCLUDES>
   <FUNCTIONS>${items}</FUNCTIONS>
  </asx:values>
 </asx:abap>
</abapGit>`},
    {filename: `${lower}.fugr.sapl${lower}.abap`,
      contents: own.map((i) => `INCLUDE ${i.name.toLowerCase()}.`).join("\n")},
    ...own.map((i) => ({filename: `${lower}.fugr.${i.name.toLowerCase()}.abap`, contents: i.contents})),
    ...modules.map((m) => ({filename: `${lower}.fugr.${m.name.toLowerCase()}.abap`,
      contents: m.source ?? `FUNCTION ${m.name.toLowerCase()}.\n${m.body ?? ""}\nENDFUNCTION.`})),
  ];
}

const C = (name, leng) => ({name, datatype: "CHAR", leng});
const N = (name, leng) => ({name, datatype: "NUMC", leng});
const I = (name) => ({name, datatype: "INT4", leng: 10});

const structures = [
  {name: "DFIES", text: "DD Interface: Table Fields for DDIF_FIELDINFO_GET", tabclass: "INTTAB", fields: [
    C("TABNAME", 30), C("FIELDNAME", 30), {name: "LANGU", datatype: "LANG", leng: 1}, N("POSITION", 4),
    N("OFFSET", 6), C("DOMNAME", 30), C("ROLLNAME", 30), C("CHECKTABLE", 30), N("LENG", 6), N("INTLEN", 6),
    N("OUTPUTLEN", 6), N("DECIMALS", 6), C("DATATYPE", 4), C("INTTYPE", 1), C("REFTABLE", 30), C("REFFIELD", 30),
    C("PRECFIELD", 30), C("AUTHORID", 3), C("MEMORYID", 20), C("LOGFLAG", 1), C("MASK", 20), N("MASKLEN", 4),
    C("CONVEXIT", 5), N("HEADLEN", 2), N("SCRLEN1", 2), N("SCRLEN2", 2), N("SCRLEN3", 2), C("FIELDTEXT", 60),
    C("REPTEXT", 55), C("SCRTEXT_S", 10), C("SCRTEXT_M", 20), C("SCRTEXT_L", 40), C("KEYFLAG", 1),
    C("LOWERCASE", 1), C("MAC", 1), C("GENKEY", 1), C("NOFORKEY", 1), C("VALEXI", 1), C("NOAUTHCH", 1),
    C("SIGN", 1), C("DYNPFLD", 1), C("F4AVAILABL", 1), C("COMPTYPE", 1), C("LFIELDNAME", 132)]},
  {name: "RSIMP", text: "Interface parameters: import", tabclass: "INTTAB", fields: [C("PARAMETER", 30),
    C("DBFIELD", 61), C("DEFAULT", 21), C("TYPES", 1), C("OPTIONAL", 1), C("REFERENCE", 1), C("TYP", 132)]},
  {name: "RSEXP", text: "Interface parameters: export", tabclass: "INTTAB", fields: [C("PARAMETER", 30),
    C("DBFIELD", 61), C("TYPES", 1), C("REFERENCE", 1), C("TYP", 132)]},
  {name: "RSCHA", text: "Interface parameters: changing", tabclass: "INTTAB", fields: [C("PARAMETER", 30),
    C("DBFIELD", 61), C("DEFAULT", 21), C("TYPES", 1), C("OPTIONAL", 1), C("REFERENCE", 1), C("TYP", 132)]},
  {name: "RSTBL", text: "Interface parameters: tables", tabclass: "INTTAB", fields: [C("PARAMETER", 30),
    C("DBSTRUCT", 30), C("TYPES", 1), C("OPTIONAL", 1), C("TYP", 132)]},
  {name: "RSEXC", text: "Interface parameters: exceptions", tabclass: "INTTAB", fields: [C("EXCEPTION", 30)]},
  {name: "FUNCT", text: "Function module documentation", tabclass: "INTTAB", fields: [C("PARAMETER", 30),
    C("KIND", 1), C("STEXT", 79)]},
  {name: "SCREEN", text: "Screen attributes", tabclass: "INTTAB", fields: [C("NAME", 132), C("GROUP1", 3),
    C("GROUP2", 3), C("GROUP3", 3), C("GROUP4", 3), C("REQUIRED", 1), C("INPUT", 1), C("OUTPUT", 1),
    C("INTENSIFIED", 1), C("INVISIBLE", 1), I("LENGTH"), C("ACTIVE", 1), C("DISPLAY_3D", 1),
    C("VALUE_HELP", 1), C("REQUEST", 1), C("VALUES_IN_COMBO", 1), I("COLOR")]},
];

const dataElements = [
  {name: "DDOBJNAME", datatype: "CHAR", leng: 30, text: "Name of ABAP Dictionary Object"},
  {name: "RS38L_FNAM", datatype: "CHAR", leng: 30, text: "Name of Function Module"},
  {name: "RFCDEST", datatype: "CHAR", leng: 32, text: "Logical Destination"},
  {name: "TEXT10", datatype: "CHAR", leng: 10, text: "Text (10 Characters)"},
  {name: "TEXT20", datatype: "CHAR", leng: 20, text: "Text (20 Characters)"},
  {name: "TEXT30", datatype: "CHAR", leng: 30, text: "Text (30 Characters)"},
  {name: "TEXT40", datatype: "CHAR", leng: 40, text: "Text (40 Characters)"},
  {name: "TEXT60", datatype: "CHAR", leng: 60, text: "Text (60 Characters)"},
  {name: "TEXT80", datatype: "CHAR", leng: 80, text: "Text (80 Characters)"},
  {name: "TEXT100", datatype: "CHAR", leng: 100, text: "Text (100 Characters)"},
  {name: "TEXT255", datatype: "CHAR", leng: 255, text: "Text (255 Characters)"},
  {name: "CHAR1", datatype: "CHAR", leng: 1, text: "Single-Character Flag"},
  {name: "FLAG", datatype: "CHAR", leng: 1, text: "General Flag"},
];

const SLIS = `TYPE-POOL slis.
TYPES: BEGIN OF slis_fieldcat_alv,
         row_pos       TYPE i,
         col_pos       TYPE i,
         fieldname     TYPE c LENGTH 30,
         tabname       TYPE c LENGTH 30,
         currency      TYPE c LENGTH 5,
         cfieldname    TYPE c LENGTH 30,
         ctabname      TYPE c LENGTH 30,
         ifieldname    TYPE c LENGTH 30,
         quantity      TYPE c LENGTH 3,
         qfieldname    TYPE c LENGTH 30,
         qtabname      TYPE c LENGTH 30,
         round         TYPE i,
         exponent      TYPE c LENGTH 3,
         key           TYPE c LENGTH 1,
         key_sel       TYPE c LENGTH 1,
         icon          TYPE c LENGTH 1,
         symbol        TYPE c LENGTH 1,
         checkbox      TYPE c LENGTH 1,
         just          TYPE c LENGTH 1,
         lzero         TYPE c LENGTH 1,
         no_sign       TYPE c LENGTH 1,
         no_zero       TYPE c LENGTH 1,
         no_convext    TYPE c LENGTH 1,
         edit_mask     TYPE c LENGTH 60,
         emphasize     TYPE c LENGTH 4,
         fix_column    TYPE c LENGTH 1,
         do_sum        TYPE c LENGTH 1,
         no_out        TYPE c LENGTH 1,
         tech          TYPE c LENGTH 1,
         outputlen     TYPE n LENGTH 6,
         offset        TYPE n LENGTH 6,
         seltext_l     TYPE c LENGTH 40,
         seltext_m     TYPE c LENGTH 20,
         seltext_s     TYPE c LENGTH 10,
         ddictxt       TYPE c LENGTH 1,
         rollname      TYPE c LENGTH 30,
         datatype      TYPE c LENGTH 4,
         inttype       TYPE c LENGTH 1,
         intlen        TYPE n LENGTH 6,
         lowercase     TYPE c LENGTH 1,
         ref_fieldname TYPE c LENGTH 30,
         ref_tabname   TYPE c LENGTH 30,
         reptext_ddic  TYPE c LENGTH 55,
         decimals_out  TYPE c LENGTH 6,
         hotspot       TYPE c LENGTH 1,
         edit          TYPE c LENGTH 1,
       END OF slis_fieldcat_alv.
TYPES slis_t_fieldcat_alv TYPE STANDARD TABLE OF slis_fieldcat_alv WITH DEFAULT KEY.
TYPES: BEGIN OF slis_layout_alv,
         no_colhead        TYPE c LENGTH 1,
         no_hotspot        TYPE c LENGTH 1,
         zebra             TYPE c LENGTH 1,
         no_vline          TYPE c LENGTH 1,
         no_min_linesize   TYPE c LENGTH 1,
         min_linesize      TYPE i,
         max_linesize      TYPE i,
         window_titlebar   TYPE c LENGTH 70,
         no_uline_hs       TYPE c LENGTH 1,
         colwidth_optimize TYPE c LENGTH 1,
         no_totalline      TYPE c LENGTH 1,
         totals_only       TYPE c LENGTH 1,
         box_fieldname     TYPE c LENGTH 30,
         edit              TYPE c LENGTH 1,
       END OF slis_layout_alv.
TYPES: BEGIN OF slis_print_alv,
         print              TYPE c LENGTH 1,
         prnt_title         TYPE c LENGTH 1,
         no_print_selinfos  TYPE c LENGTH 1,
         no_coverpage       TYPE c LENGTH 1,
         no_new_page        TYPE c LENGTH 1,
         reserve_lines      TYPE i,
         no_print_listinfos TYPE c LENGTH 1,
         no_change_print_params TYPE c LENGTH 1,
       END OF slis_print_alv.
TYPES: BEGIN OF slis_sortinfo_alv,
         spos      TYPE n LENGTH 2,
         fieldname TYPE c LENGTH 30,
         tabname   TYPE c LENGTH 30,
         up        TYPE c LENGTH 1,
         down      TYPE c LENGTH 1,
         subtot    TYPE c LENGTH 1,
       END OF slis_sortinfo_alv.
TYPES slis_t_sortinfo_alv TYPE STANDARD TABLE OF slis_sortinfo_alv WITH DEFAULT KEY.`;

const CHAR_UTILITIES = `CLASS cl_abap_char_utilities DEFINITION PUBLIC FINAL CREATE PUBLIC.
  PUBLIC SECTION.
    CONSTANTS newline TYPE c LENGTH 1 VALUE %_newline.
    CONSTANTS cr_lf TYPE c LENGTH 2 VALUE %_cr_lf.
    CONSTANTS horizontal_tab TYPE c LENGTH 1 VALUE %_horizontal_tab.
    CONSTANTS vertical_tab TYPE c LENGTH 1 VALUE %_vertical_tab.
    CONSTANTS formfeed TYPE c LENGTH 1 VALUE %_formfeed.
    CONSTANTS backspace TYPE c LENGTH 1 VALUE %_backspace.
    CONSTANTS charsize TYPE i VALUE 2.
ENDCLASS.

CLASS cl_abap_char_utilities IMPLEMENTATION.
ENDCLASS.`;

// Static methods of the frontend services: none can reach a user's PC from the gateway.
const FRONTEND_METHODS = [
  ["execute", "document TYPE string OPTIONAL application TYPE string OPTIONAL parameter TYPE string OPTIONAL " +
    "default_directory TYPE string OPTIONAL maximized TYPE string OPTIONAL minimized TYPE string OPTIONAL " +
    "synchronous TYPE string OPTIONAL operation TYPE string DEFAULT 'OPEN'",
  "cntl_error error_no_gui bad_parameter file_not_found path_not_found file_extension_unknown error_execute_failed " +
    "synchronous_failed not_supported_by_gui"],
  ["gui_download", "bin_filesize TYPE i OPTIONAL filename TYPE string filetype TYPE c DEFAULT 'ASC' " +
    "append TYPE c DEFAULT space write_field_separator TYPE c DEFAULT space codepage TYPE c OPTIONAL " +
    "EXPORTING filelength TYPE i CHANGING data_tab TYPE STANDARD TABLE",
  "file_write_error no_batch gui_refuse_filetransfer invalid_type no_authority unknown_error header_not_allowed " +
    "separator_not_allowed filesize_not_allowed header_too_long dp_error_create dp_error_send dp_error_write " +
    "unknown_dp_error access_denied dp_out_of_memory disk_full dp_timeout file_not_found dataprovider_exception " +
    "control_flush_error not_supported_by_gui error_no_gui"],
  ["gui_upload", "filename TYPE string filetype TYPE c DEFAULT 'ASC' has_field_separator TYPE c DEFAULT space " +
    "codepage TYPE c OPTIONAL EXPORTING filelength TYPE i CHANGING data_tab TYPE STANDARD TABLE",
  "file_open_error file_read_error no_batch gui_refuse_filetransfer invalid_type no_authority unknown_error " +
    "bad_data_format header_not_allowed separator_not_allowed header_too_long unknown_dp_error access_denied " +
    "dp_out_of_memory disk_full dp_timeout not_supported_by_gui error_no_gui"],
  ["file_save_dialog", "window_title TYPE string OPTIONAL default_extension TYPE string OPTIONAL " +
    "default_file_name TYPE string OPTIONAL file_filter TYPE string OPTIONAL initial_directory TYPE string OPTIONAL " +
    "CHANGING filename TYPE string path TYPE string fullpath TYPE string user_action TYPE i OPTIONAL",
  "cntl_error error_no_gui not_supported_by_gui invalid_default_file_name"],
  ["directory_browse", "window_title TYPE string OPTIONAL initial_folder TYPE string OPTIONAL " +
    "CHANGING selected_folder TYPE string", "cntl_error error_no_gui not_supported_by_gui"],
  ["get_desktop_directory", "CHANGING desktop_directory TYPE string", "cntl_error error_no_gui not_supported_by_gui"],
];

function frontendServices() {
  const definitions = FRONTEND_METHODS.map(([name, signature, exceptions]) => {
    const sig = signature.startsWith("EXPORTING") || signature.startsWith("CHANGING") ? signature : "IMPORTING " + signature;
    return `    CLASS-METHODS ${name} ${sig} EXCEPTIONS ${exceptions}.`;
  });
  const implementations = FRONTEND_METHODS.map(([name]) =>
    `  METHOD ${name}.\n    RAISE EXCEPTION TYPE cx_kivo_not_available EXPORTING object = 'CL_GUI_FRONTEND_SERVICES=>${name.toUpperCase()}'.\n  ENDMETHOD.`);
  return `CLASS cl_gui_frontend_services DEFINITION PUBLIC CREATE PUBLIC.
  PUBLIC SECTION.
${definitions.join("\n")}
ENDCLASS.

CLASS cl_gui_frontend_services IMPLEMENTATION.
${implementations.join("\n")}
ENDCLASS.`;
}

// The run stops here; the engine turns it into an error answer naming the object.
const NOT_AVAILABLE_CX = `CLASS cx_kivo_not_available DEFINITION PUBLIC INHERITING FROM cx_root CREATE PUBLIC.
  PUBLIC SECTION.
    DATA object TYPE string READ-ONLY.
    METHODS constructor IMPORTING object TYPE string OPTIONAL.
ENDCLASS.

CLASS cx_kivo_not_available IMPLEMENTATION.
  METHOD constructor.
    super->constructor( ).
    me->object = object.
  ENDMETHOD.
ENDCLASS.`;

const CX_ROOT = `CLASS cx_root DEFINITION PUBLIC ABSTRACT CREATE PUBLIC.
  PUBLIC SECTION.
    DATA textid TYPE c LENGTH 32.
    DATA previous TYPE REF TO cx_root.
    METHODS constructor IMPORTING textid LIKE textid OPTIONAL previous TYPE REF TO cx_root OPTIONAL.
    METHODS get_text RETURNING VALUE(result) TYPE string.
ENDCLASS.

CLASS cx_root IMPLEMENTATION.
  METHOD constructor.
    me->textid = textid.
    me->previous = previous.
  ENDMETHOD.
  METHOD get_text.
    result = 'An exception occurred'.
  ENDMETHOD.
ENDCLASS.`;

// Each group: name, text and its function modules.
const group = (name, text, modules) => [name, text, modules];
const functionGroups = () => [
  group("SDIFRUNTIME", "Dictionary runtime", [{
    name: "DDIF_FIELDINFO_GET", text: "Field information of a table or structure",
    importing: ["TABNAME DDOBJNAME", "FIELDNAME DFIES-FIELDNAME ?", "LANGU SY-LANGU ?"],
    exporting: ["X030L_WA ANY"],
    tables: ["DFIES_TAB DFIES ?"],
    exceptions: ["NOT_FOUND", "INTERNAL_ERROR"],
    body: `  DATA lt_fields TYPE STANDARD TABLE OF dd03l WITH DEFAULT KEY.
  DATA ls_field TYPE dd03l.
  DATA ls_text TYPE dd04t.
  DATA ls_dfies TYPE dfies.
  CLEAR dfies_tab[].
  SELECT * FROM dd03l INTO TABLE lt_fields WHERE tabname = tabname.
  IF sy-subrc <> 0.
    RAISE not_found.
  ENDIF.
  SORT lt_fields BY position.
  LOOP AT lt_fields INTO ls_field.
    IF fieldname IS NOT INITIAL AND ls_field-fieldname <> fieldname.
      CONTINUE.
    ENDIF.
    CLEAR ls_dfies.
    MOVE-CORRESPONDING ls_field TO ls_dfies.
    ls_dfies-langu = langu.
    CLEAR ls_text.
    SELECT SINGLE * FROM dd04t INTO ls_text WHERE rollname = ls_field-rollname AND ddlanguage = 'E'.
    ls_dfies-fieldtext = ls_text-ddtext.
    ls_dfies-reptext = ls_text-reptext.
    ls_dfies-scrtext_s = ls_text-scrtext_s.
    ls_dfies-scrtext_m = ls_text-scrtext_m.
    ls_dfies-scrtext_l = ls_text-scrtext_l.
    ls_dfies-outputlen = ls_field-leng.
    APPEND ls_dfies TO dfies_tab.
  ENDLOOP.
  IF dfies_tab[] IS INITIAL.
    RAISE not_found.
  ENDIF.`,
  }]),
  group("SIF0", "Function module interface", [{
    name: "FUNCTION_IMPORT_DOKU", text: "Interface and documentation of a function module",
    importing: ["FUNCNAME RS38L_FNAM", "LANGUAGE SY-LANGU ?", "WITH_ENHANCEMENTS CHAR1 ?"],
    exporting: ["GLOBAL_FLAG CHAR1", "REMOTE_CALL CHAR1", "UPDATE_TASK CHAR1", "SHORT_TEXT TEXT80"],
    tables: ["DOKUMENTATION FUNCT", "EXCEPTION_LIST RSEXC", "EXPORT_PARAMETER RSEXP", "IMPORT_PARAMETER RSIMP",
      "CHANGING_PARAMETER RSCHA ?", "TABLES_PARAMETER RSTBL"],
    exceptions: ["ERROR_MESSAGE", "FUNCTION_NOT_FOUND", "INVALID_NAME"],
  }]),
  group("SLVC_FULLSCREEN", "ALV full screen", [
    {name: "REUSE_ALV_GRID_DISPLAY", text: "Output of a simple list (single-line)",
      importing: ["I_CALLBACK_PROGRAM SY-REPID ?", "I_CALLBACK_PF_STATUS_SET TEXT30 ?",
        "I_CALLBACK_USER_COMMAND TEXT30 ?", "I_GRID_TITLE TEXT80 ?", "IS_LAYOUT SLIS_LAYOUT_ALV ?",
        "IT_FIELDCAT SLIS_T_FIELDCAT_ALV ?", "IT_SORT SLIS_T_SORTINFO_ALV ?", "I_DEFAULT CHAR1 ?", "I_SAVE CHAR1 ?",
        "IS_PRINT SLIS_PRINT_ALV ?", "I_STRUCTURE_NAME DDOBJNAME ?"],
      exporting: ["E_EXIT_CAUSED_BY_CALLER CHAR1"],
      tables: ["T_OUTTAB ANY"], exceptions: ["PROGRAM_ERROR"]},
    {name: "REUSE_ALV_LIST_DISPLAY", text: "Output of a simple list (single-line)",
      importing: ["I_CALLBACK_PROGRAM SY-REPID ?", "IS_LAYOUT SLIS_LAYOUT_ALV ?", "IT_FIELDCAT SLIS_T_FIELDCAT_ALV ?",
        "I_DEFAULT CHAR1 ?", "I_SAVE CHAR1 ?", "IS_PRINT SLIS_PRINT_ALV ?", "I_STRUCTURE_NAME DDOBJNAME ?"],
      tables: ["T_OUTTAB ANY"], exceptions: ["PROGRAM_ERROR"]},
  ]),
  group("SFES", "Frontend services", [
    {name: "GUI_DOWNLOAD", text: "Download an internal table to the PC",
      importing: ["BIN_FILESIZE I ?", "FILENAME STRING", "FILETYPE CHAR10 ?", "APPEND CHAR1 ?",
        "WRITE_FIELD_SEPARATOR CHAR1 ?", "CODEPAGE TEXT10 ?"],
      exporting: ["FILELENGTH I"], tables: ["DATA_TAB ANY", "FIELDNAMES ANY ?"],
      exceptions: ["FILE_WRITE_ERROR", "NO_BATCH", "GUI_REFUSE_FILETRANSFER", "INVALID_TYPE", "NO_AUTHORITY",
        "UNKNOWN_ERROR", "HEADER_NOT_ALLOWED", "SEPARATOR_NOT_ALLOWED", "FILESIZE_NOT_ALLOWED", "HEADER_TOO_LONG",
        "DP_ERROR_CREATE", "DP_ERROR_SEND", "DP_ERROR_WRITE", "UNKNOWN_DP_ERROR", "ACCESS_DENIED", "DP_OUT_OF_MEMORY",
        "DISK_FULL", "DP_TIMEOUT", "FILE_NOT_FOUND", "DATAPROVIDER_EXCEPTION", "CONTROL_FLUSH_ERROR"]},
    {name: "GUI_UPLOAD", text: "Upload a PC file into an internal table",
      importing: ["FILENAME STRING", "FILETYPE CHAR10 ?", "HAS_FIELD_SEPARATOR CHAR1 ?", "CODEPAGE TEXT10 ?"],
      exporting: ["FILELENGTH I"], tables: ["DATA_TAB ANY"],
      exceptions: ["FILE_OPEN_ERROR", "FILE_READ_ERROR", "NO_BATCH", "GUI_REFUSE_FILETRANSFER", "INVALID_TYPE",
        "NO_AUTHORITY", "UNKNOWN_ERROR", "BAD_DATA_FORMAT", "HEADER_NOT_ALLOWED", "SEPARATOR_NOT_ALLOWED",
        "HEADER_TOO_LONG", "UNKNOWN_DP_ERROR", "ACCESS_DENIED", "DP_OUT_OF_MEMORY", "DISK_FULL", "DP_TIMEOUT"]},
  ]),
  group("SFTP", "FTP interface", [
    {name: "FTP_CONNECT", text: "Open a connection to an FTP server",
      importing: ["USER TEXT30", "PASSWORD TEXT30", "ACCOUNT TEXT30 ?", "HOST TEXT100", "RFC_DESTINATION RFCDEST",
        "GATEWAY_USER TEXT30 ?", "GATEWAY_PASSWORD TEXT30 ?", "GATEWAY_HOST TEXT100 ?"],
      exporting: ["HANDLE I"], exceptions: ["NOT_CONNECTED"]},
    {name: "FTP_COMMAND", text: "Run an FTP command",
      importing: ["HANDLE I", "COMMAND ANY", "COMPRESS CHAR1 ?", "RFC_DESTINATION RFCDEST ?", "VERIFY CHAR1 ?"],
      exporting: ["FILESIZE I", "FILEDATE D", "FILETIME T"], tables: ["DATA ANY"],
      exceptions: ["TCPIP_ERROR", "COMMAND_ERROR", "DATA_ERROR"]},
    {name: "FTP_DISCONNECT", text: "Close an FTP connection", importing: ["HANDLE I"]},
    {name: "HTTP_SCRAMBLE", text: "Scramble a password for the FTP interface",
      importing: ["SOURCE ANY", "SOURCELEN I", "KEY I"], exporting: ["DESTINATION ANY"]},
  ]),
  group("SCMS_CONV", "Data conversions", [
    {name: "SCMS_STRING_TO_XSTRING", text: "String to XSTRING", importing: ["TEXT STRING", "MIMETYPE TEXT100 ?",
      "ENCODING TEXT20 ?"], exporting: ["BUFFER XSTRING"], exceptions: ["FAILED"]},
    {name: "SCMS_XSTRING_TO_BINARY", text: "XSTRING to binary table", importing: ["BUFFER XSTRING",
      "APPEND_TO_TABLE CHAR1 ?"], exporting: ["OUTPUT_LENGTH I"], tables: ["BINARY_TAB ANY"]},
    {name: "SCMS_BINARY_TO_XSTRING", text: "Binary table to XSTRING", importing: ["INPUT_LENGTH I",
      "FIRST_LINE I ?", "LAST_LINE I ?"], exporting: ["BUFFER XSTRING"], tables: ["BINARY_TAB ANY"],
    exceptions: ["FAILED"]},
    {name: "SCMS_BINARY_TO_STRING", text: "Binary table to string", importing: ["INPUT_LENGTH I",
      "FIRST_LINE I ?", "LAST_LINE I ?", "MIMETYPE TEXT100 ?", "ENCODING TEXT20 ?"],
    exporting: ["TEXT_BUFFER STRING", "OUTPUT_LENGTH I"], tables: ["BINARY_TAB ANY"], exceptions: ["FAILED"]},
    {name: "SCMS_TEXT_TO_XSTRING", text: "Text table to XSTRING", importing: ["FIRST_LINE I ?", "LAST_LINE I ?",
      "MIMETYPE TEXT100 ?", "ENCODING TEXT20 ?"], exporting: ["BUFFER XSTRING"], tables: ["TEXT_TAB ANY"],
    exceptions: ["FAILED"]},
  ]),
];

// The interfaces of the standard function modules, as FUNCTION_IMPORT_DOKU answers them.
export function standardFunctionInterfaces() {
  const parameters = (list = []) => list.map((p) => {
    const [name, type, opt] = p.split(" ");
    return {name, type: type === "ANY" ? "" : type, optional: opt === "?", default: ""};
  });
  const modules = new Map();
  for (const m of functionGroups().flatMap(([, , list]) => list)) {
    modules.set(m.name, {text: m.text, interface: {importing: parameters(m.importing),
      exporting: parameters(m.exporting), changing: parameters(m.changing), tables: parameters(m.tables),
      exceptions: m.exceptions ?? []}});
  }
  return modules;
}

// Every file of the standard objects, minus those the system's own dictionary defines.
export function stdlibFiles(systemObjectNames = new Set()) {
  const files = [
    ...dataElements.filter((d) => !systemObjectNames.has(d.name)).map(dtelFile),
    {...dtelFile({name: "CHAR10", datatype: "CHAR", leng: 10, text: "Character field of length 10"})},
    ...structures.filter((s) => !systemObjectNames.has(s.name)).map(tablFile),
    ttypFile("DFIES_TAB", "DFIES", "Table of DFIES"),
    {filename: "slis.type.abap", contents: SLIS},
    {filename: "cx_root.clas.abap", contents: CX_ROOT},
    {filename: "cx_kivo_not_available.clas.abap", contents: NOT_AVAILABLE_CX},
    {filename: "cl_abap_char_utilities.clas.abap", contents: CHAR_UTILITIES},
    {filename: "cl_gui_frontend_services.clas.abap", contents: frontendServices()},
    ...functionGroups().flatMap((args) => fugrFiles(...args)),
  ];
  return files;
}
