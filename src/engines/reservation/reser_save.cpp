#include "engines/reservation/reser_save.h"

#include <algorithm>
#include <map>

#include <QSet>

#include "engines/common/buffer_guard.h"
#include "engines/common/code_control.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "engines/prices/reser_article_price.h"
#include "engines/reservation/f_hq.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::code_control;
using engines::common::row_fields;
using xbase::decimal;

namespace engines::reservation {

namespace {

const QString separator = QStringLiteral("!") + QString(40, u'-') + QStringLiteral("!\r\n");

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

QString whole(const decimal& n)
{
    return xbase::alltrim(xbase::str(n, 12, 0));
}

// The field differs from what is stored (on a new row: it has been filled).
bool changed_text(const db::cursor& c, const QString& field)
{
    const QString now = c.text(field);
    if (c.is_added())
        return !blank(now);
    return xbase::rtrim(c.stored_value(c.index_of(field)).text()) != xbase::rtrim(now);
}

}  // namespace

reser_save::reser_save(engines::common::reservation_context& ctx, f_hq& hq, host h)
    : ctx_(ctx), hq_(hq), host_(std::move(h)), tables_(ctx.session())
{
}

reser_save::~reser_save() = default;

// --- start of an edit ---------------------------------------------------------------

void reser_save::snapshot()
{
    db::cursor& head = tables_.head();
    const QString org = head.text(QStringLiteral("org")), firm = head.text(QStringLiteral("firm")),
                  ident = head.text(QStringLiteral("ident"));
    // The invoice as it stood, negated, so that the pick-up log adds the state after the
    // save and keeps the differences.
    pickup_ = reser_pickup(ctx_.session()).before(framework::house_key(org, firm), ident);
    st.regnew = pickup_.empty() ? QStringLiteral("Y") : QStringLiteral(" ");
    st.regcodeold = head.text(QStringLiteral("regcode"));
}

void reser_save::addchildbefore(const QString& mode)
{
    st.keep_stamps = false;
    snapshot();
    if (mode != u"A" && mode != u"C")
        return;
    db::cursor& head = tables_.head();
    const QString org = head.text(QStringLiteral("org")), firm = head.text(QStringLiteral("firm")),
                  ident = head.text(QStringLiteral("ident"));

    db::cursor& p = tables_.paths();
    p.append();
    p.replace(QStringLiteral("org"), org);
    p.replace(QStringLiteral("firm"), firm);
    p.replace(QStringLiteral("ident"), ident);
    p.replace(QStringLiteral("position"), decimal(1));
    p.replace(QStringLiteral("count"), decimal(1));
    for (const char* f : {"user", "cdate", "wdate"})
        p.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
    head.replace(QStringLiteral("count"), decimal(1));
    path_defaults(ctx_.config(), p);
}

void reser_save::path_defaults(nelv* n, db::cursor& p)
{
    if (!n)
        return;
    const nelv::call lookups(n);
    for (int i = 0; i < p.field_count(); ++i) {
        const QString name = p.def().field(i).name.toLower();
        // the key of the path is its reservation's, never a default
        if (name == u"org" || name == u"firm" || name == u"ident" || name == u"position")
            continue;
        const xbase::value v = n->default_value(name, p.get(i));
        if (n->default_st)
            p.replace(i, v);
    }
}

namespace {

// The key of the row `c` stands on by its tag `tag`: the reservation's house and identity and
// the row's number `number`, when the row belongs to the reservation of key fields
// `reservation`; empty otherwise.
QString key_in_reservation(const db::cursor& c, const std::vector<xbase::value>& reservation, const char* number,
                           const QString& tag)
{
    if (!c.on_row())
        return {};
    const QString key = c.key_of({c.get(QStringLiteral("org")), c.get(QStringLiteral("firm")), c.get(QStringLiteral("ident")),
                                  c.get(QString::fromLatin1(number))},
                                 tag);
    return key.startsWith(c.key_of(reservation, tag)) ? key : QString();
}

}  // namespace

QString reser_save::bill_shown() const
{
    return key_in_reservation(tables_.at(QStringLiteral("s_jhead")), reser_fields(), "jnumber", QStringLiteral("ident"));
}

void reser_save::remember_positions()
{
    st.work1.clear();
    st.work2.clear();
    const db::cursor& head = tables_.head();
    if (head.eof() || head.bof())
        return;
    st.work1 = key_in_reservation(tables_.paths(), reser_fields(), "position", QStringLiteral("lkey"));
    st.work2 = bill_shown();
}

void reser_save::childrenadjust()
{
    // No reservation left to stand on (another desk deleted the house's last one): nothing
    // to put back.
    const db::cursor& head = tables_.head();
    if (head.eof() || head.bof()) {
        st.work1.clear();
        st.work2.clear();
        return;
    }
    if (st.work1.isEmpty() && st.work2.isEmpty())
        return;   // nothing remembered (a house without reservations)
    const std::vector<xbase::value> key = reser_fields();
    if (!st.work1.isEmpty()) {
        db::cursor& p = tables_.paths();
        if (!p.seek(st.work1, db::seek_mode::exact))
            p.seek_fields(key);
        st.work1.clear();
    }
    if (!st.work2.isEmpty()) {
        db::cursor& j = tables_.at(QStringLiteral("s_jhead"));
        if (!j.seek(st.work2, db::seek_mode::exact))
            j.seek_fields(key, db::seek_mode::exact);
        st.work2.clear();
    }
}

// --- the derivation ------------------------------------------------------------------

bool reser_save::draw_number() { return draw_number(false); }

bool reser_save::draw_number(bool held)
{
    db::cursor& head = tables_.head();
    if (!blank(head.text(QStringLiteral("reg"))))
        return true;
    nelv* n = ctx_.config();
    if (!n)
        return false;
    // Stored at once under the counter's lock, or held under it for the save's commit when
    // the save writes the counter's cursor: a save that fails afterwards leaves a gap, never
    // a number drawn twice.
    const std::vector<db::cursor*> saved = tables_.in_order();
    held = held && std::find(saved.begin(), saved.end(), &n->c_number()) != saved.end();
    // A counter set back by hand, or one that never knew of rows brought in from elsewhere,
    // gives numbers the house has: those are passed over (the counter moves past them), so
    // no two reservations of a house share a number.
    const QString org = head.text(QStringLiteral("org")), firm = head.text(QStringLiteral("firm")),
                  ident = head.text(QStringLiteral("ident"));
    for (int attempt = 0; attempt < max_number_draws; ++attempt) {
        const nelv::draw_result r = held ? counters_.draw(*n, QStringLiteral("reg")) : n->draw(QStringLiteral("reg"));
        if (!r)
            return false;
        const QString reg = head.right_aligned(QStringLiteral("reg"), whole(*r.value));
        if (!number_taken(framework::house_key(org, firm), ident, reg)) {
            head.replace(QStringLiteral("reg"), reg);
            return true;
        }
    }
    // The counter runs through a block of numbers the house has: saved without a number
    // this time, as with a counter that cannot be drawn; the next save goes on past them.
    return false;
}

bool reser_save::number_taken(const framework::house_key& house, const QString& ident, const QString& reg)
{
    bool taken = false;
    ctx_.session().read_rows(QStringLiteral("SELECT ident FROM s_reser WHERE org = ? AND firm = ? AND reg = ? AND ident <> ?"),
                             {house.org(), house.firm(), reg, ident}, [&](const std::vector<xbase::value>&) {
                                 taken = true;
                                 return false;
                             });
    return taken;
}

bool reser_save::seek_guest(const QString& guest)
{
    db::cursor* g = ctx_.find(QStringLiteral("s_guest1"));
    if (!g || blank(guest))
        return false;
    db::cursor& house = ctx_.s_firm();
    const framework::house_key guest_file = framework::house_key::of_row(house, "orgc", "firmc");
    return g->seek_fields({guest_file.org(), guest_file.firm(), guest}, db::seek_mode::exact);
}

QString reser_save::guest_field(const QString& guest, const QString& field)
{
    return seek_guest(guest) ? ctx_.at(QStringLiteral("s_guest1")).text(field) : QString();
}

void reser_save::remove_row(db::cursor& c)
{
    if (c.is_added())
        c.revert_row();
    else
        c.mark_deleted();
}


bool reser_save::children()
{
    db::session& s = ctx_.session();
    db::cursor& head = tables_.head();
    engines::common::buffer_guard before(s);
    const QString reg_before = head.text(QStringLiteral("reg"));
    bool ok = false;
    lines_.reset();
    warnings_.clear();
    try {
        ok = derive();
    } catch (...) {
        lines_.reset();
        undo_derivation(before);
        throw;
    }
    lines_.reset();
    if (!ok) {
        // The number drawn stays with the reservation: it is used.
        const QString reg = head.text(QStringLiteral("reg"));
        undo_derivation(before);
        if (reg != reg_before)
            head.replace(QStringLiteral("reg"), reg);
    } else {
        // a rollback of the write gives the counters back to a commit of their own
        counters_.arm();
    }
    return ok;
}

void reser_save::undo_derivation(engines::common::buffer_guard& before)
{
    // The counters drawn are used: stored alone, as a plain draw stores them, before the
    // buffers go back (which would take their raises with them, or bring back as pending
    // a raise held since the add).
    const std::vector<long long> stored = counters_.end();
    before.restore();
    if (nelv* n = ctx_.config(); n && !stored.empty())
        framework::held_counters::drop_copies(n->c_number(), stored);
}

bool take_house_times(const db::cursor& house, db::cursor& path)
{
    if (!house.on_row() || !path.on_row())
        return false;
    struct house_time {
        int hour = 0, minute = 0;
        bool set() const { return hour > 0 || minute > 0; }
    };
    const auto time_of = [&house](const char* hour, const char* minute) {
        house_time t{int(house.number(QString::fromLatin1(hour)).to_int()), int(house.number(QString::fromLatin1(minute)).to_int())};
        return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 ? t : house_time{};
    };
    const house_time in = time_of("checkinh", "checkinm"), out = time_of("checkouth", "checkoutm");
    bool changed = false;
    for (const auto& [field, t] : {std::pair{"arrival", in}, std::pair{"departure", out}}) {
        const QString name = QString::fromLatin1(field);
        const xbase::datetime at = path.stamp(name);
        if (t.set() && !at.empty() && at.seconds_of_day() == 0) {
            row_fields::put(path, name, xbase::value(xbase::datetime::from_parts(at.to_date(), t.hour, t.minute)));
            changed = true;
        }
    }
    return changed;
}

void reser_save::house_times()
{
    db::cursor& house = ctx_.s_firm();
    if (!house.on_row())
        return;
    db::cursor& p = tables_.paths();
    db::order_guard keep(p);
    p.set_order(QStringLiteral("lkey"));
    for (long long r : p.records_under(reser_fields()))
        if (p.go_record(r))
            take_house_times(house, p);
}

bool reser_save::derive()
{
    // The steps ask the configuration many times over (codes, defaults, the price lists):
    // its files are checked once for the whole derivation, as for the checks before it.
    const nelv::call lookups(ctx_.config());
    db::cursor& head = tables_.head();
    db::cursor& house = ctx_.s_firm();

    // the reservation type's control text, read once for the steps that follow it
    type_.reset();
    if (nelv* n = ctx_.config(); n && n->code(QStringLiteral("regcode"), head.text(QStringLiteral("regcode"))))
        type_ = n->control();
    remember_positions();
    // the head's change stamp (kept as stored when a drive by code asked for it)
    if (!st.keep_stamps)
        head.replace(QStringLiteral("cdate"), os::clock::now_value());
    // the reservation number (a missing or locked counter: saved without a number, drawn
    // at a later save), written with the save's rows
    draw_number(true);
    // The steps read the paths, the daily rows, the house and the configuration many times
    // over, the passes over the paths each under a read transaction of their own: one for the
    // whole derivation locks and checks the files once (a number drawn above is stored
    // before it; a write transaction begun by a step ends it first).
    const db::read_transaction reading(ctx_.session());
    // the head's colours from the customer's guest code
    const QString guestcode = guest_field(head.text(QStringLiteral("guest_g")), QStringLiteral("guestcode"));
    hq_.color(guestcode.isEmpty() ? QStringLiteral("  ") : guestcode);
    // the house's times on a stay that has none, before its dates are derived
    house_times();
    // paths and daily rows: the head's dates, nights and guest totals (the board rows follow
    // the stay page's changes, not the save)
    const bool spare = house.text(QStringLiteral("st_spare")) == u"Y" &&
                       house.text(QStringLiteral("housetype2")).mid(3, 1) != u"Z";
    if (spare ? !hq_.allpath({&f_hq::sparebeds, &f_hq::checkin, &f_hq::resdcreate})
              : !hq_.allpath({&f_hq::checkin, &f_hq::resdcreate}))
        return false;
    // the automatic invoice lines
    if (!hq_.invoice())
        return false;
    // deposits and their due dates, the paths' change history
    if (!hq_.allpath({&f_hq::pinad, &f_hq::history}))
        return false;
    // a deposit with amount and due date is locked: no longer recomputed; an amount of
    // deposit 1 or 2 without a due date holds no lock (one moved onto the bill, amount 0
    // and no date, keeps its; of deposit 3 the lock holds the due date only)
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        const bool amount = !head.number(QStringLiteral("pinad") + n).is_zero();
        const bool due = !head.day(QStringLiteral("pinad") + n + u'd').empty();
        if (amount && (due || i < 3))
            row_fields::put(head, QStringLiteral("pinad") + n + u'l', xbase::value(due));
    }
    // reminder dates (credit, option, cancellation, booking, waiting list) and price records
    hq_.term_dates();
    hq_.bdate();
    hq_.pricelist();
    // the letters of the type and the confirmation; "Z" confirms without the letter
    letters();
    if (head.text(QStringLiteral("st_conf")) == u"Z")
        head.replace(QStringLiteral("st_conf"), QStringLiteral("Y"));
    // open lines of the booking import go when the type says so
    db::cursor& lines = tables_.at(QStringLiteral("s_journal"));
    if (head.text(QStringLiteral("st_invoice")) == u"D")
        for (long long r : lines.records_under(reser_fields()))
            if (lines.go_record(r) && blank(lines.text(QStringLiteral("jstate"))) && lines.text(QStringLiteral("jbuilder")) == u"0")
                remove_row(lines);
    // the open bill heads: their split rows and the reservation's fields
    bill_heads();
    // the reservation's lines once for the steps up to the end: removals only mark them, and
    // nothing after the heads' split rows adds one
    lines_ = journal_rows();
    // the open lines without content are removed before anything is counted
    billing_state(true);
    // booking value, price memory and the lines' numbers
    booking_value();
    // the stay history (it reads the booking value) and the meal-bound
    // attraction events, which nothing in between touches, in one pass over the paths
    if (!hq_.allpath({&f_hq::write_guest_st, &f_hq::attrboard}))
        return false;
    // guest nights of the invoice against those of the paths: a warning, the save goes on
    st.path_nights = hq_.overnights;
    if (house.text(QStringLiteral("nelvpos_st")) == u"0" && head.text(QStringLiteral("store")) == u"Y" &&
        head.text(QStringLiteral("st_invoice")) == u"Y" && !driven() && !voiding() &&
        st.invoiced_nights != st.path_nights) {
        nelv* n = ctx_.config();
        const QString text = n ? xbase::rtrim(n->code_descript(QStringLiteral("warning"), QStringLiteral("OV"))) : QString();
        if (!blank(text))
            warn(text + u' ' + whole(st.path_nights) + QStringLiteral(" - ") + whole(st.invoiced_nights));
    }
    // the billing state over what the lines say now
    row_fields::put(head, QStringLiteral("billed"), billing_state(false));
    // guest code and nationality of the bill head
    bill_head_guest();
    // conference rooms and activities as the reservation type keeps or cancels them
    conference_rooms();
    activities();
    // a new booking of a block: the nights it takes beyond the block's rooms, as a warning
    blocks_warning();
    // the package's activities booked from its split lines
    package_activities();
    // the text page's entry filed on top of the memo
    note();
    // the head's change stamp again, five seconds on
    if (!st.keep_stamps)
        head.replace(QStringLiteral("cdate"), os::clock::now_value().add_seconds(5));
    return true;
}

void reser_save::letters()
{
    db::cursor& head = tables_.head();
    nelv* n = ctx_.config();
    if (!n || head.text(QStringLiteral("st_lett_cr")) != u"Y" || !host_.newspool)
        return;
    const QString to = head.text(QStringLiteral("st_lett_cu")) == u"2" ? head.text(QStringLiteral("guest_g"))
                                                                        : head.text(QStringLiteral("guest_r"));
    QString language = guest_field(to, QStringLiteral("language"));
    if (blank(language))
        language = ctx_.state().inst.g_language;
    const auto queue = [&](const QString& letter) {
        host_.newspool(letter, language, head.text(QStringLiteral("ident")), head.text(QStringLiteral("reg")), to);
    };
    if (changed_text(head, QStringLiteral("regcode"))) {
        const QString regcode = head.text(QStringLiteral("regcode"));
        queue(type_ ? code_control::mid(*type_, 7, 9) : QString(3, u' '));
    }
    if (head.text(QStringLiteral("st_conf")) == u"Y" && changed_text(head, QStringLiteral("st_conf")))
        queue(n->code(QStringLiteral("st_conf"), QStringLiteral("Y")) ? code_control::mid(n->control(), 1, 3) : QString(3, u' '));
}

void reser_save::bill_heads()
{
    db::cursor& head = tables_.head();
    db::cursor& p = tables_.paths();
    db::cursor& jhead = tables_.at(QStringLiteral("s_jhead"));
    const QString user02 = guest_field(head.text(QStringLiteral("guest_r")), QStringLiteral("user02"));
    const QString boardtype = p.on_row() ? p.text(QStringLiteral("boardtype")) : QString();
    for (long long r : jhead.records_under(reser_fields())) {
        if (!jhead.go_record(r) || !blank(jhead.text(QStringLiteral("jstate"))))
            continue;
        hq_.splitrecords();
        const auto put = [&](const char* f, const xbase::value& v) { row_fields::put(jhead, QString::fromLatin1(f), v); };
        put("reg", head.text(QStringLiteral("reg")));
        put("guest", head.text(QStringLiteral("guest_i")));
        put("ruser04", head.text(QStringLiteral("ruser04")));
        put("ruser05", head.text(QStringLiteral("ruser05")));
        put("user02", user02);
        put("boardtype", boardtype);
        put("article", head.text(QStringLiteral("guarantee")));
        put("transact", host_.transact ? host_.transact() : st.transact);
    }
}

void reser_save::bill_head_guest()
{
    db::cursor& head = tables_.head();
    db::cursor& jhead = tables_.at(QStringLiteral("s_jhead"));
    if (!seek_guest(head.text(QStringLiteral("guest_g"))))
        return;
    const db::cursor& g = ctx_.at(QStringLiteral("s_guest1"));
    const QString guestcode = g.text(QStringLiteral("guestcode")), nation2 = g.text(QStringLiteral("nation2"));
    // Every open head of the reservation, not only the one the cursor stands on.
    for (long long r : jhead.records_under(reser_fields())) {
        if (!jhead.go_record(r) || !blank(jhead.text(QStringLiteral("jstate"))))
            continue;
        if (blank(jhead.text(QStringLiteral("guestcode"))))
            row_fields::put(jhead, QStringLiteral("guestcode"), guestcode);
        if (blank(jhead.text(QStringLiteral("nation2"))))
            row_fields::put(jhead, QStringLiteral("nation2"), nation2);
    }
}

bool reser_save::adding() const
{
    return host_.adding ? host_.adding() : tables_.head().is_added();
}

std::vector<xbase::value> reser_save::reser_fields() const
{
    const db::cursor& head = tables_.head();
    return {head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))};
}

std::vector<long long> reser_save::journal_rows()
{
    return lines_ ? *lines_ : tables_.at(QStringLiteral("s_journal")).records_under(reser_fields());
}

QString reser_save::billing_state(bool tidy)
{
    db::cursor& lines = tables_.at(QStringLiteral("s_journal"));
    const std::vector<long long> rows = journal_rows();
    const auto empty_open = [&] {
        return blank(lines.text(QStringLiteral("jstate"))) &&
               ((blank(lines.text(QStringLiteral("artd1"))) && lines.number(QStringLiteral("pricea")).is_zero()) ||
                lines.number(QStringLiteral("jquantity")).is_zero() || blank(lines.text(QStringLiteral("article"))));
    };
    if (tidy) {
        for (long long r : rows)
            if (lines.go_record(r) && empty_open())
                remove_row(lines);
        return {};
    }
    QChar state = u'L';
    bool void_only = true;
    for (long long r : rows) {
        if (!lines.go_record(r) || lines.is_deleted())
            continue;
        const QString jstate = lines.text(QStringLiteral("jstate"));
        const bool open = blank(jstate);
        if (open && (!blank(lines.text(QStringLiteral("artd1"))) || !lines.number(QStringLiteral("pricea")).is_zero()) &&
            !lines.number(QStringLiteral("jquantity")).is_zero())
            state = u'O';
        if (open || (jstate != u"3" && jstate != u"9" && blank(lines.text(QStringLiteral("jtype")))))
            void_only = false;
        if (!open && state != u'O')
            state = u'X';
    }
    if (state == u'L')
        return QStringLiteral(" ");
    return void_only ? QStringLiteral("V") : QString(state);
}

void reser_save::booking_value()
{
    db::cursor& head = tables_.head();
    db::cursor& lines = tables_.at(QStringLiteral("s_journal"));
    db::cursor& house = ctx_.s_firm();
    nelv* n = ctx_.config();
    // The payment articles, item by item: an article whose code is the end of another's
    // ("A" in "BA,") is no payment for it.
    QSet<QString> payments;
    if (n)
        for (const char* rule : {"articlepay", "articlepa2"})
            for (const QString& a : n->default_value(QString::fromLatin1(rule), xbase::value(QString())).text().split(u','))
                if (!blank(a))
                    payments.insert(xbase::alltrim(a));
    const QString prepayment = house.text(QStringLiteral("account_p"));
    const QString reg = head.text(QStringLiteral("reg"));
    db::cursor* articles = ctx_.find(QStringLiteral("s_article"));
    decimal value, nights;
    for (long long r : journal_rows()) {
        if (!lines.go_record(r) || lines.is_deleted())
            continue;
        const decimal q = lines.number(QStringLiteral("jquantity"));
        nights += lines.number(QStringLiteral("overnights")) * q;
        const bool open = blank(lines.text(QStringLiteral("jstate")));
        const QString article = lines.text(QStringLiteral("article"));
        if (blank(lines.text(QStringLiteral("jtype"))) && lines.text(QStringLiteral("jbuilder")) != u"2") {
            if (lines.text(QStringLiteral("account_j")) != prepayment && !payments.contains(xbase::alltrim(article)))
                value += lines.number(QStringLiteral("eamount")) + lines.number(QStringLiteral("eround"));
            const decimal price = lines.number(QStringLiteral("pricea"));
            if (open && !price.is_zero() && articles &&
                articles->seek_fields({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), article}, db::seek_mode::exact) &&
                articles->text(QStringLiteral("pflex")) == u"Y" &&
                engines::prices::reser_article_price::agreement_applies({articles->text(QStringLiteral("inp_pr")), articles->text(QStringLiteral("inp_prt")),
                                                                 articles->text(QStringLiteral("inp_de"))})) {
                const xbase::date day = lines.day(QStringLiteral("jben_date"));
                const QString currency = lines.text(QStringLiteral("currency"));
                hq_.invoicewritepr2(article, day, price, currency);
                lines.go_record(r);
            }
        }
        if (open && lines.text(QStringLiteral("reg")) != reg)
            lines.replace(QStringLiteral("reg"), reg);
    }
    st.invoiced_nights = nights;
    if (n && n->code(QStringLiteral("bvalue"), QStringLiteral("  ")) &&
        code_control::lists(n->control(), head.text(QStringLiteral("regcode"))))
        row_fields::put(head, QStringLiteral("bvalue"), value);
}

void reser_save::conference_rooms()
{
    db::cursor& cr = tables_.at(QStringLiteral("s_reser_cr"));
    const QString p44 = type_ ? code_control::mid(*type_, 44, 44) : QStringLiteral(" ");
    for (long long r : cr.records_under(reser_fields())) {
        if (!cr.go_record(r))
            continue;
        if (p44 == u"D")
            remove_row(cr);
        else
            row_fields::put(cr, QStringLiteral("cancelcr"), p44 == u"C" ? QStringLiteral("Y") : QStringLiteral(" "));
    }
}

void reser_save::activities()
{
    db::cursor& head = tables_.head();
    db::cursor& a = tables_.at(QStringLiteral("s_reser_a"));
    if (!type_)
        return;
    const QString& control = *type_;
    const bool remove_all = code_control::mid(control, 44, 44) == u"D" ||
                            (code_control::mid(control, 2, 2) != u"Y" && code_control::mid(control, 6, 6) != u"Y");
    const xbase::date arrival = head.day(QStringLiteral("arrival")), departure = head.day(QStringLiteral("departure"));
    for (long long r : a.records_under(reser_fields())) {
        if (!a.go_record(r))
            continue;
        row_fields::put(a, QStringLiteral("packnum"), decimal(0));
        const xbase::date day = a.day(QStringLiteral("regdate"));
        if (remove_all || day < arrival || day > departure)
            remove_row(a);
    }
}

void reser_save::package_activities()
{
    db::cursor& head = tables_.head();
    if (!type_ || blank(head.text(QStringLiteral("inclusive"))))
        return;
    db::cursor* articles = ctx_.find(QStringLiteral("s_article"));
    if (!articles)
        return;
    db::cursor& lines = tables_.at(QStringLiteral("s_journal"));
    db::cursor& a = tables_.at(QStringLiteral("s_reser_a"));
    const QString org = head.text(QStringLiteral("org")), firm = head.text(QStringLiteral("firm"));
    const xbase::date arrival = head.day(QStringLiteral("arrival")), departure = head.day(QStringLiteral("departure"));
    // quantities per day and article first: appending moves the activity cursor
    std::map<std::pair<xbase::date, QString>, decimal> wanted;
    for (long long r : journal_rows()) {
        if (!lines.go_record(r) || lines.is_deleted() || lines.text(QStringLiteral("jtype")) != u"S")
            continue;
        const QString article = lines.text(QStringLiteral("article"));
        if (!articles->seek_fields({org, firm, article}, db::seek_mode::exact) || articles->text(QStringLiteral("activity")) != u"Y")
            continue;
        xbase::date day = lines.day(QStringLiteral("jreal_date"));
        if (day.empty())
            day = lines.day(QStringLiteral("jben_date"));
        if (day < arrival || day > departure)
            continue;
        wanted[{day, article}] += lines.number(QStringLiteral("jquantity"));
    }
    const xbase::datetime now = os::clock::now_value();
    for (const auto& [where, quantity] : wanted) {
        const auto& [day, article] = where;
        if (a.seek_fields({org, firm, head.get(QStringLiteral("ident")), day, article}, db::seek_mode::exact)) {
            a.replace(QStringLiteral("packnum"), a.number(QStringLiteral("packnum")) + quantity);
            continue;
        }
        a.append();
        a.replace(QStringLiteral("org"), org);
        a.replace(QStringLiteral("firm"), firm);
        a.replace(QStringLiteral("ident"), head.text(QStringLiteral("ident")));
        a.replace(QStringLiteral("regdate"), day);
        a.replace(QStringLiteral("article"), article);
        a.replace(QStringLiteral("packnum"), quantity);
        a.replace(QStringLiteral("user"), ctx_.state().user.g_user);
        a.replace(QStringLiteral("wdate"), now);
    }
}

void reser_save::blocks_warning()
{
    db::cursor& head = tables_.head();
    nelv* n = ctx_.config();
    if (!n || !adding() || ctx_.state().inst.g_warning == 0 ||
        head.text(QStringLiteral("store")) != u"Y" || head.text(QStringLiteral("quota")) != u"1")
        return;
    if (!n->code(QStringLiteral("warning"), QStringLiteral("BL")))
        return;
    QString text = xbase::rtrim(n->code_descript(QStringLiteral("warning"), QStringLiteral("BL")));
    QString guestcode;
    if (db::cursor* g = ctx_.find(QStringLiteral("s_guest1")))
        if (!blank(head.text(QStringLiteral("guest_g"))) &&
            g->seek_fields({ctx_.state().run.g_orgc, ctx_.state().run.g_firmc, head.text(QStringLiteral("guest_g"))}, db::seek_mode::exact))
            guestcode = g->text(QStringLiteral("guestcode"));
    std::vector<f_hq::block_night> nights;
    hq_.checkblocks(guestcode, head.day(QStringLiteral("arrival")), head.day(QStringLiteral("departure")), nights);
    bool negative = false;
    for (const f_hq::block_night& b : nights) {
        const decimal balance = b.avail - b.book - b.opt;
        if (b.night.empty() || !(balance < decimal(0)))
            continue;
        negative = true;
        text += QStringLiteral("\r\n") + framework::date_text(b.night) + QStringLiteral(": ") + whole(balance);
    }
    if (negative)
        warn(text);
}

QString reser_save::file_note(const QString& memo, const QString& text, const QString& user, const QString& when)
{
    // pinned block between the first two separator lines; the rest below them
    QString pinned, rest = memo;
    const qsizetype a = memo.indexOf(separator);
    const qsizetype b = a < 0 ? -1 : memo.indexOf(separator, a + separator.size());
    const bool has_pinned = b >= 0;
    if (has_pinned) {
        pinned = memo.mid(a + separator.size(), b - a - separator.size());
        rest = memo.mid(b + separator.size());
    }
    const QString stamp = xbase::alltrim(user) + u' ' + when + QStringLiteral(":\r\n");
    if (text.startsWith(QLatin1String("***")))
        return separator + stamp + text.mid(3) + QStringLiteral("\r\n") + pinned + separator + rest;
    return (has_pinned ? separator + pinned + separator : QString()) + stamp + xbase::rtrim(text) + QStringLiteral("\r\n") + rest;
}

void reser_save::note()
{
    if (!host_.note)
        return;
    const QString text = host_.note();
    if (blank(text))
        return;
    db::cursor& head = tables_.head();
    const QString when = framework::datetime_text(os::clock::now_value());
    head.replace(QStringLiteral("memo"), file_note(head.text(QStringLiteral("memo")), text, ctx_.state().user.g_user, when));
    if (host_.clear_note)
        host_.clear_note();
}

void reser_save::warn(const QString& text)
{
    warnings_ << text;
    if (host_.warning)
        host_.warning(text);
}

// --- the write -------------------------------------------------------------------------

void reser_save::write()
{
    // One transaction of the session: its rules (no bed twice) run before the commit, and a
    // failure rolls back every table with the buffers as they were.
    ctx_.session().save(tables_.in_order());
}

bool reser_save::save()
{
    struct ending {
        reser_save& s;
        ~ending()
        {
            try {
                s.end_counters();
            } catch (...) {
                // what could not be stored is logged; the save's own outcome stands
            }
        }
    } end{*this};
    if (!children())
        return false;
    write();
    return true;
}

}  // namespace engines::reservation
