/*
 * Writes a reservation bill's head and lines through two cursors of one session, always starting
 * from the head the head cursor stands on. Unbooked lines are first moved past the guest-ledger
 * cut-off, then booking appends the payment lines and stamps everything with the drawn numbers. A
 * void marks the old rows and adds negated copies under new numbers. The line cursor is moved
 * freely, so methods collect record numbers first and go to each record by number. Booking and
 * voiding need their numbers drawn beforehand by the caller.
 */
#include "engines/money/bill_booking.h"

#include <vector>

#include "engines/money/journal_void.h"
#include "engines/reservation/f_hq.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;

namespace {

using xbase::s;

void stamp(db::cursor& c, const QString& user)
{
    c.replace(s("user"), user);
    c.replace(s("cdate"), os::clock::now_value());
}

}  // namespace

const QString& bill_booking::user() const { return hq_.context().state().user.g_user; }

// Shared by head and lines, so both carry the same receipt, desk, shift and posting numbers; the
// user and the time of writing are added last.
void bill_booking::stamp_receipt(db::cursor& c, const engines::money::desk_numbers& r, const xbase::date& day, const QString& state)
{
    c.replace(s("jstate"), state);
    c.replace(s("jinvno"), decimal(r.receipt));
    c.replace(s("jinv_date"), day);
    c.replace(s("jposno"), r.desk);
    c.replace(s("jdayno"), r.jdayno);
    c.replace(s("journal"), r.journal);
    c.replace(s("journalno"), decimal(r.journalno));
    c.replace(s("journalpno"), decimal(r.posting));
    stamp(c, user());
}

bill_booking::bill_booking(db::session& session, nelv& n, f_hq& hq) : s_(session), n_(n), hq_(hq) {}

QString bill_booking::head_key() const
{
    return engines::money::storno_rows::head_key(s_.at(s("s_jhead")));
}

std::vector<long long> bill_booking::lines() const
{
    return engines::money::storno_rows::lines_of(s_, s_.at(s("s_jhead")));
}

QString bill_booking::rekey(const QString& ident)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    // The record numbers are collected before any ident changes, because the lines are found
    // through the head's present key. For the same reason the head is re-keyed last.
    const std::vector<long long> own = lines();
    for (const long long rec : own)
        if (j.go_record(rec))
            j.replace(s("ident"), xbase::value(ident));
    h.replace(s("ident"), xbase::value(ident));
    return head_key();
}

xbase::date bill_booking::cutoff() const
{
    // Without the counter row the date is empty, which callers take as no cut-off at all. A text
    // starting with "20240131" gives 31 January 2024.
    if (!n_.number(s("gledger")))
        return {};
    const QString t = n_.c_number().text(s("anumber")).left(8);
    return t.trimmed().isEmpty() ? xbase::date() : xbase::date::from_dtos(t);
}

void bill_booking::prepare(const xbase::date& day)
{
    (void)day;
    db::cursor& j = s_.at(s("s_journal"));
    const xbase::date cut = cutoff();
    // Without a cut-off no line moves, but the split and the totals below still run.
    if (!cut.empty())
        for (long long rec : lines()) {
            // Only lines with a blank state and a blank type are moved; booked lines and payment
            // lines keep their dates.
            if (!j.go_record(rec) || !j.text(s("jstate")).trimmed().isEmpty() || j.text(s("jtype")) != u" ")
                continue;
            const xbase::date d = j.day(s("jben_date"));
            // The cut-off day itself counts as closed: with a cut-off on the 10th, a line of the
            // 10th moves to the 11th and one of the 11th stays. Undated lines stay undated.
            if (d.empty() || d > cut)
                continue;
            // Filled only while empty, so a line moved a second time under a later cut-off still
            // keeps its first date.
            if (j.day(s("jreal_date")).empty())
                j.replace(s("jreal_date"), d);
            j.replace(s("jben_date"), cut.add_days(1));
        }
    // The component lines follow the moved dates; the totals follow the components (of
    // this head: the split may leave the heads' cursor elsewhere).
    const QString key = head_key();
    hq_.splitrecords();
    // The key was taken before the split, while the cursor still stood on this head; the seek
    // brings it back for the totals.
    s_.at(s("s_jhead")).seek(key, db::seek_mode::exact);
    hq_.invoicetotal(s("s_journal"), true);
}

void bill_booking::book(const engines::money::desk_numbers& r, const QString& transact, const xbase::date& day,
                        const xbase::date& paid_on)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    db::cursor* article = s_.find(s("s_article"));
    const xbase::date cut = cutoff();
    const xbase::date paid = paid_on.empty() ? day : paid_on;
    // With a cut-off on the 10th, a payment of the 9th is dated the 11th, while one of the 12th
    // keeps its date.
    const xbase::date payday = !cut.empty() && paid <= cut ? cut.add_days(1) : paid;
    const QString currency = h.text(s("currency"));
    const QString org = h.text(s("org")), firm = h.text(s("firm"));

    // What is left after payments 1 to 3 is payment 4.
    const decimal rest = h.number(s("amount")) - h.number(s("jpamount1")) - h.number(s("jpamount2")) - h.number(s("jpamount3"));
    // For an amount of 100 with payments of 30, 20 and 0, payment 4 becomes 50. It turns negative
    // when the first three exceed the amount, and a rest of zero gives no payment line below.
    h.replace(s("jpamount4"), rest);

    // The payments become payment lines of the booking day.
    const long long head_rec = h.recno();
    for (int k = 1; k <= 4; ++k) {
        const decimal amount = h.number(QStringLiteral("jpamount%1").arg(k));
        const QString type = h.text(QStringLiteral("jptype%1").arg(k));
        // A payment needs both an amount and a type; an amount without a type leaves no line.
        if (amount.is_zero() || type.trimmed().isEmpty())
            continue;
        // These fields tie the payment line to the head, so that it is found again among the
        // head's lines when they are stamped.
        const QString fields_from[] = {s("org"), s("firm"), s("ident"), s("jnumber"), s("reg")};
        std::vector<xbase::value> from;
        for (const QString& f : fields_from)
            from.push_back(h.get(f));
        j.append();
        for (size_t i = 0; i < from.size(); ++i)
            j.replace(fields_from[i], from[i]);
        j.replace(s("jtype"), s("P"));
        j.replace(s("jbuilder"), s("6"));
        j.replace(s("article"), type);
        j.replace(s("jquantity"), decimal(1));
        j.replace(s("pricea"), amount);
        j.replace(s("amount"), amount);
        j.replace(s("currency"), currency);
        const QString& house_currency = hq_.context().state().inst.g_currency;
        // Blanks at the end are ignored in the comparison, so the same currency in fields of
        // different widths is not sent through the exchange.
        const decimal eamount = xbase::rtrim(currency) == xbase::rtrim(house_currency)
                                    ? amount
                                    : n_.exchange(amount, currency, house_currency);
        j.replace(s("epricea"), eamount);
        j.replace(s("eamount"), eamount);
        j.replace(s("ecurrency"), house_currency);
        j.replace(s("jben_date"), payday);
        // The text and the account come from the article of this house and payment type. When the
        // cursor or the row is missing, both fields stay as the append left them.
        if (article && article->seek(article->key_of({org, firm, type}, s("lkey")), db::seek_mode::exact)) {
            j.replace(s("artd1"), article->text(s("artd1")));
            j.replace(s("account_j"), article->text(s("account_j")));
        }
        j.replace(s("wdate"), os::clock::now_value());
        stamp(j, user());
    }
    // The head is read and stamped from here on, so its cursor is put back on the record noted
    // before the loop.
    h.go_record(head_rec);

    const auto stamp_booked = [&](db::cursor& c) { stamp_receipt(c, r, day, s("2")); };
    // The guest-ledger article is a payment: its line becomes one, in the house currency
    // with the opposite sign.
    const xbase::value ledger_default = n_.default_value(s("gledger"), xbase::value(QString()));
    // Empty when the default is missing or is no text; then, as with "00", no line is converted.
    const QString ledger = n_.default_st && ledger_default.is_text() ? ledger_default.text().trimmed() : QString();
    // The lines are collected anew after the appends, so the payment lines just written are
    // stamped too.
    for (long long rec : lines()) {
        if (!j.go_record(rec))
            continue;
        if (!ledger.isEmpty() && ledger != u"00" && j.text(s("jtype")) == u" " && j.text(s("article")).trimmed() == ledger) {
            j.replace(s("jtype"), s("P"));
            // Only the house-currency fields change sign: eamount 80 becomes -80, while pricea and
            // amount stay as they are.
            for (const char* f : {"epricea", "eamount", "etaxa"})
                j.replace(s(f), -j.number(s(f)));
        }
        // Comes after the conversion, so a guest-ledger line that has just become a payment gets
        // the payment date as well.
        if (j.text(s("jtype")) == u"P")
            j.replace(s("jben_date"), payday);
        stamp_booked(j);
    }
    stamp_booked(h);
    h.replace(s("transact"), transact);
}

void bill_booking::book_payments_on(const QStringList& types, const QString& account, const QString& text)
{
    if (account.trimmed().isEmpty() && text.trimmed().isEmpty())
        return;
    db::cursor& j = s_.at(s("s_journal"));
    for (long long rec : lines()) {
        // The payment type stands in the article field, where book() puts it. It is trimmed before
        // the lookup, so `types` must hold trimmed codes.
        if (!j.go_record(rec) || j.text(s("jtype")) != u"P" || !types.contains(j.text(s("article")).trimmed()))
            continue;
        if (!account.trimmed().isEmpty())
            j.replace(s("account_j"), account.trimmed());
        if (!text.trimmed().isEmpty())
            j.replace(s("artd1"), text);
    }
}

void bill_booking::storno(const engines::money::desk_numbers& r, int jnumber, const xbase::date& day)
{
    // The rows of a storno are those of the journal's void (engines::money::storno_rows): every
    // field but the record number copied, the same amounts negated.
    using engines::money::storno_rows;
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    const auto stamp_storno = [&](db::cursor& c) {
        storno_rows::stamp(c, jnumber, r, r.desk, day);
        c.replace(s("journal"), r.journal);
        c.replace(s("wdate"), os::clock::now_value());
        stamp(c, user());
    };

    // The list is fixed before any storno line exists, so the marking below reaches the old lines
    // only.
    const std::vector<long long> voided = lines();
    std::vector<storno_rows::values> rows;
    // All copies are taken before the marking, so they hold the lines as booked and not the state
    // "9".
    for (long long rec : voided)
        if (j.go_record(rec))
            rows.push_back(storno_rows::copy(j));
    for (long long rec : voided)
        if (j.go_record(rec)) {
            j.replace(s("jstate"), s("9"));
            stamp(j, user());
        }
    for (const auto& v : rows) {
        storno_rows::paste(j, v);
        storno_rows::negate_line(j);
        stamp_storno(j);
    }

    // The head is copied before it is marked, for the same reason as the lines.
    const storno_rows::values head = storno_rows::copy(h);
    h.replace(s("jstate"), s("9"));
    stamp(h, user());
    storno_rows::paste(h, head);
    storno_rows::negate_head(h);
    // For bill number 12 this writes "*12" into the storno head.
    h.replace(s("jmatch"), QStringLiteral("*%1").arg(jnumber));
    stamp_storno(h);
}

}  // namespace engines::money
