/*
 * Books one accounting entry at a desk: it checks the typed values, puts questions to the clerk,
 * then writes the head, its journal lines and, where asked for, a payment order. Control runs from
 * book() through run_checks() and questions() to post(), and what the checks look up travels along
 * in a found record. post() locks the heads it will change and compares the open amounts before
 * desk_booking calls posting::write(), which may run more than once. Cursors are shared by table
 * name, so each step repositions them before reading. A letter is queued only after the booking
 * has succeeded.
 */
#include "engines/accounting/accounting_booking.h"

#include <algorithm>
#include <exception>

#include "engines/accounting/payment_orders.h"
#include "engines/common/record_locks.h"
#include "engines/common/row_fields.h"
#include "engines/correspondence/f_spool.h"
#include "engines/money/account_balances.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/journal_codes.h"
#include "engines/money/journal_void.h"
#include "engines/reservation/f_hq.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;
// The rule check takes its verdicts as text, so a boolean becomes Y or N before it is handed over.
QString yn(bool v) { return v ? s("Y") : s("N"); }
QString key8(const QString& account) { return money::account_control::key(account); }
const QString split_code = s("*SPLIT");
// Both sides go through key8, so the marker is compared in the same form that is used to look
// accounts up.
bool is_split(const QString& account) { return key8(account) == key8(split_code); }

}  // namespace

// --- inputs and pages --------------------------------------------------------------------

accounting_inputs accounting_inputs::of_type(const money::atransact_control& t)
{
    // Translates the booking type's input switches into named flags. Later code tests these flags
    // and skips the check of an input that is closed.
    accounting_inputs in;
    in.jben_date = t.opens(money::atransact_control::inp1);
    in.jinvno = t.opens(money::atransact_control::inp2);
    in.account1 = t.opens(money::atransact_control::inp3);
    in.amount = t.opens_amount();
    in.currency = t.opens(money::atransact_control::inp5);
    in.account2 = t.opens(money::atransact_control::inp6);
    in.reg = t.opens_reg();
    in.jbtext = t.opens(money::atransact_control::inp9);
    in.suppli = t.opens(money::atransact_control::inp10);
    in.project = t.opens(money::atransact_control::inp11);
    in.article_mode = t.article_mode();
    // A blank mode means that no article is asked for. The letter itself is kept as well, because
    // run_checks() treats C and P differently from the others.
    in.article = in.article_mode != u' ';
    in.vat = t.calculates_vat();
    return in;
}

void accounting_inputs::apply_account2(const money::account_control& a, bool found)
{
    // These three inputs depend on the second account, not on the type, so they are set apart from
    // of_type(). An account that was not found closes all three, and the due days and the
    // automatic payment open and close together.
    jrefno = found && a.opens_payment_reference();
    duedays = autopay = found && a.opens_payment_terms();
}

accounting_page choose_page(const QString& account1, const money::account_control* c1, const money::atransact_control& type)
{
    // A null c1 stands for no first account to go by, so the type alone decides. This test must
    // come first because c1 is dereferenced further down.
    if (!c1)
        return type.receivables() ? accounting_page::receivables : accounting_page::plain;
    // The order decides where several cases apply: the split marker wins over open items, and open
    // items win over receivables. An open-item account with a receivables type therefore gets the
    // open-items page.
    if (is_split(account1))
        return accounting_page::split;
    if (c1->open_items())
        return accounting_page::open_items;
    if (type.receivables())
        return accounting_page::receivables;
    return accounting_page::plain;
}

// --- rules ---------------------------------------------------------------------------

int accounting_booking::first_side_sign(QChar direction, bool payment)
{
    // Direction and kind of account together give the sign: C with a payment account gives -1, C
    // with another account 1, D with a payment account 1, D with another account -1. A direction
    // other than C counts like D.
    const bool credit = direction == u'C';
    return (credit && payment) || (!credit && !payment) ? -1 : 1;
}

decimal accounting_booking::contained_tax(const decimal& gross, const decimal& rate)
{
    // A zero rate has no tax in it, and the calculation below is not needed.
    if (rate.is_zero())
        return decimal();
    // The tax is taken out of a gross amount, not added to it: 119 at a rate of 19 gives 119 / 119
    // * 19 = 19.00. The sign follows the gross amount, so -119 gives -19.00.
    return (gross / (decimal(100) + rate) * rate).round(2);
}

// Forwards to the writer of payment orders, so that a text shown elsewhere is cut by the same rule
// as the one in the order.
QString accounting_booking::cut_text(const QString& jbtext) { return payment_orders::cut_text(jbtext); }

QString accounting_booking::compact(const QString& bank_field) { return payment_orders::compact(bank_field); }

// --- the booking -----------------------------------------------------------------------

struct accounting_booking::found {
    // The three accounts are held in key8 form and can be compared directly with key8 of a typed
    // account. orgc and firmc are kept as stored and choose the guest file in queue_letter().
    QString org, firm, account_ca, account_c, account_p, sigcreate, orgc, firmc;
    bool own_numbering = false;
    money::atransact_control type;
    // The flags say whether the account was found. Without the flag, c1 or c2 is still the default
    // object and describes no account.
    bool account1 = false, account2 = false;
    money::account_control c1, c2;
    QString journal;            // the form's journal code
    // Record numbers use 0 for "no row". A registration number can pass the checks and still leave
    // this at 0, and then no reservation is touched.
    long long reser_recno = 0;
    long long suppli_recno = 0;
    QString suppli;             // the supplier's number as stored
    long long paid_recno = 0;   // the open receipt paid by number
    // First three characters of the project's control text, set only when the entry also has a
    // reservation. Blank means that no letter is queued.
    QString letter;
    accounting_split::result split;
};

// The rate source is built on the same session, code tables and state as the booking, so these
// must outlive this object.
accounting_booking::accounting_booking(db::session& s, nelv& n, money::desk_booking& booking)
    : s_(s), n_(n), booking_(booking), rates_(std::make_unique<f_hq>(s, &n, booking.state()))
{
}

// Defined here, where f_hq is a complete type, as the deletion through its unique_ptr requires.
accounting_booking::~accounting_booking() = default;

db::cursor& accounting_area(db::session& ss, const char* table, const char* order)
{
    // The cursor gets an alias of its own, for example acc_s_suppli for s_suppli. Other users of
    // the session who open the table under its plain name keep their own position and order.
    const QString alias = s("acc_") + s(table);
    db::cursor* c = ss.find(alias);
    if (!c)
        c = &ss.open(s(table), alias);
    // A null order leaves the cursor's current order alone. Since a second call returns the same
    // cursor, asking for another order here also changes it for code that already holds a
    // reference.
    if (order)
        c->set_order(s(order));
    return *c;
}

db::cursor& accounting_booking::table(const char* name, const char* order) { return accounting_area(s_, name, order); }

decimal accounting_booking::rate(const accounting_entry& e, const QString& vat)
{
    // A blank code means no tax, so the rate is zero without a lookup.
    if (vat.trimmed().isEmpty())
        return decimal();
    // The rate is the one valid on the benefit date, or today's when no date was typed. The code
    // is padded to the width of the journal's field before the lookup.
    const xbase::date day = e.jben_date.empty() ? os::clock::today() : e.jben_date;
    return rates_->getjtax(day, s_.padded(s("s_journal"), s("vat"), vat));
}

accounting_split::result accounting_booking::split_totals(const accounting_entry& e, int reference)
{
    // Collects the rows of the split page with their net and discount settings and leaves the
    // arithmetic to accounting_split, whose totals are both checked in run_checks() and posted by
    // write().
    accounting_split::input in;
    for (int k = 0; k < accounting_split::rows; ++k) {
        in.amount[size_t(k)] = e.split_amount[size_t(k)];
        // the page's rate: the code's own row, not the rate of the benefit date the tax takes
        in.rate[size_t(k)] = accounting_split::page_rate(n_, e.split_vat[size_t(k)]);
    }
    in.net = e.net;
    in.discount = e.discount;
    in.header = e.amount;
    in.reference = reference;
    return accounting_split::compute(in);
}

accounting_outcome accounting_booking::book(const accounting_entry& e)
{
    // The three steps share this outcome. The first two return early with their errors or the
    // cancel mark in it, and post() takes it over by move.
    accounting_outcome out;
    try {
        found f;
        if (!run_checks(e, f, out))
            return out;
        if (!questions(e, f, out))
            return out;
        return post(e, f, std::move(out));
    } catch (const std::exception& err) {
        // An unexpected failure ends this booking, never the program: logged and reported.
        const db::error* dberr = dynamic_cast<const db::error*>(&err);
        // A database error carries its cause in its own type, other exceptions only have what().
        // The log gets this detailed text, while the caller gets a store failure or a plain
        // refusal with the message msgbox15.
        const QString text = dberr ? dberr->cause() : QString::fromLocal8Bit(err.what());
        framework::append_error_record(framework::interactive_log_file(),
                                       {0, text, QString(), s("accounting_booking::book"), 0});
        // A fresh outcome is returned, so nothing that was half filled in before the exception
        // reaches the caller.
        accounting_outcome failed;
        failed.failure = dberr ? framework::outcome::store_failure(*dberr, s("msgbox15"))
                               : framework::outcome::refusal(s("msgbox15"));
        return failed;
    }
}

bool accounting_booking::run_checks(const accounting_entry& e, found& f, accounting_outcome& out)
{
    // Collects findings instead of stopping at the first one, so the clerk sees them together. The
    // lookups done on the way are stored in f, and later steps rely on them without repeating the
    // search.
    const auto& owner = n_.owner();
    db::cursor& firm = table("s_firm", "lkey");
    if (!firm.seek(framework::house_key(owner.corg, owner.cfirm).key(), db::seek_mode::exact))
        return false;
    f.org = owner.corg;
    f.firm = owner.cfirm;
    f.account_ca = key8(firm.text(s("account_ca")));
    f.account_c = key8(firm.text(s("account_c")));
    f.account_p = key8(firm.text(s("account_p")));
    f.sigcreate = firm.text(s("sigcreate")).trimmed();
    f.own_numbering = firm.text(s("invno_st")) == u"Y";
    f.orgc = firm.text(s("orgc"));
    f.firmc = firm.text(s("firmc"));

    const QString type = s_.padded(s("s_jhead"), s("atransact"), e.atransact);
    // n_.control() refers to the code looked up last, so it has to be read before the next
    // n_.code(). A type that is not found leaves f.type at its default.
    if (!type.trimmed().isEmpty() && n_.code(s("atransact"), value(type)))
        f.type = money::atransact_control(n_.control());
    if (!e.account1.trimmed().isEmpty() && n_.code(s("account"), value(key8(e.account1)))) {
        f.account1 = true;
        f.c1 = money::account_control(n_.control());
    }
    if (!e.account2.trimmed().isEmpty() && n_.code(s("account"), value(key8(e.account2)))) {
        f.account2 = true;
        f.c2 = money::account_control(n_.control());
    }
    // The journal code is part of the key under which a receipt to be paid is searched below.
    f.journal = money::account_balances::current_journal(n_).journal;
    const QChar direction = f.type.direction();
    const bool split = is_split(e.account1);

    // a message of the form's text rows
    const auto said = [this](const char* row) {
        // Falls back to the row's own name when the label is absent or is not text, so a finding
        // is not left without words.
        if (!n_.readlabel(s("FC"), s(row)))
            return s(row);
        const std::optional<value> m = n_.found_label("errorm");
        return m && m->is_text() ? m->text().trimmed() : s(row);
    };
    // The end of this method decides by n_.errorm, so messages left over from an earlier check
    // must go first.
    n_.clear_errors();
    // This message is assigned straight to errorm, which is why it must follow clear_errors(). The
    // test at the end then refuses the booking on it.
    if (f.sigcreate == u"6" && !money::fiscal_de(n_, booking_.state()).excluded(e.desk))
        n_.errorm = s("Kasse mit TSE kann nicht für Buchhaltung verwendet werden!\r\n");

    const auto verdict = [&](const char* key, bool ok) { n_.check(s(key), value(yn(ok))); };
    // For rules whose good case needs no report: it is called only when the refusal is certain.
    const auto refused = [&](const char* key) { n_.check(s(key), value(s("N"))); };
    // A verdict the house's rules leave unworded (no rule for its key) still refuses, in the
    // form's own words: a booking never goes to an account, supplier or order it cannot have.
    const auto verdict_told = [&](const char* key, bool ok, const char* field, const char* row) {
        // A true return although N was passed means that no rule refused the value. Only then is
        // the form's own text added, so a refusal that a rule has worded is not reported twice.
        if (n_.check(s(key), value(yn(ok))) && !ok)
            n_.add_finding(s(field), said(row));
    };

    n_.check(s("posd"), value(s_.padded(s("s_jhead"), s("jposno"), e.desk)));                                        // 1
    if (e.open.atransact)
        n_.check(s("atransact"), value(type));                                                 // 2
    if (e.open.jben_date) {
        n_.check(s("jben_date"), value(e.jben_date));                                          // 3
        // The lookup of the ledger row may change the order of the shared number cursor; the guard
        // restores it afterwards.
        db::order_guard keep(&n_.c_number());
        if (n_.number(money::desk_shift::ledger_row())) {
            const QString t = n_.c_number().text(s("anumber")).left(8);
            // The first eight characters hold the cutoff as year, month and day. A blank text
            // means no cutoff. The benefit date must lie after it: the cutoff day itself is
            // refused, the next day passes.
            const xbase::date cutoff = t.trimmed().isEmpty() ? xbase::date() : xbase::date::from_dtos(t);
            if (!cutoff.empty() && e.jben_date <= cutoff)
                refused("jben_date2");                                                         // 4
        }
    }
    if (e.open.jinvno) {
        n_.check(s("jinvno"), value(e.jinvno));                                                // 5
        // Zero means that no receipt is being paid. Another number must lead to a payable receipt
        // of this journal and desk, or jinvno2 refuses it.
        if (!e.jinvno.is_zero()) {
            db::cursor& h = table("s_jhead", "jblockno");
            bool payable = false;
            if (h.seek_fields({f.journal, e.desk, e.jinvno}, db::seek_mode::exact)) {
                const decimal p1 = h.number(s("jpamount1"));
                // The receipt must be open, booked and of the opposite direction. head() stores 50
                // as jpamount1 50 for C and -50 for D, so a C receipt can be paid by a D booking
                // but not by another C.
                payable = h.text(s("openstatus")) == u"O" && h.text(s("jstate")) == money::journal::state::booked &&
                          !(direction == u'C' && p1 > decimal()) && !(direction == u'D' && p1 < decimal());
                if (payable)
                    f.paid_recno = h.recno();
            }
            if (!payable)
                refused("jinvno2");                                                            // 6
        }
    }
    n_.check(s("account1"), value(xbase::padr(e.account1, money::account_control::width)));                                // 7
    if (e.open.account1)
        verdict_told("account1v", f.account1 && f.c1.first_with(type), "account1", "msgbox60");  // 8
    n_.check(s("amount"), value(e.amount));                                                    // 9
    n_.check(s("currency"), value(s_.padded(s("s_jhead"), s("currency"), e.currency)));                                // 10
    // A split entry has a VAT code per row, so the header's code is not checked then.
    if (e.open.vat && !split)
        n_.check(s("vat"), value(s_.padded(s("s_journal"), s("vat"), e.vat)));                                      // 11
    n_.check(s("account2"), value(xbase::padr(e.account2, money::account_control::width)));                                // 12
    if (e.open.account2)
        verdict_told("account2v", f.account2 && f.c2.counter_with(type), "account2", "msgbox60");  // 13
    if (e.open.jrefno)
        n_.check(s("jrefno"), value(e.jrefno));                                                // 14
    if (e.open.reg) {
        n_.check(s("reg"), value(e.reg));                                                      // 15
        db::cursor& r = table("s_reser", "reg");
        // Padding to the field's width matters twice: for the exact search and for the comparison
        // with the right-aligned form further down.
        const QString reg = r.padded(s("reg"), e.reg);
        bool ok = false;
        if (!reg.trimmed().isEmpty() && r.seek_fields({f.org, f.firm, reg}, db::seek_mode::exact)) {
            f.reser_recno = r.recno();
            // The ceiling keeps bill numbers in reserve, since reservation() takes the stored
            // number plus one. The record number is already kept when this fails, but the refusal
            // stops the entry before it is used.
            ok = r.number(s("jnumber")) <= decimal(9980);
        } else {
            // a number of the house's own range without a reservation, written right-aligned
            const QString t = reg.trimmed();
            bool digits = !t.isEmpty();
            // Outer blanks were trimmed, so a blank inside, as in "1 2", fails here like a letter
            // does.
            for (QChar c : t)
                digits = digits && c.isDigit();
            // The digits must sit at the right end of the field, so a left-aligned 42 in a wider
            // field is refused. Accepted are 1 to 2999; 0 and 3000 are not.
            ok = digits && r.right_aligned(s("reg"), t) == reg && t.toLongLong() >= 1 && t.toLongLong() <= 2999;
        }
        verdict("regv", ok);                                                                   // 16
    }
    db::cursor& sup = table("s_suppli", "lkey");
    // a supplier as typed, else right-aligned as the counter writes its numbers
    if (!e.suppli.trimmed().isEmpty() && (sup.seek_fields({f.org, f.firm, e.suppli}, db::seek_mode::exact) ||
                                          sup.seek_fields({f.org, f.firm, sup.right_aligned(s("suppli"), e.suppli)}, db::seek_mode::exact))) {
        // The search runs even when the supplier input is closed. The number is kept as stored,
        // and the head uses that form in place of the typed one.
        f.suppli_recno = sup.recno();
        f.suppli = sup.text(s("suppli"));
    }
    if (e.open.suppli) {
        // a number typed must be one of this house's suppliers; a blank one is the rule's to judge
        if (e.suppli.trimmed().isEmpty())
            verdict("suppli", false);                                                          // 17
        else
            verdict_told("suppli", f.suppli_recno != 0, "suppli", "msgbox58");
    }
    if (e.open.project) {
        n_.check(s("project"), value(e.project));                                              // 18
        // Needs f.reser_recno and therefore has to run after the registration check. The control
        // text read here belongs to the project just looked up.
        if (f.reser_recno && !e.project.trimmed().isEmpty() && n_.code(s("project"), value(e.project)))
            f.letter = n_.control().left(3);
    }
    if (e.open.article) {
        // In mode C the typed value is searched in the ptype order, otherwise in the lkey order.
        db::cursor& a = table("s_article", e.open.article_mode == u'C' ? "ptype" : "lkey");
        const bool there = !e.article.trimmed().isEmpty() &&
                           a.seek_fields({f.org, f.firm, e.article}, db::seek_mode::exact);
        // Outside mode C the article must exist, must not be marked st_payment or disable, and in
        // mode P also needs st_incl. In mode C it is the reverse for st_payment: it must be
        // marked, belong to the account in account_ca and have a ptype other than 4. Testing
        // "there" first keeps a failed search from judging whichever row the cursor stands on.
        if (e.open.article_mode != u'C')
            verdict("article", there && a.text(s("st_payment")) != u"Y" && a.text(s("disable")) != u"Y" &&
                                   (e.open.article_mode != u'P' || a.text(s("st_incl")) == u"Y"));  // 19
        else
            verdict("ptype", there && a.text(s("st_payment")) == u"Y" && a.text(s("disable")) != u"Y" &&
                                 key8(a.text(s("account_j"))) == f.account_ca && a.text(s("ptype")) != u"4");  // 20
    }
    if (e.open.jbtext)
        n_.check(s("jbtext"), value(e.jbtext));                                                // 21
    if (e.open.duedays)
        n_.check(s("duedays"), value(decimal(e.duedays)));                                     // 22
    if (e.open.autopay) {
        n_.check(s("autopay"), value(s_.padded(s("s_jhead"), s("autopay"), e.autopay)));                              // 23
        if (e.autopay == u"Y") {
            bool bank = false;
            // Goes back to the supplier's row by its number, so the test does not depend on where
            // the shared cursor was left.
            if (f.suppli_recno && sup.go_record(f.suppli_recno)) {
                const bool name = !sup.text(s("name1")).trimmed().isEmpty();
                const bool classic = !sup.text(s("bankcode")).trimmed().isEmpty() && !sup.text(s("account")).trimmed().isEmpty();
                // A transfer needs a name and one complete form of bank details: bank code
                // together with account, or an IBAN alone. A bank code without an account does not
                // count.
                bank = name && (classic || !sup.text(s("iban")).trimmed().isEmpty());
            }
            verdict("autopay2", bank);                                                         // 24
            // the order is written in the booking, or the booking says why it cannot be: a
            // number that is no supplier of the house is refused above, no supplier here (a
            // negative amount, a credit note, books without an order)
            if (e.suppli.trimmed().isEmpty())
                n_.add_finding(s("autopay"), said("msgbox59"));
        }
    }
    if (split) {
        // The totals are stored in f, so the rows written later are the same ones that are checked
        // here.
        f.split = split_totals(e);
        for (int k = 0; k < accounting_split::rows; ++k) {
            // Rows count from 0 but their rule keys from 1: the first row uses account11,
            // account11v and amount1, or amount1m when its account is blank.
            const QString n = QString::number(k + 1);
            const QString account = e.split_account[size_t(k)];
            const decimal total = f.split.total[size_t(k)];
            if (!account.trimmed().isEmpty()) {
                n_.check(s("account1") + n, value(xbase::padr(account, money::account_control::width)));                  // 25
                const bool listed = n_.code(s("account"), value(key8(account))) &&
                                    money::account_control(n_.control()).first_with(type);
                n_.check(s("account1") + n + u'v', value(yn(listed)));                         // 26
                n_.check(s("amount") + n, value(total));                                       // 27
            } else {
                // A row without an account still has its total checked, under a key of its own, so
                // that an amount without an account can be refused.
                n_.check(s("amount") + n + u'm', value(total));                                // 28
            }
        }
        // The rows must add up to the header exactly, with no tolerance: 60 and 40 fit an amount
        // of 100, 60 and 39.99 do not.
        verdict("total", f.split.sum == e.amount);                                             // 29
    }
    if (e.open_items_page) {
        decimal sum;
        for (const auto& r : e.settle)
            sum += r.amount;
        // The settled amounts are in the house currency, so the typed amount is converted before
        // the two are compared.
        const decimal house = n_.exchange(e.amount, s_.padded(s("s_jhead"), s("currency"), e.currency), booking_.state().inst.g_currency);
        verdict("total2", sum == house);                                                       // 30
    }

    // An empty message text is the single sign of success. Otherwise the trailing line breaks are
    // cut, and the fields and page in question go along so that the form can lead the clerk there.
    if (!n_.errorm.isEmpty()) {
        out.errors = n_.errorm;
        while (out.errors.endsWith(u'\n') || out.errors.endsWith(u'\r'))
            out.errors.chop(1);
        out.error_fields = n_.errorf;
        out.error_page = n_.errorp;
        return false;
    }
    return true;
}

bool accounting_booking::questions(const accounting_entry& e, const found& f, accounting_outcome& out)
{
    // The questions concern the reservation's balances and status, so an entry without one has
    // nothing to ask.
    if (!f.reser_recno)
        return true;
    // The check left the cursor somewhere in this table; the row is fetched again by its number
    // before its balances are read.
    db::cursor& r = table("s_reser", "reg");
    r.go_record(f.reser_recno);
    const QChar d = f.type.direction();
    const QString a1 = key8(e.account1), a2 = key8(e.account2);
    // The same movement can be typed two ways: an account on the first side with C equals that
    // account on the second side with D. Each flag therefore tests both.
    const bool p_received = (a1 == f.account_p && d == u'C') || (a2 == f.account_p && d == u'D');
    const bool p_paid_back = (a1 == f.account_p && d == u'D') || (a2 == f.account_p && d == u'C');
    const bool credit_paid = (a1 == f.account_c && d == u'C') || (a2 == f.account_c && d == u'D');
    const auto asked = [&](const char* row, const QString& extra = {}) {
        // Without an ask callback the booking goes on as if the clerk had agreed. A "no" marks the
        // outcome as cancelled, which is different from a refusal with errors.
        if (ask && !ask(s(row), extra)) {
            out.cancelled = true;
            return false;
        }
        return true;
    };
    // At most one of these balance questions is put, in this order: money received while a credit
    // is open, money paid back while nothing is prepaid, credit paid while none is open.
    if (p_received) {
        if (!r.number(s("creditopen")).is_zero() && !asked("msgbox34"))
            return false;
    } else if (p_paid_back) {
        if (r.number(s("pinad")).is_zero() && !asked("msgbox36"))
            return false;
    } else if (credit_paid) {
        if (r.number(s("creditopen")).is_zero() && !asked("msgbox35"))
            return false;
    }
    // A status code that begins with 2 passes silently. For others the clerk is asked, with the
    // code's description added to the question.
    const QString regcode = r.text(s("regcode"));
    if (!regcode.startsWith(u'2') && !asked("msgbox55", n_.code_descript(s("regcode"), value(regcode)).trimmed()))
        return false;
    return true;
}

struct accounting_booking::settling {
    // Record numbers of the journal line and of its head. The amount is as typed, without the sign
    // that settle_items() gives it.
    long long line, head;
    decimal amount;
};

// Step 1: the heads first, the open items' heads and the receipt to pay, in record order so
// that two bookings settling the same heads take them alike; then the open amounts the clerk
// saw, read again under the locks.
bool accounting_booking::take_heads(const accounting_entry& e, const found& f, common::record_locks& locks, std::vector<settling>& settle,
                                    accounting_outcome& out)
{
    const bool debit = f.type.direction() == u'D';
    db::cursor& h = table("s_jhead", "ident");
    db::cursor& j = table("s_journal", "account");
    const auto head_of_line = [&]() -> long long {
        // The search needs the ident order. The guard gives the cursor its previous order back
        // when this lambda returns.
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        // The key comes from the journal line the cursor stands on, so the caller must position it
        // first. A result of 0 means that the line has no head.
        const QString key = h.key_of({j.get(s("org")), j.get(s("firm")), j.get(s("ident")), j.get(s("jnumber"))});
        return h.seek(key, db::seek_mode::exact) ? h.recno() : 0;
    };
    if (e.open_items_page)
        for (const auto& r : e.settle) {
            // A zero amount means that the item is left as it is: it needs no lock and no
            // comparison.
            if (r.amount.is_zero())
                continue;
            const long long head = j.go_record(r.line) ? head_of_line() : 0;
            if (!head) {
                out.failure = framework::outcome::refusal(s("msgbox15"));  // an open item's head is missing
                return false;
            }
            settle.push_back({r.line, head, r.amount});
        }
    std::vector<long long> heads;
    for (const settling& r : settle)
        heads.push_back(r.head);
    if (f.paid_recno)
        heads.push_back(f.paid_recno);
    // Sorting also brings equal numbers together, which unique() needs. Two items on one head, say
    // 12, 7, 12, become 7, 12, and that head is locked once.
    std::sort(heads.begin(), heads.end());
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    for (long long rec : heads)
        if (!locks.take(h, rec)) {
            out.failure = framework::outcome::refusal(s("msgbox15"));  // a head held by another workstation
            return false;
        }
    if (e.open_items_page)
        for (const auto& r : e.settle) {
            if (r.amount.is_zero())
                continue;
            j.go_record(r.line);
            // The row may have been read before the lock was held, so it is loaded again to see
            // what other workstations have stored meanwhile.
            j.refresh_row();
            // A debit booking shows open amounts with the sign turned: a stored -80 was shown as
            // 80. The same turn is made here before comparing.
            const decimal open = debit ? -j.number(s("eopen")) : j.number(s("eopen"));
            if (open != r.shown_open) {
                out.failure = framework::outcome::refusal(s("msgbox56"));
                // Tells the caller that the open items it shows are out of date, besides the
                // refusal itself.
                out.refill = true;
                return false;
            }
        }
    return true;
}

// The rows of one posting, written by the booking step inside its transaction (and again,
// from the start, when the step tries the write once more).
class accounting_booking::posting {
public:
    // Keeps references to the entry, the findings and the settlements, so it must not outlive
    // post(). The cursors are the shared ones that post() also names in its event.
    posting(accounting_booking& b, const accounting_entry& e, const found& f, const std::vector<settling>& settle)
        : b_(b), e_(e), f_(f), settle_(settle), direction_(f.type.direction()), currency_(b.s_.padded(s("s_jhead"), s("currency"), e.currency)),
          house_currency_(b.booking_.state().inst.g_currency), h_(b.table("s_jhead", "ident")), j_(b.table("s_journal", "account")),
          reser_(b.table("s_reser", "reg")), dta_(b.table("s_dta", "jinvno")), sup_(b.table("s_suppli", "lkey")),
          art_(b.table("s_article", "ptype"))
    {
    }

    QString write(const money::desk_numbers& nb)
    {
        // Everything one try leaves behind is reset first. Otherwise a second try would add its
        // lines to those of the first and could keep old payment articles.
        now_ = os::clock::now_value();
        today_ = os::clock::today();
        user_ = b_.booking_.state().user.g_user;
        lines.clear();
        order_made = false;
        // Default for an entry without a reservation: the ident from the desk's numbers and bill
        // number 1. reservation() replaces both.
        ident_ = nb.ident();
        jnumber_ = decimal(1);
        jptype1_.clear();
        jptype2_.clear();
        // A returned text refuses the write, an empty one means success. Without a reason from the
        // caller's callback, the general message is used.
        if (f_.reser_recno && !reservation())
            return refusal_.isEmpty() ? s("msgbox15") : refusal_;
        close_paid();
        // Must run before head(), because it moves the head cursor over the settled heads, while
        // the lines written later copy from the new head as the current row.
        const QStringList settlement_lines = settle_items(nb);
        head(nb, settlement_lines);
        if (is_split(e_.account1)) {
            for (int k = 0; k < accounting_split::rows; ++k) {
                const QString account = e_.split_account[size_t(k)];
                const decimal total = f_.split.total[size_t(k)];
                // An unused row has neither account nor total. A row with only one of the two is
                // still written.
                if (account.trimmed().isEmpty() && total.is_zero())
                    continue;
                line(account, e_.account2, total, true, e_.split_vat[size_t(k)], k + 1);
            }
            // The counterpart of the split rows is a single line over the whole amount. Rows of 60
            // and 40 give three lines: 60 and 40 on the first side and 100 on the second, whose
            // counter account is the split marker.
            line(e_.account2, split_code, e_.amount, false, QString(), 0);
        } else {
            line(e_.account1, e_.account2, e_.amount, true, e_.vat, 0);
            line(e_.account2, e_.account1, e_.amount, false, QString(), 0);
        }
        payment_order(nb);
        return QString();
    }

    // Copies of the written lines, in the order of writing; post() hands them to the caller.
    std::vector<std::vector<xbase::value>> lines;
    std::vector<xbase::value> head_key;  // the head's fields in the order of its tag ident
    bool order_made = false;

private:
    // Step 6: the reservation's next bill number, the payment articles, its balances; false
    // when its bill numbers are used up.
    bool reservation()
    {
        db::cursor& reser = reser_;
        reser.go_record(f_.reser_recno);
        // Bill number and balances are increased from their stored values, so the row is read
        // afresh to avoid working from an outdated copy.
        reser.refresh_row();
        refusal_.clear();
        // The callback runs before the first change to the row, and its text, if not empty,
        // refuses the booking.
        if (e_.on_reservation && !(refusal_ = e_.on_reservation(reser)).isEmpty())
            return false;
        // The next bill follows the stored number: after 4 comes 5. Past the maximum the method
        // returns false with no text of its own.
        jnumber_ = reser.number(s("jnumber")) + decimal(1);
        if (jnumber_ > decimal(money::journal::jnumber_max))
            return false;
        reser.replace(s("jnumber"), jnumber_);
        ident_ = reser.text(s("ident"));
        const QString a1 = key8(e_.account1), a2 = key8(e_.account2);
        art_.scan_key({f_.org, f_.firm}, [&](db::cursor&) {
                const QString acc = key8(art_.text(s("account_j")));
                const QString code = art_.text(s("article"));
                // The codes are crossed: jptype1 belongs to the second account, jptype2 to the
                // first.
                if (acc == a2) {
                    // For an account other than account_ca the last match wins. For account_ca the
                    // first match is kept, and only an article with ptype 0 replaces it.
                    if (f_.account_ca != a2 || art_.text(s("ptype")) == u"0" || jptype1_.trimmed().isEmpty())
                        jptype1_ = code;
                }
                if (acc == a1)
                    jptype2_ = code;
                // Returning true carries the scan on; the rule above needs later rows as well.
                return true;
            });
        QString creditc = reser.text(s("creditc")), pinadc = reser.text(s("pinadc"));
        const bool on_c = a1 == f_.account_c || a2 == f_.account_c;
        const bool on_p = a1 == f_.account_p || a2 == f_.account_p;
        // A balance without a currency takes the one of this booking, and it must do so before the
        // amount is converted into that currency below.
        if (creditc.trimmed().isEmpty() && on_c) {
            creditc = currency_;
            reser.replace(s("creditc"), creditc);
        }
        // The prepaid balance is stricter than the credit: it must also be zero, since an amount
        // already there would otherwise be given a currency it may not have.
        if (reser.number(s("pinad")).is_zero() && pinadc.trimmed().isEmpty() && on_p) {
            pinadc = currency_;
            reser.replace(s("pinadc"), pinadc);
        }
        const auto to = [&](const QString& target) {
            // An amount already in the balance's currency is used unchanged. Otherwise it is
            // converted from the booking's currency by way of the house currency.
            if (target.trimmed().isEmpty() || reser.padded(s("pinadc"), target) == currency_)
                return e_.amount;
            return b_.n_.exchangedouble(e_.amount, currency_, house_currency_, reser.padded(s("pinadc"), target));
        };
        // The result holds a factor for each balance, and zero leaves that balance alone. With a
        // credit factor of -1, a booking of 50 lowers creditopen by 50.
        const money::reservation_move m = money::reservation_moves(direction_, a1, a2, f_.account_c, f_.account_p);
        if (m.credit)
            reser.replace(s("creditopen"), reser.number(s("creditopen")) + decimal(m.credit) * to(creditc));
        if (m.prepaid)
            reser.replace(s("pinad"), reser.number(s("pinad")) + decimal(m.prepaid) * to(pinadc));
        reser.replace(s("user"), user_);
        reser.replace(s("cdate"), now_);
        return true;
    }

    // Step 9, before the head (which stays the current row from there on): the receipt paid by
    // its number closes.
    void close_paid()
    {
        if (!f_.paid_recno || !h_.go_record(f_.paid_recno))
            return;
        // The receipt was found before it was locked, so its state is read again. If it is no
        // longer open and booked, it is left unchanged.
        h_.refresh_row();
        if (h_.text(s("openstatus")) == u"O" && h_.text(s("jstate")) == money::journal::state::booked) {
            h_.replace(s("openstatus"), s(" "));
            h_.replace(s("cdate"), now_);
        }
    }

    // Step 10: the open items settled, each noted on its head; the settlement lines of the new
    // head.
    QStringList settle_items(const money::desk_numbers& nb)
    {
        QStringList settlement_lines;
        for (const settling& r : settle_) {
            // Gives the typed amount the sign of the stored balance. A debit booking of 80 against
            // an open -100 has S = -80, which leaves -100 - (-80) = -20 open.
            const decimal S = direction_ == u'D' ? -r.amount : r.amount;
            j_.go_record(r.line);
            const decimal eopen = j_.number(s("eopen")) - S;
            settlement_lines << money::journal::settlement_line({j_.text(s("journal")), j_.number(s("journalno")).to_int(),
                                                          key8(j_.text(s("account_j"))), j_.number(s("journalpno")).to_int(),
                                                          S.round(2)});
            j_.replace(s("eopen"), eopen);
            j_.replace(s("cdate"), now_);
            // True as soon as the open amount differs from the line's full amount, so a part
            // payment also marks the head N. It is blank again only when the two are equal.
            const bool settled = eopen != j_.number(s("eamount"));
            h_.go_record(r.head);
            const QString before = h_.text(s("jtext"));
            // Adds a note below the text already there: desk, receipt number and signed amount.
            // Desk 3 with receipt 120 begins its note with "3/120: ".
            h_.replace(s("jtext"), (before.isEmpty() ? QString() : before + s("\r\n")) + e_.desk.trimmed() + u'/' +
                                       QString::number(nb.receipt) + s(": ") + xbase::str(S, 13, 2));
            h_.replace(s("cdate"), now_);
            h_.replace(s("eopenstatus"), settled ? s("N") : s(" "));
        }
        return settlement_lines;
    }

    // Step 7: the head.
    void head(const money::desk_numbers& nb, const QStringList& settlement_lines)
    {
        // C is stored as positive and D as negative, with jpamount2 as its mirror: 100 with D
        // gives -100 and 100. The test for payable receipts in run_checks() relies on this sign.
        const decimal jpamount1 = direction_ == u'C' ? e_.amount : -e_.amount;
        // A type with its own block starts one under the new receipt number. Others take the typed
        // number and so join the block of the receipt they refer to.
        const decimal jblockno = f_.type.own_block() ? decimal(nb.receipt) : e_.jinvno;
        // The new row stays current until the lines are written, because line() copies its fields
        // from it.
        h_.append();
        head_key = {f_.org, f_.firm, ident_, jnumber_};
        const auto hs = [&](const char* field, const value& v) { h_.replace(s(field), v); };
        hs("org", f_.org);
        hs("firm", f_.firm);
        hs("ident", ident_);
        hs("jnumber", jnumber_);
        hs("jinvno", decimal(nb.receipt));
        hs("jposno", e_.desk);
        hs("jdayno", nb.jdayno);
        hs("journal", nb.journal);
        hs("journalno", decimal(nb.journalno));
        hs("journalpno", decimal(nb.posting));
        hs("jaddress2", e_.jbtext);
        hs("currency", currency_);
        hs("ecurrency", house_currency_);
        hs("jstate", money::journal::state::booked.toString());
        hs("jinv_date", today_);
        hs("transact", money::journal::transact::accounting.toString());
        hs("atransact", e_.atransact);
        hs("jmatch", e_.jmatch);
        hs("jptype1", jptype1_);
        hs("jptype2", jptype2_);
        hs("jpamount1", jpamount1);
        hs("jpamount2", -jpamount1);
        hs("reg", e_.reg);
        hs("guest", f_.reser_recno ? (reser_.go_record(f_.reser_recno), reser_.text(s("guest_i"))) : QString());
        // An O makes this receipt payable by its number later: run_checks() searches by jblockno
        // and requires this mark.
        hs("openstatus", f_.type.open_item() ? s("O") : s(" "));
        hs("jblockno", jblockno);
        hs("suppli", f_.suppli_recno ? f_.suppli : e_.suppli);
        hs("article", e_.article);
        // A project that is not a whole number is stored as 0, since toLongLong() returns 0 when
        // it cannot convert.
        hs("project", decimal(e_.project.trimmed().toLongLong()));
        hs("duedays", decimal(e_.duedays));
        hs("autopay", e_.autopay);
        hs("jtext", settlement_lines.join(s("\r\n")));
        hs("user", user_);
        hs("wdate", now_);
    }

    // Step 8: one line of the head, on the first side (with its VAT) or the second.
    void line(const QString& account, const QString& counter, const decimal& base, bool first, const QString& vat, int split_row)
    {
        nelv& n = b_.n_;
        const bool listed = n.code(s("account"), value(key8(account)));
        // An unlisted account gets a default control object, and its line is written without a
        // description and without an open amount.
        const money::account_control c = listed ? money::account_control(n.control()) : money::account_control();
        const QString descript = listed ? n.code_descript(s("account"), value(key8(account))) : QString();
        const int sign = first ? first_side_sign(direction_, c.payment_account()) : second_side_sign(direction_, c.payment_account());
        const decimal amount = base * decimal(sign);
        const bool house_money = currency_ == h_.padded(s("currency"), house_currency_);
        // Each line stores both amounts. In the house currency they are the same and no conversion
        // is made.
        const decimal eamount = house_money ? amount : n.exchange(amount, currency_, house_currency_);
        decimal jtax, etaxa;
        QString vat_code;
        // Tax is stored on the first side only, so that it is not counted twice; on the second
        // side code, rate and tax stay empty or zero.
        if (first && f_.type.calculates_vat()) {
            vat_code = j_.padded(s("vat"), vat);
            jtax = b_.rate(e_, vat);
            if (split_row > 0 && e_.net && e_.discount.is_zero()) {
                // net entry: the tax is what the row adds to its net amount, in the house currency
                const decimal added = (base - e_.split_amount[size_t(split_row - 1)]) * decimal(sign);
                // A row of net 100 with a total of 119 has 19 added, or -19 when the sign is -1.
                // The signed difference is then converted like the line's amount.
                etaxa = house_money ? added : n.exchange(added, currency_, house_currency_);
            } else {
                etaxa = contained_tax(eamount, jtax);
            }
        }
        QString jrefno = e_.jrefno;
        // Only the second side can open an item, and only when its account keeps open items.
        const bool open_item = !first && listed && c.open_items();
        // For a positive supplier booking the payment mark takes the place of the typed reference
        // on the open item's line.
        if (!first && !e_.autopay.trimmed().isEmpty() && open_item && f_.suppli_recno != 0 && e_.amount > decimal())
            jrefno = e_.autopay;
        j_.append();
        // These fields must agree between head and lines, so they are copied from the current head
        // row and not worked out again.
        for (const char* field : {"org", "firm", "ident", "jnumber", "jinvno", "jposno", "jdayno", "currency", "jinv_date", "journal",
                                  "journalno", "journalpno", "jstate", "reg"})
            j_.replace(s(field), h_.get(s(field)));
        j_.replace(s("jtype"), c.payment_account() ? money::journal::line_type::payment.toString() : s(" "));
        j_.replace(s("account_j"), key8(account));
        j_.replace(s("account_c"), key8(counter));
        j_.replace(s("artd1"), descript.trimmed());
        j_.replace(s("amount"), amount);
        j_.replace(s("eamount"), eamount);
        j_.replace(s("ecurrency"), house_currency_);
        j_.replace(s("jben_date"), e_.jben_date);
        j_.replace(s("jbuilder"), money::journal::origin::generated.toString());
        j_.replace(s("jbtext"), e_.jbtext);
        j_.replace(s("jrefno"), jrefno);
        j_.replace(s("vat"), vat_code);
        j_.replace(s("jtax"), jtax);
        j_.replace(s("etaxa"), etaxa);
        // A new item is open over its whole amount in the house currency. Later settlements lower
        // this field and compare it with eamount.
        j_.replace(s("eopen"), open_item ? eamount : decimal());
        j_.replace(s("user"), user_);
        j_.replace(s("wdate"), now_);
        // The copy is taken last, when the fields of the row have been filled in.
        lines.push_back(money::storno_rows::copy(j_));
    }

    // The payment order, in the booking's transaction: never lost without a word. Written
    // by the one writer of payment orders.
    void payment_order(const money::desk_numbers& nb)
    {
        // An order needs both the Y for automatic payment and a supplier that was found; otherwise
        // the booking goes through without one.
        if (e_.autopay != u"Y" || f_.suppli_recno == 0)
            return;
        sup_.go_record(f_.suppli_recno);
        const payment_orders::supplier sup = payment_orders::supplier_of(sup_);
        payment_orders::booking bk;
        bk.org = f_.org;
        bk.firm = f_.firm;
        bk.journal = nb.journal;
        bk.jposno = e_.desk;
        bk.jinvno = decimal(nb.receipt);
        bk.amount = e_.amount;
        bk.currency = currency_;
        bk.jbtext = e_.jbtext;
        bk.suppli = f_.suppli;
        bk.benefit = e_.jben_date.empty() ? today_ : e_.jben_date;
        bk.duedays = e_.duedays;
        const std::optional<payment_orders::order> o = payment_orders::of_booking(bk, &sup);
        // The booking may yield no order, and that is not an error. order_made then stays false,
        // so the caller can tell the clerk.
        if (!o)
            return;
        payment_orders::write(dta_, *o, user_, now_);
        order_made = true;
    }

    accounting_booking& b_;
    const accounting_entry& e_;
    const found& f_;
    const std::vector<settling>& settle_;
    // Fixed for the life of the object, so a second try works with the same direction and
    // currencies, unlike the members below that write() sets anew.
    const QChar direction_;
    const QString currency_, house_currency_;
    db::cursor &h_, &j_, &reser_, &dta_, &sup_, &art_;
    // one try of the write
    value now_;
    xbase::date today_;
    QString user_, ident_, jptype1_, jptype2_;
    QString refusal_;  // the caller's, from on_reservation
    decimal jnumber_;
};

accounting_outcome accounting_booking::post(const accounting_entry& e, const found& f, accounting_outcome out)
{
    // Declared in post() and not in take_heads(), so the locks belong to the whole posting and not
    // just to the comparison of the open amounts.
    common::record_locks locks;
    std::vector<settling> settle;
    if (!take_heads(e, f, locks, settle, out))
        return out;
    db::cursor& h = table("s_jhead", "ident");
    db::cursor& j = table("s_journal", "account");
    db::cursor& reser = table("s_reser", "reg");
    db::cursor& dta = table("s_dta", "jinvno");

    money::desk_event ev;
    ev.desk = e.desk;
    ev.transact = money::journal::transact::accounting.toString();
    ev.receipt_counter = f.type.receipt_counter();
    ev.own_number = f.own_numbering;
    // A closed desk is reopened if either the entry or the installation's setting allows it;
    // otherwise the event asks for a refusal.
    ev.on_closed = e.reopen_closed_desk || booking_.state().inst.g_aopenpos == u"Y" ? money::desk_event::closed_desk::reopen : money::desk_event::closed_desk::refuse;
    ev.needs_journal = true;
    ev.reservation = f.reser_recno ? &reser : nullptr;
    ev.reservation_recno = f.reser_recno;
    // These are the tables that the write changes. Suppliers and articles are only read there and
    // are not listed.
    ev.tables = {&h, &j, &reser, &dta};
    posting rows(*this, e, f, settle);
    // The lambda holds a reference to rows, so rows must exist until book() has returned. Its
    // lines and head key are read after that.
    ev.write = [&rows](const money::desk_numbers& nb) { return rows.write(nb); };

    const money::desk_outcome booked = booking_.book(ev);
    if (!booked) {
        // Only msgbox29 is passed on as the reason; other reasons are shown as the general
        // message.
        out.failure = booked.failure(booked.why() == u"msgbox29" ? booked.why() : s("msgbox15"));
        return out;
    }
    out.ok = true;
    out.numbers = booked.numbers;
    {
        // The record number is looked up after the booking by the key that head() kept. The guard
        // limits the change of order to this block.
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        if (h.seek_fields(rows.head_key, db::seek_mode::exact))
            out.head_recno = h.recno();
    }
    out.lines = std::move(rows.lines);
    out.order_made = rows.order_made;
    // A letter needs both a reservation and a letter code from the project.
    if (f.reser_recno && !f.letter.trimmed().isEmpty()) {
        reser.go_record(f.reser_recno);
        out.letter = f.letter;
        // The setting on the reservation picks the recipient: guest_g for the value 2, guest_r for
        // others.
        out.letter_guest = reser.text(s("st_lett_cu")) == u"2" ? reser.text(s("guest_g")) : reser.text(s("guest_r"));
        queue_letter(f, out);
    }
    return out;
}

void accounting_booking::queue_letter(const found& f, const accounting_outcome& out)
{
    // after the booking's transaction: a letter that cannot be queued leaves the booking
    // standing, and the failure is logged
    try {
        // Has its own try block because an exception that reached book() would report a booking as
        // failed although it is already stored.
        db::cursor& reser = table("s_reser", "reg");
        reser.go_record(f.reser_recno);
        const QString ident = reser.text(s("ident")), reg = reser.text(s("reg"));
        // the recipient's language in the house's guest file, else the user's
        const bool own_guests = framework::house_key(f.orgc, f.firmc).blank();
        db::cursor& guest = table("s_guest", "lkey");
        // A blank orgc and firmc mean that the house keeps its guests under its own key. Without a
        // guest number the search is skipped, and the language falls back to the user's.
        const bool known = !out.letter_guest.trimmed().isEmpty() &&
                           guest.seek_fields({own_guests ? f.org : f.orgc, own_guests ? f.firm : f.firmc, out.letter_guest},
                                             db::seek_mode::exact);
        const QString language = known && !guest.text(s("language")).trimmed().isEmpty() ? guest.text(s("language"))
                                                                                          : booking_.state().inst.g_language;
        // the letter rows read the reservation and its paths from the session's own cursors
        for (const char* alias : {"s_reser", "s_reser_p", "s_spool"})
            if (!s_.find(s(alias)))
                s_.open(s(alias));
        engines::correspondence::f_spool spool(s_, n_, framework::house_key(f.org, f.firm), booking_.state());
        spool.newspool(out.letter, language, ident, reg, out.letter_guest);
        // The booking's transaction is over by now, so the new spool row has to be saved
        // separately.
        s_.save({&s_.at(s("s_spool"))}, true);
    } catch (const std::exception& err) {
        // Same split as in book(): a database error is logged with its cause, others with what().
        // Nothing is passed on to the caller.
        const db::error* dberr = dynamic_cast<const db::error*>(&err);
        framework::append_error_record(framework::interactive_log_file(),
                                       {0, dberr ? dberr->cause() : QString::fromLocal8Bit(err.what()), QString(),
                                        s("accounting_booking::queue_letter"), 0});
    }
}

}  // namespace engines::accounting
