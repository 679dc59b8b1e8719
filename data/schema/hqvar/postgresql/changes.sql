-- The change counts of the tables whose rows readers keep between calls, on the database
-- server: the same table and rules as the SQLite files' script beside this folder
-- (changes.sql), kept by one statement trigger per table in the transaction that writes. A
-- change of the one script belongs in the other.
CREATE TABLE IF NOT EXISTS hqvar._hq_changes (tab TEXT COLLATE "C" PRIMARY KEY, n BIGINT NOT NULL DEFAULT 0);

CREATE OR REPLACE FUNCTION hqvar._hq_changes_count() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE hqvar._hq_changes SET n = n + 1 WHERE tab = TG_TABLE_NAME;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_room;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_closed;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_reser_hq;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_internet;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_article;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_quota;
DROP TRIGGER IF EXISTS _hq_changes_count ON hqvar.s_firm;
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_room
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_closed
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_reser_hq
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_internet
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_article
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_quota
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();
CREATE TRIGGER _hq_changes_count AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON hqvar.s_firm
    FOR EACH STATEMENT EXECUTE FUNCTION hqvar._hq_changes_count();

-- A table counted from now on may have changed before: its count starts past any earlier one.
INSERT INTO hqvar._hq_changes (tab, n) VALUES ('s_room', 1), ('s_closed', 1), ('s_reser_hq', 1), ('s_internet', 1),
    ('s_article', 1), ('s_quota', 1), ('s_firm', 1)
    ON CONFLICT (tab) DO UPDATE SET n = hqvar._hq_changes.n + 1;
