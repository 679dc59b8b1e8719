/*
 * Keeps the cut-off date in the first eight characters of one counter row and lists the
 * reservations a new date takes in. The record number from lock_row is the handle for reading,
 * storing and unlocking. Reading and storing go to that record anew, because the c_number cursor
 * belongs to nelv and may have been moved in between.
 */
#include "engines/money/ledger_cutoff.h"

#include "engines/money/desk_shift.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

namespace {

using xbase::s;

}  // namespace

ledger_cutoff::ledger_cutoff(nelv& n) : n_(n) {}

long long ledger_cutoff::lock_row()
{
    if (!n_.number(desk_shift::ledger_row()))
        return 0;
    db::cursor& c = n_.c_number();
    if (c.text(s("anumber")).left(8).trimmed().isEmpty())
        return 0;
    const long long recno = c.recno();
    // A missing row, a blank date and a refused lock all give 0, which the other methods treat as
    // no row.
    return c.lock(recno) ? recno : 0;
}

xbase::date ledger_cutoff::stored_date(long long recno) const
{
    db::cursor& c = n_.c_number();
    if (recno <= 0 || !c.go_record(recno))
        return {};
    const QString t = c.text(s("anumber")).left(8);
    return t.trimmed().isEmpty() ? xbase::date() : xbase::date::from_dtos(t);
}

bool ledger_cutoff::store(long long recno, const xbase::date& day)
{
    db::cursor& c = n_.c_number();
    if (recno <= 0 || day.empty() || !c.is_locked(recno) || !c.go_record(recno))
        return false;
    // the row as another workstation may have left it: only the date changes
    c.refresh_row();
    const QString stored = c.text(s("anumber"));
    // The text is read after the refresh, so whatever another writer put from the ninth character
    // on survives; only the first eight are exchanged.
    c.replace(s("anumber"), xbase::dtos(day) + stored.mid(8));
    c.save_row();
    return true;
}

void ledger_cutoff::unlock(long long recno)
{
    if (recno > 0)
        n_.c_number().unlock(recno);
}

QString ledger_cutoff::ledger_article()
{
    const xbase::value v = n_.default_value(desk_shift::ledger_row(), xbase::value(QString()));
    // default_st reports on the call just made, so it is tested after default_value.
    return n_.default_st && v.is_text() ? v.text().trimmed() : QString();
}

xbase::date ledger_cutoff::proposed_date()
{
    const xbase::value v = n_.default_value(s("cutoffnew"), xbase::value(xbase::date()));
    return n_.default_st && v.is_date() ? v.as_date() : xbase::date();
}

QString ledger_cutoff::refusal(const xbase::date& day)
{
    // errorm is returned whole, so messages of an earlier check have to go first.
    n_.clear_errors();
    n_.check(s("cutoffnew"), xbase::value(day));
    return n_.errorm;
}

std::vector<QString> ledger_cutoff::period(db::session& s_, const framework::house_key& house, const xbase::date& after,
                                           const xbase::date& upto)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<QString> out;
    if (upto.empty() || (!after.empty() && upto <= after))
        return out;
    // The lower bound is exclusive and the upper inclusive: 2024-03-31 and 2024-04-30 select the
    // nights of 1 to 30 April. The values must follow the order of the question marks, so the
    // optional bound comes last in both.
    std::vector<xbase::value> params{xbase::value(org), xbase::value(firm), xbase::value(upto)};
    QString sql = s("SELECT ident FROM s_reser_d WHERE org = ? AND firm = ? AND regdate <= ?");
    if (!after.empty()) {
        sql += s(" AND regdate > ?");
        params.emplace_back(after);
    }
    sql += s(" GROUP BY ident ORDER BY ident");
    s_.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        out.push_back(s_.padded(s("s_reser_d"), s("ident"), r[0].text()));
        return true;
    });
    return out;
}

}  // namespace engines::money
