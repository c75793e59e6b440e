-- System-wide schema QENROOT: facilities, collectors, run bookkeeping, file store, symbols,
-- time zones, recalculation queue and the users allowed to start interactive imports.
-- Loaded into the current schema (public of database QENROOT, or schema QENROOT).

CREATE TABLE facility (
  filename   varchar(30) PRIMARY KEY,
  name       varchar(100),
  directory  varchar(255)
);

CREATE TABLE qentimezone (
  qentimezoneid integer PRIMARY KEY,
  name          varchar(100) NOT NULL
);

-- Biases in minutes (UTC = local + bias); daylight period from start_daylight to start_standard.
CREATE TABLE qentimezone_bias (
  qentimezoneid  integer NOT NULL REFERENCES qentimezone,
  yearid         integer NOT NULL,
  bias_standard  double precision NOT NULL DEFAULT 0,
  bias_daylight  double precision NOT NULL DEFAULT 0,
  start_standard timestamp,
  start_daylight timestamp,
  PRIMARY KEY (qentimezoneid, yearid)
);

CREATE TABLE g2_server (
  interface_id            integer PRIMARY KEY,
  name                    varchar(100) NOT NULL,
  description             varchar(255),
  enabled                 smallint NOT NULL DEFAULT -1,
  override_audituser      varchar(50),
  collector_dateadjust    double precision DEFAULT 0,
  collector_qentimezoneid integer,
  lu_id                   integer,
  lu_version              varchar(20),
  lu_locale_id            varchar(10),
  ud1 varchar(255), ud2 varchar(255), ud3 varchar(255), ud4 varchar(255), ud5 varchar(255),
  audituser               varchar(50),
  audittimestamp          timestamp
);

CREATE TABLE g2_server_run (
  id             serial PRIMARY KEY,
  interface_id   integer NOT NULL,
  filename       varchar(30) NOT NULL,
  lastrun        timestamp,
  workstation    varchar(100),
  netuser        varchar(100),
  ip             varchar(64),
  localpath      varchar(512),
  audituser      varchar(50),
  audittimestamp timestamp,
  UNIQUE (interface_id, filename)
);

CREATE TABLE g2_server_lu (
  lu_id                        varchar(50) NOT NULL,
  lu_version                   varchar(20) NOT NULL,
  lu_locale_id                 varchar(10) NOT NULL,
  quick_desc                   varchar(255),
  collector_context            varchar(255),
  collector_type               varchar(50),
  collector_com                varchar(255),
  browser_implemented          smallint DEFAULT 0,
  chm_file_id                  integer,
  ud_req1 smallint, ud_req2 smallint, ud_req3 smallint, ud_req4 smallint, ud_req5 smallint,
  ud_caption1 varchar(100), ud_caption2 varchar(100), ud_caption3 varchar(100),
  ud_caption4 varchar(100), ud_caption5 varchar(100),
  browser_plugin_file_id       integer,
  browser_chm_article_id       varchar(50),
  browser_req1 smallint, browser_req2 smallint, browser_req3 smallint, browser_req4 smallint,
  browser_req5 smallint,
  browser_caption1 varchar(100), browser_caption2 varchar(100), browser_caption3 varchar(100),
  browser_caption4 varchar(100), browser_caption5 varchar(100),
  collector_dateadjust_imp     smallint DEFAULT 0,
  collector_dateadjust_caption varchar(100),
  PRIMARY KEY (lu_id, lu_locale_id, lu_version)
);

CREATE TABLE g2_lu_f_lu (
  lu_id        varchar(50) NOT NULL,
  lu_version   varchar(20) NOT NULL,
  lu_locale_id varchar(10) NOT NULL,
  keyvalue     varchar(100) NOT NULL,
  curvalue     varchar(2000),
  key_desc     varchar(255)
);

CREATE TABLE files (
  id             serial PRIMARY KEY,
  dirname        varchar(255) NOT NULL,
  filename       varchar(255) NOT NULL,
  filedata       bytea,
  audituser      varchar(50),
  audittimestamp timestamp
);

CREATE TABLE symbols (
  id           integer PRIMARY KEY,
  symbol       varchar(20) NOT NULL,
  allownumeric smallint NOT NULL DEFAULT 0,
  description  varchar(100)
);

CREATE TABLE calcqueue (
  id             serial PRIMARY KEY,
  status         integer NOT NULL DEFAULT 0,
  vlist          varchar(4000),
  datestart      timestamp,
  dateend        timestamp,
  facility       varchar(30),
  audituser      varchar(50),
  audittimestamp timestamp DEFAULT getdate()
);

-- Users of the Tessary client; passwords only as salted hashes.
CREATE TABLE qenusers (
  username  varchar(50) PRIMARY KEY CHECK (username = upper(username)),
  fullname  varchar(100),
  pwhash    text NOT NULL,
  superuser smallint NOT NULL DEFAULT 0,
  enabled   smallint NOT NULL DEFAULT -1
);

-- Sets or replaces a user's password (stored as a bcrypt hash).
CREATE FUNCTION setuserpassword(username_in varchar, password_in varchar) RETURNS void
  LANGUAGE sql AS $$
  UPDATE qenusers SET pwhash = compat.crypt(password_in, compat.gen_salt('bf', 6))
  WHERE username = upper(trim(username_in)) $$;

-- valid_out: 1 when the user exists, is enabled, is a super user and the password matches; else 0.
CREATE FUNCTION checksuperuser(username_in varchar, password_in varchar, OUT valid_out integer)
  LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT 1 FROM qenusers u
                   WHERE u.username = upper(trim(username_in)) AND u.enabled <> 0
                     AND u.superuser <> 0 AND u.pwhash = compat.crypt(password_in, u.pwhash)), 0) $$;

CREATE FUNCTION getservertime(OUT date_out timestamp)
  LANGUAGE sql STABLE AS $$ SELECT getdate() $$;
