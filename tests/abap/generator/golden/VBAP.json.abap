REPORT TEXT_VBAP LINE-SIZE 256.
TABLES : VBAP.

TYPES : BEGIN OF TY_VBAP,
          VBELN TYPE VBAP-VBELN,
          POSNR TYPE VBAP-POSNR,
          VRKME TYPE VBAP-VRKME,
          NETWR TYPE VBAP-NETWR,
        END OF TY_VBAP.
DATA GI_VBAP TYPE STANDARD TABLE OF 
     TY_VBAP WITH HEADER LINE.

SELECT-OPTIONS S_MATNR FOR VBAP-MATNR. " Material Number

PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50. " Max Row

START-OF-SELECTION.
"--------------------------------------------------------------------*
"QOR Selection
"--------------------------------------------------------------------*
" Selection : Material Number
  S_MATNR-SIGN = 'I'. 
  S_MATNR-LOW = '[S_MATNR-LOW]'. 
  S_MATNR-HIGH = '[S_MATNR-HIGH]'. 
  IF S_MATNR-HIGH IS NOT INITIAL.
    S_MATNR-OPTION = 'BT'. 
  ELSE.
    IF S_MATNR-LOW CS '*'.
      S_MATNR-OPTION = 'CP'. 
    ELSE.
      S_MATNR-OPTION = 'EQ'. 
    ENDIF. 
  ENDIF. 

  IF S_MATNR-LOW NE ''. 
    APPEND S_MATNR. 
  ENDIF. 

" Selection : Max Rows
  P_MAXR = '[P_MAXR]'.
  IF P_MAXR IS INITIAL.
    P_MAXR = '50'.
  ENDIF.
"--------------------------------------------------------------------*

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
      POSNR
      VRKME
      NETWR
    INTO TABLE GI_VBAP UP TO P_MAXR ROWS
    FROM VBAP
    WHERE MATNR IN S_MATNR .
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
       LV_INDEX TYPE N LENGTH 10.
LV_TOTAL = LINES( GI_VBAP ).

DATA LV_H0(10) VALUE 'NO'.
DATA LV_H1(10) VALUE 'VBELN'.
DATA LV_H2(6) VALUE 'POSNR'.
DATA LV_H3(3) VALUE 'VRKME'.
DATA LV_H4(15) VALUE 'NETWR'.
DATA LV_JH0 TYPE STRING.
DATA LV_JH1 TYPE STRING.
DATA LV_JH2 TYPE STRING.
DATA LV_JH3 TYPE STRING.
DATA LV_JH4 TYPE STRING.

"JSON
WRITE : / '{"data" : ['.
LOOP AT GI_VBAP.
  WRITE / '{'.
  ADD 1 TO LV_INDEX.
  LV_H0 = LV_INDEX.
  WRITE GI_VBAP-VBELN TO LV_H1.
  WRITE GI_VBAP-POSNR TO LV_H2.
  WRITE GI_VBAP-VRKME TO LV_H3.
  WRITE GI_VBAP-NETWR TO LV_H4.

  CONCATENATE '"TABIX" : "' LV_H0 '",' INTO LV_JH0.
  WRITE / LV_JH0.
  CONCATENATE '"VBELN" : "' LV_H1 '",' INTO LV_JH1.
  WRITE / LV_JH1.
  CONCATENATE '"POSNR" : "' LV_H2 '",' INTO LV_JH2.
  WRITE / LV_JH2.
  CONCATENATE '"VRKME" : "' LV_H3 '",' INTO LV_JH3.
  WRITE / LV_JH3.
  CONCATENATE '"NETWR" : "' LV_H4 '",' INTO LV_JH4.
  WRITE / LV_JH4.

  IF SY-TABIX < LV_TOTAL.
    WRITE / '},'.
  ELSE.
    WRITE / '}'.
  ENDIF.
ENDLOOP.
WRITE : / ']}'.
ENDFORM.
