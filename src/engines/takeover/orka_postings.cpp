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

namespace takeover {

namespace {

using xbase::value;

const QString desk = QStringLiteral("015");

xbase::decimal money(long long cents) { return xbase::decimal::from_raw(cents, 2); }

}  // namespace

struct orka_postings::impl {
    nelv rules;
    db::cursor* jhead = nullptr;
    db::cursor* journal = nullptr;
    QString invno_st, account_p, account_c;
    explicit impl(orka_context& c) : rules(c.session(), {QStringLiteral("w_hqorka"), true, c.org, c.firm}) { rules.init(); }
};

orka_postings::orka_postings(orka_context& c) : c_(c), d_(new impl(c))
{
    db::session& s = c.session();
    d_->jhead = &s.open(QStringLiteral("s_jhead"), QStringLiteral("orka_jhead"));
    d_->journal = &s.open(QStringLiteral("s_journal"), QStringLiteral("orka_journal"));
    s.read_cells(QStringLiteral("SELECT invno_st, account_p, account_c FROM s_firm WHERE org = ? AND firm = ?"),
                 {value(c.org), value(c.firm)}, [&](const db::session::cells& r) {
                     d_->invno_st = r.text(0, true);
                     d_->account_p = r.text(1);
                     d_->account_c = r.text(2);
                     return false;
                 });
}

orka_postings::~orka_postings()
{
    d_->rules.c_number().unlock_all();
    c_.session().close(QStringLiteral("orka_jhead"));
    c_.session().close(QStringLiteral("orka_journal"));
    delete d_;
}

orka_postings::failure orka_postings::post(values v)
{
    db::cursor& n = d_->rules.c_number();
    // 1. the posting number
    if (!d_->rules.number(QStringLiteral("journalno")))
        return failure::journal_missing;
    if (!n.lock())
        return failure::journal_locked;
    n.refresh_row();
    const QString journal = n.text(QStringLiteral("anumber")).left(2);
    const xbase::decimal journalno = n.number(QStringLiteral("nnumber"));
    const long long pno = n.number(QStringLiteral("nnumber2")).to_int() + 1;
    n.replace(QStringLiteral("nnumber2"), value(xbase::decimal(pno)));
    n.save_row(true);  // a number drawn stays drawn, also when the desk fails
    // 2. the desk counter, made on first use
    const QString field = QStringLiteral("pos-") + desk;
    const QString today = xbase::dtos(os::clock::today());
    if (!d_->rules.number(field)) {
        n.append({{n.index_of(QStringLiteral("field")), value(field)},
                  {n.index_of(QStringLiteral("anumber")), value(today + QStringLiteral("01"))},
                  {n.index_of(QStringLiteral("user")), value(QStringLiteral("*CONV"))},
                  {n.index_of(QStringLiteral("wdate")), value(os::clock::now_value())}});
        n.save_row(true);
        if (!d_->rules.number(field))
            return failure::desk_locked;
    }
    if (!n.lock())
        return failure::desk_locked;
    n.refresh_row();
    // 3. the shift: a closed desk opens the next shift of its day, or today's first
    QString shift = n.text(QStringLiteral("anumber"));
    if (shift.mid(11, 1) == u"C") {
        if (shift.left(8) >= today)
            shift = shift.left(6) + QString::number(shift.mid(6, 4).toInt() + 1).rightJustified(4, u'0');
        else
            shift = today + QStringLiteral("01");
        n.replace(QStringLiteral("anumber"), value(shift));
    }
    // 4. the receipt number
    long long receipt = 0;
    if (d_->invno_st == u"Y") {
        const long long own = n.number(QStringLiteral("nnumber2")).to_int() + 1;
        n.replace(QStringLiteral("nnumber2"), value(xbase::decimal(own)));
        receipt = 50000000 + own;
    } else {
        receipt = n.number(QStringLiteral("nnumber")).to_int() + 1;
        n.replace(QStringLiteral("nnumber"), value(xbase::decimal(receipt)));
    }
    // 5. head and lines, then the desk counter
    const QString ident = v.ident.isEmpty() ? desk + journal + QString::number(pno).rightJustified(12, u' ') : v.ident;
    const value now(os::clock::now_value()), day(os::clock::today());
    const QString currency = framework::g().inst.g_currency;
    db::cursor& h = *d_->jhead;
    const auto hf = [&](const char* f) { return h.index_of(QString::fromLatin1(f)); };
    std::vector<std::pair<int, value>> head{
        {hf("org"), value(c_.org)},       {hf("firm"), value(c_.firm)},          {hf("ident"), value(ident)},
        {hf("jnumber"), value(xbase::decimal(v.jnumber))},                     {hf("journal"), value(journal)},
        {hf("journalno"), value(journalno)},                                     {hf("journalpno"), value(xbase::decimal(pno))},
        {hf("jinvno"), value(xbase::decimal(receipt))},                         {hf("jposno"), value(desk)},
        {hf("jdayno"), value(shift.left(10))}, {hf("jstate"), value(QStringLiteral("2"))}, {hf("transact"), value(QStringLiteral("35"))},
        {hf("jinv_date"), day},               {hf("reg"), value(v.reg)},              {hf("guest"), value(v.guest)},
        {hf("jaddress2"), value::memo(v.jaddress2)}, {hf("jmatch"), value(v.jmatch)}, {hf("atransact"), value(v.atransact)},
        {hf("suppli"), value(v.suppli)},      {hf("jptype1"), value(v.jptype1)},      {hf("jpamount1"), value(v.jpamount1)},
        {hf("jptype2"), value(v.jptype2)},    {hf("jpamount2"), value(v.jpamount2)},  {hf("currency"), value(currency)},
        {hf("ecurrency"), value(currency)},   {hf("user"), value(QStringLiteral("*CONV"))}, {hf("wdate"), now}};
    if (v.empty_vat_slots)
        for (const char* t : {"jtax1", "jtax2", "jtax3", "jtax4"})
            head.emplace_back(hf(t), value(xbase::decimal::from_raw(9999, 2)));
    db::cursor& j = *d_->journal;
    const auto jf = [&](const char* f) { return j.index_of(QString::fromLatin1(f)); };
    db::session& s = c_.session();
    db::transaction_guard tx(s);
    h.append(head);
    for (const line* l : {&v.first, &v.second}) {
        std::vector<std::pair<int, value>> row{
            {jf("org"), value(c_.org)},  {jf("firm"), value(c_.firm)}, {jf("ident"), value(ident)},
            {jf("jnumber"), value(xbase::decimal(v.jnumber))},      {jf("reg"), value(v.reg)},
            {jf("journal"), value(journal)}, {jf("journalno"), value(journalno)}, {jf("journalpno"), value(xbase::decimal(pno))},
            {jf("jposno"), value(desk)}, {jf("jinvno"), value(xbase::decimal(receipt))}, {jf("jdayno"), value(shift.left(10))},
            {jf("jinv_date"), day},      {jf("jtype"), value(QStringLiteral("P"))},  {jf("jstate"), value(QStringLiteral("2"))},
            {jf("article"), value(l->article)}, {jf("artd1"), value(l->artd1)}, {jf("amount"), value(l->amount)},
            {jf("eamount"), value(l->amount)}, {jf("currency"), value(currency)}, {jf("ecurrency"), value(currency)},
            {jf("account_j"), value(l->account_j)}, {jf("account_c"), value(l->account_c)}, {jf("eopen"), value(l->eopen)},
            {jf("jbuilder"), value(QStringLiteral("1"))}, {jf("jbtext"), value(l->jbtext)},
            {jf("user"), value(QStringLiteral("*CONV"))}, {jf("wdate"), now}};
        if (l->dated)
            row.emplace_back(jf("jben_date"), day);
        j.append(row);
    }
    h.save();
    j.save();
    n.save_row(true);
    tx.commit();
    return failure::none;
}

orka_postings::values orka_postings::money_values(const xbase::decimal& amount, const QString& jptype2, const QString& article2,
                                                  const QString& artd1_2, const QString& account2) const
{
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

void orka_postings::report(failure f, const QString& missing, const QString& locked, const QString& desk_line, const QString& number)
{
    if (f == failure::journal_missing)
        c_.errors.line(missing + number);
    else if (f == failure::journal_locked)
        c_.errors.line(locked + number);
    else if (f == failure::desk_locked)
        c_.errors.line(desk_line + number);
}

bool orka_postings::prepayment(const QStringList& row)
{
    db::session& s = c_.session();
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
                         v.jnumber = r.number(0).to_int() + 1;
                         v.reg = r.text(1);
                         v.guest = r.text(2);
                         guest_g = r.text(3);
                         return false;
                     });
    if (found) {
        v.ident = *ident;
        QStringList address{orka::cell(row, u"A").trimmed()};
        s.read_cells(QStringLiteral("SELECT name1, name2, name3, street, zip_city, country FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                     {value(c_.orgc), value(c_.firmc), value(guest_g)}, [&](const db::session::cells& r) {
                         for (int i = 0; i < 6; ++i)
                             if (const QString t = r.text(i, true); !t.isEmpty())
                                 address << t;
                         return false;
                     });
        v.jaddress2 = address.join(QStringLiteral("\r\n"));
    } else {
        v.reg = QStringLiteral("      2018");
        v.jaddress2 = named + u' ' + orka::cell(row, u"A");
    }
    const failure f = post(v);
    report(f, QStringLiteral("Journal 2 ging nicht. Betrifft Reservierungsnr.: "), QStringLiteral("Journal 1 ging nicht. Betrifft Reservierungsnr.: "),
           QStringLiteral("jinvno ging nicht. Betrifft Reservierungsnr.: "), named);
    if (f != failure::none)
        return false;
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
    v.reg = QStringLiteral("      1") + renr;
    v.jaddress2 = QString::number(number).rightJustified(9, u'0') + u' ' + orka::cell(row, u"A");
    const failure f = post(v);
    report(f, QStringLiteral("Ford. Journal 2 ging nicht. Betrifft Rech.-nr.: "), QStringLiteral("Ford. Journal 1 ging nicht. Betrifft Rech.-nr.: "),
           QStringLiteral("jinvno ging nicht. Betrifft Reservierungsnr.: "), named);
    return f == failure::none;
}

std::vector<QStringList> orka_postings::liability_rows(const std::vector<QStringList>& o0050)
{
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
        QString kept = framework::g().user.g_user;
        user_back() { framework::g().user.g_user = QStringLiteral("*CONV"); }
        ~user_back() { framework::g().user.g_user = kept; }
    } user;
    orka_postings p(c);
    for (const QStringList& r : liability_rows(*rows)) {
        const auto cents = orka::amount_cents(orka::cell(r, u"G"));
        const QString supplier = QString::number(orka::whole_number(orka::cell(r, u"A").mid(1, 5)).value_or(0) * 10).rightJustified(8, u' ');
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
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace())
            ++lead;
        const QString jbtext = text.mid(lead);
        v.first = {QString(), QStringLiteral("Bank"), QStringLiteral("1500 "), QStringLiteral("4100 "), jbtext, amount, 0, true};
        v.second = {QString(), QStringLiteral("Verbindlichkeiten"), QStringLiteral("4100 "), QStringLiteral("1500 "), jbtext, -amount, -amount, true};
        switch (p.post(v)) {
        case failure::none:
            continue;
        case failure::journal_missing:
            c.errors.line(QStringLiteral("Journal 2 ging nicht. Betrifft Verbindl.  ") + supplier);
            return false;
        case failure::journal_locked:
            c.errors.line(QStringLiteral("Journal 1 ging nicht. Betrifft Verbindl. ") + supplier);
            return false;
        case failure::desk_locked:
            c.errors.line(QStringLiteral("jinvno ging nicht. Betrifft Verbindl.: ") + supplier);
            return false;
        }
    }
    return true;
}

}  // namespace takeover
