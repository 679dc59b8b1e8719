-- The change counts of the configuration tables whose lookups the configuration access keeps,
-- on the database server: the same table and rules as the SQLite files' script beside this
-- folder (changes.sql), kept by one statement trigger per table in the transaction that
-- writes. A change of the one script belongs in the other.
CREATE TABLE IF NOT EXISTS hqfix._hq_changes (tab TEXT COLLATE "C" PRIMARY KEY, n BIGINT NOT NULL DEFAULT 0);

CREATE OR REPLACE FUNCTION hqfix._hq_changes_count() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE hqfix._hq_changes SET n = n + 1 WHERE tab = TG_TABLE_NAME;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_label;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_check;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_check_d;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_code;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_code_d;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqfix.c_pool;
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_label
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_check
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_check_d
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_code
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_code_d
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqfix.c_pool
    FOR EACH STATEMENT EXECUTE FUNCTION hqfix._hq_changes_count();

-- A table counted from now on may have changed before: its count starts past any earlier one.
INSERT INTO hqfix._hq_changes (tab, n) VALUES ('c_label', 1), ('c_check', 1), ('c_check_d', 1), ('c_code', 1), ('c_code_d', 1), ('c_pool', 1)
    ON CONFLICT (tab) DO UPDATE SET n = hqfix._hq_changes.n + 1;
