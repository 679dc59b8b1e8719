/*
 * Works out a shift's balance in two reads and a correction: the walk back to the previous shift's
 * count gives the opening cash, one joined query gives the sums, and the gap to the counted money
 * is then added to the payments. The result stays in got_, which figures() returns by reference
 * and overwrites on its next call, and which last() formats without reading the file.
 */
#include "shift_floor.h"

#include "shift_walk_floor.h"

namespace bench::money {

shift_floor::shift_floor(const QString& hqvar)
    : db_(hqvar),
      first_(db_.prepare("SELECT MIN(journalpno) FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND jdayno = ?3")),
      back_(db_.prepare("SELECT jdayno, transact, eamount FROM s_jhead WHERE _del = 0 AND journal = ?1 AND jposno = ?2 AND journalpno < ?3 "
                        "ORDER BY journalpno DESC")),
      sums_(db_.prepare(
          "SELECT SUM(CASE WHEN l.jtype = 'P' THEN l.eamount ELSE 0 END),"
          " SUM(CASE WHEN trim(l.account_j) = '1000' THEN l.eamount ELSE 0 END),"
          " SUM(CASE WHEN trim(l.account_j) = '1000' AND h.transact IN ('24', '25') THEN l.eamount ELSE 0 END),"
          " SUM(CASE WHEN trim(l.account_j) = '1000' AND h.transact NOT IN ('24', '25') AND h.transact >= '15' AND l.eamount >= 0"
          " THEN l.eamount ELSE 0 END),"
          " SUM(CASE WHEN trim(l.account_j) = '1000' AND h.transact NOT IN ('24', '25') AND h.transact >= '15' AND l.eamount < 0"
          " THEN -l.eamount ELSE 0 END),"
          " SUM(CASE WHEN trim(l.account_j) = '1000' AND h.transact < '15' THEN l.eamount ELSE 0 END)"
          " FROM s_journal l JOIN s_jhead h ON h._del = 0 AND h.org = l.org AND h.firm = l.firm AND h.ident = l.ident"
          " AND h.jnumber = l.jnumber WHERE l._del = 0 AND l.journal = ?1 AND l.jposno = ?2 AND l.jdayno = ?3"))
{
}

const shift_sums& shift_floor::figures(const QByteArray& journal, const QByteArray& desk, const QByteArray& shift, long long counted)
{
    got_ = {};
    got_.counted = counted;
    // One transaction keeps the opening cash and the sums on the same state of the file. When the
    // walk succeeds, back_ still stands on the head found, so its column 2 is that head's eamount;
    // otherwise cashbeg keeps the 0 set above.
    db_.in_read_transaction([&] {
        // the file keeps the amounts (two decimals) as whole cents
        if (previous_shift_head(first_, back_, journal.constData(), desk.constData(), shift, "20"))
            got_.cashbeg = integer(back_, 2);
        each_row(bind_all(sums_, journal, desk, shift), [&](sqlite3_stmt* st) {
            got_.payall = integer(st, 0);
            got_.paycash = integer(st, 1);
            got_.diffst = integer(st, 2);
            got_.credit = integer(st, 3);
            got_.debit = integer(st, 4);
            got_.sales = integer(st, 5);
        });
    });
    // the payments with the difference to the money counted
    got_.payall += got_.counted - got_.calc();
    // calc() reads neither payment field, so both get the same difference: with cashbeg 10000,
    // sales 5000, debit 2000 and counted 12900, calc() is 13000 and each changes by -100.
    got_.paycash += got_.counted - got_.calc();
    return got_;
}

answer shift_floor::last() const { return answer().row(got_.payall, got_.paycash, got_.cashbeg, got_.diffst, got_.credit, got_.debit, got_.sales, got_.calc()); }

}  // namespace bench::money
