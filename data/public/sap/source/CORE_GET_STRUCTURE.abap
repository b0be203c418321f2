REPORT ZQOR_CORE_GET_STRUCTURE.
*&---------------------------------------------------------------------*
*& KIVO core program: the fields of one dictionary structure or table.
*& The code generator replaces [TABLENAME] and reads the output: one
*& header line, then per field Pos;Key;Field;Domain;Description;
*& Data Type;Lenght;Check Table;Data Type;Ref Table;Ref Field;
*&---------------------------------------------------------------------*
DATA : GI_DFIES TYPE STANDARD TABLE OF DFIES,
       GW_DFIES TYPE DFIES,
       GV_TABNAME TYPE DDOBJNAME VALUE '[TABLENAME]',
       GV_LENG(10) TYPE C,
       GV_POS(6) TYPE C.

START-OF-SELECTION.
  TRANSLATE GV_TABNAME TO UPPER CASE.
  CALL FUNCTION 'DDIF_FIELDINFO_GET'
    EXPORTING
      TABNAME        = GV_TABNAME
      LANGU          = SY-LANGU
    TABLES
      DFIES_TAB      = GI_DFIES
    EXCEPTIONS
      NOT_FOUND      = 1
      INTERNAL_ERROR = 2
      OTHERS         = 3.
  IF SY-SUBRC <> 0.
    WRITE : / 'Error Code : structure', GV_TABNAME, 'not found'.
    EXIT.
  ENDIF.

  WRITE : / 'Pos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;Data Type;Ref Table;Ref Field;'.
  LOOP AT GI_DFIES INTO GW_DFIES.
    GV_POS = GW_DFIES-POSITION.
    GV_LENG = GW_DFIES-LENG.
    CONDENSE : GV_POS, GV_LENG.
    REPLACE ALL OCCURRENCES OF ';' IN GW_DFIES-FIELDTEXT WITH ','.
    WRITE : / GV_POS NO-GAP, ';' NO-GAP,
              GW_DFIES-KEYFLAG NO-GAP, ';' NO-GAP,
              GW_DFIES-FIELDNAME NO-GAP, ';' NO-GAP,
              GW_DFIES-DOMNAME NO-GAP, ';' NO-GAP,
              GW_DFIES-FIELDTEXT NO-GAP, ';' NO-GAP,
              GW_DFIES-INTTYPE NO-GAP, ';' NO-GAP,
              GV_LENG NO-GAP, ';' NO-GAP,
              GW_DFIES-CHECKTABLE NO-GAP, ';' NO-GAP,
              GW_DFIES-DATATYPE NO-GAP, ';' NO-GAP,
              GW_DFIES-REFTABLE NO-GAP, ';' NO-GAP,
              GW_DFIES-REFFIELD NO-GAP, ';' NO-GAP.
  ENDLOOP.
