/*
 * Builds, writes and checks supplier transfer rows. A supplier row read by supplier_of and a
 * booking meet in of_booking; write then copies the resulting order into an appended row and
 * passes it through normalise, the same step an edited row needs. refusal compares the row with
 * its earlier values, so it belongs before the save. The functions change only the cursor's
 * current row and leave saving to the caller.
 */
#include "engines/accounting/payment_orders.h"

#include "data/schema_loader.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;

const char* const bank_fields[] = {"bankcode", "account", "iban", "bic"};

// A value that is not text, such as a null reference, reads as empty and so counts as not paid.
QString text_of(const value& v) { return v.is_text() ? v.text() : QString(); }

}  // namespace

payment_orders::supplier payment_orders::supplier_of(const db::cursor& c)
{
    using sup = supplier;
    static const db::record_fields<sup> fields{{"name1", &sup::name1}, {"accountn", &sup::accountn}, {"jbtext1", &sup::jbtext1},
                                               {"bankcode", &sup::bankcode}, {"account", &sup::account}, {"iban", &sup::iban},
                                               {"bic", &sup::bic}};
    // Off a row the result is a supplier with empty fields, not an absence. of_booking recognises
    // a missing supplier only by a null pointer, so the caller has to make that distinction.
    return c.on_row() ? fields.read(c) : supplier{};
}

QString payment_orders::cut_text(const QString& jbtext)
{
    const qsizetype bar = jbtext.indexOf(u'|');
    return bar < 0 ? jbtext : jbtext.left(bar);
}

QString payment_orders::compact(const QString& bank_field)
{
    // isSpace also matches tabs and non-breaking spaces, which pasted bank data may contain. "DE12
    // 3456" becomes "DE123456"; letter case is kept.
    QString out;
    for (QChar c : bank_field)
        if (!c.isSpace())
            out += c;
    return out;
}

QString payment_orders::holder(const supplier& sup)
{
    return (sup.accountn.trimmed().isEmpty() ? sup.name1 : sup.accountn).trimmed();
}

std::optional<payment_orders::order> payment_orders::of_booking(const booking& b, const supplier* sup)
{
    // decimal() is zero and the comparison is strict, so an amount of 0 passes.
    if (!sup || b.amount < decimal())
        return std::nullopt;
    order o;
    o.org = b.org;
    o.firm = b.firm;
    // A benefit date on the 10th with 14 due days gives a payment date on the 24th.
    o.jben_date = b.benefit.add_days(b.duedays);
    o.journal = b.journal;
    // the desk and the supplier as the journal's lines and the suppliers store them
    static const int desk_w = data::schema_loader::declared_width(s("s_journal"), s("jposno"));
    static const int supplier_w = data::schema_loader::declared_width(s("s_suppli"), s("suppli"));
    o.jposno = xbase::padr(b.jposno, desk_w);
    o.jinvno = b.jinvno;
    o.amount = b.amount;
    o.currency = b.currency;
    // With the fixed text "RENT" and the booking text "Inv 7|x", jbtext1 is "RENT" and jbtext2
    // "Inv 7". Without a fixed text "Inv 7" moves up to jbtext1 and jbtext2 stays empty.
    // text_column prefers jbtext2, so the list shows "Inv 7" both times.
    const QString fixed = sup->jbtext1.trimmed();
    const QString cut = cut_text(b.jbtext);
    o.jbtext1 = fixed.isEmpty() ? cut : fixed;
    o.jbtext2 = fixed.isEmpty() ? QString() : cut;
    o.suppli = xbase::padr(b.suppli, supplier_w);
    o.accountn = holder(*sup);
    o.bankcode = compact(sup->bankcode);
    o.account = compact(sup->account);
    o.iban = compact(sup->iban);
    o.bic = compact(sup->bic);
    return o;
}

void payment_orders::write(db::cursor& dta, const order& o, const QString& user, const value& now)
{
    // The append has to come first: it makes the new row current, and the replaces below act on
    // the current row.
    dta.append();
    const auto put = [&](const char* field, const value& v) { dta.replace(s(field), v); };
    put("org", o.org);
    put("firm", o.firm);
    put("jben_date", o.jben_date);
    put("journal", o.journal);
    put("jposno", o.jposno);
    put("jinvno", o.jinvno);
    put("amount", o.amount);
    put("currency", o.currency);
    put("jbtext1", o.jbtext1);
    put("jbtext2", o.jbtext2);
    put("jbtext3", o.jbtext3);
    put("jbtext4", o.jbtext4);
    put("suppli", o.suppli);
    put("accountn", o.accountn);
    put("bankcode", o.bankcode);
    put("account", o.account);
    put("iban", o.iban);
    put("bic", o.bic);
    put("disable", o.disable);
    put("jrefno", QString());  // a new order is open, whatever its source said
    put("user", user);
    put("wdate", now);
    // Runs after the fields are set because it reads them back from the row; an order not built by
    // of_booking gets the same treatment.
    normalise(dta);
}

void payment_orders::normalise(db::cursor& dta)
{
    for (const char* f : bank_fields) {
        const QString before = dta.text(s(f));
        const QString kept = compact(before);
        // Trailing blanks are left out of the comparison, so the padding of a stored field is no
        // reason to write. A field already in order is not touched.
        if (xbase::rtrim(before) != kept)
            dta.replace(s(f), kept);
    }
    const QString holder_text = dta.text(s("accountn"));
    if (xbase::rtrim(holder_text) != holder_text.trimmed())
        dta.replace(s("accountn"), holder_text.trimmed());
}

QString payment_orders::refusal(const db::cursor& dta, bool bank_right)
{
    if (!dta.on_row())
        return {};
    const int ref = dta.field_index(s("jrefno"));
    // An added row has no earlier version to compare with, so only the right is checked for it.
    if (!dta.is_added()) {
        // paid when it was read, or paid meanwhile at another desk: no change any more
        if (paid(text_of(dta.old_value(ref))) || paid(text_of(dta.stored_value(ref))))
            return s("paid");
    }
    // This looks at the value now in the row, so it also covers a reference just typed and one on
    // a new row.
    if (!bank_right && paid(dta.text(s("jrefno"))))
        return s("right");
    return {};
}

QString payment_orders::reference_column(const QString& jrefno, const QString& disable)
{
    if (!paid(jrefno))
        return disable.trimmed().isEmpty() ? QString() : s("X");
    // A reference of "12.6" appears as "13"; the stored text is not changed.
    return xbase::str(xbase::val(jrefno).round(0), 10, 0).trimmed();
}

QString payment_orders::text_column(const QString& jbtext1, const QString& jbtext2)
{
    return xbase::rtrim(jbtext2.trimmed().isEmpty() ? jbtext1 : jbtext2);
}

// Padding does not count: "12  " and "12" are the same supplier, while going from "12" to "123" is
// a change.
bool payment_orders::supplier_changed(const QString& remembered, const QString& now)
{
    // whole numbers compared: a number that only begins like the one before is another
    return now.trimmed() != remembered.trimmed();
}

}  // namespace engines::accounting
