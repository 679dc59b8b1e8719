-- The per-night totals of the reservation days on the database server: the same tables, sums
-- and rules as the SQLite files' script beside this folder (s_reser_d.sql), kept by a PL/pgSQL
-- trigger in the transaction that writes the day rows. A change of the one script belongs in
-- the other. Names are qualified: a trigger runs under the search path of whoever writes.
CREATE TABLE IF NOT EXISTS hqvar._hq_nights (
    org TEXT COLLATE "C" NOT NULL,
    firm TEXT COLLATE "C" NOT NULL,
    regdate BIGINT NOT NULL,
    bg BIGINT NOT NULL DEFAULT 0,
    be BIGINT NOT NULL DEFAULT 0,
    pg BIGINT NOT NULL DEFAULT 0,
    pe BIGINT NOT NULL DEFAULT 0,
    g1 BIGINT NOT NULL DEFAULT 0,
    g2 BIGINT NOT NULL DEFAULT 0,
    g3 BIGINT NOT NULL DEFAULT 0,
    g4 BIGINT NOT NULL DEFAULT 0,
    g5 BIGINT NOT NULL DEFAULT 0,
    g6 BIGINT NOT NULL DEFAULT 0,
    g7 BIGINT NOT NULL DEFAULT 0,
    g8 BIGINT NOT NULL DEFAULT 0,
    g9 BIGINT NOT NULL DEFAULT 0,
    g10 BIGINT NOT NULL DEFAULT 0,
    g11 BIGINT NOT NULL DEFAULT 0,
    g12 BIGINT NOT NULL DEFAULT 0,
    g13 BIGINT NOT NULL DEFAULT 0,
    g14 BIGINT NOT NULL DEFAULT 0,
    g15 BIGINT NOT NULL DEFAULT 0,
    e1 BIGINT NOT NULL DEFAULT 0,
    e2 BIGINT NOT NULL DEFAULT 0,
    e3 BIGINT NOT NULL DEFAULT 0,
    e4 BIGINT NOT NULL DEFAULT 0,
    e5 BIGINT NOT NULL DEFAULT 0,
    e6 BIGINT NOT NULL DEFAULT 0,
    e7 BIGINT NOT NULL DEFAULT 0,
    e8 BIGINT NOT NULL DEFAULT 0,
    e9 BIGINT NOT NULL DEFAULT 0,
    e10 BIGINT NOT NULL DEFAULT 0,
    e11 BIGINT NOT NULL DEFAULT 0,
    e12 BIGINT NOT NULL DEFAULT 0,
    e13 BIGINT NOT NULL DEFAULT 0,
    e14 BIGINT NOT NULL DEFAULT 0,
    e15 BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (org, firm, regdate)
);

-- The allotment holders' nights: for each house, night and guest number with allotment rows,
-- how many (n) and the sums of that guest's bookings of the night (extra bookings left out).
CREATE TABLE IF NOT EXISTS hqvar._hq_night_holders (
    org TEXT COLLATE "C" NOT NULL,
    firm TEXT COLLATE "C" NOT NULL,
    regdate BIGINT NOT NULL,
    guest_r TEXT COLLATE "C" NOT NULL,
    n BIGINT NOT NULL DEFAULT 0,
    bg BIGINT NOT NULL DEFAULT 0,
    g1 BIGINT NOT NULL DEFAULT 0,
    g2 BIGINT NOT NULL DEFAULT 0,
    g3 BIGINT NOT NULL DEFAULT 0,
    g4 BIGINT NOT NULL DEFAULT 0,
    g5 BIGINT NOT NULL DEFAULT 0,
    g6 BIGINT NOT NULL DEFAULT 0,
    g7 BIGINT NOT NULL DEFAULT 0,
    g8 BIGINT NOT NULL DEFAULT 0,
    g9 BIGINT NOT NULL DEFAULT 0,
    g10 BIGINT NOT NULL DEFAULT 0,
    g11 BIGINT NOT NULL DEFAULT 0,
    g12 BIGINT NOT NULL DEFAULT 0,
    g13 BIGINT NOT NULL DEFAULT 0,
    g14 BIGINT NOT NULL DEFAULT 0,
    g15 BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (org, firm, regdate, guest_r)
);

DROP VIEW IF EXISTS hqvar._hq_night_holders_rows;
CREATE VIEW hqvar._hq_night_holders_rows AS
SELECT a.org, a.firm, a.regdate, a.guest_r, a.n, CAST(COALESCE(SUM(b.beds), 0) AS BIGINT) AS bg,
    CAST(COALESCE(SUM(b.rt1), 0) AS BIGINT) AS g1,
    CAST(COALESCE(SUM(b.rt2), 0) AS BIGINT) AS g2,
    CAST(COALESCE(SUM(b.rt3), 0) AS BIGINT) AS g3,
    CAST(COALESCE(SUM(b.rt4), 0) AS BIGINT) AS g4,
    CAST(COALESCE(SUM(b.rt5), 0) AS BIGINT) AS g5,
    CAST(COALESCE(SUM(b.rt6), 0) AS BIGINT) AS g6,
    CAST(COALESCE(SUM(b.rt7), 0) AS BIGINT) AS g7,
    CAST(COALESCE(SUM(b.rt8), 0) AS BIGINT) AS g8,
    CAST(COALESCE(SUM(b.rt9), 0) AS BIGINT) AS g9,
    CAST(COALESCE(SUM(b.rt10), 0) AS BIGINT) AS g10,
    CAST(COALESCE(SUM(b.rt11), 0) AS BIGINT) AS g11,
    CAST(COALESCE(SUM(b.rt12), 0) AS BIGINT) AS g12,
    CAST(COALESCE(SUM(b.rt13), 0) AS BIGINT) AS g13,
    CAST(COALESCE(SUM(b.rt14), 0) AS BIGINT) AS g14,
    CAST(COALESCE(SUM(b.rt15), 0) AS BIGINT) AS g15
FROM (SELECT org, firm, regdate, guest_r, COUNT(*) AS n FROM hqvar.s_reser_d WHERE _del = 0 AND quota = '0'
      GROUP BY org, firm, regdate, guest_r) a
LEFT JOIN hqvar.s_reser_d b ON b._del = 0 AND b.org = a.org AND b.firm = a.firm AND b.regdate = a.regdate
    AND b.guest_r = a.guest_r AND b.quota <> '0' AND b.reduce_q <> 'N'
GROUP BY a.org, a.firm, a.regdate, a.guest_r, a.n;

DROP VIEW IF EXISTS hqvar._hq_nights_rows;
CREATE VIEW hqvar._hq_nights_rows AS
SELECT org, firm, regdate,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.beds END) AS BIGINT) AS bg,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.beds ELSE 0 END) AS BIGINT) AS be,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.number END) AS BIGINT) AS pg,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.number ELSE 0 END) AS BIGINT) AS pe,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt1 END) AS BIGINT) AS g1,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt2 END) AS BIGINT) AS g2,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt3 END) AS BIGINT) AS g3,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt4 END) AS BIGINT) AS g4,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt5 END) AS BIGINT) AS g5,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt6 END) AS BIGINT) AS g6,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt7 END) AS BIGINT) AS g7,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt8 END) AS BIGINT) AS g8,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt9 END) AS BIGINT) AS g9,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt10 END) AS BIGINT) AS g10,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt11 END) AS BIGINT) AS g11,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt12 END) AS BIGINT) AS g12,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt13 END) AS BIGINT) AS g13,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt14 END) AS BIGINT) AS g14,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN 0 ELSE s_reser_d.rt15 END) AS BIGINT) AS g15,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt1 ELSE 0 END) AS BIGINT) AS e1,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt2 ELSE 0 END) AS BIGINT) AS e2,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt3 ELSE 0 END) AS BIGINT) AS e3,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt4 ELSE 0 END) AS BIGINT) AS e4,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt5 ELSE 0 END) AS BIGINT) AS e5,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt6 ELSE 0 END) AS BIGINT) AS e6,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt7 ELSE 0 END) AS BIGINT) AS e7,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt8 ELSE 0 END) AS BIGINT) AS e8,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt9 ELSE 0 END) AS BIGINT) AS e9,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt10 ELSE 0 END) AS BIGINT) AS e10,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt11 ELSE 0 END) AS BIGINT) AS e11,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt12 ELSE 0 END) AS BIGINT) AS e12,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt13 ELSE 0 END) AS BIGINT) AS e13,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt14 ELSE 0 END) AS BIGINT) AS e14,
    CAST(SUM(CASE WHEN s_reser_d.reduce_q = 'N' THEN s_reser_d.rt15 ELSE 0 END) AS BIGINT) AS e15
FROM hqvar.s_reser_d
WHERE _del = 0 AND quota <> '0'
GROUP BY org, firm, regdate;

-- One row's share of its night, added (sign 1) or taken away (sign -1).
CREATE OR REPLACE FUNCTION hqvar._hq_nights_add(r hqvar.s_reser_d, sign BIGINT) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO hqvar._hq_nights AS n (org, firm, regdate, bg, be, pg, pe, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15)
    VALUES (r.org, r.firm, r.regdate,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.beds END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.beds ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.number END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.number ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt1 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt2 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt3 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt4 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt5 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt6 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt7 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt8 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt9 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt10 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt11 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt12 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt13 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt14 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN 0 ELSE r.rt15 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt1 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt2 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt3 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt4 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt5 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt6 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt7 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt8 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt9 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt10 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt11 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt12 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt13 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt14 ELSE 0 END,
        sign * CASE WHEN r.reduce_q = 'N' THEN r.rt15 ELSE 0 END)
    ON CONFLICT (org, firm, regdate) DO UPDATE SET
        bg = n.bg + excluded.bg,
        be = n.be + excluded.be,
        pg = n.pg + excluded.pg,
        pe = n.pe + excluded.pe,
        g1 = n.g1 + excluded.g1,
        g2 = n.g2 + excluded.g2,
        g3 = n.g3 + excluded.g3,
        g4 = n.g4 + excluded.g4,
        g5 = n.g5 + excluded.g5,
        g6 = n.g6 + excluded.g6,
        g7 = n.g7 + excluded.g7,
        g8 = n.g8 + excluded.g8,
        g9 = n.g9 + excluded.g9,
        g10 = n.g10 + excluded.g10,
        g11 = n.g11 + excluded.g11,
        g12 = n.g12 + excluded.g12,
        g13 = n.g13 + excluded.g13,
        g14 = n.g14 + excluded.g14,
        g15 = n.g15 + excluded.g15,
        e1 = n.e1 + excluded.e1,
        e2 = n.e2 + excluded.e2,
        e3 = n.e3 + excluded.e3,
        e4 = n.e4 + excluded.e4,
        e5 = n.e5 + excluded.e5,
        e6 = n.e6 + excluded.e6,
        e7 = n.e7 + excluded.e7,
        e8 = n.e8 + excluded.e8,
        e9 = n.e9 + excluded.e9,
        e10 = n.e10 + excluded.e10,
        e11 = n.e11 + excluded.e11,
        e12 = n.e12 + excluded.e12,
        e13 = n.e13 + excluded.e13,
        e14 = n.e14 + excluded.e14,
        e15 = n.e15 + excluded.e15;
END
$$;


-- One row's share of its guest's holder night: an allotment row counts in n (the first one
-- makes the holder's night, with the sums of the guest's bookings other than this row), a
-- booking moves the sums of a holder night of its guest where there is one.
CREATE OR REPLACE FUNCTION hqvar._hq_holders_add(r hqvar.s_reser_d, sign BIGINT) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF r._del <> 0 THEN
        RETURN;
    END IF;
    IF r.quota = '0' THEN
        IF sign < 0 THEN
            UPDATE hqvar._hq_night_holders SET n = n - 1
                WHERE org = r.org AND firm = r.firm AND regdate = r.regdate AND guest_r = r.guest_r;
            DELETE FROM hqvar._hq_night_holders
                WHERE org = r.org AND firm = r.firm AND regdate = r.regdate AND guest_r = r.guest_r AND n <= 0;
        ELSE
            INSERT INTO hqvar._hq_night_holders AS h (org, firm, regdate, guest_r, n, bg, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10, g11, g12, g13, g14, g15)
            SELECT r.org, r.firm, r.regdate, r.guest_r, 1, COALESCE(SUM(beds), 0), COALESCE(SUM(rt1), 0), COALESCE(SUM(rt2), 0), COALESCE(SUM(rt3), 0), COALESCE(SUM(rt4), 0), COALESCE(SUM(rt5), 0), COALESCE(SUM(rt6), 0), COALESCE(SUM(rt7), 0), COALESCE(SUM(rt8), 0), COALESCE(SUM(rt9), 0), COALESCE(SUM(rt10), 0), COALESCE(SUM(rt11), 0), COALESCE(SUM(rt12), 0), COALESCE(SUM(rt13), 0), COALESCE(SUM(rt14), 0), COALESCE(SUM(rt15), 0)
            FROM hqvar.s_reser_d WHERE _del = 0 AND org = r.org AND firm = r.firm AND regdate = r.regdate
                AND guest_r = r.guest_r AND quota <> '0' AND reduce_q <> 'N' AND _recno <> r._recno
            ON CONFLICT (org, firm, regdate, guest_r) DO UPDATE SET n = h.n + 1;
        END IF;
    ELSIF r.reduce_q <> 'N' THEN
        IF sign < 0 THEN
            UPDATE hqvar._hq_night_holders AS h SET bg = h.bg - r.beds, g1 = h.g1 - r.rt1, g2 = h.g2 - r.rt2, g3 = h.g3 - r.rt3, g4 = h.g4 - r.rt4, g5 = h.g5 - r.rt5, g6 = h.g6 - r.rt6, g7 = h.g7 - r.rt7, g8 = h.g8 - r.rt8, g9 = h.g9 - r.rt9, g10 = h.g10 - r.rt10, g11 = h.g11 - r.rt11, g12 = h.g12 - r.rt12, g13 = h.g13 - r.rt13, g14 = h.g14 - r.rt14, g15 = h.g15 - r.rt15
                WHERE org = r.org AND firm = r.firm AND regdate = r.regdate AND guest_r = r.guest_r;
        ELSE
            UPDATE hqvar._hq_night_holders AS h SET bg = h.bg + r.beds, g1 = h.g1 + r.rt1, g2 = h.g2 + r.rt2, g3 = h.g3 + r.rt3, g4 = h.g4 + r.rt4, g5 = h.g5 + r.rt5, g6 = h.g6 + r.rt6, g7 = h.g7 + r.rt7, g8 = h.g8 + r.rt8, g9 = h.g9 + r.rt9, g10 = h.g10 + r.rt10, g11 = h.g11 + r.rt11, g12 = h.g12 + r.rt12, g13 = h.g13 + r.rt13, g14 = h.g14 + r.rt14, g15 = h.g15 + r.rt15
                WHERE org = r.org AND firm = r.firm AND regdate = r.regdate AND guest_r = r.guest_r;
        END IF;
    END IF;
END
$$;

-- Before the row is written: rows an earlier row of the same statement wrote are visible,
-- the row itself is not (an update still shows its old image, which the holder's sums leave
-- out by its record number), as SQLite's triggers see them row by row.
CREATE OR REPLACE FUNCTION hqvar._hq_nights_row() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        IF OLD._del = 0 AND OLD.quota <> '0' THEN
            PERFORM hqvar._hq_nights_add(OLD, -1);
        END IF;
        PERFORM hqvar._hq_holders_add(OLD, -1);
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    IF NEW._del = 0 AND NEW.quota <> '0' THEN
        PERFORM hqvar._hq_nights_add(NEW, 1);
    END IF;
    PERFORM hqvar._hq_holders_add(NEW, 1);
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS _hq_nights_ins ON hqvar.s_reser_d;
DROP TRIGGER IF EXISTS _hq_nights_upd ON hqvar.s_reser_d;
DROP TRIGGER IF EXISTS _hq_nights_del ON hqvar.s_reser_d;
-- While the transaction's setting hq.totals_aside is "on", the insert trigger stands aside: the
-- table layer's save sets it (local to its transaction) for the new rows it sums itself and
-- writes each night's change once. Every other writer keeps the trigger.
CREATE TRIGGER _hq_nights_ins BEFORE INSERT ON hqvar.s_reser_d
    FOR EACH ROW WHEN (current_setting('hq.totals_aside', true) IS DISTINCT FROM 'on')
    EXECUTE FUNCTION hqvar._hq_nights_row();
CREATE TRIGGER _hq_nights_upd BEFORE UPDATE OF org, firm, regdate, guest_r, quota, reduce_q, beds, number, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, _del
    ON hqvar.s_reser_d FOR EACH ROW EXECUTE FUNCTION hqvar._hq_nights_row();
CREATE TRIGGER _hq_nights_del BEFORE DELETE ON hqvar.s_reser_d
    FOR EACH ROW EXECUTE FUNCTION hqvar._hq_nights_row();

-- The allotment rows alone, for the holders' netting of the counts (few rows: one per holder
-- and night).
DROP INDEX IF EXISTS hqvar.s_reser_d__allot;
CREATE INDEX s_reser_d__allot ON hqvar.s_reser_d (org, firm, regdate, guest_r, qdays, qhours, beds,
    rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8, rt9, rt10, rt11, rt12, rt13, rt14, rt15, quota, _del) WHERE quota = '0' AND _del = 0;
