REPORT TEXT_VBAK NO STANDARD PAGE HEADING LINE-SIZE 1023.
TABLES : VBAK.

TYPES : BEGIN OF TY_VBAK,
          VBELN TYPE VBAK-VBELN,
          ERDAT TYPE VBAK-ERDAT,
          ERZET TYPE VBAK-ERZET,
          NETWR TYPE VBAK-NETWR,
          WAERK TYPE VBAK-WAERK,
          BSTNK TYPE VBAK-BSTNK,
        END OF TY_VBAK.
DATA GI_VBAK TYPE STANDARD TABLE OF 
     TY_VBAK WITH HEADER LINE.

SELECT-OPTIONS S_VBELN FOR VBAK-VBELN. " Sales Document
SELECT-OPTIONS S_ERDAT FOR VBAK-ERDAT. " Date on Which Record Was Created

PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50. " Max Row

PARAMETERS P_DELM TYPE C DEFAULT '|'. " Delimiter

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
      ERZET
      NETWR
      WAERK
      BSTNK
    INTO TABLE GI_VBAK UP TO P_MAXR ROWS
    FROM VBAK
    WHERE VBELN IN S_VBELN AND
      ERDAT IN S_ERDAT .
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
  LV_TOTAL = LINES( GI_VBAK ).
  WRITE : / 'Data : ', LV_TOTAL ,' row(s)'.
  SKIP 1.

  DATA LV_H0(10) VALUE 'NO'.
  DATA LV_H1(11) VALUE 'VBELN - Sales Document'.
  DATA LV_H2(9) VALUE 'ERDAT - Date on Which Record Was Created'.
  DATA LV_H3(7) VALUE 'ERZET - Entry time'.
  DATA LV_H4(16) VALUE 'NETWR - Net Value of the Sales Order in Document Currency'.
  DATA LV_H5(6) VALUE 'WAERK - SD Document Currency'.
  DATA LV_H6(21) VALUE 'BSTNK - Customer"s purchase order number'.

  "Header
  ULINE AT 0(95).
  WRITE : / P_DELM  NO-GAP,
            LV_H0 CENTERED, P_DELM  NO-GAP,
            LV_H1 CENTERED, P_DELM  NO-GAP,
            LV_H2 CENTERED, P_DELM  NO-GAP,
            LV_H3 CENTERED, P_DELM  NO-GAP,
            LV_H4 CENTERED, P_DELM  NO-GAP,
            LV_H5 CENTERED, P_DELM  NO-GAP,
            LV_H6 CENTERED, P_DELM  NO-GAP.
  ULINE AT /0(95).

  "Content
  LOOP AT GI_VBAK.
    ADD 1 TO LV_INDEX.
    LV_H0 = LV_INDEX.
    WRITE GI_VBAK-VBELN TO LV_H1.
    WRITE GI_VBAK-ERDAT TO LV_H2.
    WRITE GI_VBAK-ERZET TO LV_H3.
    WRITE GI_VBAK-NETWR TO LV_H4 CURRENCY GI_VBAK-WAERK.
    WRITE GI_VBAK-WAERK TO LV_H5.
    WRITE GI_VBAK-BSTNK TO LV_H6.
    WRITE : / P_DELM  NO-GAP,
              LV_H0 NO-ZERO, P_DELM NO-GAP,
              LV_H1, P_DELM NO-GAP,
              LV_H2, P_DELM NO-GAP,
              LV_H3, P_DELM NO-GAP,
              LV_H4, P_DELM NO-GAP,
              LV_H5, P_DELM NO-GAP,
              LV_H6, P_DELM NO-GAP.
  ENDLOOP.
  ULINE AT /0(95).
ENDFORM.
