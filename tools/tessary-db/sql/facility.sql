-- One facility: variables, settings, value tables with their additional-information (_I),
-- audit-trail (_AT) and comment (_C) companions, logbooks, the laboratory bench module and the
-- routines through which values, comments and flags are read and written.
-- Loaded into the current schema (public of the facility's database, or the facility's schema).

CREATE TABLE location (
  locid       integer PRIMARY KEY,
  name        varchar(100) NOT NULL,
  parentlocid integer,
  description varchar(255)
);

CREATE TABLE vardesc (
  varid               integer PRIMARY KEY,
  varnum              integer NOT NULL,
  name                varchar(100) NOT NULL,
  vartype             varchar(1) NOT NULL,
  units               varchar(30),
  decplaces           smallint DEFAULT 2,
  description         varchar(255),
  locid               integer,
  source_cnn_approval integer,
  lims_loc            varchar(255),
  lims_test           varchar(255),
  lims_ud1            varchar(255),
  lims_ud2            varchar(255),
  lims_ud3            varchar(255),
  allowsymbol         smallint DEFAULT 0,
  limit_to_list       smallint DEFAULT 0,
  list                varchar(2000),
  symbolrule1 smallint, symbolrule2 smallint, symbolrule3 smallint, symbolrule4 smallint,
  symbolrule5 smallint, symbolrule6 smallint, symbolrule7 smallint, symbolrule8 smallint,
  symbolrule9 smallint, symbolrule10 smallint,
  symbolfactor1 double precision, symbolfactor2 double precision, symbolfactor3 double precision,
  symbolfactor4 double precision, symbolfactor5 double precision, symbolfactor6 double precision,
  symbolfactor7 double precision, symbolfactor8 double precision, symbolfactor9 double precision,
  symbolfactor10 double precision,
  scadatag            varchar(255),
  statistic           varchar(30),
  scalefactor         double precision,
  g2_interface_id     integer,
  g2_enabled          smallint DEFAULT 0,
  audituser           varchar(50),
  audittimestamp      timestamp
);
CREATE INDEX vardesc_g2 ON vardesc (g2_interface_id, g2_enabled);

CREATE TABLE settings (
  setting     varchar(50) PRIMARY KEY,
  curvalue    varchar(2000),
  description varchar(255)
);
-- The program also names the table in upper case and quoted; a simple view stays updatable.
CREATE VIEW "SETTINGS" AS SELECT setting, curvalue, description FROM settings;

CREATE TABLE approvalini (
  id    integer PRIMARY KEY,
  name  varchar(50) NOT NULL,
  level integer
);

CREATE TABLE logbook (
  id          integer PRIMARY KEY,
  name        varchar(100) NOT NULL,
  description varchar(255)
);

-- timestamp holds the time of day on day zero (1899-12-30).
CREATE TABLE logbookentries (
  id             serial PRIMARY KEY,
  lbid           integer NOT NULL,
  datestamp      timestamp NOT NULL,
  timestamp      timestamp,
  comment        varchar(4000),
  audituser      varchar(50),
  audittimestamp timestamp
);
CREATE INDEX logbookentries_day ON logbookentries (lbid, datestamp);

-- Value tables: the daily table and one detail table per storage interval.
DO $do$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['datatbl', 'datadd4', 'dataddh', 'datadd3', 'dataddf', 'datadd5', 'datadd1', 'dataddx'] LOOP
    EXECUTE format($f$
      CREATE TABLE %1$I (
        varid          integer NOT NULL,
        datestamp      timestamp NOT NULL,
        curvalue       double precision,
        textvalue      varchar(255),
        status         integer NOT NULL DEFAULT 0,
        forced         integer NOT NULL DEFAULT 0,
        audituser      varchar(50),
        audittimestamp timestamp,
        PRIMARY KEY (varid, datestamp));
      -- One row per change: W write, D delete, F forced flag.
      CREATE TABLE %2$I (
        id             bigserial PRIMARY KEY,
        action         varchar(1) NOT NULL,
        varid          integer NOT NULL,
        datestamp      timestamp NOT NULL,
        curvalue       double precision,
        textvalue      varchar(255),
        status         integer,
        forced         integer,
        audituser      varchar(50),
        audittimestamp timestamp);
      CREATE INDEX ON %2$I (varid, datestamp);
      CREATE TABLE %3$I (
        varid          integer NOT NULL,
        datestamp      timestamp NOT NULL,
        audituser      varchar(50),
        audittimestamp timestamp,
        sampler        varchar(50),
        labref         varchar(30),
        remark         varchar(255),
        temperature    double precision,
        PRIMARY KEY (varid, datestamp));
      CREATE TABLE %4$I (
        varid          integer NOT NULL,
        datestamp      timestamp NOT NULL,
        comment        varchar(2000),
        audituser      varchar(50),
        audittimestamp timestamp,
        PRIMARY KEY (varid, datestamp));
    $f$, t, t || '_at', t || '_i', t || '_c');
  END LOOP;
END
$do$;

-- Laboratory bench module.
CREATE TABLE ql_method (
  id   integer PRIMARY KEY,
  name varchar(100) NOT NULL
);
CREATE TABLE ql_test (
  id       integer PRIMARY KEY,
  name     varchar(100) NOT NULL,
  methodid integer
);
CREATE TABLE ql_people (
  id           integer PRIMARY KEY,
  name         varchar(100) NOT NULL,
  ql_peopleud1 varchar(100),
  ql_peopleud2 varchar(100)
);
CREATE TABLE ql_sampledef (
  id                  integer PRIMARY KEY,
  name                varchar(100) NOT NULL,
  defaultsampletypeid integer,
  locationid          integer,
  customerid          integer,
  labid               integer,
  assignedtoid        integer
);
CREATE TABLE ql_sampledeftest (
  sampledefid integer NOT NULL,
  varid       integer NOT NULL,
  testid      integer,
  PRIMARY KEY (sampledefid, varid)
);
CREATE TABLE ql_sample (
  id                serial PRIMARY KEY,
  samplenum         varchar(30),
  sampledefid       integer,
  sampletypeid      integer,
  datecollectiondue timestamp,
  rectype           integer DEFAULT 0,
  scheduletype      varchar(30),
  locationid        integer,
  samplestatus      integer DEFAULT 0,
  sampledby         integer DEFAULT 0,
  sampledttime      timestamp,
  customerid        integer,
  labid             integer,
  assignedtoid      integer,
  audituser         varchar(50),
  audittimestamp    timestamp
);
CREATE TABLE ql_sampletest (
  id             serial PRIMARY KEY,
  sampleid       integer NOT NULL,
  varid          integer NOT NULL,
  testid         integer,
  methodid       integer,
  sampledefid    integer,
  scheduleid     integer DEFAULT 0,
  recorder       integer,
  datecomplete   timestamp,
  analyzedby     integer,
  audituser      varchar(50),
  audittimestamp timestamp
);
CREATE INDEX ql_sampletest_sample ON ql_sampletest (sampleid, varid);
CREATE TABLE ql_lastsamplenum (
  dt      timestamp PRIMARY KEY,
  lastnum integer NOT NULL
);

-- Routines of the daily table. Bodies refer to parameters by position: their names repeat
-- column names.
CREATE FUNCTION seekddatevarid(datestamp_1 timestamp, varid_2 integer,
    OUT curvalue_3 double precision, OUT textvalue_4 varchar, OUT varid_5 integer,
    OUT audituser varchar, OUT audittimestamp timestamp, OUT forced integer, OUT status integer)
  LANGUAGE sql STABLE AS $$
  SELECT d.curvalue, d.textvalue, d.varid, d.audituser, d.audittimestamp, d.forced, d.status
  FROM datatbl d WHERE d.varid = $2 AND d.datestamp = date_trunc('day', $1) $$;

CREATE FUNCTION writedtbl(date timestamp, varid integer, value double precision,
    textvalue varchar, audituser varchar, status integer) RETURNS void
  LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
  day timestamp := date_trunc('day', $1);
BEGIN
  INSERT INTO datatbl AS d (varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
  VALUES ($2, day, $3, $4, COALESCE($6, 0), 0, $5, getdate())
  ON CONFLICT ON CONSTRAINT datatbl_pkey DO UPDATE
    SET curvalue = EXCLUDED.curvalue, textvalue = EXCLUDED.textvalue, status = EXCLUDED.status,
        audituser = EXCLUDED.audituser, audittimestamp = EXCLUDED.audittimestamp;
  INSERT INTO datatbl_at (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
  SELECT 'W', d.varid, d.datestamp, d.curvalue, d.textvalue, d.status, d.forced, d.audituser, d.audittimestamp
  FROM datatbl d WHERE d.varid = $2 AND d.datestamp = day;
END $$;

CREATE FUNCTION deletedtbl(date timestamp, varid integer, audituser varchar) RETURNS void
  LANGUAGE sql AS $$
  WITH gone AS (DELETE FROM datatbl d WHERE d.varid = $2 AND d.datestamp = date_trunc('day', $1) RETURNING d.*)
  INSERT INTO datatbl_at (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
  SELECT 'D', g.varid, g.datestamp, g.curvalue, g.textvalue, g.status, g.forced, $3, getdate() FROM gone g $$;

CREATE FUNCTION setforced(date timestamp, varid integer, audituser varchar, forced integer) RETURNS void
  LANGUAGE sql AS $$
  WITH changed AS (
    UPDATE datatbl d SET forced = COALESCE($4, 0), audituser = $3, audittimestamp = getdate()
    WHERE d.varid = $2 AND d.datestamp = date_trunc('day', $1) RETURNING d.*)
  INSERT INTO datatbl_at (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
  SELECT 'F', c.varid, c.datestamp, c.curvalue, c.textvalue, c.status, c.forced, c.audituser, c.audittimestamp
  FROM changed c $$;

-- Daily comments.
CREATE FUNCTION writetbl_c(date timestamp, varid integer, comment_in varchar, audittuser varchar) RETURNS void
  LANGUAGE sql AS $$
  INSERT INTO datatbl_c AS c (varid, datestamp, comment, audituser, audittimestamp)
  VALUES ($2, date_trunc('day', $1), $3, $4, getdate())
  ON CONFLICT ON CONSTRAINT datatbl_c_pkey DO UPDATE
    SET comment = EXCLUDED.comment, audituser = EXCLUDED.audituser, audittimestamp = EXCLUDED.audittimestamp $$;

CREATE FUNCTION deletecmts(date timestamp, varid integer, audituser varchar) RETURNS void
  LANGUAGE sql AS $$
  DELETE FROM datatbl_c c WHERE c.varid = $2 AND c.datestamp = date_trunc('day', $1) $$;

CREATE FUNCTION seektbl_c(date timestamp, varid integer,
    OUT comment_out varchar, OUT audituser varchar, OUT audittimestamp timestamp)
  LANGUAGE sql STABLE AS $$
  SELECT c.comment, c.audituser, c.audittimestamp FROM datatbl_c c
  WHERE c.varid = $2 AND c.datestamp = date_trunc('day', $1) $$;

-- Routines of each detail table; the routine names end in the table's detail code. A slot is
-- [slot start, slot end); a missing or empty end means the single instant of the slot start.
DO $do$
DECLARE
  code text;
  t text;
BEGIN
  FOREACH code IN ARRAY ARRAY['4', 'h', '3', 'f', '5', '1', 'x'] LOOP
    t := 'datadd' || code;
    EXECUTE format($f$
      CREATE FUNCTION %2$I(datestamp_1 timestamp, varid_2 integer,
          OUT curvalue_3 double precision, OUT textvalue_4 varchar, OUT varid_5 integer,
          OUT audituser varchar, OUT audittimestamp timestamp, OUT datestamp_out timestamp,
          slotstarttime timestamp, slotendtime timestamp, OUT status integer, OUT forced integer)
        LANGUAGE sql STABLE AS $$
        SELECT d.curvalue, d.textvalue, d.varid, d.audituser, d.audittimestamp, d.datestamp, d.status, d.forced
        FROM %1$I d
        WHERE d.varid = $2 AND d.datestamp >= COALESCE($3, $1)
          AND d.datestamp < compat.slot_end(COALESCE($3, $1), $4)
        ORDER BY d.datestamp LIMIT 1 $$;

      CREATE FUNCTION %3$I(varid_in integer, slotstart_in timestamp, slotend_in timestamp, topnum_in integer,
          OUT varid_out integer, OUT datestamp_out timestamp, OUT curvalue_out double precision,
          OUT textvalue_out varchar, OUT audituser_out varchar, OUT audittimestamp_out timestamp,
          OUT status_out integer, OUT forced_out integer)
        LANGUAGE sql STABLE AS $$
        SELECT d.varid, d.datestamp, d.curvalue, d.textvalue, d.audituser, d.audittimestamp, d.status, d.forced
        FROM %1$I d
        WHERE d.varid = $1 AND d.datestamp >= $2 AND d.datestamp < compat.slot_end($2, $3)
        ORDER BY d.datestamp OFFSET GREATEST(COALESCE($4, 1), 1) - 1 LIMIT 1 $$;

      CREATE FUNCTION %4$I(date timestamp, varid integer, value double precision, textvalue varchar,
          audituser varchar, slotstarttime timestamp, slotendtime timestamp, status integer) RETURNS void
        LANGUAGE plpgsql AS $$
      #variable_conflict use_column
      DECLARE
        slot_start timestamp := COALESCE($6, $1);
        stored timestamp;
      BEGIN
        -- One value per slot: a value already in the slot moves to the new time stamp.
        SELECT d.datestamp INTO stored FROM %1$I d
        WHERE d.varid = $2 AND d.datestamp >= slot_start AND d.datestamp < compat.slot_end(slot_start, $7)
        ORDER BY (d.datestamp = $1) DESC, d.datestamp LIMIT 1;
        IF stored IS NOT NULL AND stored <> $1
           AND NOT EXISTS (SELECT 1 FROM %1$I d WHERE d.varid = $2 AND d.datestamp = $1) THEN
          UPDATE %1$I d SET datestamp = $1 WHERE d.varid = $2 AND d.datestamp = stored;
        END IF;
        INSERT INTO %1$I AS d (varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
        VALUES ($2, $1, $3, $4, COALESCE($8, 0), 0, $5, getdate())
        ON CONFLICT (varid, datestamp) DO UPDATE
          SET curvalue = EXCLUDED.curvalue, textvalue = EXCLUDED.textvalue, status = EXCLUDED.status,
              audituser = EXCLUDED.audituser, audittimestamp = EXCLUDED.audittimestamp;
        INSERT INTO %9$I (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
        SELECT 'W', d.varid, d.datestamp, d.curvalue, d.textvalue, d.status, d.forced, d.audituser, d.audittimestamp
        FROM %1$I d WHERE d.varid = $2 AND d.datestamp = $1;
      END $$;

      CREATE FUNCTION %5$I(slotstarttime timestamp, varid integer, audituser varchar, slotendtime timestamp)
          RETURNS void
        LANGUAGE sql AS $$
        WITH gone AS (
          DELETE FROM %1$I d
          WHERE d.varid = $2 AND d.datestamp >= $1 AND d.datestamp < compat.slot_end($1, $4) RETURNING d.*)
        INSERT INTO %9$I (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
        SELECT 'D', g.varid, g.datestamp, g.curvalue, g.textvalue, g.status, g.forced, $3, getdate() FROM gone g $$;

      CREATE FUNCTION %6$I(slotstarttime timestamp, slotendtime timestamp, varid integer, audituser varchar,
          forced integer) RETURNS void
        LANGUAGE sql AS $$
        WITH changed AS (
          UPDATE %1$I d SET forced = COALESCE($5, 0), audituser = $4, audittimestamp = getdate()
          WHERE d.varid = $3 AND d.datestamp >= $1 AND d.datestamp < compat.slot_end($1, $2) RETURNING d.*)
        INSERT INTO %9$I (action, varid, datestamp, curvalue, textvalue, status, forced, audituser, audittimestamp)
        SELECT 'F', c.varid, c.datestamp, c.curvalue, c.textvalue, c.status, c.forced, c.audituser, c.audittimestamp
        FROM changed c $$;

      CREATE FUNCTION %7$I(varid_in integer, OUT comment_out varchar, OUT audituser varchar,
          OUT audittimestamp timestamp, slotstarttime timestamp, slotendtime timestamp)
        LANGUAGE sql STABLE AS $$
        SELECT c.comment, c.audituser, c.audittimestamp FROM %10$I c
        WHERE c.varid = $1 AND c.datestamp >= $2 AND c.datestamp < compat.slot_end($2, $3)
        ORDER BY c.datestamp LIMIT 1 $$;

      CREATE FUNCTION %8$I(datestamp_1 timestamp, varid_2 integer, comment_in varchar, audituser varchar,
          slotstarttime timestamp, slotendtime timestamp) RETURNS void
        LANGUAGE plpgsql AS $$
      #variable_conflict use_column
      DECLARE
        slot_start timestamp := COALESCE($5, $1);
      BEGIN
        DELETE FROM %10$I c WHERE c.varid = $2 AND c.datestamp <> $1
          AND c.datestamp >= slot_start AND c.datestamp < compat.slot_end(slot_start, $6);
        INSERT INTO %10$I AS c (varid, datestamp, comment, audituser, audittimestamp)
        VALUES ($2, $1, $3, $4, getdate())
        ON CONFLICT (varid, datestamp) DO UPDATE
          SET comment = EXCLUDED.comment, audituser = EXCLUDED.audituser, audittimestamp = EXCLUDED.audittimestamp;
      END $$;

      CREATE FUNCTION %11$I(slotstarttime timestamp, varid_2 integer, slotendtime timestamp, audituser varchar)
          RETURNS void
        LANGUAGE sql AS $$
        DELETE FROM %10$I c WHERE c.varid = $2 AND c.datestamp >= $1 AND c.datestamp < compat.slot_end($1, $3) $$;
    $f$,
    t, 'seekfdd' || code, 'seeknextdd' || code, 'writedd' || code, 'deletedd' || code, 'setfdd' || code,
    'seekdd' || code || '_c', 'writedd' || code || '_c', t || '_at', t || '_c', 'deletedd' || code || '_c');
  END LOOP;
END
$do$;
