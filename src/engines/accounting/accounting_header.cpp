/*
 * Each lookup seeks a row in the accounting engines' own work areas and copies the fields it needs
 * into a plain result, so the caller holds no cursor. A miss is an ordinary answer: an empty
 * optional, an unset found flag or an empty text. The lookups do not depend on one another's
 * results, but they share the work area of each table, so a later call moves the row and may
 * change the order an earlier one left. Nothing is written here.
 */
#include "engines/accounting/accounting_header.h"

#include "engines/accounting/accounting_booking.h"
#include "engines/common/row_fields.h"
#include "engines/money/journal_codes.h"
#include <algorithm>
#include "engines/accounting/accounting_booking.h"
#include "engines/common/row_fields.h"
#include "engines/money/journal_codes.h"
#include "engines/money/account_slots.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;

namespace {

using xbase::s;

}  // namespace

accounting_header::accounting_header(db::session& s, nelv& n) : s_(s), n_(n) {}

std::optional<accounting_header::receipt> accounting_header::receipt_to_pay(const QString& journal, const QString& desk,
                                                                            const decimal& number, QChar direction)
{
    // Zero means no receipt was entered, so it must not reach the seek as a number.
    if (number.is_zero())
        return std::nullopt;
    db::cursor& h = accounting_area(s_, "s_jhead", "jblockno");
    if (!h.seek_fields({journal, desk, number}, db::seek_mode::exact))
        return std::nullopt;
    if (h.text(s("openstatus")) != u"O" || h.text(s("jstate")) != money::journal::state::booked)
        return std::nullopt;
    // The sign of jpamount1 decides which direction can pay the receipt, and the result is
    // positive either way. With -120.00, direction C gets 120.00 and D gets nothing; with 120.00
    // it is the reverse. A zero amount gives nothing for both.
    const decimal p1 = h.number(s("jpamount1"));
    if (direction == u'C' && p1 < decimal())
        return receipt{-p1, h.text(s("currency"))};
    if (direction == u'D' && p1 > decimal())
        return receipt{p1, h.text(s("currency"))};
    return std::nullopt;
}

accounting_header::reservation accounting_header::find_reservation(const framework::house_key& house, const QString& input)
{
    const QString &org = house.org(), &firm = house.firm();
    reservation out;
    QString reg = input, typed;
    const QString trimmed = input.trimmed();
    db::cursor& r = accounting_area(s_, "s_reser", "match2");
    // the houses of organisation 580 keep their search codes behind the house's own prefix
    QString prefix;
    if (org == u"580") {
        db::cursor& f = accounting_area(s_, "s_firm", "lkey");
        if (f.seek(house.key(), db::seek_mode::exact))
            prefix = f.text(s("fuser06")).trimmed();
    }
    // On a match this replaces reg with the number of the reservation found and keeps the typed
    // text for the booking text. On a miss both stay as they were, so the input is then tried as a
    // number.
    const auto by_code = [&](const QString& typed_code) {
        // Without this, a lone "#" would seek the bare house key and prefix and take the first
        // reservation there.
        if (typed_code.isEmpty())
            return false;
        // The code goes into the key unpadded, so "SMI" also finds "SMITH". A seek can land beyond
        // the wanted range, hence the checks of house and beginning that follow.
        const QString code = prefix + typed_code;
        // the first reservation whose second search code begins with the text (a prefix seek)
        if (!r.seek(r.key_of({org, firm}) + code, db::seek_mode::prefix) || r.eof() || framework::house_key::of_row(r) != house ||
            !r.text(s("match2")).startsWith(code))
            return false;
        typed = u' ' + trimmed;
        reg = r.text(s("reg"));
        return true;
    };
    if (trimmed.startsWith(u'#'))
        by_code(trimmed.mid(1).trimmed());
    else if (trimmed.size() == 10)
        by_code(trimmed);
    // Taken after the search by code: it is the same work area as r, now in the order of reg, and
    // a match2 seek would no longer fit.
    db::cursor& byreg = accounting_area(s_, "s_reser", "reg");
    // a number as typed, else right-aligned as the reservations' numbers are written
    const auto by_number = [&] {
        if (byreg.seek_fields({org, firm, reg}, db::seek_mode::exact))
            return true;
        const QString number = reg.trimmed();
        // Shorter entries of digits alone are worth aligning, such as "4711"; an unmatched "#"
        // text or a name ends here as not found.
        if (number.size() >= 10 || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }) ||
            !byreg.seek_fields({org, firm, byreg.right_aligned(s("reg"), number)}, db::seek_mode::exact))
            return false;
        reg = byreg.text(s("reg"));
        return true;
    };
    // The blank test comes first because an empty text would pass the digit test in by_number.
    if (!reg.trimmed().isEmpty() && by_number()) {
        out.found = true;
        out.text = byreg.text(s("match1")).trimmed() + typed;
        out.guest = byreg.text(s("guest_i"));
    }
    out.reg = reg;
    return out;
}

accounting_header::supplier accounting_header::find_supplier(const framework::house_key& house, const QString& number)
{
    const QString &org = house.org(), &firm = house.firm();
    supplier out;
    db::cursor& sup = accounting_area(s_, "s_suppli", "lkey");
    if (number.trimmed().isEmpty())
        return out;
    // The number as typed wins; the right-aligned form is tried when that finds no row.
    if (!sup.seek_fields({org, firm, number}, db::seek_mode::exact) &&
        !sup.seek_fields({org, firm, sup.right_aligned(s("suppli"), number)}, db::seek_mode::exact))
        return out;
    static const db::record_fields<supplier> fields{
        {"suppli", &supplier::number}, {"name1", &supplier::name1, db::field_as::trimmed},
        {"jbtext1", &supplier::jbtext1, db::field_as::trimmed}, {"autopay", &supplier::autopay}, {"duedays", &supplier::duedays}};
    fields.read(sup, out);
    out.found = true;
    return out;
}

accounting_header::reservation_balance accounting_header::balance_of(const framework::house_key& house, const QString& reg,
                                                                     const QString& account1, const QString& account2)
{
    const QString &org = house.org(), &firm = house.firm();
    reservation_balance out;
    db::cursor& f = accounting_area(s_, "s_firm", "lkey");
    db::cursor& r = accounting_area(s_, "s_reser", "reg");
    if (reg.trimmed().isEmpty() || !f.seek(house.key(), db::seek_mode::exact) ||
        !r.seek_fields({org, firm, reg}, db::seek_mode::exact))
        return out;
    const auto is = [&](const char* field) {
        // A house that has not set the account must not match a blank account 1 or 2, so an empty
        // key never counts.
        const QString a = money::account_control::key(f.text(s(field)));
        return !a.trimmed().isEmpty() && (money::account_control::key(account1) == a || money::account_control::key(account2) == a);
    };
    const auto money = [](const decimal& v, const QString& currency) {
        return xbase::transform(xbase::value(v), s("999,999,999,999.99")).trimmed() + u' ' + currency.trimmed();
    };
    // Prepayment goes first: if one account is the prepayment account and the other the
    // open-credit account, only the prepayment is shown.
    if (is("account_p")) {
        out.prepaid = true;
        out.shown = money(r.number(s("pinad")), r.text(s("pinadc")));
        // The three instalments are added without conversion and shown in the currency of pinad1c:
        // 1000, 500 and 0 give 1,500.00.
        out.requested = money(r.number(s("pinad1")) + r.number(s("pinad2")) + r.number(s("pinad3")), r.text(s("pinad1c")));
    } else if (is("account_c")) {
        out.credit = true;
        out.shown = money(r.number(s("creditopen")), r.text(s("creditc")));
    }
    return out;
}

QString accounting_header::article_name(const framework::house_key& house, const QString& article)
{
    const QString &org = house.org(), &firm = house.firm();
    db::cursor& a = accounting_area(s_, "s_article", "lkey");
    // The article is sought as given, with no second try right-aligned as for suppliers.
    if (article.trimmed().isEmpty() || !a.seek_fields({org, firm, article}, db::seek_mode::exact))
        return {};
    return a.text(s("artd1")).trimmed();
}

}  // namespace engines::accounting
