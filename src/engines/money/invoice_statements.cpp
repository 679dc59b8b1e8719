/*
 * Keeps a statement's bills as a text list and turns that list into rows for the grid. The two
 * reservation and recipient queries find issued heads and return them as lines built by line_of;
 * add and remove edit the list by comparing whole lines; bills cuts each line back into its key
 * and reads the head. All of them depend on the same line layout, so widths and separator can only
 * change in all these places together.
 */
#include "engines/money/invoice_statements.h"

#include <algorithm>
#include <functional>
#include <set>

#include "data/schema_loader.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

namespace {

using xbase::s;
const QString crlf = QStringLiteral("\r\n");

// The code is compared as text after trimming, so "5" does not pass for "05".
bool issued(const QString& jstate, const QString& transact)
{
    const QString t = transact.trimmed();
    return !jstate.trimmed().isEmpty() && (t == u"05" || t == u"10");
}

// Both bounds are inclusive. An empty day fails as soon as either bound is set and passes when
// neither is.
bool within(const xbase::date& d, const xbase::date& from, const xbase::date& to)
{
    return (from.empty() || (!d.empty() && d >= from)) && (to.empty() || (!d.empty() && d <= to));
}

// The first line of a memo (up to its first CR or LF), trimmed.
QString first_line(const QString& memo)
{
    // A memo that starts with a line break gives an empty text, even if later lines are filled;
    // bills then turns to the second address.
    const auto end = std::find_if(memo.cbegin(), memo.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return QStringView(memo.cbegin(), end).trimmed().toString();
}

}  // namespace

QString statement_bill::line() const { return invoice_statements::line_of(ident, jnumber); }

QString invoice_statements::line_of(const QString& ident, int jnumber)
{
    // the bill as its head is keyed: ident and jnumber at s_jhead's widths
    static const int ident_w = data::schema_loader::declared_width(s("s_jhead"), s("ident"));
    // Both widths are looked up on the first call and reused. At widths 17 and 4, ident "A1" with
    // number 12 becomes "A1", 15 blanks, then "  12".
    static const int number_w = data::schema_loader::declared_width(s("s_jhead"), s("jnumber"));
    return xbase::padr(ident, ident_w) + xbase::padl(QString::number(jnumber), number_w);
}

QStringList invoice_statements::lines(const QString& list)
{
    QStringList out;
    for (const QString& l : list.split(crlf)) {
        // Splitting an empty list yields one empty piece, so this also makes an empty list give no
        // lines.
        if (l.isEmpty())
            break;
        out << l;
    }
    return out;
}

QString invoice_statements::add(const QString& list, const QString& line)
{
    // Joining onto an empty list would put an empty line in front, and lines() would then read
    // nothing at all.
    if (list.isEmpty())
        return line;
    // Whole lines are compared, padding included, so the line has to come from line_of for a
    // duplicate to be noticed.
    if (list.split(crlf).contains(line))
        return list;
    return list + crlf + line;
}

QString invoice_statements::remove(const QString& list, const QString& line)
{
    QStringList kept = list.split(crlf);
    // Removing the last remaining line leaves an empty text, which add and lines both take as an
    // empty list.
    kept.removeAll(line);
    return kept.join(crlf);
}

QStringList invoice_statements::bills_of_reservation(db::session& ss, const framework::house_key& house, const QString& reg)
{
    const QString &org = house.org(), &firm = house.firm();
    QStringList out;
    // A blank number would otherwise be padded and match reservations stored without one.
    if (reg.trimmed().isEmpty())
        return out;
    ss.read_rows(s("SELECT h.ident, h.jnumber, h.jstate, h.transact FROM s_jhead h JOIN s_reser r ON r.org = h.org AND "
                   "r.firm = h.firm AND r.ident = h.ident WHERE r.org = ? AND r.firm = ? AND r.reg = ? ORDER BY h.ident, h.jnumber"),
                 {xbase::value(org), xbase::value(firm), xbase::value(ss.padded(s("s_reser"), s("reg"), reg))}, [&](const std::vector<xbase::value>& r) {
                     // The query returns every head of the reservation; open bills and other
                     // transaction codes are dropped here.
                     if (issued(r[2].text(), r[3].text()))
                         out << line_of(r[0].text(), int(r[1].number().to_int()));
                     return true;
                 });
    return out;
}

QStringList invoice_statements::bills_of_recipient(db::session& ss, const framework::house_key& house, const QString& guest_i,
                                                   const filters& f)
{
    const QString &org = house.org(), &firm = house.firm();
    QStringList out;
    if (guest_i.trimmed().isEmpty())
        return out;
    // The recipient number is right-aligned to the column's width before the comparison, unlike
    // the reservation number above, which is padded on the right.
    ss.read_rows(s("SELECT h.ident, h.jnumber, h.jstate, h.transact, r.arrival, r.departure FROM s_jhead h JOIN s_reser r ON "
                   "r.org = h.org AND r.firm = h.firm AND r.ident = h.ident WHERE r.org = ? AND r.firm = ? AND r.guest_i = ? "
                   "ORDER BY h.ident, h.jnumber"),
                 {xbase::value(org), xbase::value(firm), xbase::value(ss.right_aligned(s("s_reser"), s("guest_i"), guest_i))},
                 [&](const std::vector<xbase::value>& r) {
                     // Arrival and departure are tested separately and both must fit, so a stay
                     // that merely overlaps a range is not enough.
                     if (issued(r[2].text(), r[3].text()) && within(r[4].day(), f.arr1, f.arr2) &&
                         within(r[5].day(), f.dep1, f.dep2))
                         out << line_of(r[0].text(), int(r[1].number().to_int()));
                     return true;
                 });
    return out;
}

std::vector<statement_bill> invoice_statements::bills(db::session& ss, const framework::house_key& house, const QString& list)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<statement_bill> out;
    std::set<QString> seen;
    // the bills' heads under one lock of the file, not one a bill; one text and one row of
    // values for every look-up, the head's key put in its place
    const db::read_transaction reading(ss, QStringLiteral("hqvar"));
    const QString sql = QStringLiteral("SELECT jposno, jinvno, jaddress, jaddress2, jinv_date, reg, amount, currency FROM s_jhead "
                                       "WHERE org = ? AND firm = ? AND ident = ? AND jnumber = ?");
    std::vector<xbase::value> key{xbase::value(org), xbase::value(firm), xbase::value(), xbase::value()};
    // The callback below copies these two into each row, so they must be set before every read.
    QString ident;
    int jnumber = 0;
    // the second address is read only where the first is blank
    const std::function<bool(const db::session::cells&)> take = [&](const db::session::cells& r) {
        statement_bill b;
        b.ident = ident;
        b.jnumber = jnumber;
        b.jposno = r.text(0);
        b.jinvno = r.number(1).to_int();
        b.descript = first_line(r.text(2));
        // Decided by the first line alone: an address whose first line is blank counts as blank.
        if (b.descript.isEmpty())
            b.descript = first_line(r.text(3));
        b.jinv_date = r.date(4);
        b.reg = r.text(5);
        b.amount = r.number(6);
        b.currency = r.text(7);
        out.push_back(std::move(b));
        return false;
    };
    for (const QString& line : lines(list)) {
        // The first occurrence of a line wins; a repeated one costs no look-up and adds no row.
        if (!seen.insert(line).second)
            continue;
        // 17 is the ident's width in the line, so the padding stays part of the key. The rest is
        // trimmed before conversion: "  12" gives 12, and text that is no number gives 0.
        ident = line.left(17);
        jnumber = line.mid(17).trimmed().toInt();
        key[2] = xbase::value(ident);
        key[3] = xbase::value(xbase::decimal(jnumber));
        ss.read_cells(sql, key, take);
    }
    // The sort is stable, so bills of the same date keep the order they have in the list.
    std::stable_sort(out.begin(), out.end(), [](const statement_bill& a, const statement_bill& b) { return a.jinv_date < b.jinv_date; });
    return out;
}

QString invoice_statements::draw_number(nelv& n)
{
    nelv::draw_request r;
    r.column = s("nnumber");
    r.step_chars = 7;
    const nelv::draw_result got = n.draw(s("statno"), r);
    // The empty text is the only sign of a failed draw, so the caller has to test for it before
    // saving.
    if (!got.value)
        return {};
    // right-aligned as the statements' key holds it
    static const int number_w = data::schema_loader::declared_width(s("r_invoice"), s("statno"));
    return xbase::padl(got.value->to_qstring(), number_w);
}

}  // namespace engines::money
