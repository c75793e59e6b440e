-- psql script: one facility schema with the chosen data set (variables set by tessary-db).
\ir facility.sql
\ir generate.sql
SELECT pg_temp.fill_facility(:'data_set', :facility_no, :'facility_id', :vars_per_facility, :interface_id,
                             :'plant_key', :'location_key', :'test_key', :ppl);
