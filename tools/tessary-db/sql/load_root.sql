-- psql script: the root schema with the chosen data set (variables set by tessary-db).
\ir root.sql
\ir generate.sql
SELECT pg_temp.fill_root(:'data_set', :'facility_ids'::text[], :'facility_names'::text[], :interface_id);
