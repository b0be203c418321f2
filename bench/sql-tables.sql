-- The tables scripts/bench-sql measures sql_exe with, in the kind of data a result grid shows:
-- keys, names, codes, quantities, amounts and dates. Run with the sqlite3 shell on an empty file.
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;

-- 100 000 records of 20 columns.
CREATE TABLE wide_100k (
    sales_order VARCHAR(10) PRIMARY KEY, item INTEGER, customer VARCHAR(10), customer_name VARCHAR(35),
    city VARCHAR(35), country VARCHAR(3), material VARCHAR(18), description VARCHAR(40),
    material_group VARCHAR(9), quantity DECIMAL(13,3), unit VARCHAR(3), net_price DECIMAL(11,2),
    net_value DECIMAL(15,2), currency VARCHAR(5), order_type VARCHAR(4), sales_org VARCHAR(4),
    plant VARCHAR(4), created_on DATE, delivery_date DATE, status VARCHAR(10));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO wide_100k
SELECT printf('%010d', 10000000 + i), 10 * (1 + i % 6), printf('%010d', 100000 + i % 4999),
       'Customer ' || (i % 4999) || ' GmbH', 'City ' || (i % 97), 'DE', printf('MAT-%05d', i % 3001),
       'Stainless Valve ' || (i % 89) || ', DN ' || (i % 50), 'MECH', (i % 500) + 0.125, 'PC',
       (i % 2000) + 0.99, ((i % 500) + 0.125) * ((i % 2000) + 0.99), 'EUR', 'OR', '1000', '1010',
       date('2020-01-01', '+' || (i % 1800) || ' days'), date('2020-02-01', '+' || (i % 1800) || ' days'),
       CASE i % 4 WHEN 0 THEN 'OPEN' WHEN 1 THEN 'SHIPPED' WHEN 2 THEN 'INVOICED' ELSE 'CLOSED' END
FROM n;

-- 1 000 000 records of 10 columns.
CREATE TABLE long_1m (
    document VARCHAR(10) PRIMARY KEY, item INTEGER, material VARCHAR(18), description VARCHAR(40),
    quantity DECIMAL(13,3), unit VARCHAR(3), net_value DECIMAL(15,2), currency VARCHAR(5),
    posting_date DATE, plant VARCHAR(4));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO long_1m
SELECT printf('%010d', 4900000000 + i), 1 + i % 9, printf('MAT-%05d', i % 3001),
       'Copper Cable ' || (i % 71) || ' mm', (i % 700) + 0.5, 'M', ((i % 700) + 0.5) * 3.25, 'EUR',
       date('2019-01-01', '+' || (i % 2500) || ' days'), '1000'
FROM n;
