REPORT HTML_VBAP LINE-SIZE 256.
TABLES : VBAP.

TYPES : BEGIN OF TY_VBAP,
          VBELN TYPE VBAP-VBELN,
          POSNR TYPE VBAP-POSNR,
          MATNR TYPE VBAP-MATNR,
          KWMENG TYPE VBAP-KWMENG,
          NETWR TYPE VBAP-NETWR,
          WAERK TYPE VBAP-WAERK,
        END OF TY_VBAP.
DATA GI_VBAP TYPE STANDARD TABLE OF 
     TY_VBAP WITH HEADER LINE.

SELECT-OPTIONS S_VBELN FOR VBAP-VBELN. " Sales Document
SELECT-OPTIONS S_POSNR FOR VBAP-POSNR. " Sales Document Item

PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50. " Max Row

START-OF-SELECTION.
"--------------------------------------------------------------------*
"QOR Selection
"--------------------------------------------------------------------*
" Selection : Sales Document
  S_VBELN-SIGN = 'I'. 
  S_VBELN-LOW = '[S_VBELN-LOW]'. 
  S_VBELN-HIGH = '[S_VBELN-HIGH]'. 
  IF S_VBELN-HIGH IS NOT INITIAL.
    S_VBELN-OPTION = 'BT'. 
  ELSE.
    IF S_VBELN-LOW CS '*'.
      S_VBELN-OPTION = 'CP'. 
    ELSE.
      S_VBELN-OPTION = 'EQ'. 
    ENDIF. 
  ENDIF. 

  IF S_VBELN-LOW NE ''. 
    APPEND S_VBELN. 
  ENDIF. 

" Selection : Sales Document Item
  S_POSNR-SIGN = 'I'. 
  S_POSNR-LOW = '[S_POSNR-LOW]'. 
  S_POSNR-HIGH = '[S_POSNR-HIGH]'. 
  IF S_POSNR-HIGH IS NOT INITIAL.
    S_POSNR-OPTION = 'BT'. 
  ELSE.
    IF S_POSNR-LOW CS '*'.
      S_POSNR-OPTION = 'CP'. 
    ELSE.
      S_POSNR-OPTION = 'EQ'. 
    ENDIF. 
  ENDIF. 

  IF S_POSNR-LOW NE ''. 
    APPEND S_POSNR. 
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
      MATNR
      KWMENG
      NETWR
      WAERK
    INTO TABLE GI_VBAP UP TO P_MAXR ROWS
    FROM VBAP
    WHERE VBELN IN S_VBELN AND
      POSNR IN S_POSNR .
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
  WRITE : / '<p>DATA : ', LV_TOTAL ,' row(s)</p>'.
  SKIP 1.

  WRITE : / '<table id="saptable" class="saptable" style="width: 103CH;">'.
  WRITE : / '<thead><tr>'.
  WRITE : / '<th>No</th>'.
  WRITE : / '<th style="width: 15CH;">Sales Document (VBELN)</th>'.
  WRITE : / '<th style="width: 9CH;">Sales Document Item (POSNR)</th>'.
  WRITE : / '<th style="width: 27CH;">Material Number (MATNR)</th>'.
  WRITE : / '<th style="width: 22CH;">Cumulative Order Quantity in Sales Units (KWMENG)</th>'.
  WRITE : / '<th style="width: 22CH;">Net value of the order item in document currency (NETWR)</th>'.
  WRITE : / '<th style="width: 7CH;">SD Document Currency (WAERK)</th>'.
  WRITE : / '</tr></thead>'.

  WRITE : / '<tbody>'.
  LOOP AT GI_VBAP.
  WRITE : / '<tr>'.
  WRITE : / '<td>', SY-TABIX,'</td>',
            '<td>',GI_VBAP-VBELN,'</td>',
            '<td>',GI_VBAP-POSNR,'</td>',
            '<td>',GI_VBAP-MATNR,'</td>',
            '<td>',GI_VBAP-KWMENG,'</td>',
            '<td>',GI_VBAP-NETWR,'</td>',
            '<td>',GI_VBAP-WAERK,'</td>'.
  WRITE : / '</tr>'.
  ENDLOOP.
  WRITE : / '</tbody>'.
  WRITE : / '</table>'.
ENDFORM.
