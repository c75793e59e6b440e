-- Objects that let SQL written for SQL Server and for Oracle run unchanged.
-- Loaded into schema "compat", which every login has on its search_path before pg_catalog.
CREATE SCHEMA IF NOT EXISTS compat;
GRANT USAGE ON SCHEMA compat TO PUBLIC;
SET search_path = compat, pg_catalog;

-- Server clock at second precision, as a wall-clock value of the server's time zone.
CREATE FUNCTION compat.getdate() RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT date_trunc('second', statement_timestamp())::timestamp $$;

-- SCOPE_IDENTITY(): the key last assigned in this session.
CREATE FUNCTION compat.scope_identity() RETURNS bigint
  LANGUAGE sql VOLATILE AS $$ SELECT lastval() $$;

-- Oracle's DUAL with SYSDATE (SYSDATE without parentheses can only be a column).
CREATE VIEW compat.dual AS
  SELECT 'X'::varchar(1) AS dummy, compat.getdate() AS sysdate;

-- Oracle's TO_DATE keeps the time of day. Evaluated in UTC so that a wall-clock time inside a
-- daylight-saving gap is not shifted.
CREATE FUNCTION compat.to_date(text, text) RETURNS timestamp
  LANGUAGE sql STABLE SET timezone = 'UTC'
  AS $$ SELECT pg_catalog.to_timestamp($1, $2) AT TIME ZONE 'UTC' $$;

-- SQL Server type codes.
CREATE FUNCTION compat.sqlserver_type(t oid) RETURNS smallint
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE t
    WHEN 'int4'::regtype THEN 56 WHEN 'int2'::regtype THEN 52 WHEN 'int8'::regtype THEN 127
    WHEN 'float8'::regtype THEN 62 WHEN 'float4'::regtype THEN 59 WHEN 'numeric'::regtype THEN 108
    WHEN 'varchar'::regtype THEN 167 WHEN 'bpchar'::regtype THEN 175 WHEN 'text'::regtype THEN 35
    WHEN 'timestamp'::regtype THEN 61 WHEN 'timestamptz'::regtype THEN 61 WHEN 'date'::regtype THEN 40
    WHEN 'bytea'::regtype THEN 34 WHEN 'bool'::regtype THEN 104
    ELSE 167 END::smallint $$;

CREATE FUNCTION compat.column_length(t oid, typmod integer, len smallint) RETURNS smallint
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN t IN ('varchar'::regtype, 'bpchar'::regtype) AND typmod > 4 THEN (typmod - 4)
    WHEN t = 'text'::regtype THEN 16
    WHEN t = 'bytea'::regtype THEN 16
    WHEN t IN ('timestamp'::regtype, 'timestamptz'::regtype) THEN 8
    WHEN t = 'numeric'::regtype THEN 17
    WHEN len > 0 THEN len
    ELSE 0 END::smallint $$;

CREATE VIEW compat.systypes AS
  SELECT name::varchar(128) AS name, xtype::smallint AS xtype, xtype::smallint AS xusertype
  FROM (VALUES ('int', 56), ('smallint', 52), ('bigint', 127), ('float', 62), ('real', 59),
               ('numeric', 108), ('varchar', 167), ('char', 175), ('text', 35), ('datetime', 61),
               ('date', 40), ('image', 34), ('bit', 104), ('nvarchar', 231), ('sysname', 231),
               ('nchar', 239), ('ntext', 99)) AS t(name, xtype);

-- Tables, views and routines of the connection's own schema. Names read back in upper case,
-- as the Tessary schema spells them.
CREATE VIEW compat.sysobjects AS
  SELECT upper(c.relname)::varchar(128) AS name, c.oid::integer AS id,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::varchar(2) AS xtype,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::varchar(2) AS type
  FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p')
  UNION ALL
  SELECT upper(p.proname)::varchar(128), p.oid::integer, 'P'::varchar(2), 'P'::varchar(2)
  FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
  WHERE n.nspname = current_schema();

CREATE VIEW compat.syscolumns AS
  SELECT upper(a.attname)::varchar(128) AS name, c.oid::integer AS id,
         compat.sqlserver_type(a.atttypid) AS xtype,
         compat.sqlserver_type(a.atttypid) AS xusertype,
         compat.column_length(a.atttypid, a.atttypmod, a.attlen) AS length,
         a.attnum::smallint AS colid, (NOT a.attnotnull)::integer AS isnullable
  FROM pg_catalog.pg_attribute a
  JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p')
    AND a.attnum > 0 AND NOT a.attisdropped;

-- Oracle's USER_TAB_COLUMNS with Oracle type names and lengths.
CREATE VIEW compat.user_tab_columns AS
  SELECT upper(c.relname)::varchar(128) AS table_name, upper(a.attname)::varchar(128) AS column_name,
         (CASE
            WHEN a.atttypid IN ('varchar'::regtype, 'text'::regtype) THEN 'VARCHAR2'
            WHEN a.atttypid = 'bpchar'::regtype THEN 'CHAR'
            WHEN a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype, 'numeric'::regtype) THEN 'NUMBER'
            WHEN a.atttypid IN ('float4'::regtype, 'float8'::regtype) THEN 'FLOAT'
            WHEN a.atttypid IN ('timestamp'::regtype, 'timestamptz'::regtype, 'date'::regtype) THEN 'DATE'
            WHEN a.atttypid = 'bytea'::regtype THEN 'BLOB'
            ELSE 'VARCHAR2' END)::varchar(128) AS data_type,
         (CASE
            WHEN a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype) AND a.atttypmod > 4 THEN a.atttypmod - 4
            WHEN a.atttypid = 'text'::regtype THEN 4000
            WHEN a.atttypid IN ('timestamp'::regtype, 'timestamptz'::regtype, 'date'::regtype) THEN 7
            WHEN a.atttypid = 'bytea'::regtype THEN 4000
            ELSE 22 END)::integer AS data_length,
         (CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END)::varchar(1) AS nullable,
         a.attnum::integer AS column_id
  FROM pg_catalog.pg_attribute a
  JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p')
    AND a.attnum > 0 AND NOT a.attisdropped;

-- End of a slot: a missing or empty end means the single instant of the start.
CREATE FUNCTION compat.slot_end(slot_start timestamp, slot_end timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $2 IS NULL OR $2 <= $1 THEN $1 + interval '1 microsecond' ELSE $2 END $$;

GRANT SELECT ON ALL TABLES IN SCHEMA compat TO PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA compat TO PUBLIC;
RESET search_path;
