-- Per-night totals of the reservation days: for each house and night the sums of the
-- bookings (g: counted against the house, e: extra bookings that use no allotment), in the
-- stored units of s_reser_d (beds in thousandths, persons whole, room-type units in thousandths).
-- Allotment rows (quota "0") and rows marked deleted are not in the sums: an allotment nets
-- against its holder's bookings and is released by the clock, so the counts read it from the
-- rows. Kept by the triggers below in the transaction that writes the day rows, whoever writes
-- them; _hq_nights_rows gives the same sums from the rows for the check and the rebuild.
--
-- _hq_night_holders: for each house, night and guest number that has allotment rows (not
-- deleted), how many it has (n) and the sums of that guest's bookings of the night (extra
-- bookings left out): what a holder's allotment nets against, max(q - g, 0). The allotment
-- itself is read from its rows (few, through s_reser_d__allot), as the clock releases each
-- row by its own rule. Kept by the same triggers; _hq_night_holders_rows gives it from the rows.
CREATE TABLE IF NOT EXISTS _hq_nights (
    org TEXT NOT NULL,
    firm TEXT NOT NULL,
    regdate INTEGER NOT NULL,
    bg INTEGER NOT NULL DEFAULT 0,
    be INTEGER NOT NULL DEFAULT 0,
    pg INTEGER NOT NULL DEFAULT 0,
    pe INTEGER NOT NULL DEFAULT 0,
    g1 INTEGER NOT NULL DEFAULT 0,
    g2 INTEGER NOT NULL DEFAULT 0,
    g3 INTEGER NOT NULL DEFAULT 0,
    g4 INTEGER NOT NULL DEFAULT 0,
    g5 INTEGER NOT NULL DEFAULT 0,
    g6 INTEGER NOT NULL DEFAULT 0,
    g7 INTEGER NOT NULL DEFAULT 0,
    g8 INTEGER NOT NULL DEFAULT 0,
    g9 INTEGER NOT NULL DEFAULT 0,
    g10 INTEGER NOT NULL DEFAULT 0,
    g11 INTEGER NOT NULL DEFAULT 0,
    g12 INTEGER NOT NULL DEFAULT 0,
    g13 INTEGER NOT NULL DEFAULT 0,
    g14 INTEGER NOT NULL DEFAULT 0,
    g15 INTEGER NOT NULL DEFAULT 0,
    e1 INTEGER NOT NULL DEFAULT 0,
    e2 INTEGER NOT NULL DEFAULT 0,
    e3 INTEGER NOT NULL DEFAULT 0,
    e4 INTEGER NOT NULL DEFAULT 0,
    e5 INTEGER NOT NULL DEFAULT 0,
    e6 INTEGER NOT NULL DEFAULT 0,
    e7 INTEGER NOT NULL DEFAULT 0,
    e8 INTEGER NOT NULL DEFAULT 0,
    e9 INTEGER NOT NULL DEFAULT 0,
    e10 INTEGER NOT NULL DEFAULT 0,
    e11 INTEGER NOT NULL DEFAULT 0,
    e12 INTEGER NOT NULL DEFAULT 0,
    e13 INTEGER NOT NULL DEFAULT 0,
    e14 INTEGER NOT NULL DEFAULT 0,
    e15 INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (org, firm, regdate)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS _hq_night_holders (
    org TEXT NOT NULL,
    firm TEXT NOT NULL,
    regdate INTEGER NOT NULL,
    guest_r TEXT NOT NULL,
    n INTEGER NOT NULL DEFAULT 0,
    bg INTEGER NOT NULL DEFAULT 0,
    g1 INTEGER NOT NULL DEFAULT 0,
    g2 INTEGER NOT NULL DEFAULT 0,
    g3 INTEGER NOT NULL DEFAULT 0,
    g4 INTEGER NOT NULL DEFAULT 0,
    g5 INTEGER NOT NULL DEFAULT 0,
    g6 INTEGER NOT NULL DEFAULT 0,
    g7 INTEGER NOT NULL DEFAULT 0,
    g8 INTEGER NOT NULL DEFAULT 0,
    g9 INTEGER NOT NULL DEFAULT 0,
    g10 INTEGER NOT NULL DEFAULT 0,
    g11 INTEGER NOT NULL DEFAULT 0,
    g12 INTEGER NOT NULL DEFAULT 0,
    g13 INTEGER NOT NULL DEFAULT 0,
    g14 INTEGER NOT NULL DEFAULT 0,
    g15 INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (org, firm, regdate, guest_r)
) WITHOUT ROWID;

DROP VIEW IF EXISTS _hq_night_holders_rows;
CREATE VIEW _hq_night_holders_rows AS
SELECT a.org, a.firm, a.regdate, a.guest_r, a.n, COALESCE(SUM(b.beds), 0) AS bg,
    COALESCE(SUM(b.rt1), 0) AS g1,
    COALESCE(SUM(b.rt2), 0) AS g2,
    COALESCE(SUM(b.rt3), 0) AS g3,
    COALESCE(SUM(b.rt4), 0) AS g4,
    COALESCE(SUM(b.rt5), 0) AS g5,
    COALESCE(SUM(b.rt6), 0) AS g6,
    COALESCE(SUM(b.rt7), 0) AS g7,
    COALESCE(SUM(b.rt8), 0) AS g8,
    COALESCE(SUM(b.rt9), 0) AS g9,
    COALESCE(SUM(b.rt10), 0) AS g10,
    COALESCE(SUM(b.rt11), 0) AS g11,
    COALESCE(SUM(b.rt12), 0) AS g12,
    COALESCE(SUM(b.rt13), 0) AS g13,
    COALESCE(SUM(b.rt14), 0) AS g14,
    COALESCE(SUM(b.rt15), 0) AS g15
FROM (SELECT org, firm, regdate, guest_r, COUNT(*) AS n FROM s_reser_d WHERE _del = 0 AND quota = '0'
      GROUP BY org, firm, regdate, guest_r) a
LEFT JOIN s_reser_d b ON b._del = 0 AND b.org = a.org AND b.firm = a.firm AND b.regdate = a.regdate
    AND b.guest_r = a.guest_r AND b.quota <> '0' AND b.reduce_q <> 'N'
GROUP BY a.org, a.firm, a.regdate, a.guest_r;

DROP VIEW IF EXISTS _hq_nights_rows;
CREATE VIEW _hq_nights_rows AS
SELECT org, firm, regdate,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.beds END) AS bg,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.beds ELSE 0 END) AS be,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.number END) AS pg,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.number ELSE 0 END) AS pe,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt1 END) AS g1,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt2 END) AS g2,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt3 END) AS g3,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt4 END) AS g4,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt5 END) AS g5,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt6 END) AS g6,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt7 END) AS g7,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt8 END) AS g8,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt9 END) AS g9,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt10 END) AS g10,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt11 END) AS g11,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt12 END) AS g12,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt13 END) AS g13,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt14 END) AS g14,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt15 END) AS g15,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt1 ELSE 0 END) AS e1,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt2 ELSE 0 END) AS e2,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt3 ELSE 0 END) AS e3,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt4 ELSE 0 END) AS e4,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt5 ELSE 0 END) AS e5,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt6 ELSE 0 END) AS e6,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt7 ELSE 0 END) AS e7,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt8 ELSE 0 END) AS e8,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt9 ELSE 0 END) AS e9,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt10 ELSE 0 END) AS e10,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt11 ELSE 0 END) AS e11,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt12 ELSE 0 END) AS e12,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt13 ELSE 0 END) AS e13,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt14 ELSE 0 END) AS e14,
    SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt15 ELSE 0 END) AS e15
FROM s_reser_d
WHERE _del = 0 AND quota <> '0'
GROUP BY org, firm, regdate;

DROP TRIGGER IF EXISTS _hq_nights_ins;
DROP TRIGGER IF EXISTS _hq_nights_upd_old;
DROP TRIGGER IF EXISTS _hq_nights_upd_new;
DROP TRIGGER IF EXISTS _hq_nights_del;
DROP TRIGGER IF EXISTS _hq_nights_ins_g;
DROP TRIGGER IF EXISTS _hq_nights_upd_old_g;
DROP TRIGGER IF EXISTS _hq_nights_upd_new_g;
DROP TRIGGER IF EXISTS _hq_nights_del_g;
DROP TRIGGER IF EXISTS _hq_nights_ins_e;
DROP TRIGGER IF EXISTS _hq_nights_upd_old_e;
DROP TRIGGER IF EXISTS _hq_nights_upd_new_e;
DROP TRIGGER IF EXISTS _hq_nights_del_e;
DROP TRIGGER IF EXISTS _hq_holders_ins;
DROP TRIGGER IF EXISTS _hq_holders_upd;
DROP TRIGGER IF EXISTS _hq_holders_del;

-- A row adds to (and its old image takes from) the sums of its kind only: bookings to bg, pg
-- and g1..g15, extra bookings to be, pe and e1..e15, so that each write upserts half the
-- columns. A booking also moves the sums of its guest's holder night, where there is one.
CREATE TRIGGER _hq_nights_ins_g AFTER INSERT ON s_reser_d
WHEN NEW._del = 0 AND NEW.quota <> '0' AND NEW.reduce_q <> 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, bg, pg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    VALUES (NEW.org, NEW.firm, NEW.regdate, NEW.beds, NEW.number, NEW.rt1, NEW.rt2, NEW.rt3, NEW.rt4, NEW.rt5, NEW.rt6, NEW.rt7, NEW.rt8, NEW.rt9, NEW.rt10, NEW.rt11, NEW.rt12, NEW.rt13, NEW.rt14, NEW.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        bg = bg + excluded.bg,
        pg = pg + excluded.pg,
        g1 = g1 + excluded.g1,
        g2 = g2 + excluded.g2,
        g3 = g3 + excluded.g3,
        g4 = g4 + excluded.g4,
        g5 = g5 + excluded.g5,
        g6 = g6 + excluded.g6,
        g7 = g7 + excluded.g7,
        g8 = g8 + excluded.g8,
        g9 = g9 + excluded.g9,
        g10 = g10 + excluded.g10,
        g11 = g11 + excluded.g11,
        g12 = g12 + excluded.g12,
        g13 = g13 + excluded.g13,
        g14 = g14 + excluded.g14,
        g15 = g15 + excluded.g15;
    UPDATE _hq_night_holders SET bg = bg + NEW.beds, g1 = g1 + NEW.rt1, g2 = g2 + NEW.rt2, g3 = g3 + NEW.rt3, g4 = g4 + NEW.rt4, g5 = g5 + NEW.rt5, g6 = g6 + NEW.rt6, g7 = g7 + NEW.rt7, g8 = g8 + NEW.rt8, g9 = g9 + NEW.rt9, g10 = g10 + NEW.rt10, g11 = g11 + NEW.rt11, g12 = g12 + NEW.rt12, g13 = g13 + NEW.rt13, g14 = g14 + NEW.rt14, g15 = g15 + NEW.rt15
    WHERE org = NEW.org AND firm = NEW.firm AND regdate = NEW.regdate AND guest_r = NEW.guest_r;
END;

CREATE TRIGGER _hq_nights_upd_old_g AFTER UPDATE OF org, firm, regdate, quota, reduce_q, beds, number, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del ON s_reser_d
WHEN OLD._del = 0 AND OLD.quota <> '0' AND OLD.reduce_q <> 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, bg, pg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    VALUES (OLD.org, OLD.firm, OLD.regdate, -OLD.beds, -OLD.number, -OLD.rt1, -OLD.rt2, -OLD.rt3, -OLD.rt4, -OLD.rt5, -OLD.rt6, -OLD.rt7, -OLD.rt8, -OLD.rt9, -OLD.rt10, -OLD.rt11, -OLD.rt12, -OLD.rt13, -OLD.rt14, -OLD.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        bg = bg + excluded.bg,
        pg = pg + excluded.pg,
        g1 = g1 + excluded.g1,
        g2 = g2 + excluded.g2,
        g3 = g3 + excluded.g3,
        g4 = g4 + excluded.g4,
        g5 = g5 + excluded.g5,
        g6 = g6 + excluded.g6,
        g7 = g7 + excluded.g7,
        g8 = g8 + excluded.g8,
        g9 = g9 + excluded.g9,
        g10 = g10 + excluded.g10,
        g11 = g11 + excluded.g11,
        g12 = g12 + excluded.g12,
        g13 = g13 + excluded.g13,
        g14 = g14 + excluded.g14,
        g15 = g15 + excluded.g15;
END;

CREATE TRIGGER _hq_nights_upd_new_g AFTER UPDATE OF org, firm, regdate, quota, reduce_q, beds, number, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del ON s_reser_d
WHEN NEW._del = 0 AND NEW.quota <> '0' AND NEW.reduce_q <> 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, bg, pg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    VALUES (NEW.org, NEW.firm, NEW.regdate, NEW.beds, NEW.number, NEW.rt1, NEW.rt2, NEW.rt3, NEW.rt4, NEW.rt5, NEW.rt6, NEW.rt7, NEW.rt8, NEW.rt9, NEW.rt10, NEW.rt11, NEW.rt12, NEW.rt13, NEW.rt14, NEW.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        bg = bg + excluded.bg,
        pg = pg + excluded.pg,
        g1 = g1 + excluded.g1,
        g2 = g2 + excluded.g2,
        g3 = g3 + excluded.g3,
        g4 = g4 + excluded.g4,
        g5 = g5 + excluded.g5,
        g6 = g6 + excluded.g6,
        g7 = g7 + excluded.g7,
        g8 = g8 + excluded.g8,
        g9 = g9 + excluded.g9,
        g10 = g10 + excluded.g10,
        g11 = g11 + excluded.g11,
        g12 = g12 + excluded.g12,
        g13 = g13 + excluded.g13,
        g14 = g14 + excluded.g14,
        g15 = g15 + excluded.g15;
END;

CREATE TRIGGER _hq_nights_del_g AFTER DELETE ON s_reser_d
WHEN OLD._del = 0 AND OLD.quota <> '0' AND OLD.reduce_q <> 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, bg, pg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    VALUES (OLD.org, OLD.firm, OLD.regdate, -OLD.beds, -OLD.number, -OLD.rt1, -OLD.rt2, -OLD.rt3, -OLD.rt4, -OLD.rt5, -OLD.rt6, -OLD.rt7, -OLD.rt8, -OLD.rt9, -OLD.rt10, -OLD.rt11, -OLD.rt12, -OLD.rt13, -OLD.rt14, -OLD.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        bg = bg + excluded.bg,
        pg = pg + excluded.pg,
        g1 = g1 + excluded.g1,
        g2 = g2 + excluded.g2,
        g3 = g3 + excluded.g3,
        g4 = g4 + excluded.g4,
        g5 = g5 + excluded.g5,
        g6 = g6 + excluded.g6,
        g7 = g7 + excluded.g7,
        g8 = g8 + excluded.g8,
        g9 = g9 + excluded.g9,
        g10 = g10 + excluded.g10,
        g11 = g11 + excluded.g11,
        g12 = g12 + excluded.g12,
        g13 = g13 + excluded.g13,
        g14 = g14 + excluded.g14,
        g15 = g15 + excluded.g15;
    UPDATE _hq_night_holders SET bg = bg - OLD.beds, g1 = g1 - OLD.rt1, g2 = g2 - OLD.rt2, g3 = g3 - OLD.rt3, g4 = g4 - OLD.rt4, g5 = g5 - OLD.rt5, g6 = g6 - OLD.rt6, g7 = g7 - OLD.rt7, g8 = g8 - OLD.rt8, g9 = g9 - OLD.rt9, g10 = g10 - OLD.rt10, g11 = g11 - OLD.rt11, g12 = g12 - OLD.rt12, g13 = g13 - OLD.rt13, g14 = g14 - OLD.rt14, g15 = g15 - OLD.rt15
    WHERE org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r;
END;

CREATE TRIGGER _hq_nights_ins_e AFTER INSERT ON s_reser_d
WHEN NEW._del = 0 AND NEW.quota <> '0' AND NEW.reduce_q = 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, be, pe, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15)
    VALUES (NEW.org, NEW.firm, NEW.regdate, NEW.beds, NEW.number, NEW.rt1, NEW.rt2, NEW.rt3, NEW.rt4, NEW.rt5, NEW.rt6, NEW.rt7, NEW.rt8, NEW.rt9, NEW.rt10, NEW.rt11, NEW.rt12, NEW.rt13, NEW.rt14, NEW.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        be = be + excluded.be,
        pe = pe + excluded.pe,
        e1 = e1 + excluded.e1,
        e2 = e2 + excluded.e2,
        e3 = e3 + excluded.e3,
        e4 = e4 + excluded.e4,
        e5 = e5 + excluded.e5,
        e6 = e6 + excluded.e6,
        e7 = e7 + excluded.e7,
        e8 = e8 + excluded.e8,
        e9 = e9 + excluded.e9,
        e10 = e10 + excluded.e10,
        e11 = e11 + excluded.e11,
        e12 = e12 + excluded.e12,
        e13 = e13 + excluded.e13,
        e14 = e14 + excluded.e14,
        e15 = e15 + excluded.e15;
END;

CREATE TRIGGER _hq_nights_upd_old_e AFTER UPDATE OF org, firm, regdate, quota, reduce_q, beds, number, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del ON s_reser_d
WHEN OLD._del = 0 AND OLD.quota <> '0' AND OLD.reduce_q = 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, be, pe, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15)
    VALUES (OLD.org, OLD.firm, OLD.regdate, -OLD.beds, -OLD.number, -OLD.rt1, -OLD.rt2, -OLD.rt3, -OLD.rt4, -OLD.rt5, -OLD.rt6, -OLD.rt7, -OLD.rt8, -OLD.rt9, -OLD.rt10, -OLD.rt11, -OLD.rt12, -OLD.rt13, -OLD.rt14, -OLD.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        be = be + excluded.be,
        pe = pe + excluded.pe,
        e1 = e1 + excluded.e1,
        e2 = e2 + excluded.e2,
        e3 = e3 + excluded.e3,
        e4 = e4 + excluded.e4,
        e5 = e5 + excluded.e5,
        e6 = e6 + excluded.e6,
        e7 = e7 + excluded.e7,
        e8 = e8 + excluded.e8,
        e9 = e9 + excluded.e9,
        e10 = e10 + excluded.e10,
        e11 = e11 + excluded.e11,
        e12 = e12 + excluded.e12,
        e13 = e13 + excluded.e13,
        e14 = e14 + excluded.e14,
        e15 = e15 + excluded.e15;
END;

CREATE TRIGGER _hq_nights_upd_new_e AFTER UPDATE OF org, firm, regdate, quota, reduce_q, beds, number, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del ON s_reser_d
WHEN NEW._del = 0 AND NEW.quota <> '0' AND NEW.reduce_q = 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, be, pe, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15)
    VALUES (NEW.org, NEW.firm, NEW.regdate, NEW.beds, NEW.number, NEW.rt1, NEW.rt2, NEW.rt3, NEW.rt4, NEW.rt5, NEW.rt6, NEW.rt7, NEW.rt8, NEW.rt9, NEW.rt10, NEW.rt11, NEW.rt12, NEW.rt13, NEW.rt14, NEW.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        be = be + excluded.be,
        pe = pe + excluded.pe,
        e1 = e1 + excluded.e1,
        e2 = e2 + excluded.e2,
        e3 = e3 + excluded.e3,
        e4 = e4 + excluded.e4,
        e5 = e5 + excluded.e5,
        e6 = e6 + excluded.e6,
        e7 = e7 + excluded.e7,
        e8 = e8 + excluded.e8,
        e9 = e9 + excluded.e9,
        e10 = e10 + excluded.e10,
        e11 = e11 + excluded.e11,
        e12 = e12 + excluded.e12,
        e13 = e13 + excluded.e13,
        e14 = e14 + excluded.e14,
        e15 = e15 + excluded.e15;
END;

CREATE TRIGGER _hq_nights_del_e AFTER DELETE ON s_reser_d
WHEN OLD._del = 0 AND OLD.quota <> '0' AND OLD.reduce_q = 'N'
BEGIN
    INSERT INTO _hq_nights (org, firm, regdate, be, pe, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15)
    VALUES (OLD.org, OLD.firm, OLD.regdate, -OLD.beds, -OLD.number, -OLD.rt1, -OLD.rt2, -OLD.rt3, -OLD.rt4, -OLD.rt5, -OLD.rt6, -OLD.rt7, -OLD.rt8, -OLD.rt9, -OLD.rt10, -OLD.rt11, -OLD.rt12, -OLD.rt13, -OLD.rt14, -OLD.rt15)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        be = be + excluded.be,
        pe = pe + excluded.pe,
        e1 = e1 + excluded.e1,
        e2 = e2 + excluded.e2,
        e3 = e3 + excluded.e3,
        e4 = e4 + excluded.e4,
        e5 = e5 + excluded.e5,
        e6 = e6 + excluded.e6,
        e7 = e7 + excluded.e7,
        e8 = e8 + excluded.e8,
        e9 = e9 + excluded.e9,
        e10 = e10 + excluded.e10,
        e11 = e11 + excluded.e11,
        e12 = e12 + excluded.e12,
        e13 = e13 + excluded.e13,
        e14 = e14 + excluded.e14,
        e15 = e15 + excluded.e15;
END;

-- The allotment rows' part of _hq_night_holders: a holder's night comes with its first
-- allotment row (its bookings summed from the rows once) and goes with its last.
CREATE TRIGGER _hq_holders_ins AFTER INSERT ON s_reser_d WHEN NEW._del = 0 AND NEW.quota = '0'
BEGIN
    INSERT INTO _hq_night_holders (org, firm, regdate, guest_r, n, bg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    SELECT NEW.org, NEW.firm, NEW.regdate, NEW.guest_r, 1, COALESCE(SUM(beds), 0), COALESCE(SUM(rt1), 0), COALESCE(SUM(rt2), 0), COALESCE(SUM(rt3), 0), COALESCE(SUM(rt4), 0), COALESCE(SUM(rt5), 0), COALESCE(SUM(rt6), 0), COALESCE(SUM(rt7), 0), COALESCE(SUM(rt8), 0), COALESCE(SUM(rt9), 0), COALESCE(SUM(rt10), 0), COALESCE(SUM(rt11), 0), COALESCE(SUM(rt12), 0), COALESCE(SUM(rt13), 0), COALESCE(SUM(rt14), 0), COALESCE(SUM(rt15), 0)
    FROM s_reser_d WHERE _del = 0 AND org = NEW.org AND firm = NEW.firm AND regdate = NEW.regdate
        AND guest_r = NEW.guest_r AND quota <> '0' AND reduce_q <> 'N'
    ON CONFLICT (org, firm, regdate, guest_r) DO UPDATE SET n = n + 1;
END;

-- An update in one trigger, the old image out before the new one in: a row that turns from a
-- booking into its holder's first allotment row must not be taken out of the sums made for it.
CREATE TRIGGER _hq_holders_upd AFTER UPDATE OF org, firm, regdate, guest_r, quota, reduce_q, beds, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del ON s_reser_d
BEGIN
    UPDATE _hq_night_holders SET bg = bg - OLD.beds, g1 = g1 - OLD.rt1, g2 = g2 - OLD.rt2, g3 = g3 - OLD.rt3, g4 = g4 - OLD.rt4, g5 = g5 - OLD.rt5, g6 = g6 - OLD.rt6, g7 = g7 - OLD.rt7, g8 = g8 - OLD.rt8, g9 = g9 - OLD.rt9, g10 = g10 - OLD.rt10, g11 = g11 - OLD.rt11, g12 = g12 - OLD.rt12, g13 = g13 - OLD.rt13, g14 = g14 - OLD.rt14, g15 = g15 - OLD.rt15
    WHERE OLD._del = 0 AND OLD.quota <> '0' AND OLD.reduce_q <> 'N' AND org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r;
    UPDATE _hq_night_holders SET n = n - 1 WHERE OLD._del = 0 AND OLD.quota = '0' AND org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r;
    DELETE FROM _hq_night_holders WHERE OLD._del = 0 AND OLD.quota = '0' AND org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r AND n <= 0;
    INSERT INTO _hq_night_holders (org, firm, regdate, guest_r, n, bg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
    SELECT * FROM (SELECT NEW.org, NEW.firm, NEW.regdate, NEW.guest_r, 1, COALESCE(SUM(beds), 0), COALESCE(SUM(rt1), 0), COALESCE(SUM(rt2), 0), COALESCE(SUM(rt3), 0), COALESCE(SUM(rt4), 0), COALESCE(SUM(rt5), 0), COALESCE(SUM(rt6), 0), COALESCE(SUM(rt7), 0), COALESCE(SUM(rt8), 0), COALESCE(SUM(rt9), 0), COALESCE(SUM(rt10), 0), COALESCE(SUM(rt11), 0), COALESCE(SUM(rt12), 0), COALESCE(SUM(rt13), 0), COALESCE(SUM(rt14), 0), COALESCE(SUM(rt15), 0)
        FROM s_reser_d WHERE _del = 0 AND org = NEW.org AND firm = NEW.firm AND regdate = NEW.regdate
            AND guest_r = NEW.guest_r AND quota <> '0' AND reduce_q <> 'N')
    WHERE NEW._del = 0 AND NEW.quota = '0'
    ON CONFLICT (org, firm, regdate, guest_r) DO UPDATE SET n = n + 1;
    UPDATE _hq_night_holders SET bg = bg + NEW.beds, g1 = g1 + NEW.rt1, g2 = g2 + NEW.rt2, g3 = g3 + NEW.rt3, g4 = g4 + NEW.rt4, g5 = g5 + NEW.rt5, g6 = g6 + NEW.rt6, g7 = g7 + NEW.rt7, g8 = g8 + NEW.rt8, g9 = g9 + NEW.rt9, g10 = g10 + NEW.rt10, g11 = g11 + NEW.rt11, g12 = g12 + NEW.rt12, g13 = g13 + NEW.rt13, g14 = g14 + NEW.rt14, g15 = g15 + NEW.rt15
    WHERE NEW._del = 0 AND NEW.quota <> '0' AND NEW.reduce_q <> 'N' AND org = NEW.org AND firm = NEW.firm AND regdate = NEW.regdate AND guest_r = NEW.guest_r;
END;

CREATE TRIGGER _hq_holders_del AFTER DELETE ON s_reser_d WHEN OLD._del = 0 AND OLD.quota = '0'
BEGIN
    UPDATE _hq_night_holders SET n = n - 1 WHERE org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r;
    DELETE FROM _hq_night_holders WHERE org = OLD.org AND firm = OLD.firm AND regdate = OLD.regdate AND guest_r = OLD.guest_r AND n <= 0;
END;

-- The allotment rows alone, for the holders' netting of the counts (few rows: one per holder
-- and night). It holds the condition's columns as well, so that the read never looks a row up.
DROP INDEX IF EXISTS s_reser_d__allot;
CREATE INDEX s_reser_d__allot ON s_reser_d (org, firm, regdate, guest_r, qdays, qhours, beds,
    rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, quota, _del) WHERE quota = '0' AND _del = 0;
