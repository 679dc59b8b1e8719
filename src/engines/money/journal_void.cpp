#include "engines/money/journal_void.h"
#include "engines/money/account_slots.h"

#include <algorithm>
#include <memory>

#include <QDebug>

#include "engines/common/code_slots.h"
#include "engines/common/record_locks.h"
#include "engines/common/row_fields.h"
#include "engines/money/card_reversal.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "framework/card_log.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;

namespace {

using xbase::s;
bool has(const db::cursor& c, const char* f) { return c.field_index(s(f)) >= 0; }

const char* const head_amounts[] = {"amount",   "eamount",  "jpamount1", "jpamount2", "jpamount3", "jpamount4", "jgross1",
                                    "jgross2",  "jgross3",  "jgross4",   "etaxa1",    "etaxa2",    "etaxa3",    "etaxa4"};
const char* const line_amounts[] = {"amount", "eamount", "eround", "etaxa", "jquantity", "arrivals"};

QString amount_13_2(const decimal& v) { return xbase::str(v, 13, 2); }

// The record of `key` in `c`'s lkey order, 0 when there is none; `c`'s order stays.
long long record_of(db::cursor& c, const QString& key)
{
    db::order_guard keep(&c);
    c.set_order(s("lkey"));
    return c.seek(key, db::seek_mode::exact) ? c.recno() : 0;
}

// Whether the head's lines are payments and splits only.
bool payments_only(db::cursor& j, const std::vector<long long>& lines)
{
    bool only = true;
    for (long long rec : lines)
        if (j.go_record(rec))
            only = only && (j.text(s("jtype")) == journal::line_type::payment || j.text(s("jtype")) == journal::line_type::split);
    return only;
}

// What the head's own house gives the void: the fiscal mode, the numbering and the accounts.
struct head_house {
    QString sigcreate, account_c, account_p;
    bool own_numbering = false;
};

head_house house_of(db::cursor& firm, const QString& key)
{
    head_house out;
    db::order_guard keep(&firm);
    firm.set_order(s("lkey"));
    if (firm.seek(key, db::seek_mode::exact)) {
        out.sigcreate = firm.text(s("sigcreate")).trimmed();
        out.own_numbering = firm.text(s("invno_st")) == u"Y";
        out.account_c = firm.text(s("account_c"));
        out.account_p = firm.text(s("account_p"));
    }
    return out;
}

// The heads whose open items an accounting head settled, locked in record order before the
// booking step's rows, the order every journal writer takes them (heads, reservation, desk,
// journal); false when one is locked elsewhere.
bool lock_settled_heads(db::cursor& h, db::cursor& j, const QString& jtext, common::record_locks& locks)
{
    std::vector<long long> settled_heads;
    db::order_guard keep_h(&h);
    db::order_guard keep_j(&j);
    h.set_order(s("ident"));
    j.set_order(s("account"));
    for (const journal::settlement& st : journal::settlements(jtext)) {
        if (!j.seek_fields({st.journal, decimal(st.journalno), st.account, decimal(st.journalpno)}, db::seek_mode::exact))
            continue;
        if (h.seek_fields({j.get(s("org")), j.get(s("firm")), j.get(s("ident")), j.get(s("jnumber"))}, db::seek_mode::exact))
            settled_heads.push_back(h.recno());
    }
    std::sort(settled_heads.begin(), settled_heads.end());
    for (long long rec : settled_heads)
        if (!locks.take(h, rec))
            return false;
    return true;
}

// The booking direction of a typed accounting head, from its transaction type's control.
QChar accounting_direction(nelv& n, const db::cursor& h, bool typed_accounting)
{
    const QString atransact = h.text(s("atransact"));
    if (typed_accounting && n.code(s("atransact"), xbase::value(atransact)))
        return atransact_control(n.control()).direction();
    return QChar(u' ');
}

// The message row refusing a locked, current head's void, or nullptr when the head may be
// voided.
const char* head_refusal(const db::cursor& h, const QString& transact, bool accounting, const QString& house_currency)
{
    if (h.text(s("jstate")) != journal::state::booked)
        return "msgbox41";
    if (!journal::voidable(transact))
        return "msgbox39";
    if (h.text(s("ecurrency")) != h.padded(s("ecurrency"), house_currency))
        return "msgbox38";
    const decimal jblockno = h.number(s("jblockno")), jinvno = h.number(s("jinvno"));
    if (accounting && !jblockno.is_zero() && jinvno == jblockno && h.text(s("openstatus")) == u" ")
        return "msgbox42";
    if (!h.text(s("eopenstatus")).trimmed().isEmpty())
        return "msgbox42";
    return nullptr;
}

}  // namespace

// --- storno rows ---------------------------------------------------------------------------

storno_rows::values storno_rows::copy(const db::cursor& c)
{
    values v;
    v.reserve(size_t(c.field_count()));
    for (int i = 0; i < c.field_count(); ++i)
        v.push_back(c.get(i));
    return v;
}

void storno_rows::paste(db::cursor& c, const values& v)
{
    c.append();
    for (int i = 0; i < c.field_count() && size_t(i) < v.size(); ++i)
        if (c.def().field(i).name.compare(QLatin1String("pkey"), Qt::CaseInsensitive) != 0)
            c.replace(i, v[size_t(i)]);
}

void storno_rows::negate_head(db::cursor& h)
{
    for (const char* f : head_amounts)
        if (has(h, f))
            h.replace(s(f), -h.number(s(f)));
}

void storno_rows::negate_line(db::cursor& j)
{
    for (const char* f : line_amounts)
        if (has(j, f))
            j.replace(s(f), -j.number(s(f)));
}

void storno_rows::stamp(db::cursor& c, int jnumber, const desk_numbers& nb, const QString& desk, const xbase::date& day)
{
    c.replace(s("jnumber"), decimal(jnumber));
    c.replace(s("journalno"), decimal(nb.journalno));
    c.replace(s("journalpno"), decimal(nb.posting));
    c.replace(s("jposno"), desk);
    c.replace(s("jinvno"), decimal(nb.receipt));
    c.replace(s("jdayno"), nb.jdayno);
    c.replace(s("jstate"), journal::state::storno.toString());
    c.replace(s("jinv_date"), day);
}

QString storno_rows::head_key(const db::cursor& h)
{
    return h.key_of({h.get(s("org")), h.get(s("firm")), h.get(s("ident")), h.get(s("jnumber"))}, s("ident"));
}

std::vector<long long> storno_rows::lines_of(db::session& ss, const db::cursor& head)
{
    db::cursor& j = ss.at(s("s_journal"));
    db::order_guard keep(&j);
    j.set_order(s("ident"));
    return j.records_under({head.get(s("org")), head.get(s("firm")), head.get(s("ident")), head.get(s("jnumber"))});
}

// --- rules ---------------------------------------------------------------------------------

QString journal_void::negated_text(const QString& amount)
{
    if (amount.isEmpty() || amount.startsWith(QLatin1String("0.00")))
        return amount;
    if (amount.contains(u'-')) {
        QString t = amount;
        return t.remove(u'-');
    }
    return u'-' + amount;
}

std::optional<QString> journal_void::storno_process_data(const QString& signature)
{
    if (signature.count(u';') <= 6)
        return std::nullopt;
    const QString data = signature.section(u';', 3, 3);
    const QStringList parts = data.split(u'^');
    const QStringList vat = parts.value(1).split(u'_');
    const QStringList pay = parts.value(2).split(u'_');
    const QString v1 = negated_text(vat.value(0)), v2 = negated_text(vat.value(1)), v5 = negated_text(vat.value(4));
    const QString p1 = negated_text(pay.value(0)), p2 = negated_text(pay.value(1));
    QString out = QStringLiteral("Beleg^") + v1 + u'_' + v2 + QStringLiteral("_0.00_0.00_") + v5;
    if (!p1.isEmpty() || !p2.isEmpty()) {
        out += u'^';
        if (!p1.isEmpty())
            out += p1;
        if (!p2.isEmpty())
            out += u'_' + p2;
    }
    return out;
}

std::optional<int> journal_void::free_storno_number(int jnumber, const std::function<bool(int)>& in_use)
{
    const std::optional<int> n = journal::storno_number(jnumber);
    if (n && *n != 0 && *n >= journal::jnumber_min && *n <= journal::jnumber_max && !in_use(*n))
        return n;
    for (int k = -1; k >= journal::jnumber_min; --k)
        if (!in_use(k))
            return k;
    return std::nullopt;
}

// --- the void ------------------------------------------------------------------------------

db::cursor& journal_void::table(const char* name, const char* order)
{
    db::cursor* c = s_.find(s(name));
    if (!c)
        c = &s_.open(s(name));
    if (order)
        c->set_order(s(order));
    return *c;
}

// What the storno of one head is written with: gathered by run() before the booking; the
// storno's number and record are filled in as the booking writes.
struct journal_void::storno_job {
    db::cursor &h, &j, &reser, &dta;
    common::record_locks& locks;
    const std::vector<long long>& lines;
    QString desk, org, hfirm, ident, journal_code, voided_jposno, voided_user, voided_jmatch, jtext, account_c, account_p,
        installation_currency;
    int jnumber;
    long long head_recno, reser_recno;
    bool accounting, bill, signs, only_payments;
    decimal jblockno, jinvno;
    storno_rows::values head_before;
    xbase::datetime voided_time;
    std::optional<QString> process_data;
    long long next_day_minutes;
    xbase::date cutoff;
    int storno_jnumber;
    long long storno_recno;
    // An accounting head of a type takes its reservation's moves back as its booking made
    // them (by the type's direction); others by their payment lines.
    bool typed_accounting;
    decimal head_before_payment;
    QChar direction;
};

// The installation's own rules on a void, collected and shown together: the desk's shift
// past its next-day minutes or at or before the guest-ledger cut-off, and (not for bills)
// lines dated at or before the cut-off. Answers the errors' text when the void may not go
// on; sets the cut-off and the next-day minutes the storno is dated by.
std::optional<QString> journal_void::check_rules(const QString& desk, db::cursor& j, const std::vector<long long>& lines,
                                                 bool bill, xbase::date& cutoff, long long& next_day_minutes)
{
    {
        db::order_guard keep(&n_.c_number());
        if (n_.number(desk_shift::ledger_row())) {
            const QString t = n_.c_number().text(s("anumber")).left(8);
            if (!t.trimmed().isEmpty())
                cutoff = xbase::date::from_dtos(t);
        }
    }
    n_.clear_errors();
    n_.check(s("valvoidt"), xbase::value(s(" ")));
    const xbase::value minutes_default = n_.default_value(s("jdayno"), xbase::value(decimal(0)));
    next_day_minutes = n_.default_st && minutes_default.is_numeric() ? minutes_default.number().to_int() : 0;
    QString desk_anumber;
    bool desk_row = false;
    {
        db::order_guard keep(&n_.c_number());
        if (n_.number(desk_shift::desk_row(desk))) {
            desk_row = true;
            desk_anumber = n_.c_number().text(s("anumber"));
        }
    }
    const QDateTime now = os::clock::now();
    if (desk_row && desk_shift::shift_expired(desk_anumber.left(10), now, next_day_minutes, cutoff))
        n_.check(s("jdayno"), xbase::value(s("N")));
    if (!bill && !cutoff.empty()) {
        bool early = false;
        for (long long rec : lines)
            if (j.go_record(rec)) {
                const xbase::date d = j.day(s("jben_date"));
                early = early || d.empty() || d <= cutoff;
            }
        if (early)
            n_.check(s("jben_date2"), xbase::value(s("N")));
    }
    if (n_.errorm.isEmpty())
        return std::nullopt;
    QString text = n_.errorm;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// The receipt counter (3 to 6) the head's transaction code names in its control text,
// 0 for the desk's own.
int journal_void::receipt_counter(const db::cursor& h)
{
    const QString atransact = h.text(s("atransact"));
    if (!atransact.trimmed().isEmpty() && n_.code(s("atransact"), xbase::value(atransact)))
        return atransact_control(n_.control()).receipt_counter();
    return 0;
}

// Whether a head without amount takes the desk's own number in a house that numbers its own:
// one with payments, or of a transaction past the bills.
bool journal_void::own_number(const db::cursor& h, const QString& transact)
{
    if (!h.number(s("amount")).is_zero())
        return false;
    bool payments = false;
    for (int k = 1; k <= 4; ++k)
        payments = payments || !h.number(QStringLiteral("jpamount%1").arg(k)).is_zero();
    return payments || transact > QStringLiteral("10");
}

// The void's first part in the booking's write: the storno number, the unpaid payment orders
// of an accounting head, the voided lines and head, an accounting block opened again and the
// settlements of open items given back. Empty when written, else the text row that refuses.
QString journal_void::void_head(storno_job& k, const desk_numbers& nb, const xbase::value& stamp_now)
{
    db::cursor& h = k.h;
    db::cursor& j = k.j;
    db::cursor& reser = k.reser;
    db::cursor& dta = k.dta;
    common::record_locks& locks = k.locks;
    const std::vector<long long>& lines = k.lines;
    const QString& desk = k.desk;
    const QString& org = k.org;
    const QString& hfirm = k.hfirm;
    const QString& ident = k.ident;
    const QString& journal_code = k.journal_code;
    const QString& voided_jposno = k.voided_jposno;
    const QString& voided_user = k.voided_user;
    const QString& jtext = k.jtext;
    const int jnumber = k.jnumber;
    const long long head_recno = k.head_recno;
    const long long reser_recno = k.reser_recno;
    const bool accounting = k.accounting;
    const decimal& jblockno = k.jblockno;
    const decimal& jinvno = k.jinvno;
    int& storno_jnumber = k.storno_jnumber;
    // The storno number: the reservation's next bill, else the negated number or the
    // first free one below 0.
    if (reser_recno) {
        reser.go_record(reser_recno);
        const decimal next = reser.number(s("jnumber")) + decimal(1);
        if (next > decimal(journal::jnumber_max))
            return s("msgbox15");
        reser.replace(s("jnumber"), next);
        storno_jnumber = int(next.to_int());
    } else {
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        const std::optional<int> n = free_storno_number(jnumber, [&](int k) {
            return h.seek_fields({org, hfirm, ident, decimal(k)}, db::seek_mode::exact);
        });
        if (!n)
            return s("msgbox15");
        storno_jnumber = *n;
    }

    // Payment orders of an accounting head that are not paid yet go.
    if (accounting) {
        db::order_guard keep(&dta);
        dta.set_order(s("jinvno"));
        std::vector<long long> orders;
        dta.scan_key({journal_code, voided_jposno, jinvno}, [&](db::cursor& c) {
            if (c.text(s("jrefno")).trimmed().isEmpty())
                orders.push_back(c.recno());
            return true;
        });
        for (long long rec : orders)
            if (dta.go_record(rec))
                dta.mark_deleted();
    }

    // The voided lines: kept as they were, then "9" without open amounts.
    voided_.clear();
    for (long long rec : lines)
        if (j.go_record(rec)) {
            storno_rows::values v = storno_rows::copy(j);
            const int eopen = j.field_index(s("eopen"));
            if (eopen >= 0)
                v[size_t(eopen)] = xbase::value(decimal(0));
            voided_.push_back(std::move(v));
            if (eopen >= 0)
                j.replace(s("eopen"), decimal(0));
            j.replace(s("jstate"), journal::state::voided.toString());
        }

    h.go_record(head_recno);
    h.replace(s("jstate"), journal::state::voided.toString());
    h.replace(s("jvposno"), desk);
    h.replace(s("jvinvno"), decimal(nb.receipt));
    h.replace(s("jvinv_date"), stamp_now);
    h.replace(s("user"), voided_user);
    h.replace(s("cdate"), stamp_now);

    // An accounting block closed by this head opens again.
    if (accounting && !jblockno.is_zero() && jinvno != jblockno) {
        db::order_guard keep(&h);
        h.set_order(s("jblockno"));
        if (h.seek_fields({journal_code, voided_jposno, jblockno}, db::seek_mode::exact) && h.text(s("jstate")) == journal::state::booked &&
            h.text(s("openstatus")) != u"O")
            h.replace(s("openstatus"), s("O"));
    }

    // Settlements of open items are given back.
    if (accounting && !jtext.isEmpty()) {
        const QStringList rows = QString(jtext).replace(s("\r\n"), s("\n")).split(u'\n');
        for (const QString& row : rows) {
            if (row.isEmpty())
                break;
            const std::optional<journal::settlement> st = journal::parse_settlement(row);
            if (!st)
                continue;
            long long line_rec = 0;
            std::vector<xbase::value> settled_head;  // the settled line's head, in the order of its tag ident
            {
                db::order_guard keep(&j);
                j.set_order(s("account"));
                if (!j.seek_fields({st->journal, decimal(st->journalno), st->account, decimal(st->journalpno)}, db::seek_mode::exact))
                    continue;
                line_rec = j.recno();
                settled_head = {j.get(s("org")), j.get(s("firm")), j.get(s("ident")), j.get(s("jnumber"))};
            }
            j.go_record(line_rec);
            const decimal eopen = j.number(s("eopen")) + st->amount;
            j.replace(s("eopen"), eopen);
            const bool still_settled = eopen != j.number(s("eamount"));
            db::order_guard keep(&h);
            h.set_order(s("ident"));
            if (!h.seek_fields(settled_head, db::seek_mode::exact) || !locks.take(h, h.recno()))
                return s("msgbox15");
            h.replace(s("jtext"), h.text(s("jtext")) + s("\r\n") + desk + u'/' + QString::number(nb.receipt) + s(": ") +
                                      amount_13_2(-st->amount));
            h.replace(s("cdate"), stamp_now);
            h.replace(s("eopenstatus"), still_settled ? s("N") : s(" "));
        }
    }
    return {};
}

// The storno itself: its head and lines under the booking's numbers, dated after the
// guest-ledger cut-off, and the reservation's open credit and advance payment following it.
void journal_void::write_storno(storno_job& k, const desk_numbers& nb, const xbase::value& stamp_now, const xbase::date& today)
{
    db::cursor& h = k.h;
    db::cursor& j = k.j;
    db::cursor& reser = k.reser;
    const QString& desk = k.desk;
    const QString& voided_jposno = k.voided_jposno;
    const QString& voided_jmatch = k.voided_jmatch;
    const QString& account_c = k.account_c;
    const QString& account_p = k.account_p;
    const QString& installation_currency = k.installation_currency;
    const long long reser_recno = k.reser_recno;
    const bool bill = k.bill;
    const bool signs = k.signs;
    const bool only_payments = k.only_payments;
    const decimal& jinvno = k.jinvno;
    const storno_rows::values& head_before = k.head_before;
    const xbase::datetime& voided_time = k.voided_time;
    const std::optional<QString>& process_data = k.process_data;
    const long long next_day_minutes = k.next_day_minutes;
    const xbase::date& cutoff = k.cutoff;
    int& storno_jnumber = k.storno_jnumber;
    long long& storno_recno = k.storno_recno;
    // The storno head.
    storno_rows::paste(h, head_before);
    storno_recno = h.recno();
    storno_rows::stamp(h, storno_jnumber, nb, desk, today);
    h.replace(s("message"), QString());
    h.replace(s("signature"), signs && !process_data ? old_receipt_signature() : QString());
    storno_rows::negate_head(h);
    {
        // the label as long as the field holds it
        const int width = h.def().field(h.field_index(s("jmatch"))).width;
        h.replace(s("jmatch"), (u'*' + QString::number(storno_jnumber) + u'/' + voided_jmatch.trimmed()).left(width));
    }
    h.replace(s("jvposno"), voided_jposno);
    h.replace(s("jvinvno"), jinvno);
    h.replace(s("jvinv_date"), voided_time);
    h.replace(s("user"), booking_.state().user.g_user);
    h.replace(s("cdate"), xbase::value(xbase::datetime()));
    h.replace(s("wdate"), stamp_now);
    // The guest-ledger cut-off: a bill's storno lines are dated after it.
    const xbase::date payday = [&] {
        const xbase::date shift = xbase::date::from_dtos(nb.jdayno.left(8));
        return next_day_minutes > 0 && !shift.empty() ? shift : today;
    }();
    const auto after_cutoff = [&](const xbase::date& d) { return cutoff.empty() || d > cutoff; };
    // The reservation's open credit and advance payment follow the storno.
    decimal creditopen, pinad;
    QString pinadc, creditc;
    if (reser_recno) {
        reser.go_record(reser_recno);
        creditopen = reser.number(s("creditopen"));
        pinad = reser.number(s("pinad"));
        pinadc = reser.text(s("pinadc"));
        creditc = reser.text(s("creditc"));
    }
    const QString head_currency = h.text(s("currency"));
    const auto convert = [&](const decimal& v, const QString& to) {
        if (xbase::rtrim(to).isEmpty() || h.padded(s("currency"), to) == head_currency)
            return v;
        return n_.exchangedouble(v, head_currency, installation_currency, to);
    };
    const xbase::value fields_now = stamp_now;
    for (const storno_rows::values& v : voided_) {
        storno_rows::paste(j, v);
        storno_rows::stamp(j, storno_jnumber, nb, desk, today);
        j.replace(s("journal"), h.text(s("journal")));
        const decimal before = j.number(s("amount"));
        storno_rows::negate_line(j);
        j.replace(s("user"), booking_.state().user.g_user);
        j.replace(s("cdate"), xbase::value(xbase::datetime()));
        j.replace(s("wdate"), fields_now);
        xbase::date b = j.day(s("jben_date"));
        if (b.empty())
            b = j.day(s("jinv_date"));
        xbase::date r = j.day(s("jreal_date"));
        if (bill) {
            r = b.empty() || after_cutoff(b) ? xbase::date() : b;
            if (!b.empty() && !after_cutoff(b))
                b = cutoff.add_days(1);
            const QString account = j.text(s("account_j"));
            if (j.text(s("jtype")) == journal::line_type::payment && account != account_c && account != account_p &&
                j.day(s("jben_date")) != payday)
                b = after_cutoff(payday) ? payday : cutoff.add_days(1);
        }
        j.replace(s("jben_date"), b);
        j.replace(s("jreal_date"), r);
        if (reser_recno && !k.typed_accounting && j.text(s("jtype")) == journal::line_type::payment) {
            const QString account = j.text(s("account_j"));
            if (!account_c.trimmed().isEmpty() && account == account_c)
                creditopen = creditopen - convert(before, creditc);
            else if (!account_p.trimmed().isEmpty() && account == account_p && only_payments) {
                if (pinad.is_zero() && pinadc.trimmed().isEmpty())
                    pinadc = head_currency;
                pinad = pinad - convert(-before, pinadc);
                if (pinad.is_zero())
                    pinadc = reser.padded(s("pinadc"), {});
            }
        }
    }
    if (reser_recno && k.typed_accounting && !k.lines.empty() && j.go_record(*std::max_element(k.lines.begin(), k.lines.end()))) {
        // An accounting head's moves taken back as its booking made them: its last line
        // is account 2, whose counter account is account 1 as entered.
        const reservation_move m =
            reservation_moves(k.direction, j.text(s("account_c")), j.text(s("account_j")), account_c, account_p);
        const decimal A = k.direction == u'C' ? k.head_before_payment : -k.head_before_payment;
        creditopen = creditopen - decimal(m.credit) * convert(A, creditc);
        if (m.prepaid) {
            if (pinad.is_zero() && pinadc.trimmed().isEmpty())
                pinadc = head_currency;
            pinad = pinad - decimal(m.prepaid) * convert(A, pinadc);
            if (pinad.is_zero())
                pinadc = reser.padded(s("pinadc"), {});
        }
    }
    if (reser_recno) {
        reser.go_record(reser_recno);
        reser.replace(s("creditopen"), creditopen);
        reser.replace(s("pinad"), pinad);
        reser.replace(s("pinadc"), pinadc);
    }
}

// A booking of the void that did not go through: the outcome says why. When the terminal
// has reversed the payment, the void is not stored; the reversal is kept, pending on the
// voided head, so that voiding it again finishes the storno.
void journal_void::booking_failed(void_outcome& out, const desk_outcome& booked, card_reversal& card,
                                  const QString& card_problem)
{
    voided_.clear();
    const QString& why = booked.why();
    // the booking's own rows are told; a refusal of the terminal goes to the error window
    const bool told = why == u"msgbox15" || why == u"msgbox29" || why == u"msgbox1105" ||
                      (why != u"terminal" && out.errors.isEmpty());
    out.told = told ? booked.told : framework::outcome();
    // the row told with another reason whose mark takes `value` (the store's error kept)
    const auto retold = [&](const QString& row, const QString& value, const char* reason) {
        const db::error* e = out.told.store_error();
        out.told = (e ? framework::outcome::store_failure(*e, row) : framework::outcome::refusal(row)).with(value).because(s(reason));
    };
    if (told && !card_problem.isEmpty())
        retold(why, card_problem, "msgbox1524");   // the terminal's log row refused the booking
    QString problem;
    if (card.keep(problem)) {
        out.reversal_kept = true;
    } else if (!problem.isEmpty()) {
        if (!out.told.ok())
            qWarning().noquote() << "void:" << out.told.detail();
        retold(out.told.ok() ? s("msgbox15") : out.told.row(), problem, "msgbox1525");
    }
}

QString journal_void::row_message(const QString& row, const QStringList& values)
{
    QString text = row;
    if (n_.readlabel(s("FC"), row))
        if (const std::optional<xbase::value> m = n_.found_label("errorm"); m && m->is_text())
            text = xbase::rtrim(m->text());
    return framework::outcome::refusal(row, values).filled(text);
}

// The German device's clock set; false, with the device's error, when it refuses.
bool journal_void::device_clock_set(fiscal_de& device, const QString& device_config, const QString& desk, void_outcome& out)
{
    QString text;
    const bool ok = device_time ? device_time(device_config, text) : device.set_time(device_config, text, desk);
    if (!ok)
        out.errors << row_message(s("msgbox1526"), {text});
    return ok;
}

void_outcome journal_void::run(const QString& desk_in, long long head_recno)
{
    void_outcome out;
    const QString desk = desk_in.trimmed();
    db::cursor& h = table("s_jhead", nullptr);
    db::cursor& j = table("s_journal", nullptr);
    db::cursor& firm = table("s_firm", nullptr);
    db::cursor& reser = table("s_reser", nullptr);
    db::cursor& dta = table("s_dta", nullptr);
    voided_.clear();
    const auto refuse = [&](const char* row) {
        out.told = framework::outcome::refusal(s(row));
        return out;
    };
    if (head_recno <= 0 || !h.go_record(head_recno))
        return refuse("msgbox41");

    // The head's own house gives the fiscal mode, the numbering and the accounts.
    const QString org = h.text(s("org")), hfirm = h.text(s("firm"));
    const head_house house = house_of(firm, framework::house_key(org, hfirm).key());
    const QString &sigcreate = house.sigcreate, &account_c = house.account_c, &account_p = house.account_p;
    const bool own_numbering_house = house.own_numbering;
    const bool german = sigcreate == u"6";

    const QString transact = h.text(s("transact"));
    const bool bill = transact == journal::transact::reservation_bill || transact == journal::transact::cash_sale;
    if (bill && !sigcreate.isEmpty() && !german)
        return refuse("msgbox41");  // such receipts are voided on the billing page

    common::record_locks locks;
    if (!locks.take(h, head_recno)) {
        out.told = framework::outcome::refusal(s("msgbox15")).because(s("msgbox1522"));
        return out;
    }
    h.go_record(head_recno);
    h.refresh_row();
    const bool accounting = transact == journal::transact::accounting;
    if (const char* refused = head_refusal(h, transact, accounting, booking_.state().inst.g_currency))
        return refuse(refused);
    const decimal jblockno = h.number(s("jblockno")), jinvno = h.number(s("jinvno"));
    const QString ident = h.text(s("ident"));
    const int jnumber = int(h.number(s("jnumber")).to_int());
    const long long reser_recno = record_of(reser, framework::house_key(org, hfirm).key() + ident);
    if (transact == journal::transact::reservation_bill && reser_recno)
        return refuse("msgbox40");
    if (ask && !ask(s("msgbox131"))) {
        out.cancelled = true;
        return out;
    }

    // --- validation: the installation's own rules, collected and shown together
    const std::vector<long long> lines = storno_rows::lines_of(s_, h);
    xbase::date cutoff;
    long long next_day_minutes = 0;
    if (const std::optional<QString> broken = check_rules(desk, j, lines, bill, cutoff, next_day_minutes)) {
        out.errors << *broken;
        return out;
    }

    // --- the German signature device of the desk
    fiscal_de device(n_, booking_.state());
    const bool excluded = german && device.excluded(desk);
    const QString device_config = german ? device.config_of(desk) : QString();
    const bool signs = german && !excluded;
    if (signs && device_config.isEmpty()) {
        out.errors << fiscal_de::not_configured();
        return out;
    }

    // --- the card payment: the terminal of the desk, or a reversal kept from an earlier try
    const QString journal_code = h.text(s("journal"));
    card_reversal card(s_, n_, card_reversal::driver_choice::first, booking_.state());
    card.host = card_host;
    card.pause = pause;
    if (const QString refused = card.find(
            {org, hfirm, ident, jnumber, journal_code, h.number(s("journalno")), h.number(s("journalpno")), h.text(s("currency"))}, desk);
        !refused.isEmpty()) {
        out.errors << refused;
        return out;
    }

    // --- the receipt counter
    const int counter = receipt_counter(h);
    const bool own = counter == 0 && own_numbering_house && own_number(h, transact);

    // --- the counter-signature
    std::optional<QString> process_data;
    if (signs)
        process_data = storno_process_data(h.text(s("signature")));
    std::unique_ptr<fiscal_de_signer> own_signer;
    desk_signer* const caller_signer = booking_.signer();
    if (signs && process_data && !caller_signer) {
        own_signer = std::make_unique<fiscal_de_signer>(n_, booking_.state());
        booking_.set_signer(own_signer.get());
    }
    struct signer_back {
        desk_booking& b;
        desk_signer* was;
        ~signer_back() { b.set_signer(was); }
    } put_back{booking_, caller_signer};

    // --- what the head holds before the void
    const storno_rows::values head_before = storno_rows::copy(h);
    const QString voided_jmatch = h.text(s("jmatch"));
    const QString voided_jposno = h.text(s("jposno"));
    const xbase::datetime voided_time = !h.stamp(s("wdate")).empty() ? h.stamp(s("wdate")) : h.stamp(s("jinv_date"));
    const QString voided_user = h.text(s("user"));
    const QString jtext = h.text(s("jtext"));
    const bool only_payments = payments_only(j, lines);
    const decimal head_before_payment = h.number(s("jpamount1"));
    const bool typed_accounting = accounting && !h.text(s("atransact")).trimmed().isEmpty();
    const QChar direction = accounting_direction(n_, h, typed_accounting);
    const QString installation_currency = booking_.state().inst.g_currency;

    if (accounting && !jtext.isEmpty() && !lock_settled_heads(h, j, jtext, locks)) {
        out.told = framework::outcome::refusal(s("msgbox15")).because(s("msgbox1523"));
        return out;
    }

    desk_event e;
    e.desk = desk;
    e.transact = transact;
    e.own_number = own;
    e.receipt_counter = counter;
    e.on_closed = booking_.state().inst.g_aopenpos == u"Y" ? desk_event::closed_desk::reopen : desk_event::closed_desk::refuse;
    e.needs_journal = true;
    e.journal_wait_ms = 30000;
    e.reservation = reser_recno ? &reser : nullptr;
    e.reservation_recno = reser_recno;
    if (signs && process_data) {
        e.process_type = s("Kassenbeleg-V1");
        e.process_data = *process_data;
    }
    e.tables = {&h, &j, &reser, &dta};
    storno_job job{h, j, reser, dta, locks, lines, desk, org, hfirm, ident, journal_code, voided_jposno, voided_user,
                   voided_jmatch, jtext, account_c, account_p, installation_currency, jnumber, head_recno, reser_recno,
                   accounting, bill, signs, only_payments, jblockno, jinvno, head_before, voided_time, process_data,
                   next_day_minutes, cutoff, 0, 0, typed_accounting, head_before_payment, direction};

    e.write = [&](const desk_numbers& nb) -> QString {
        const xbase::value stamp_now = os::clock::now_value();
        const xbase::date today = os::clock::today();
        if (QString refused = void_head(job, nb, stamp_now); !refused.isEmpty())
            return refused;
        write_storno(job, nb, stamp_now, today);
        // The storno head stays current: the booking's signature goes there.
        h.go_record(job.storno_recno);
        return {};
    };

    // The terminal's reversal: the last step before the commit, done once even when the
    // write is tried again.
    QString card_problem;   // the terminal's log row that could not be stored
    e.last = [&](const desk_numbers& nb) -> QString {
        QString error;
        const QString why = card.step(nb, journal_code, job.storno_jnumber, error, card_problem);
        if (!error.isEmpty())
            out.errors << error;
        return why;
    };

    // A German desk's device has its clock set before a terminal reverses, and before the
    // booking signs: a device that refuses stops the void before anything is signed.
    if (card.reverses() && signs && devices::card_driver_present(card.driver()) && !device_clock_set(device, device_config, desk, out)) {
        h.go_record(head_recno);
        return out;
    }
    const desk_outcome booked = booking_.book(e);
    if (!booked) {
        h.go_record(head_recno);
        booking_failed(out, booked, card, card_problem);
        return out;
    }
    out.ok = true;
    out.numbers = booked.numbers;
    out.storno_jnumber = job.storno_jnumber;
    // The storno head under its stored record number, current in the caller's order.
    {
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        if (h.seek_fields({org, hfirm, ident, decimal(job.storno_jnumber)}, db::seek_mode::exact))
            out.storno_recno = h.recno();
    }
    if (out.storno_recno)
        h.go_record(out.storno_recno);
    return out;
}

}  // namespace engines::money
