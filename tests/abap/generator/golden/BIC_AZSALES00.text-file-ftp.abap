REPORT DELIMITER_TEXT__BIC_AZSALES00 LINE-SIZE 256.
TABLES : /BIC/AZSALES00.

TYPES : BEGIN OF TY__BIC_AZSALES00,
          /BIC/ZDOCNUM TYPE /BIC/AZSALES00-/BIC/ZDOCNUM,
          CALDAY TYPE /BIC/AZSALES00-CALDAY,
          CREATETIME TYPE /BIC/AZSALES00-CREATETIME,
          /BIC/ZAMOUNT TYPE /BIC/AZSALES00-/BIC/ZAMOUNT,
          CURRENCY TYPE /BIC/AZSALES00-CURRENCY,
          RECCOUNT TYPE /BIC/AZSALES00-RECCOUNT,
          EXRATE TYPE /BIC/AZSALES00-EXRATE,
          RECORDMODE TYPE /BIC/AZSALES00-RECORDMODE,
        END OF TY__BIC_AZSALES00.
DATA GI__BIC_AZSALES00 TYPE STANDARD TABLE OF 
     TY__BIC_AZSALES00 WITH HEADER LINE.

"--------------------------------------------------------------------*
" ftp variable
"--------------------------------------------------------------------*
TYPES : BEGIN OF TY_FTP,
          APPS     TYPE TEXT20,
          CHOST    TYPE TEXT20,
          CUSER    TYPE TEXT30,
          PASSWORD TYPE TEXT30,
          RFCDEST  TYPE RFCDEST,
        END OF TY_FTP.

DATA : GW_FTP TYPE TY_FTP.

DATA: GV_HDL           TYPE I,
      GV_KEY           TYPE I VALUE 26101957,
      GV_SLEN          TYPE I,
      GV_COMMAND_INDEX TYPE I.

DATA: GV_CMD(110)    TYPE C,
      GV_DIR_CMD(80) TYPE C,
      GV_SUBRC       TYPE SY-SUBRC.

DATA: BEGIN OF GI_RESULT OCCURS 0,
        LINE(100) TYPE C,
      END OF GI_RESULT.

"--------------------------------------------------------------------* 
"--------------------------------------------------------------------*
SELECT-OPTIONS S_CALDAY FOR /BIC/AZSALES00-CALDAY. " Calendar day
SELECT-OPTIONS S_RECORD FOR /BIC/AZSALES00-RECORDMODE. " 

* sap_lib_SelectOptionsGlobal01.src: P_MAXR '50000' P_DELM ';'
* P_FILE 'OUTBOUND__BIC_AZSALES00' P_EXT 'csv' P_DWL 'X' P_FAPPS ''
* P_FHOST '' P_FUSER '' P_FPASS ''
* P_FRDEST 'SAPFTPA' P_FDIR ''

START-OF-SELECTION.
  PERFORM FM_COLLECT_DATA.
  PERFORM FM_PROCESS_DATA.
  PERFORM FM_CREATE_FILE USING P_FILE P_EXT.

END-OF-SELECTION.
  IF P_DWL = 'X'.
    PERFORM FM_OUTPUT_DATA.
  ELSE.
    PERFORM FM_SEND_FILE_TO_FTP USING P_FDIR P_FILE P_EXT.
  ENDIF.


"--------------------------------------------------------------------*
"  Collect Data
"--------------------------------------------------------------------*
FORM FM_COLLECT_DATA.
    SELECT 
      /BIC/ZDOCNUM
      CALDAY
      CREATETIME
      /BIC/ZAMOUNT
      CURRENCY
      RECCOUNT
      EXRATE
      RECORDMODE
    INTO TABLE GI__BIC_AZSALES00 UP TO P_MAXR ROWS
    FROM /BIC/AZSALES00
    WHERE CALDAY IN S_CALDAY AND
      RECORDMODE IN S_RECORD .
ENDFORM.

"--------------------------------------------------------------------*
"  Process Data
"--------------------------------------------------------------------*
FORM FM_PROCESS_DATA.

ENDFORM.

"--------------------------------------------------------------------*
"  Output Data
"--------------------------------------------------------------------*
FORM FM_OUTPUT_DATA.
  DATA : LV_TOTAL TYPE N LENGTH 10,
         LV_FILE(50).
  PERFORM FM_VIEW_FILE USING P_FILE  P_EXT.
  LV_TOTAL = LINES( GI__BIC_AZSALES00 ).
  CONCATENATE P_FILE '.' P_EXT INTO LV_FILE.
  CONDENSE LV_FILE.
ENDFORM.

"--------------------------------------------------------------------*
"  Create File
"--------------------------------------------------------------------*
FORM FM_CREATE_FILE USING FU_FILE FU_EXT.
  IF P_FILE IS INITIAL OR P_FILE CS 'FILENAME'.
    P_FILE = SY-REPID.
  ENDIF.

  WRITE : P_FILE.

  DATA : LV_SAP_FILE TYPE TEXT100,
         LV_TMP TYPE STRING,
         LV_HEADER1 TYPE STRING,
         LV_HEADER2 TYPE STRING,
         LV_HEADER3 TYPE STRING,
         LV_HEADER4 TYPE STRING,
         LV_HEADER5 TYPE STRING.

  DATA : LV_TOTAL TYPE N LENGTH 10,
         LV_INDEX TYPE N LENGTH 10.

  LV_TOTAL = LINES( GI__BIC_AZSALES00 ).
  WRITE : / 'Total :', LV_TOTAL, 'row(s)'.
"---------------------------------------------------------------------------
" Get Decimal Separator
"---------------------------------------------------------------------------
DATA : LV_DS.
PERFORM FM_GET_DECIMAL_SEPARATOR USING LV_DS.
"---------------------------------------------------------------------------


"Variable
  DATA LV_H0 TYPE STRING VALUE 'NO'.
  DATA LV_H1(10).
  DATA LV_H2(8).
  DATA LV_H3(6).
  DATA LV_H4(30).
  DATA LV_H5(5).
  DATA LV_H6(10).
  DATA LV_H7(16).
  DATA LV_H8(3).

"Header
"--Fieldname
  CONCATENATE
    '/BIC/ZDOCNUM'  "#1
    'CALDAY'  "#2
    'CREATETIME'  "#3
    '/BIC/ZAMOUNT'  "#4
    'CURRENCY'  "#5
    'RECCOUNT'  "#6
    'EXRATE'  "#7
    'RECORDMODE'  "#8
      INTO LV_HEADER1 SEPARATED BY P_DELM.
"---------------------------------------------------------------------------
"--Key Field
  CONCATENATE
    'X'  "#1
    'X'  "#2
    ''    "#3 - Non Key
    ''    "#4 - Non Key
    ''    "#5 - Non Key
    ''    "#6 - Non Key
    ''    "#7 - Non Key
    ''    "#8 - Non Key
      INTO LV_HEADER2 SEPARATED BY P_DELM.
"---------------------------------------------------------------------------
"--Description
  CONCATENATE
    'Document number'  "#1
    'Calendar day'  "#2
    'Time created'  "#3
    'Amount'  "#4
    'Currency key'  "#5
    'Record count'  "#6
    'Exchange rate'  "#7
    '' "#8 - No Description
      INTO LV_HEADER3 SEPARATED BY P_DELM.
"---------------------------------------------------------------------------
"--Data Type
  CONCATENATE
    'C'  "#1
    'D'  "#2
    'T'  "#3
    'P'  "#4
    'C'  "#5
    'I'  "#6
    'F'  "#7
    'C'  "#8
      INTO LV_HEADER4 SEPARATED BY P_DELM.
"---------------------------------------------------------------------------
"--Lenght
  CONCATENATE
    '10'  "#1
    '8'  "#2
    '6'  "#3
    '30'  "#4
    '5'  "#5
    '10'  "#6
    '16'  "#7
    '1'  "#8
      INTO LV_HEADER5 SEPARATED BY P_DELM.
"---------------------------------------------------------------------------

"Content
    CONCATENATE FU_FILE '.' FU_EXT INTO LV_SAP_FILE.
    OPEN DATASET LV_SAP_FILE FOR OUTPUT IN TEXT MODE ENCODING DEFAULT.

      TRANSFER LV_HEADER1 TO LV_SAP_FILE.
      TRANSFER LV_HEADER2 TO LV_SAP_FILE.
      TRANSFER LV_HEADER3 TO LV_SAP_FILE.
      TRANSFER LV_HEADER4 TO LV_SAP_FILE.
      TRANSFER LV_HEADER5 TO LV_SAP_FILE.

    LOOP AT GI__BIC_AZSALES00.
    ADD 1 TO LV_INDEX.
      LV_H1 = GI__BIC_AZSALES00-/BIC/ZDOCNUM.
      PERFORM FM_CLEAR USING LV_H1. 
      IF LV_H1 IS INITIAL.
        LV_H1 = '-'.
      ENDIF.

      LV_H2 = GI__BIC_AZSALES00-CALDAY.
      IF LV_H2 IS INITIAL OR
         LV_H2 = '00000000'.
        LV_H2 = '19000101'.
      ENDIF.

      LV_H3 = GI__BIC_AZSALES00-CREATETIME.

      WRITE GI__BIC_AZSALES00-/BIC/ZAMOUNT TO LV_H4 CURRENCY GI__BIC_AZSALES00-CURRENCY.
      CONDENSE LV_H4.
      PERFORM FM_NUMBER_TO_STRING USING LV_H4 LV_DS.

      LV_H5 = GI__BIC_AZSALES00-CURRENCY.
      PERFORM FM_CLEAR USING LV_H5. 
      IF LV_H5 IS INITIAL.
        LV_H5 = '-'.
      ENDIF.

      WRITE GI__BIC_AZSALES00-RECCOUNT TO LV_H6.
      PERFORM FM_NUMBER_TO_STRING USING LV_H6 LV_DS. 

      WRITE GI__BIC_AZSALES00-EXRATE TO LV_H7.
      PERFORM FM_NUMBER_TO_STRING USING LV_H7 LV_DS. 

      LV_H8 = GI__BIC_AZSALES00-RECORDMODE.
      PERFORM FM_CLEAR USING LV_H8. 
      IF LV_H8 IS INITIAL.
        LV_H8 = '-'.
      ENDIF.

      CONCATENATE
        LV_H1
        LV_H2
        LV_H3
        LV_H4
        LV_H5
        LV_H6
        LV_H7
        LV_H8
      SPACE INTO lv_tmp SEPARATED BY P_DELM.
      TRANSFER lv_tmp TO LV_SAP_FILE.
    ENDLOOP.
    CLOSE DATASET LV_SAP_FILE. 

ENDFORM.


* sap_lib_common.src: FM_VIEW_FILE FM_GET_DECIMAL_SEPARATOR FM_NUMBER_TO_STRING FM_CLEAR

* sap_lib_ftp.src: FM_SEND_FILE_TO_FTP
