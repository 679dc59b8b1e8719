/*
 * Turns rows of file 0050 into balanced accounting postings, a head with two payment lines whose
 * amounts cancel out. Prepayments, receivables and supplier liabilities each fill one set of
 * values, and all of them end in the same post step, which builds the records and hands them to
 * the posting writer. The object keeps the two journal tables open under its own aliases and holds
 * the numbering rules, the writer and the firm's two counter accounts for as long as it lives. The
 * supplier step is static: it takes both journal tables exclusively and switches the signed-on
 * user before it creates such an object. A prepayment also raises the bill counter of its
 * reservation, but only after the posting is written.
 */
#include "engines/takeover/orka_postings.h"

#include <memory>

#include <QHash>

#include "engines/takeover/orka_reservations.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::takeover {

namespace {

using xbase::value;

// Amounts travel as whole cents until here, so no floating point is involved: 12345 becomes
// 123.45.
xbase::decimal money(long long cents) { return xbase::decimal::from_raw(cents, 2); }

}  // namespace

struct orka_postings::impl {
    nelv rules;
    QString account_p, account_c;
    std::unique_ptr<posting_writer> writer;
    // The rules have to be initialised before the constructor below hands them to the writer.
    explicit impl(orka_context& c) : rules(c.session(), {QStringLiteral("w_hqorka"), true, c.org, c.firm}) { rules.init(); }
};

orka_postings::orka_postings(orka_context& c) : c_(c), d_(new impl(c))
{
    db::session& s = c.session();
    s.open(QStringLiteral("s_jhead"), QStringLiteral("orka_jhead"));
    s.open(QStringLiteral("s_journal"), QStringLiteral("orka_journal"));
    // The writer gets the aliases and not the table names, so both tables must already be open
    // under them. It also works on the rules in this impl, which therefore have to outlive it.
    d_->writer = std::make_unique<posting_writer>(
        s, d_->rules, c.errors, framework::house_key(c.org, c.firm),
        journal_tables{QStringLiteral("orka_jhead"), QStringLiteral("orka_journal"), journal_tables::at_once});
    d_->writer->set_currency(framework::g().inst.g_currency);
    // The firm's row decides about its own numbers and supplies the counter accounts: account_p
    // for prepayments, account_c for receivables. Without such a row both accounts stay empty and
    // the writer keeps its own setting.
    s.read_cells(QStringLiteral("SELECT invno_st, account_p, account_c FROM s_firm WHERE org = ? AND firm = ?"),
                 {value(c.org), value(c.firm)}, [&](const db::session::cells& r) {
                     d_->writer->set_own_numbers(r.text(0, true) == u"Y");
                     d_->account_p = r.text(1);
                     d_->account_c = r.text(2);
                     return false;
                 });
}

orka_postings::~orka_postings()
{
    // The order matters: number locks are given up first, then the writer goes while the aliases
    // it was built on are still open and the rules still exist. Only then are the tables closed
    // and the impl deleted.
    d_->rules.c_number().unlock_all();
    d_->writer.reset();
    c_.session().close(QStringLiteral("orka_jhead"));
    c_.session().close(QStringLiteral("orka_journal"));
    delete d_;
}

bool orka_postings::post(const values& v, const posting_reference& ref)
{
    const value day(os::clock::today());
    posting p;
    p.kind = posting::family::accounting;
    p.desk = accounting_desk();
    p.reference = ref;
    p.head = {{QStringLiteral("jnumber"), value(xbase::decimal(v.jnumber))},
              {QStringLiteral("transact"), value(QStringLiteral("35"))},
              {QStringLiteral("reg"), value(v.reg)},
              {QStringLiteral("guest"), value(v.guest)},
              {QStringLiteral("jaddress2"), value::memo(v.jaddress2)},
              {QStringLiteral("jmatch"), value(v.jmatch)},
              {QStringLiteral("atransact"), value(v.atransact)},
              {QStringLiteral("suppli"), value(v.suppli)},
              {QStringLiteral("jptype1"), value(v.jptype1)},
              {QStringLiteral("jpamount1"), value(v.jpamount1)},
              {QStringLiteral("jptype2"), value(v.jptype2)},
              {QStringLiteral("jpamount2"), value(v.jpamount2)}};
    // The field is left out of the head when empty, not written as blank; the header tells which
    // ident the posting has then.
    if (!v.ident.isEmpty())
        p.head.emplace_back(QStringLiteral("ident"), value(v.ident));
    if (v.empty_vat_slots)
        for (const char* t : {"jtax1", "jtax2", "jtax3", "jtax4"})
            p.head.emplace_back(QString::fromLatin1(t), value(xbase::decimal::from_raw(9999, 2)));
    // Both sides go through the same row layout. The amount fills amount and eamount alike, while
    // eopen is the caller's own and stays apart, so a line can carry an amount with nothing open.
    for (const line* l : {&v.first, &v.second}) {
        fields row{{QStringLiteral("jtype"), value(QStringLiteral("P"))},
                   {QStringLiteral("article"), value(l->article)},
                   {QStringLiteral("artd1"), value(l->artd1)},
                   {QStringLiteral("amount"), value(l->amount)},
                   {QStringLiteral("eamount"), value(l->amount)},
                   {QStringLiteral("account_j"), value(l->account_j)},
                   {QStringLiteral("account_c"), value(l->account_c)},
                   {QStringLiteral("eopen"), value(l->eopen)},
                   {QStringLiteral("jbuilder"), value(QStringLiteral("1"))},
                   {QStringLiteral("jbtext"), value(l->jbtext)}};
        // An undated line does not get a blank date; the field is simply missing from its row.
        if (l->dated)
            row.emplace_back(QStringLiteral("jben_date"), day);
        p.lines.push_back(std::move(row));
    }
    return d_->writer->write(p);
}

orka_postings::values orka_postings::money_values(const xbase::decimal& amount, const QString& jptype2, const QString& article2,
                                                  const QString& artd1_2, const QString& account2) const
{
    // The ORKA side takes the amount with its sign turned and the other side takes it as it is, in
    // the head and in the lines. For 150.00 that is -150.00 on account 15000 and 150.00 on
    // account2, so the posting sums to zero. Nothing is left open on either line, and neither is
    // dated.
    values v;
    v.jptype1 = QStringLiteral("ORKA");
    v.jpamount1 = -amount;
    v.jptype2 = jptype2;
    v.jpamount2 = amount;
    v.empty_vat_slots = true;
    v.first = {QStringLiteral("ORKA"), QStringLiteral("Bank Orka Migration"), QStringLiteral("15000"), QString(), QString(), -amount, 0, false};
    v.second = {article2, artd1_2, account2, QString(), QString(), amount, 0, false};
    return v;
}

bool orka_postings::prepayment(const QStringList& row)
{
    db::session& s = c_.session();
    // An unreadable reference counts as 0 and shows as "00000000" in messages; 1234 shows as
    // "00001234". It does not stop the posting: 0 yields no ident below, so the row is booked
    // without a reservation.
    const long long number = orka::whole_number(orka::cell(row, u"C")).value_or(0);
    const QString named = QString::number(number).rightJustified(8, u'0');
    const auto cents = orka::amount_cents(orka::cell(row, u"G"));
    if (!cents) {
        c_.errors.line(QStringLiteral("Betrag ungültig. Betrifft Reservierungsnr.: ") + named);
        return false;
    }
    values v = money_values(money(*cents), QStringLiteral("VORAUS"), QStringLiteral("VORAUS"), QStringLiteral("Vorauszahlung Orka"),
                            d_->account_p);
    v.jmatch = QStringLiteral("Voraus");
    const std::optional<QString> ident = orka::reservation_ident(number);
    bool found = false;
    QString guest_g;
    if (ident)
        s.read_cells(QStringLiteral("SELECT jnumber, reg, guest_i, guest_g FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                     {value(c_.org), value(c_.firm), value(*ident)}, [&](const db::session::cells& r) {
                         found = true;
                         // The posting takes the number after the reservation's last one: a stored
                         // 2 gives 3 here. The same value is written back to s_reser at the end,
                         // so head and counter agree.
                         v.jnumber = r.number(0).to_int() + 1;
                         v.reg = r.text(1);
                         v.guest = r.text(2);
                         guest_g = r.text(3);
                         return false;
                     });
    if (found) {
        v.ident = *ident;
        QStringList address{orka::cell(row, u"A").trimmed()};
        // The address is looked up with guest_g under orgc and firmc, whereas the head's guest is
        // guest_i. Blank parts are skipped, so the memo has no empty lines; if no guest row
        // matches, the name from column A stands alone.
        s.read_cells(QStringLiteral("SELECT name1, name2, name3, street, zip_city, country FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                     {value(c_.orgc), value(c_.firmc), value(guest_g)}, [&](const db::session::cells& r) {
                         for (int i = 0; i < 6; ++i)
                             if (const QString t = r.text(i, true); !t.isEmpty())
                                 address << t;
                         return false;
                     });
        v.jaddress2 = address.join(QStringLiteral("\r\n"));
    } else {
        // Without a reservation jnumber keeps its default of 1, guest and ident stay empty, and
        // the reference number goes into the address text so that the posting can still be traced.
        v.reg = QStringLiteral("      2018");
        v.jaddress2 = named + u' ' + orka::cell(row, u"A");
    }
    if (!post(v, posting_reference::same(QStringLiteral("Reservierungsnr.: ") + named)))
        return false;
    // Dereferencing ident is covered by found, which can only be set by the query that ran with a
    // valid ident.
    if (found)  // the bill counter moves only with a posting written
        s.execute(QStringLiteral("UPDATE s_reser SET jnumber = ? WHERE org = ? AND firm = ? AND ident = ?"),
                  {value(xbase::decimal(v.jnumber)), value(c_.org), value(c_.firm), value(*ident)});
    return true;
}

bool orka_postings::receivable(const QStringList& row, const QString& renr)
{
    const long long number = orka::whole_number(orka::cell(row, u"C")).value_or(0);
    const QString named = QString::number(number).rightJustified(8, u'0');
    const auto cents = orka::amount_cents(orka::cell(row, u"G"));
    if (!cents) {
        c_.errors.line(QStringLiteral("Ford. Betrag ungültig. Betrifft Rech.-nr.: ") + named);
        return false;
    }
    values v = money_values(money(*cents), QStringLiteral("KREDIT"), QStringLiteral("KREDIT"), QStringLiteral("Forderung Orka"),
                            d_->account_c);
    v.jmatch = QStringLiteral("Ford.");
    // Six blanks, "1" and a three-character renr make ten characters, the same width as the fixed
    // reg of an untied prepayment. A shorter renr makes the value shorter, as nothing pads it.
    v.reg = QStringLiteral("      1") + renr;
    v.jaddress2 = QString::number(number).rightJustified(9, u'0') + u' ' + orka::cell(row, u"A");
    const QString bill = QStringLiteral("Rech.-nr.: ") + named;
    return post(v, {bill, bill, QStringLiteral("Reservierungsnr.: ") + named, QStringLiteral("Ford. ")});
}

std::vector<QStringList> orka_postings::liability_rows(const std::vector<QStringList>& o0050)
{
    // Works in two passes, because the highest B of a reference is known only after the last row.
    // With B 3, 7 and 7 under one reference, both rows with 7 are returned, in file order. An
    // unreadable B counts as 0. The pointers lead into o0050, which must not change meanwhile.
    std::vector<const QStringList*> candidates;
    QHash<QString, long long> highest;
    for (const QStringList& r : o0050) {
        if (!orka::cell(r, u"J").trimmed().isEmpty() || !orka::cell(r, u"A").startsWith(u'K'))
            continue;
        candidates.push_back(&r);
        const QString ref = orka::cell(r, u"C").trimmed();
        const long long b = orka::amount_cents(orka::cell(r, u"B")).value_or(0);
        if (!highest.contains(ref) || b > highest.value(ref))
            highest.insert(ref, b);
    }
    std::vector<QStringList> out;
    for (const QStringList* r : candidates)
        if (orka::amount_cents(orka::cell(*r, u"B")).value_or(0) == highest.value(orka::cell(*r, u"C").trimmed()))
            out.push_back(*r);
    return out;
}

bool orka_postings::readlief(orka_context& c)
{
    db::session& s = c.session();
    // Declared ahead of the postings object and so destroyed after it: both tables stay held until
    // the writer is gone and the aliases are closed. On an early return a hold already taken is
    // released as well.
    std::unique_ptr<db::table_hold> heads, lines;
    try {
        heads = db::table_hold::try_take(s, QStringLiteral("s_jhead"), db::table_hold::kind::exclusive);
    } catch (const db::error&) {
    }
    if (!heads) {
        c.fail(QStringLiteral("Rechnungen werden von anderem Programmen/Benutzern verwendet!"));
        return false;
    }
    try {
        lines = db::table_hold::try_take(s, QStringLiteral("s_journal"), db::table_hold::kind::exclusive);
    } catch (const db::error&) {
    }
    if (!lines) {
        c.fail(QStringLiteral("Journal wird von anderem Programmen/Benutzern verwendet!"));
        return false;
    }
    const auto rows = c.load(QStringLiteral("0050.tra"), orka::drop::edges);
    if (!rows)
        return false;
    // the signed-on user is the desk's again when the step ends; the postings carry "*CONV"
    struct user_back {
        // The old user is saved before the constructor body replaces it, and the destructor
        // restores it on every way out, exceptions included. It has to stand before the postings
        // object, so that this one is created, used and destroyed under the conversion user.
        QString kept = framework::g().user.g_user;
        user_back() { framework::g().user.g_user = conv_user(); }
        ~user_back() { framework::g().user.g_user = kept; }
    } user;
    orka_postings p(c);
    for (const QStringList& r : liability_rows(*rows)) {
        const auto cents = orka::amount_cents(orka::cell(r, u"G"));
        // The supplier number is the five characters after the "K", times ten, padded with blanks
        // to eight: "K00123" gives 123, then 1230, then "    1230".
        const QString supplier = QString::number(orka::whole_number(orka::cell(r, u"A").mid(1, 5)).value_or(0) * 10).rightJustified(8, u' ');
        // One unreadable amount ends the whole step, unlike a bad prepayment or receivable, which
        // only gives up its own row. Rows posted before it stay posted.
        if (!cents) {
            c.errors.line(QStringLiteral("Betrag ungültig. Betrifft Verbindl.: ") + supplier);
            return false;
        }
        const xbase::decimal amount = money(*cents);
        const QString text = orka::cell(r, u"C");
        values v;
        v.jaddress2 = QStringLiteral("Lieferanten");
        v.jmatch = QStringLiteral("Lieferant");
        v.atransact = QStringLiteral("05");
        v.suppli = supplier;
        v.jpamount1 = -amount;
        v.jpamount2 = amount;
        // Only leading blanks are cut from the reference; trailing ones stay in the line text.
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace())
            ++lead;
        const QString jbtext = text.mid(lead);
        // Each line names the other's account as its counter account. Only the liability line has
        // an open amount, equal to its own: for 80.00 the bank line has 80.00 and nothing open,
        // the liability line -80.00 and -80.00 open.
        v.first = {QString(), QStringLiteral("Bank"), QStringLiteral("1500 "), QStringLiteral("4100 "), jbtext, amount, 0, true};
        v.second = {QString(), QStringLiteral("Verbindlichkeiten"), QStringLiteral("4100 "), QStringLiteral("1500 "), jbtext, -amount, -amount, true};
        if (!p.post(v, {QStringLiteral("Verbindl. ") + supplier, QStringLiteral("Verbindl.  ") + supplier,
                        QStringLiteral("Verbindl.: ") + supplier, {}}))
            return false;
    }
    return true;
}

}  // namespace engines::takeover
