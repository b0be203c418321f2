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

" Selection : Language Key
  S_SPRAS-SIGN = 'I'. 
  S_SPRAS-LOW = '[S_SPRAS-LOW]'. 
  S_SPRAS-HIGH = '[S_SPRAS-HIGH]'. 
  IF S_SPRAS-HIGH IS NOT INITIAL.
    S_SPRAS-OPTION = 'BT'. 
  ELSE.
    IF S_SPRAS-LOW CS '*'.
      S_SPRAS-OPTION = 'CP'. 
    ELSE.
      S_SPRAS-OPTION = 'EQ'. 
    ENDIF. 
  ENDIF. 

  IF S_SPRAS-LOW NE ''. 
    APPEND S_SPRAS. 
  ENDIF. 

" Selection : Max Rows
  P_MAXR = '[P_MAXR]'.
  IF P_MAXR IS INITIAL.
    P_MAXR = '50'.
  ENDIF.
"--------------------------------------------------------------------*

