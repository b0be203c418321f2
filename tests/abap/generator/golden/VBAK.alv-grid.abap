REPORT ALV_VBAK LINE-SIZE 256.
TABLES : VBAK.

TYPES : BEGIN OF TY_VBAK,
          VBELN TYPE VBAK-VBELN,
          ERDAT TYPE VBAK-ERDAT,
          NETWR TYPE VBAK-NETWR,
          WAERK TYPE VBAK-WAERK,
          BSTNK TYPE VBAK-BSTNK,
          CHBOX,
        END OF TY_VBAK.
DATA GI_VBAK TYPE STANDARD TABLE OF 
     TY_VBAK WITH HEADER LINE.

"ALV Variable
DATA : GV_I_DEFAULT, GV_I_SAVE.

SELECT-OPTIONS S_VBELN FOR VBAK-VBELN. " Sales Document
SELECT-OPTIONS S_ERDAT FOR VBAK-ERDAT. " Date on Which Record Was Created
SELECT-OPTIONS S_AUART FOR VBAK-AUART. " Sales Document Type

PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50. " Max Row

START-OF-SELECTION.
  PERFORM FM_COLLECT_DATA.
  PERFORM FM_PROCESS_DATA.

END-OF-SELECTION.
  PERFORM FM_OUTPUT_DATA.


"--------------------------------------------------------------------*
"  Collect Data
"--------------------------------------------------------------------*
FORM FM_COLLECT_DATA.
    SELECT 
      VBELN
      ERDAT
      NETWR
      WAERK
      BSTNK
    INTO TABLE GI_VBAK UP TO P_MAXR ROWS
    FROM VBAK
    WHERE VBELN IN S_VBELN AND
      ERDAT IN S_ERDAT AND
      AUART IN S_AUART .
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
  PERFORM FM_ALV_RESET_DATA.
"  Mengatur PARAMETERS dan Data ALV
  PERFORM FM_ALV_SET_LAYOUT USING 'ALV REPORT'.
  PERFORM FM_ALV_SET_PRINT.
  PERFORM FM_ALV_SET_COLUMN.
  GV_I_DEFAULT = 'X'.
  GV_I_SAVE = 'A'.
  PERFORM FM_ALV_SHOW TABLES GI_VBAK.
ENDFORM.

"--------------------------------------------------------------------*
"  Set ALV Column
"--------------------------------------------------------------------*
FORM FM_ALV_SET_COLUMN.
"  Displaying Column by Fieldname
  PERFORM FM_ALV_ADD_FIELDCAT USING :
      'VBELN' 'VBAK'  'VBELN' '' '' 'Sales Document' '' '' '' '' '' '' '' '' '' '' '' '' '' 'X' 'X',
      'ERDAT' 'VBAK'  'ERDAT' '' '' 'Date on Which Record Was Created' '' '' '' '' '' '' '' '' '' '' '' '' '' '' '',
      'NETWR' 'VBAK'  'NETWR' '' '' 'Net Value of the Sales Order in Document Currency' '' '' '' '' '' '' '' '' '' '' 'WAERK' '' '' '' '',
      'WAERK' 'VBAK'  'WAERK' '' '' 'SD Document Currency' '' '' '' '' '' '' '' '' '' '' '' '' '' '' '',
      'BSTNK' 'VBAK'  'BSTNK' '' '' 'Customer"s purchase order number' '' '' '' '' '' '' '' '' '' '' '' '' '' '' ''.
ENDFORM.


* sap_lib_alv.src: FM_ALV_RESET_DATA FM_ALV_SET_LAYOUT FM_ALV_SET_PRINT
* FM_ALV_ADD_FIELDCAT FM_ALV_SHOW
