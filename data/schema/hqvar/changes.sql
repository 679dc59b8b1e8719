-- Change counts of the tables whose rows readers keep between calls (the rooms and the
-- closings, whose groups every free count reads, the room bookings, whose beds by type
-- the stay page shows for its path, the channel connections, which the synchronisation
-- form's runs copy, the allotment heads, whose numbers its runs keep to lock them, and the
-- articles, whose rows the invoice's runs and splits seek in every call and keep between
-- calls, and the houses, whose row the free-bed page and the counts seek for every house):
-- each write to one of them adds one to its count in the transaction that writes,
-- whoever writes, so that a reader of only such tables reads again when one of their counts
-- moved, not at every commit to the file (a booking).
-- A count only grows. A table gets a row here with its triggers, never one without them.
CREATE TABLE IF NOT EXISTS _hq_changes (tab TEXT PRIMARY KEY, n INTEGER NOT NULL DEFAULT 0);

DROP TRIGGER IF EXISTS _hq_changes_room_ins;
DROP TRIGGER IF EXISTS _hq_changes_room_upd;
DROP TRIGGER IF EXISTS _hq_changes_room_del;
DROP TRIGGER IF EXISTS _hq_changes_closed_ins;
DROP TRIGGER IF EXISTS _hq_changes_closed_upd;
DROP TRIGGER IF EXISTS _hq_changes_closed_del;
DROP TRIGGER IF EXISTS _hq_changes_reser_hq_ins;
DROP TRIGGER IF EXISTS _hq_changes_reser_hq_upd;
DROP TRIGGER IF EXISTS _hq_changes_reser_hq_del;
DROP TRIGGER IF EXISTS _hq_changes_internet_ins;
DROP TRIGGER IF EXISTS _hq_changes_internet_upd;
DROP TRIGGER IF EXISTS _hq_changes_internet_del;
DROP TRIGGER IF EXISTS _hq_changes_article_ins;
DROP TRIGGER IF EXISTS _hq_changes_article_upd;
DROP TRIGGER IF EXISTS _hq_changes_article_del;
DROP TRIGGER IF EXISTS _hq_changes_quota_ins;
DROP TRIGGER IF EXISTS _hq_changes_quota_upd;
DROP TRIGGER IF EXISTS _hq_changes_quota_del;
DROP TRIGGER IF EXISTS _hq_changes_firm_ins;
DROP TRIGGER IF EXISTS _hq_changes_firm_upd;
DROP TRIGGER IF EXISTS _hq_changes_firm_del;

CREATE TRIGGER _hq_changes_room_ins AFTER INSERT ON s_room
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_room'; END;
CREATE TRIGGER _hq_changes_room_upd AFTER UPDATE ON s_room
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_room'; END;
CREATE TRIGGER _hq_changes_room_del AFTER DELETE ON s_room
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_room'; END;
CREATE TRIGGER _hq_changes_closed_ins AFTER INSERT ON s_closed
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_closed'; END;
CREATE TRIGGER _hq_changes_closed_upd AFTER UPDATE ON s_closed
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_closed'; END;
CREATE TRIGGER _hq_changes_closed_del AFTER DELETE ON s_closed
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_closed'; END;
CREATE TRIGGER _hq_changes_reser_hq_ins AFTER INSERT ON s_reser_hq
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_reser_hq'; END;
CREATE TRIGGER _hq_changes_reser_hq_upd AFTER UPDATE ON s_reser_hq
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_reser_hq'; END;
CREATE TRIGGER _hq_changes_reser_hq_del AFTER DELETE ON s_reser_hq
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_reser_hq'; END;
CREATE TRIGGER _hq_changes_internet_ins AFTER INSERT ON s_internet
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_internet'; END;
CREATE TRIGGER _hq_changes_internet_upd AFTER UPDATE ON s_internet
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_internet'; END;
CREATE TRIGGER _hq_changes_internet_del AFTER DELETE ON s_internet
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_internet'; END;
CREATE TRIGGER _hq_changes_article_ins AFTER INSERT ON s_article
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_article'; END;
CREATE TRIGGER _hq_changes_article_upd AFTER UPDATE ON s_article
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_article'; END;
CREATE TRIGGER _hq_changes_article_del AFTER DELETE ON s_article
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_article'; END;
CREATE TRIGGER _hq_changes_quota_ins AFTER INSERT ON s_quota
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_quota'; END;
CREATE TRIGGER _hq_changes_quota_upd AFTER UPDATE ON s_quota
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_quota'; END;
CREATE TRIGGER _hq_changes_quota_del AFTER DELETE ON s_quota
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_quota'; END;
CREATE TRIGGER _hq_changes_firm_ins AFTER INSERT ON s_firm
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_firm'; END;
CREATE TRIGGER _hq_changes_firm_upd AFTER UPDATE ON s_firm
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_firm'; END;
CREATE TRIGGER _hq_changes_firm_del AFTER DELETE ON s_firm
BEGIN UPDATE _hq_changes SET n = n + 1 WHERE tab = 's_firm'; END;

-- A table counted from now on may have changed before: its count starts past any earlier one.
INSERT INTO _hq_changes (tab, n) VALUES ('s_room', 1), ('s_closed', 1), ('s_reser_hq', 1), ('s_internet', 1),
    ('s_article', 1), ('s_quota', 1), ('s_firm', 1)
    ON CONFLICT (tab) DO UPDATE SET n = n + 1;
