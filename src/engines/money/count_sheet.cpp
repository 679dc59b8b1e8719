#include "engines/money/count_sheet.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace engines::money {

namespace {

const QString k_alias = QStringLiteral("s_countca_sheet");

bool flag(const db::cursor& c, const QString& field)
{
    return c.text(field).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool count_sheet::offered(const db::cursor& c, const QString& desk, const xbase::date& day)
{
    const QString pos = c.text(QStringLiteral("pos")).trimmed();
    if (!pos.isEmpty() && pos != desk.trimmed())
        return false;
    const xbase::date from = c.day(QStringLiteral("dfrom"));
    const xbase::date to = c.day(QStringLiteral("dto"));
    return (from.empty() || !(day < from)) && (to.empty() || !(to < day));
}

count_sheet_row count_sheet::of(const db::cursor& c)
{
    count_sheet_row r;
    r.article = c.text(QStringLiteral("article"));
    r.artd1 = c.text(QStringLiteral("artd1"));
    r.currency = c.text(QStringLiteral("currency"));
    r.jquantity = c.number(QStringLiteral("jquantity"));
    r.pricea = c.number(QStringLiteral("pricea"));
    r.amount = c.number(QStringLiteral("amount"));
    r.inp_qu = flag(c, QStringLiteral("inp_qu"));
    r.inp_de = flag(c, QStringLiteral("inp_de"));
    r.inp_pr = flag(c, QStringLiteral("inp_pr"));
    r.inp_cu = flag(c, QStringLiteral("inp_cu"));
    r.inp_am = flag(c, QStringLiteral("inp_am"));
    return r;
}

std::vector<count_sheet_row> count_sheet::rows(db::session& s, const QString& desk, const xbase::date& day)
{
    // A cursor of its own, read afresh: rows another workstation stored since count too.
    db::cursor& c = s.is_open(k_alias) ? s.at(k_alias) : s.open(QStringLiteral("s_countca"), k_alias);
    c.set_order(QStringLiteral("lkey"));
    c.refresh();
    std::vector<count_sheet_row> out;
    for (bool more = c.go_top(); more && !c.eof(); more = c.skip())
        if (offered(c, desk, day))
            out.push_back(of(c));
    return out;
}

}  // namespace engines::money
