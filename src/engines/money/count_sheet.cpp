/*
 * Builds a desk's count sheet by walking s_countca in lkey order, passing each row through the
 * desk and date test and copying those that pass through one shared field list.
 */
#include "engines/money/count_sheet.h"

#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"

namespace engines::money {

namespace {

// The cursor opened under this alias is left open by rows() and found again on the next call.
const QString k_alias = QStringLiteral("s_countca_sheet");

}  // namespace

bool count_sheet::offered(const db::cursor& c, const QString& desk, const xbase::date& day)
{
    const QString pos = c.text(QStringLiteral("pos")).trimmed();
    // Both sides are trimmed, so padding never decides the match; a blank pos skips the desk test.
    if (!pos.isEmpty() && pos != desk.trimmed())
        return false;
    const xbase::date from = c.day(QStringLiteral("dfrom"));
    const xbase::date to = c.day(QStringLiteral("dto"));
    // With dfrom 1 March and dto 31 March, 31 March passes because dto is not before it; 1 April
    // fails.
    return (from.empty() || !(day < from)) && (to.empty() || !(to < day));
}

const db::record_fields<count_sheet_row>& count_sheet::fields()
{
    using row = count_sheet_row;
    constexpr auto yes = db::field_as::yes;
    // Static, so the returned reference outlives the call.
    static const db::record_fields<row> f{
        {"article", &row::article}, {"artd1", &row::artd1}, {"currency", &row::currency}, {"jquantity", &row::jquantity},
        {"pricea", &row::pricea}, {"amount", &row::amount}, {"inp_qu", &row::inp_qu, yes}, {"inp_de", &row::inp_de, yes},
        {"inp_pr", &row::inp_pr, yes}, {"inp_cu", &row::inp_cu, yes}, {"inp_am", &row::inp_am, yes}};
    return f;
}

count_sheet_row count_sheet::of(const db::cursor& c) { return fields().read(c); }

std::vector<count_sheet_row> count_sheet::rows(db::session& s, const QString& desk, const xbase::date& day)
{
    // A cursor of its own, read afresh: rows another workstation stored since count too.
    db::cursor& c = s.is_open(k_alias) ? s.at(k_alias) : s.open(QStringLiteral("s_countca"), k_alias);
    c.set_order(QStringLiteral("lkey"));
    c.refresh();
    std::vector<count_sheet_row> out;
    // An empty table, or one with no matching row, gives an empty sheet.
    for (bool more = c.go_top(); more && !c.eof(); more = c.skip())
        if (offered(c, desk, day))
            out.push_back(of(c));
    return out;
}

}  // namespace engines::money
