-- The demo database of kivo-gateway (DATA/sql/demo.db): the business data of the demo SAP
-- system DEM, client 100 (data/sap/DEM.sql), kept the way a company database keeps it, so that an
-- outbound definition can map the SAP tables onto these. Document numbers keep their SAP form
-- (leading zeros included); dates become DATE, item numbers INTEGER. The comments name the SAP
-- field each column comes from.
--
-- kivo-gateway --demo runs this with the SAP tables in the main schema and the new database
-- attached as "demo".

CREATE TABLE demo.company_codes (
    company_code VARCHAR(4) NOT NULL PRIMARY KEY, -- T001-BUKRS
    name         VARCHAR(25) NOT NULL,            -- T001-BUTXT
    city         VARCHAR(35) NOT NULL,            -- T001-ORT01
    country      VARCHAR(3) NOT NULL,             -- T001-LAND1
    currency     VARCHAR(5) NOT NULL,             -- T001-WAERS
    language     CHAR(1) NOT NULL                 -- T001-SPRAS
);

CREATE TABLE demo.currencies (
    currency    VARCHAR(5) NOT NULL PRIMARY KEY, -- TCURC-WAERS
    iso_code    CHAR(3) NOT NULL,                -- TCURC-ISOCD
    description VARCHAR(40) NOT NULL             -- TCURC-LTEXT
);

CREATE TABLE demo.units (
    unit        VARCHAR(3) NOT NULL PRIMARY KEY, -- T006-MSEHI
    description VARCHAR(10) NOT NULL,            -- T006-MSEHT
    decimals    INTEGER NOT NULL                 -- T006-ANDEC
);

CREATE TABLE demo.materials (
    material       VARCHAR(18) NOT NULL PRIMARY KEY, -- MARA-MATNR
    description    VARCHAR(40),                      -- MAKT-MAKTX, language E
    material_type  VARCHAR(4) NOT NULL,              -- MARA-MTART
    material_group VARCHAR(9) NOT NULL,              -- MARA-MATKL
    base_unit      VARCHAR(3) NOT NULL REFERENCES units(unit), -- MARA-MEINS
    gross_weight   DECIMAL(13,3),                    -- MARA-BRGEW
    weight_unit    VARCHAR(3),                       -- MARA-GEWEI
    created_on     DATE NOT NULL                     -- MARA-ERSDA
);

CREATE TABLE demo.material_texts (
    material    VARCHAR(18) NOT NULL REFERENCES materials(material), -- MAKT-MATNR
    language    CHAR(1) NOT NULL,                                     -- MAKT-SPRAS
    description VARCHAR(40) NOT NULL,                                 -- MAKT-MAKTX
    PRIMARY KEY (material, language)
);

CREATE TABLE demo.customers (
    customer    VARCHAR(10) NOT NULL PRIMARY KEY, -- KNA1-KUNNR
    name        VARCHAR(35) NOT NULL,             -- KNA1-NAME1
    city        VARCHAR(35) NOT NULL,             -- KNA1-ORT01
    postal_code VARCHAR(10) NOT NULL,             -- KNA1-PSTLZ
    country     VARCHAR(3) NOT NULL,              -- KNA1-LAND1
    created_on  DATE NOT NULL                     -- KNA1-ERDAT
);

CREATE TABLE demo.vendors (
    vendor      VARCHAR(10) NOT NULL PRIMARY KEY, -- LFA1-LIFNR
    name        VARCHAR(35) NOT NULL,             -- LFA1-NAME1
    city        VARCHAR(35) NOT NULL,             -- LFA1-ORT01
    postal_code VARCHAR(10) NOT NULL,             -- LFA1-PSTLZ
    country     VARCHAR(3) NOT NULL,              -- LFA1-LAND1
    created_on  DATE NOT NULL                     -- LFA1-ERDAT
);

CREATE TABLE demo.sales_orders (
    sales_order  VARCHAR(10) NOT NULL PRIMARY KEY,                    -- VBAK-VBELN
    order_type   VARCHAR(4) NOT NULL,                                 -- VBAK-AUART
    created_on   DATE NOT NULL,                                       -- VBAK-ERDAT
    sales_org    VARCHAR(4) NOT NULL,                                 -- VBAK-VKORG
    company_code VARCHAR(4) NOT NULL REFERENCES company_codes(company_code), -- VBAK-BUKRS_VF
    customer     VARCHAR(10) NOT NULL REFERENCES customers(customer), -- VBAK-KUNNR
    net_value    DECIMAL(15,2) NOT NULL,                              -- VBAK-NETWR
    currency     VARCHAR(5) NOT NULL                                  -- VBAK-WAERK
);

CREATE TABLE demo.sales_order_items (
    sales_order VARCHAR(10) NOT NULL REFERENCES sales_orders(sales_order), -- VBAP-VBELN
    item        INTEGER NOT NULL,                                          -- VBAP-POSNR
    material    VARCHAR(18) NOT NULL REFERENCES materials(material),       -- VBAP-MATNR
    description VARCHAR(40) NOT NULL,                                      -- VBAP-ARKTX
    quantity    DECIMAL(15,3) NOT NULL,                                    -- VBAP-KWMENG
    sales_unit  VARCHAR(3) NOT NULL,                                       -- VBAP-VRKME
    net_value   DECIMAL(15,2) NOT NULL,                                    -- VBAP-NETWR
    currency    VARCHAR(5) NOT NULL,                                       -- VBAP-WAERK
    PRIMARY KEY (sales_order, item)
);

CREATE TABLE demo.purchase_orders (
    purchase_order VARCHAR(10) NOT NULL PRIMARY KEY,                    -- EKKO-EBELN
    company_code   VARCHAR(4) NOT NULL REFERENCES company_codes(company_code), -- EKKO-BUKRS
    order_type     VARCHAR(4) NOT NULL,                                 -- EKKO-BSART
    vendor         VARCHAR(10) NOT NULL REFERENCES vendors(vendor),     -- EKKO-LIFNR
    order_date     DATE NOT NULL,                                       -- EKKO-BEDAT
    currency       VARCHAR(5) NOT NULL                                  -- EKKO-WAERS
);

CREATE TABLE demo.purchase_order_items (
    purchase_order VARCHAR(10) NOT NULL REFERENCES purchase_orders(purchase_order), -- EKPO-EBELN
    item           INTEGER NOT NULL,                                                -- EKPO-EBELP
    material       VARCHAR(18) NOT NULL REFERENCES materials(material),             -- EKPO-MATNR
    description    VARCHAR(40) NOT NULL,                                            -- EKPO-TXZ01
    quantity       DECIMAL(13,3) NOT NULL,                                          -- EKPO-MENGE
    unit           VARCHAR(3) NOT NULL,                                             -- EKPO-MEINS
    net_price      DECIMAL(11,2) NOT NULL,                                          -- EKPO-NETPR
    net_value      DECIMAL(13,2) NOT NULL,                                          -- EKPO-NETWR
    plant          VARCHAR(4) NOT NULL,                                             -- EKPO-WERKS
    PRIMARY KEY (purchase_order, item)
);

CREATE INDEX demo.sales_orders_by_customer ON sales_orders(customer);
CREATE INDEX demo.purchase_orders_by_vendor ON purchase_orders(vendor);

-- SAP dates are YYYYMMDD texts.
INSERT INTO demo.company_codes SELECT bukrs, butxt, ort01, land1, waers, spras FROM t001 WHERE mandt = '100';
INSERT INTO demo.currencies SELECT waers, isocd, ltext FROM tcurc WHERE mandt = '100';
INSERT INTO demo.units SELECT msehi, mseht, andec FROM t006 WHERE mandt = '100';
INSERT INTO demo.materials
    SELECT m.matnr, t.maktx, m.mtart, m.matkl, m.meins, m.brgew, NULLIF(m.gewei, ''),
           substr(m.ersda, 1, 4) || '-' || substr(m.ersda, 5, 2) || '-' || substr(m.ersda, 7, 2)
    FROM mara m LEFT JOIN makt t ON t.mandt = m.mandt AND t.matnr = m.matnr AND t.spras = 'E'
    WHERE m.mandt = '100' ORDER BY m.matnr;
INSERT INTO demo.material_texts SELECT matnr, spras, maktx FROM makt WHERE mandt = '100' ORDER BY matnr, spras;
INSERT INTO demo.customers
    SELECT kunnr, name1, ort01, pstlz, land1,
           substr(erdat, 1, 4) || '-' || substr(erdat, 5, 2) || '-' || substr(erdat, 7, 2)
    FROM kna1 WHERE mandt = '100' ORDER BY kunnr;
INSERT INTO demo.vendors
    SELECT lifnr, name1, ort01, pstlz, land1,
           substr(erdat, 1, 4) || '-' || substr(erdat, 5, 2) || '-' || substr(erdat, 7, 2)
    FROM lfa1 WHERE mandt = '100' ORDER BY lifnr;
INSERT INTO demo.sales_orders
    SELECT vbeln, auart, substr(erdat, 1, 4) || '-' || substr(erdat, 5, 2) || '-' || substr(erdat, 7, 2),
           vkorg, bukrs_vf, kunnr, netwr, waerk
    FROM vbak WHERE mandt = '100' ORDER BY vbeln;
INSERT INTO demo.sales_order_items
    SELECT vbeln, CAST(posnr AS INTEGER), matnr, arktx, kwmeng, vrkme, netwr, waerk
    FROM vbap WHERE mandt = '100' ORDER BY vbeln, posnr;
INSERT INTO demo.purchase_orders
    SELECT ebeln, bukrs, bsart, lifnr,
           substr(bedat, 1, 4) || '-' || substr(bedat, 5, 2) || '-' || substr(bedat, 7, 2), waers
    FROM ekko WHERE mandt = '100' ORDER BY ebeln;
INSERT INTO demo.purchase_order_items
    SELECT ebeln, CAST(ebelp AS INTEGER), matnr, txz01, menge, meins, netpr, netwr, werks
    FROM ekpo WHERE mandt = '100' ORDER BY ebeln, ebelp;
