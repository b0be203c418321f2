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
       GV_POS(6) TYPE C,
       GV_LINE TYPE STRING.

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
    SHIFT GV_POS LEFT DELETING LEADING '0'.
    SHIFT GV_LENG LEFT DELETING LEADING '0'.
    REPLACE ALL OCCURRENCES OF ';' IN GW_DFIES-FIELDTEXT WITH ','.
*   CONCATENATE drops the trailing blanks of each value, so the line
*   holds the values exactly, each followed by ';'.
    CONCATENATE GV_POS GW_DFIES-KEYFLAG GW_DFIES-FIELDNAME GW_DFIES-DOMNAME
                GW_DFIES-FIELDTEXT GW_DFIES-INTTYPE GV_LENG GW_DFIES-CHECKTABLE
                GW_DFIES-DATATYPE GW_DFIES-REFTABLE GW_DFIES-REFFIELD ''
           INTO GV_LINE SEPARATED BY ';'.
    WRITE : / GV_LINE.
  ENDLOOP.
