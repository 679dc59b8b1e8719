-- Change counts of the configuration tables whose lookups the configuration access keeps
-- between calls (labels, field rules and their messages, code lists and their texts, pools):
-- each write to one of them adds one to its count in the transaction that writes, whoever
-- writes, so that the kept lookups are read again when one of these counts moved, not at every
-- commit to the file (an audit record, a log line of another desk). A count only grows. A
-- table gets a row here with its triggers, never one without them; a change of this script
-- belongs in postgresql/changes.sql too.
CREATE TABLE IF NOT EXISTS _hq_changes (tab TEXT PRIMARY KEY, n INTEGER NOT NULL DEFAULT 0);

DROP TRIGGER IF EXISTS _hq_changes_label_ins;
DROP TRIGGER IF EXISTS _hq_changes_label_upd;
DROP TRIGGER IF EXISTS _hq_changes_label_del;
DROP TRIGGER IF EXISTS _hq_changes_check_ins;
DROP TRIGGER IF EXISTS _hq_changes_check_upd;
DROP TRIGGER IF EXISTS _hq_changes_check_del;
DROP TRIGGER IF EXISTS _hq_changes_check_d_ins;
DROP TRIGGER IF EXISTS _hq_changes_check_d_upd;
DROP TRIGGER IF EXISTS _hq_changes_check_d_del;
DROP TRIGGER IF EXISTS _hq_changes_code_ins;
DROP TRIGGER IF EXISTS _hq_changes_code_upd;
DROP TRIGGER IF EXISTS _hq_changes_code_del;
DROP TRIGGER IF EXISTS _hq_changes_code_d_ins;
DROP TRIGGER IF EXISTS _hq_changes_code_d_upd;
DROP TRIGGER IF EXISTS _hq_changes_code_d_del;
DROP TRIGGER IF EXISTS _hq_changes_pool_ins;
DROP TRIGGER IF EXISTS _hq_changes_pool_upd;
DROP TRIGGER IF EXISTS _hq_changes_pool_del;

CREATE TRIGGER _hq_changes_label_ins AFTER INSERT ON c_label
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_label'; END;
CREATE TRIGGER _hq_changes_label_upd AFTER UPDATE ON c_label
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_label'; END;
CREATE TRIGGER _hq_changes_label_del AFTER DELETE ON c_label
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_label'; END;
CREATE TRIGGER _hq_changes_check_ins AFTER INSERT ON c_check
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check'; END;
CREATE TRIGGER _hq_changes_check_upd AFTER UPDATE ON c_check
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check'; END;
CREATE TRIGGER _hq_changes_check_del AFTER DELETE ON c_check
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check'; END;
CREATE TRIGGER _hq_changes_check_d_ins AFTER INSERT ON c_check_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check_d'; END;
CREATE TRIGGER _hq_changes_check_d_upd AFTER UPDATE ON c_check_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check_d'; END;
CREATE TRIGGER _hq_changes_check_d_del AFTER DELETE ON c_check_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_check_d'; END;
CREATE TRIGGER _hq_changes_code_ins AFTER INSERT ON c_code
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code'; END;
CREATE TRIGGER _hq_changes_code_upd AFTER UPDATE ON c_code
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code'; END;
CREATE TRIGGER _hq_changes_code_del AFTER DELETE ON c_code
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code'; END;
CREATE TRIGGER _hq_changes_code_d_ins AFTER INSERT ON c_code_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code_d'; END;
CREATE TRIGGER _hq_changes_code_d_upd AFTER UPDATE ON c_code_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code_d'; END;
CREATE TRIGGER _hq_changes_code_d_del AFTER DELETE ON c_code_d
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_code_d'; END;
CREATE TRIGGER _hq_changes_pool_ins AFTER INSERT ON c_pool
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_pool'; END;
CREATE TRIGGER _hq_changes_pool_upd AFTER UPDATE ON c_pool
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_pool'; END;
CREATE TRIGGER _hq_changes_pool_del AFTER DELETE ON c_pool
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 'c_pool'; END;

-- A table counted from now on may have changed before: its count starts past any earlier one.
INSERT INTO _hq_changes (tab, n) VALUES ('c_label', 1), ('c_check', 1), ('c_check_d', 1), ('c_code', 1), ('c_code_d', 1), ('c_pool', 1)
    ON CONFLICT (tab) DO UPDATE SET n = n + 1;
