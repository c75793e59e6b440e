-- Sample data sets: "test" (small, every type family), "demo" (a few facilities, dozens of
-- variables) and "large" (many variables for benchmarks). Session-local functions, so nothing of
-- the generator stays in the database.
--
-- LIMS keys: variable v of facility f has location <plant key>\<location key> and test <test key>,
-- with {f} = f, {l} = (v - 1) / ppl + 1 and {k} = (v - 1) % ppl + 1 (ppl tests per location).

CREATE FUNCTION pg_temp.key_text(tmpl text, f integer, l integer, k integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT replace(replace(replace(tmpl, '{f}', f::text), '{l}', l::text), '{k}', k::text) $$;

CREATE FUNCTION pg_temp.fill_root(data_set text, facility_ids text[], facility_names text[],
                                  interface_id integer) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO facility (filename, name, directory)
  SELECT facility_ids[i], facility_names[i], '' FROM generate_subscripts(facility_ids, 1) AS i;

  INSERT INTO symbols (id, symbol, allownumeric, description) VALUES
    (1, '<', 1, 'less than'), (2, '>', 1, 'greater than'), (3, 'ND', 0, 'not detected'),
    (4, 'TNTC', 0, 'too numerous to count'), (5, 'NS', 0, 'not sampled');

  INSERT INTO qentimezone VALUES (1, 'Eastern Standard Time'), (2, 'Coordinated Universal Time');
  -- Daylight time from the second Sunday of March to the first Sunday of November, 02:00.
  INSERT INTO qentimezone_bias (qentimezoneid, yearid, bias_standard, bias_daylight, start_standard, start_daylight)
  SELECT 1, y, 300, 240,
         make_date(y, 11, 1) + ((7 - extract(dow FROM make_date(y, 11, 1))::integer) % 7) + time '02:00',
         make_date(y, 3, 1) + ((7 - extract(dow FROM make_date(y, 3, 1))::integer) % 7) + 7 + time '02:00'
  FROM generate_series(2000, 2050) AS y;
  INSERT INTO qentimezone_bias (qentimezoneid, yearid, bias_standard, bias_daylight)
  SELECT 2, y, 0, 0 FROM generate_series(2000, 2050) AS y;

  INSERT INTO g2_server (interface_id, name, description, enabled, override_audituser, collector_dateadjust,
                         collector_qentimezoneid, lu_id, lu_version, lu_locale_id, audituser, audittimestamp)
  VALUES (interface_id, 'Nimbra Laboratory Import', 'Laboratory results from the Nimbra cloud', -1, 'NIMBRA',
          0, CASE WHEN data_set = 'demo' THEN 1 ELSE 2 END, 27305, '8.0.2', '1033', 'ADMIN',
          timestamp '2024-01-15 09:30:00'),
         (interface_id + 1, 'Retired Laboratory Import', 'Replaced by the current collector', 0, NULL,
          0, 2, 27305, '8.0.1', '1033', 'ADMIN', timestamp '2023-05-01 08:00:00');

  INSERT INTO g2_server_lu (lu_id, lu_version, lu_locale_id, quick_desc, collector_context, collector_type,
                            collector_com, browser_implemented, ud_req1, ud_caption1, collector_dateadjust_imp,
                            collector_dateadjust_caption)
  VALUES ('27305', '8.0.2', '1033', 'Nimbra laboratory interface', 'K27305', 'LIMS', 'K27305.Interface', 0,
          -1, 'Location', 0, '');
  INSERT INTO g2_lu_f_lu (lu_id, lu_version, lu_locale_id, keyvalue, curvalue, key_desc)
  VALUES ('27305', '8.0.2', '1033', 'LIMS_LOC', 'Location', 'Nimbra location path'),
         ('27305', '8.0.2', '1033', 'LIMS_TEST', 'Parameter', 'Nimbra parameter name');

  IF data_set = 'demo' THEN
    INSERT INTO g2_server_run (interface_id, filename, lastrun, workstation, netuser, ip, localpath,
                               audituser, audittimestamp)
    SELECT interface_id, f, date_trunc('day', localtimestamp) - interval '7 days', 'demo-host', 'demo',
           '127.0.0.1', '/opt/k27305', 'NIMBRA', localtimestamp(0)
    FROM unnest(facility_ids) AS f;
  END IF;

  INSERT INTO qenusers (username, fullname, pwhash, superuser, enabled) VALUES
    ('ADMIN', 'Tessary Administrator', '', -1, -1),
    ('VIEWER', 'Read-only User', '', 0, -1);
  PERFORM setuserpassword('ADMIN', 'admin-pass');
  PERFORM setuserpassword('VIEWER', 'viewer-pass');
END $$;

CREATE FUNCTION pg_temp.fill_facility(data_set text, facility_no integer, facility_id text, nvars integer,
                                      interface_id integer, plant_key text, location_key text, test_key text,
                                      ppl integer) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  plant text := pg_temp.key_text(plant_key, facility_no, 0, 0);
  nloc integer := (nvars + ppl - 1) / ppl;
  types text[];
  names text[];
  units text[];
BEGIN
  IF data_set = 'test' THEN
    types := ARRAY['P', 'C', 'T', 'F', 'H', '4', '3', '5', '1', '9', 'X', 'P', 'P', 'P'];
    names := ARRAY['Daily value', 'Daily calculated', 'Daily text', '15-minute value', 'Hourly value',
                   '4-hour value', '30-minute value', '5-minute value', 'Minute value', 'Second value',
                   '15-minute text', 'Daily with symbols', 'Disabled daily', 'Other collector daily'];
    units := ARRAY['mg/L', 'mg/L', '', 'm3/h', 'mg/L', 'mg/L', 'mg/L', 'mg/L', 'mg/L', 'mg/L', '', 'mg/L',
                   'mg/L', 'mg/L'];
  ELSIF data_set = 'demo' THEN
    types := ARRAY['P', 'P', 'F', 'P', 'H', 'T', 'P', 'F', 'C', 'P', 'P', 'F'];
    names := ARRAY['pH', 'Turbidity', 'Flow', 'Chlorine Residual', 'Temperature', 'Appearance',
                   'Conductivity', 'Level', 'Removal Rate', 'Alkalinity', 'Hardness', 'Pressure'];
    units := ARRAY['pH', 'NTU', 'm3/h', 'mg/L', 'deg C', '', 'uS/cm', 'm', '%', 'mg/L', 'mg/L', 'kPa'];
  ELSE
    types := ARRAY['P', 'F', 'H', 'P'];
    names := ARRAY['Daily value', '15-minute value', 'Hourly value', 'Daily value'];
    units := ARRAY['mg/L', 'm3/h', 'mg/L', 'mg/L'];
  END IF;

  INSERT INTO location (locid, name, parentlocid) VALUES (1, plant, NULL);
  INSERT INTO location (locid, name, parentlocid)
  SELECT 1 + l, pg_temp.key_text(location_key, facility_no, l, 0), 1 FROM generate_series(1, nloc) AS l;

  INSERT INTO vardesc (varid, varnum, name, vartype, units, decplaces, description, locid, source_cnn_approval,
                       lims_loc, lims_test, allowsymbol, limit_to_list, g2_interface_id, g2_enabled,
                       audituser, audittimestamp)
  SELECT v, 100 + v,
         names[1 + (v - 1) % cardinality(names)] || CASE WHEN data_set = 'large' THEN ' ' || v ELSE '' END,
         types[1 + (v - 1) % cardinality(types)], units[1 + (v - 1) % cardinality(units)], 2,
         facility_id || ' variable ' || v, 2 + (v - 1) / ppl, 1,
         plant || '\' || pg_temp.key_text(location_key, facility_no, (v - 1) / ppl + 1, 0),
         pg_temp.key_text(test_key, facility_no, 0, (v - 1) % ppl + 1),
         0, 0, interface_id, -1, 'ADMIN', timestamp '2024-01-01 00:00:00'
  FROM generate_series(1, nvars) AS v;

  -- Text list, symbols and special cases.
  IF data_set = 'test' THEN
    UPDATE vardesc SET limit_to_list = -1, list = E'LOW\tMEDIUM\tHIGH' WHERE varid = 3;
    UPDATE vardesc SET list = E'CLEAR\tCLOUDY' WHERE varid = 11;
    UPDATE vardesc SET allowsymbol = -1, lims_ud1 = 'UD1A', lims_ud2 = 'UD2A', lims_ud3 = 'UD3A' WHERE varid = 12;
    UPDATE vardesc SET g2_enabled = 0 WHERE varid = 13;
    UPDATE vardesc SET g2_interface_id = interface_id + 1 WHERE varid = 14;
  ELSIF data_set = 'demo' THEN
    UPDATE vardesc SET limit_to_list = -1, list = E'CLEAR\tCLOUDY\tTURBID' WHERE vartype = 'T';
    UPDATE vardesc SET allowsymbol = -1 WHERE name IN ('Turbidity', 'Chlorine Residual');
  END IF;
  UPDATE vardesc SET symbolrule1 = 2, symbolfactor1 = 0.5, symbolrule2 = 1, symbolfactor2 = 1,
                     symbolrule3 = 4, symbolfactor3 = 0, symbolrule4 = 4, symbolfactor4 = 9999,
                     symbolrule5 = 3, symbolfactor5 = 0
  WHERE allowsymbol = -1;

  INSERT INTO settings (setting, curvalue, description) VALUES
    ('LockDate', '2000-01-01 00:00:00', 'No value before this date may change'),
    ('LBXREF_1', plant || '\' || pg_temp.key_text(location_key, facility_no, 1, 0), 'Operations log by location'),
    ('LBXREF_2', plant || '\CLB:Daily Bench', 'Laboratory bench log from the Daily Bench sheet'),
    ('SAMPLENUM_PREFIX', '', 'Prefix of bench sample numbers'),
    ('QUILLET-SAMPLENUM-FORMAT', 'yymmdd-ssss', 'Format of bench sample numbers');

  INSERT INTO approvalini (id, name, level) VALUES
    (0, 'Not approved', 0), (1, 'Entered', 1), (2, 'Reviewed', 2), (3, 'Approved', 3);
  INSERT INTO logbook (id, name, description) VALUES
    (1, 'Operations Log', 'Notes from the field'), (2, 'Laboratory Bench Log', 'Notes from the bench');

  INSERT INTO ql_method (id, name) VALUES (1, 'Standard Method');
  INSERT INTO ql_test (id, name, methodid)
  SELECT k, pg_temp.key_text(test_key, facility_no, 0, k), 1 FROM generate_series(1, ppl) AS k;
  INSERT INTO ql_people (id, name, ql_peopleud1) VALUES
    (1, 'Unassigned', NULL), (2, 'Laboratory Technician', 'LAB TECH'), (3, 'Nimbra Import', 'NIMBRA');
  INSERT INTO ql_sampledef (id, name, defaultsampletypeid, locationid, customerid, labid, assignedtoid)
  VALUES (1, 'Daily Bench', 1, 2, 1, 1, 2);
  INSERT INTO ql_sampledeftest (sampledefid, varid, testid)
  SELECT 1, v, (v - 1) % ppl + 1 FROM generate_series(1, least(2, nvars)) AS v;
END $$;
