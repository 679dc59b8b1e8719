// The reservation's save: what it derives and writes in one transaction, what a refused
// write leaves behind, the checks before it, and workstations booking the last beds at
// once through it. The host opens the form's tables in its own session and fills the
// buffers as the reservation form does.
#include <QtTest>

#include <QTextStream>
#include <QVBoxLayout>

#include "engines/availability/f_freebeds.h"
#include "engines/availability/room_booking_check.h"
#include "engines/common/reservation_context.h"
#include "engines/correspondence/f_spool.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_validation.h"
#include "engines/reservation/session_rules.h"
#include "engines/reservation_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_save_bar.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const QString s(const char* t) { return QString::fromLatin1(t); }
QString num(const decimal& d) { return d.normalized().to_qstring(); }

const date arrival1 = ymd(2030, 6, 10);
const QDateTime now(QDate(2030, 6, 1), QTime(9, 0));

void reset_globals()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_warning = 3;
    framework::g().user.g_user = xbase::padr(s("ANNA"), 10);
}

// Reservation type "01": counts in occupancy (2), keeps board (6) and stay history (41).
QString type01()
{
    QString c(60, u' ');
    c[1] = u'Y';
    c[5] = u'Y';
    c[40] = u'Y';
    return c;
}

// A house with four single rooms, its guests, type "01" and the program's session rules.
void house_setup(house_fixture& h, int rooms = 4)
{
    h.house();
    for (int i = 1; i <= rooms; ++i)
        h.room(QStringLiteral("10%1").arg(i), 1, 1);
    h.code(s("regcode"), s("01"), type01());
    for (int g = 1; g <= 3; ++g)
        h.guest(house_fixture::guest_no(g), s("GC1"), {{s("name1"), QStringLiteral("Guest %1").arg(g)}, {s("nation2"), s("AT ")}});
}

// The form's side: its session (with the rules every session carries, and any further
// triggers), configuration access, engine context, engine, room allocation, save and checks.
struct host {
    db::session ss;
    nelv n;
    engines::common::reservation_context ctx;
    bool opened;
    f_hq hq;
    f_roomres rr;
    engines::reservation::reser_save save;
    engines::reservation::reser_validation check;
    bool adding = false;
    QStringList letters, warnings;
    bool queue_letters = false;   // letters go to s_spool as the form queues them

    static db::session_options options(std::shared_ptr<const db::trigger_set> triggers)
    {
        db::session_options o;
        o.triggers = triggers ? std::move(triggers) : engines::reservation::session_rules();
        return o;
    }

    explicit host(std::shared_ptr<const db::installation> inst, std::shared_ptr<const db::trigger_set> triggers = {})
        : ss(std::move(inst), options(std::move(triggers))),
          n(ss, {s("s_reser"), true, s("001"), s("001")}),
          ctx(ss, &n, s("s_reser"), framework::g()),
          opened(open_all(ctx)),
          hq(ctx),
          rr(ctx, hq),
          save(ctx, hq, save_host()),
          check(save, {[this] { return adding; }, {}, {}, [this](const QString& t) { warnings << t; }})
    {
        ss.at(s("s_firm")).seek(s("001001"));
    }

    engines::reservation::reser_save::host save_host()
    {
        engines::reservation::reser_save::host h;
        h.adding = [this] { return adding; };
        h.newspool = [this](const QString& letter, const QString& language, const QString& ident, const QString& reg,
                            const QString& guest) {
            letters << letter + u'>' + xbase::alltrim(guest);
            if (queue_letters)
                engines::correspondence::f_spool::queue(ss, n, framework::g(), letter, language, ident, reg, guest);
        };
        h.warning = [this](const QString& t) { warnings << t; };
        return h;
    }

    static bool open_all(engines::common::reservation_context& c)
    {
        c.open_tables();
        engines::reservation::reser_tables::open(c.session());
        for (const char* t : {"s_closed", "s_quota", "s_quota_d", "s_unit", "s_unit_quota"})
            if (!c.session().is_open(s(t)))
                c.session().open(s(t)).set_order(s("lkey"));
        return true;
    }

    db::cursor& c(const char* alias) { return ss.at(s(alias)); }

    // A new reservation as the bar adds it: the head with its defaults, then the first path.
    void add(const QString& tag, const QString& guest, date arrival, int nights, long long guests, const fixtures::row& head = {})
    {
        adding = true;
        db::cursor& r = c("s_reser");
        r.append();
        const fixtures::row fields{{s("org"), s("001")},
                                   {s("firm"), s("001")},
                                   {s("ident"), house_fixture::ident(tag)},
                                   {s("guest_r"), guest},
                                   {s("guest_g"), guest},
                                   {s("guest_i"), guest},
                                   {s("st_pinad1"), s("M")},
                                   {s("match1"), s("GUEST ") + tag},
                                   {s("regcode"), s("01")},
                                   {s("store"), s("Y")},
                                   {s("quota"), s("1")},
                                   {s("reduce_q"), s("Y")},
                                   {s("boardstore"), s("Y")},
                                   {s("user"), framework::g().user.g_user},
                                   {s("wdate"), os::clock::now_value()}};
        for (const auto& [f, v] : fields)
            r.replace(f, v);
        for (const auto& [f, v] : head)
            r.replace(f, v);
        save.addchildbefore(s("A"));
        stay(arrival, nights, guests);
    }
    // The stay page's inputs of the current path.
    void stay(date arrival, int nights, long long guests)
    {
        db::cursor& p = c("s_reser_p");
        p.replace(s("arrival"), xbase::datetime::from_parts(arrival, 14));
        p.replace(s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10));
        p.replace(s("nights"), decimal(nights));
        for (const char* f : {"number", "n1", "beds", "b1"})
            p.replace(s(f), decimal(guests));
        // the stay page's nights rule rebuilds the path's board rows
        hq.boardrecords();
        hq.boardcreate();
    }
    // Edit of a stored reservation: head and first path current, then the bar's hook.
    void edit(const QString& tag)
    {
        adding = false;
        const QString key = s("001001") + house_fixture::ident(tag);
        QVERIFY(c("s_reser").seek(key));
        QVERIFY(c("s_reser_p").seek(key));
        save.addchildbefore(s("E"));
    }
    // The bar's save: checks, then derivation and write; the findings when it stopped.
    QString bar_save()
    {
        n.clear_errors();
        check.checkall();
        if (!n.errorm.isEmpty())
            return n.errorm;
        if (!save.children())
            return hq.last_error();
        save.write();
        adding = false;
        return {};
    }
    bool pending()
    {
        for (db::cursor* k : save.tables().in_order())
            if (k->has_pending())
                return true;
        return false;
    }
};

decimal stored_number(db::session& ss, const QString& sql, const std::vector<xbase::value>& params = {})
{
    decimal v;
    ss.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_numeric() ? r[0].number() : decimal(0);
        return false;
    });
    return v;
}

QString stored_text(db::session& ss, const QString& sql, const std::vector<xbase::value>& params = {})
{
    QStringList out;
    ss.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        QStringList cells;
        for (const xbase::value& v : r)
            cells << (v.is_numeric() ? num(v.number()) : xbase::alltrim(xbase::to_text(v)));
        out << cells.join(u':');
        return true;
    });
    return out.join(u' ');
}

// A form with the reservation tables and a record button bar whose hooks are the save's.
class bar_form : public nelvform {
public:
    bar_form() : nelvform(QStringLiteral("s_reser"))
    {
        open_table(s("s_reser"), {}, s("lkey"));
        // not house-bound: the reservation's own tags of the house order are the form's
        lorgfirm = false;
        auto* layout = new QVBoxLayout(this);
        bar = new nelvbtns(*this);
        layout->addWidget(bar);
    }
    nelvbtns* bar = nullptr;
};

// The rules of the programs' sessions and a trigger refusing new stay-history rows while
// `refuse` holds.
std::shared_ptr<db::trigger_set> refusing_history(const std::shared_ptr<bool>& refuse)
{
    auto rules = std::make_shared<db::trigger_set>();
    engines::availability::room_booking_check::install(*rules);
    rules->add(s("s_guest_st"), db::trigger_kind::insert, [refuse](const db::trigger_event&) { return !*refuse; });
    return rules;
}

// --- workstations ----------------------------------------------------------------------

const date night2 = arrival1.add_days(1);

decimal free_on(db::session& ss, date night)
{
    return free_beds_on(ss, night, QStringLiteral("X"));
}

// One workstation. "new <tag>": a new reservation of one guest for the second night, its
// bed from the availability and the allocation; "extend <tag>": a stored stay of the first
// night in its own room made a night longer. Each refused save is reported ("refused ...")
// and a new booking starts over from the availability; ends with "booked", "extended" or
// "full".
int workstation(const QString& root, const QString& kind, const QString& tag, const QString& go)
{
    os::clock::set(now);
    reset_globals();
    host d(std::make_shared<db::installation>(root, house_fixture::schema()));
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int attempt = 0; attempt < 12; ++attempt) {
        try {
            if (kind == u"extend") {
                d.edit(tag);
                d.stay(arrival1, 2, 1);
            } else {
                if (free_on(d.ss, night2) < decimal(1)) {
                    out << "full" << Qt::endl;
                    return 0;
                }
                d.add(tag, house_fixture::guest_no(1), night2, 1, 1);
                d.rr.book_init();
                d.rr.set_special();
                if (!d.rr.cmd_new({0, 0, 0, 0, 0, 0, decimal(1)}, {}, QString())) {
                    out << "refused no room with a free bed" << Qt::endl;
                    throw 0;
                }
            }
            const QString findings = d.bar_save();
            if (!findings.isEmpty()) {
                out << "error " << findings << Qt::endl;
                return 1;
            }
            out << (kind == u"extend" ? "extended" : "booked") << Qt::endl;
            return 0;
        } catch (const db::error& e) {
            if (e.code() != db::errc::conflict && e.code() != db::errc::busy) {
                out << "error " << e.message() << Qt::endl;
                return 1;
            }
            out << "refused " << e.cause() << Qt::endl;
            for (db::cursor* c : d.save.tables().in_order()) {
                c->revert_all();
                c->refresh();
            }
            if (kind == u"extend" && e.code() == db::errc::conflict) {
                // its own room is taken for the night: the stay stays as it was
                out << "full" << Qt::endl;
                return 0;
            }
            continue;  // files held past the wait: the same save again
        } catch (int) {
        }
        for (db::cursor* c : d.save.tables().in_order()) {
            c->revert_all();
            c->refresh();
        }
    }
    out << "gave up" << Qt::endl;
    return 1;
}

}  // namespace

class test_reser_save : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_globals();
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // A new reservation of two guests for three nights: numbered from the counter, its
    // path, daily rows, board rows and stay history stored together, nothing left pending.
    void new_reservation_is_written_whole()
    {
        house_fixture h;
        house_setup(h);
        host d(h.session().inst_ptr());
        d.add(s("R1"), house_fixture::guest_no(1), arrival1, 3, 2);
        QCOMPARE(d.bar_save(), QString());
        QVERIFY(!d.pending());
        db::session& ss = h.session();
        QCOMPARE(stored_text(ss, s("SELECT reg, arrival, nights, number, billed FROM s_reser")).left(2), s("1:"));
        QCOMPARE(num(stored_number(ss, s("SELECT nnumber FROM c_number WHERE field = 'reg'"))), s("2"));
        QCOMPARE(num(stored_number(ss, s("SELECT COUNT(*) FROM s_reser_p"))), s("1"));
        QCOMPARE(stored_text(ss, s("SELECT regdate, number FROM s_reser_d ORDER BY regdate")).count(u':'), 3);
        QCOMPARE(num(stored_number(ss, s("SELECT SUM(number) FROM s_reser_d"))), s("6"));
        QVERIFY(stored_number(ss, s("SELECT COUNT(*) FROM s_reser_bo")) > decimal(0));
        QCOMPARE(stored_text(ss, s("SELECT type, guest, reg, staytype FROM s_guest_st ORDER BY type")), s("1:1:1:YYY"));
        QCOMPARE(stored_text(ss, s("SELECT billed FROM s_reser")), QString());

        // a second save changes nothing and draws no number
        d.edit(s("R1"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(num(stored_number(ss, s("SELECT nnumber FROM c_number WHERE field = 'reg'"))), s("2"));
        QCOMPARE(num(stored_number(ss, s("SELECT COUNT(*) FROM s_guest_st"))), s("1"));
    }

    // The stay history (the fourteenth table, in the shared guest file) refuses its rows:
    // nothing of the reservation is stored on either store, every buffer is as the save
    // left it, the number drawn before the transaction stays with the reservation (the
    // counter does not give it again), and the save once allowed stores it with that number.
    void refusal_in_the_fourteenth_table()
    {
        house_fixture h;
        house_setup(h);
        auto refuse = std::make_shared<bool>(true);
        const auto rules = refusing_history(refuse);
        host d(h.session().inst_ptr(), rules);
        d.add(s("R1"), house_fixture::guest_no(1), arrival1, 2, 1);
        bool refused = false;
        try {
            d.bar_save();
        } catch (const db::error& e) {
            refused = e.code() == db::errc::refused;
            QVERIFY2(e.table().contains(s("s_guest_st"), Qt::CaseInsensitive), qPrintable(e.message()));
        }
        QVERIFY(refused);
        db::session& ss = h.session();
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_bo", "s_guest_st"})
            QCOMPARE(num(stored_number(ss, s("SELECT COUNT(*) FROM ") + s(t))), s("0"));
        QVERIFY(d.c("s_reser").is_added());
        QCOMPARE(xbase::alltrim(d.c("s_reser").text(s("reg"))), s("1"));
        QVERIFY(d.c("s_reser_d").has_pending());
        QVERIFY(d.c("s_guest_st").has_pending());
        QVERIFY(!d.c("c_number").has_pending());
        QCOMPARE(num(stored_number(ss, s("SELECT nnumber FROM c_number WHERE field = 'reg'"))), s("2"));

        // another desk meanwhile gets the next number
        host other(h.session().inst_ptr());
        other.add(s("R2"), house_fixture::guest_no(2), arrival1, 1, 1);
        QCOMPARE(other.bar_save(), QString());
        QCOMPARE(stored_text(ss, s("SELECT reg FROM s_reser")), s("2"));

        *refuse = false;
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(ss, s("SELECT reg FROM s_reser ORDER BY reg")), s("1 2"));
        QCOMPARE(num(stored_number(ss, s("SELECT nnumber FROM c_number WHERE field = 'reg'"))), s("3"));
        QCOMPARE(num(stored_number(ss, s("SELECT COUNT(*) FROM s_guest_st"))), s("2"));
    }

    // Through the form's record button bar: add and save store the reservation; a refusal
    // of the stay history at the commit keeps the bar in edit mode with every buffer, says
    // why, and the next save (the refusal gone) stores it with the number drawn before.
    void through_the_button_bar()
    {
        house_fixture h;
        house_setup(h);
        auto refuse = std::make_shared<bool>(true);
        const auto rules = refusing_history(refuse);
        framework::set_session_rules(rules);
        nelvform::set_installation(h.session().inst_ptr());
        QStringList told;
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        {
            bar_form f;
            f.start();
            engines::common::reservation_context ctx(f.session(), &f.nelv1, s("s_reser"), framework::g());
            ctx.set_button_bar([&f] { return f.bar->editmode(); });
            host::open_all(ctx);
            ctx.s_firm().seek(s("001001"));
            f_hq hq(ctx);
            engines::reservation::reser_save save(ctx, hq);
            engines::reservation::reser_validation check(save);
            reservation::attach_save(*f.bar, save, &check);
            f.bar->hooks.uniquekeybefore = [&] {
                ctx.s_reser().replace(s("org"), s("001"));
                ctx.s_reser().replace(s("firm"), s("001"));
                ctx.s_reser().replace(s("ident"), house_fixture::ident(s("B1")));
            };

            f.bar->cmdadd_click();
            QVERIFY(f.bar->editmode());
            db::cursor& r = ctx.s_reser();
            for (const char* g : {"guest_r", "guest_g", "guest_i"})
                r.replace(s(g), house_fixture::guest_no(1));
            r.replace(s("regcode"), s("01"));
            r.replace(s("store"), s("Y"));
            r.replace(s("quota"), s("1"));
            db::cursor& p = ctx.s_reser_p();
            QCOMPARE(p.text(s("ident")), house_fixture::ident(s("B1")));
            p.replace(s("arrival"), xbase::datetime::from_parts(arrival1, 14));
            p.replace(s("departure"), xbase::datetime::from_parts(arrival1.add_days(2), 10));
            p.replace(s("nights"), decimal(2));
            for (const char* n : {"number", "n1", "beds", "b1"})
                p.replace(s(n), decimal(1));

            f.bar->cmdadd_click();  // Save: refused in the fourteenth table
            QVERIFY(f.bar->editmode());
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].contains(s("s_guest_st")), qPrintable(told[0]));
            QVERIFY(r.is_added());
            QVERIFY(f.session().at(s("s_reser_d")).has_pending());
            QCOMPARE(num(stored_number(h.session(), s("SELECT COUNT(*) FROM s_reser"))), s("0"));
            QCOMPARE(xbase::alltrim(r.text(s("reg"))), s("1"));

            *refuse = false;
            f.bar->cmdadd_click();
            QVERIFY(!f.bar->editmode());
            QCOMPARE(told.size(), 1);
            QCOMPARE(stored_text(h.session(), s("SELECT reg, nights FROM s_reser")), s("1:2"));
            QCOMPARE(num(stored_number(h.session(), s("SELECT COUNT(*) FROM s_reser_d"))), s("2"));
            QCOMPARE(num(stored_number(h.session(), s("SELECT nnumber FROM c_number WHERE field = 'reg'"))), s("2"));
        }
        forms::messages::set_responder(before);
        nelvform::set_installation({});
        framework::set_session_rules({});
    }

    // Without a counter the reservation is saved unnumbered; the next save numbers it.
    void missing_counter_numbers_later()
    {
        house_fixture h;
        house_setup(h);
        h.raw_sql(s("hqvar"), s("DELETE FROM c_number WHERE field = 'reg       '"));
        host d(h.session().inst_ptr());
        d.add(s("R1"), house_fixture::guest_no(1), arrival1, 1, 1);
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(h.session(), s("SELECT reg FROM s_reser")), QString());
        h.insert(s("c_number"), {{s("field"), s("reg")}, {s("nnumber"), dec("40")}});
        d.edit(s("R1"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(h.session(), s("SELECT reg FROM s_reser")), s("40"));
    }

    // The billing state over the invoice lines that stay: open lines without content go
    // first, then the rest is counted.
    void billing_state_data()
    {
        QTest::addColumn<QString>("lines");  // jstate/jtype/quantity/price per line
        QTest::addColumn<QString>("billed");
        QTest::addColumn<int>("kept");
        QTest::newRow("no lines") << QString() << " " << 0;
        QTest::newRow("open, empty") << " / /0/10" << " " << 0;
        QTest::newRow("open with content") << " / /1/10" << "O" << 1;
        QTest::newRow("closed article") << "2/ /1/10" << "X" << 1;
        QTest::newRow("closed and open") << "2/ /1/10, / /1/5" << "O" << 2;
        QTest::newRow("void rows") << "3/ /1/10,9/ /-1/10" << "V" << 2;
        QTest::newRow("void rows and a payment") << "3/ /1/10,2/P/1/10" << "V" << 2;
        // the empty open line is gone before counting: it does not make void rows "X"
        QTest::newRow("void rows and an empty open line") << "3/ /1/10,9/ /-1/10, / /0/0" << "V" << 2;
    }
    void billing_state()
    {
        QFETCH(QString, lines);
        QFETCH(QString, billed);
        QFETCH(int, kept);
        house_fixture h;
        house_setup(h);
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("billed"), s("O")}});
        h.path(s("R1"), 1, arrival1, 2, 1);
        h.journal_head(s("R1"), 1, {{s("jstate"), s("2")}});
        int i = 0;
        for (const QString& l : lines.split(u',', Qt::SkipEmptyParts)) {
            const QStringList f = l.split(u'/');
            h.journal_line(s("R1"), 1, QStringLiteral("A%1").arg(++i), arrival1, f[2].toLongLong(), dec(f[3].toLatin1().constData()),
                           s("1"), dec("10"), {{s("jstate"), f[0]}, {s("jtype"), f[1].trimmed()}, {s("artd1"), f[3] == u"0" ? s("") : s("Room")}});
        }
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(d.c("s_reser").text(s("billed")), billed);
        QCOMPARE(num(stored_number(h.session(), s("SELECT COUNT(*) FROM s_journal"))), QString::number(kept));
    }

    // The booking value counts the article lines that are neither payments (articles of the
    // "articlepay" and "articlepa2" defaults, item by item) nor prepayments nor VAT lines, for
    // the types code list "bvalue" names; the guest nights of the lines are summed too.
    void booking_value()
    {
        house_fixture h;
        house_setup(h);
        h.house({{s("account_p"), s("PRE")}});
        h.code(s("bvalue"), s("  "), s("01"));
        h.insert(s("c_check"), {{s("field"), s("articlepay")}, {s("adefault"), s("PAY, DEP")}});
        h.insert(s("c_check"), {{s("field"), s("articlepa2")}, {s("adefault"), s("AY")}});
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1), {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}});
        h.path(s("R1"), 1, arrival1, 2, 1);
        h.journal_head(s("R1"), 1);
        const auto line = [&](const char* article, const char* amount, const fixtures::row& more) {
            fixtures::row f{{s("artd1"), s("Line")}, {s("overnights"), dec("2")}};
            f.insert(f.end(), more.begin(), more.end());
            // the open head's totals give each line its amount from quantity and price
            h.journal_line(s("R1"), 1, s(article), arrival1, 1, dec(amount), s("1"), dec("10"), f);
        };
        line("ROOM", "100", {});
        line("XPAY", "40", {});                    // not "PAY": counts
        line("PAY", "30", {});                     // a payment article
        line("DEP", "20", {});                     // the second item of the list
        line("AY", "15", {});                      // the second list
        line("PRE1", "10", {{s("account_j"), s("PRE")}});  // prepayment account
        line("VAT", "5", {{s("jbuilder"), s("2")}});        // VAT line
        line("PX", "3", {{s("jtype"), s("P")}});            // payment row
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        // the invoice as editing began, negated, one row per group of lines
        QCOMPARE(d.save.st.regnew, s(" "));
        QCOMPARE(d.save.pickup().size(), size_t(8));
        decimal quantity, overnights;
        for (const engines::reservation::pickup_group& g : d.save.pickup()) {
            quantity += g.jquantity;
            overnights += g.overnights;
        }
        QCOMPARE(quantity, decimal(-8));
        QCOMPARE(overnights, decimal(-16));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(h.session(), s("SELECT bvalue FROM s_reser")), s("140"));
        // guest nights: overnights x quantity of every line the save kept
        QCOMPARE(d.save.st.invoiced_nights, decimal(2) * stored_number(h.session(), s("SELECT COUNT(*) FROM s_journal")));
    }

    // Open bill heads take the reservation's fields, and every one whose guest code and
    // nationality are empty gets the customer's; closed heads and filled fields stay.
    void open_bill_heads_follow_the_reservation()
    {
        house_fixture h;
        house_setup(h);
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("guest_i"), house_fixture::guest_no(2)},
                       {s("ruser04"), s("R4")}});
        h.path(s("R1"), 1, arrival1, 2, 1, {{s("boardtype"), s("HP")}});
        h.journal_head(s("R1"), 1);
        h.journal_head(s("R1"), 2, {{s("guestcode"), s("OWN")}});
        h.journal_head(s("R1"), 3, {{s("jstate"), s("2")}});
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(h.session(), s("SELECT jnumber, reg, guest, ruser04, boardtype, transact, guestcode, nation2 FROM s_jhead ORDER BY jnumber")),
                 s("1:7:2:R4:HP:05:GC1:AT 2:7:2:R4:HP:05:OWN:AT 3:::::::"));
    }

    // Where the user stood comes back after the save's re-read: the second path and the
    // second bill head as well as the first. A bill head of another reservation is not
    // remembered.
    void positions_come_back_after_the_save()
    {
        house_fixture h;
        house_setup(h);
        for (const char* tag : {"R1", "R2"}) {
            h.reservation(s(tag), s("7"), house_fixture::guest_no(1));
            h.path(s(tag), 1, arrival1, 2, 1);
            h.journal_head(s(tag), 1);
        }
        h.path(s("R1"), 2, arrival1, 3, 1);
        h.journal_head(s("R1"), 2);
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        db::cursor& p = d.c("s_reser_p");
        db::cursor& j = d.c("s_jhead");
        const auto row_of = [](const char* tag, int number) {
            return std::vector<xbase::value>{s("001"), s("001"), house_fixture::ident(s(tag)), xbase::value(decimal(number))};
        };
        QVERIFY(p.seek_fields(row_of("R1", 2), db::seek_mode::exact));
        QVERIFY(j.seek_fields(row_of("R1", 2), db::seek_mode::exact));
        d.save.remember_positions();
        QVERIFY(p.go_top() && j.go_top());
        d.save.childrenadjust();
        QCOMPARE(num(p.number(s("position"))), s("2"));
        QCOMPARE(num(j.number(s("jnumber"))), s("2"));
        QCOMPARE(j.text(s("ident")), house_fixture::ident(s("R1")));

        QVERIFY(j.seek_fields(row_of("R2", 1), db::seek_mode::exact));
        d.save.remember_positions();
        QCOMPARE(d.save.st.work2, QString());
        QVERIFY(!d.save.st.work1.isEmpty());
    }

    // A deposit is locked with its amount and due date; an amount without a due date holds
    // no lock, while a deposit moved onto the bill (no amount, no date) keeps its own.
    void deposit_locks_need_a_due_date()
    {
        house_fixture h;
        house_setup(h);
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("st_pinad1"), s("M")},
                       {s("st_pinad2"), s("M")}});
        h.path(s("R1"), 1, arrival1, 2, 1);
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        db::cursor& r = d.c("s_reser");
        r.replace(s("pinad1"), dec("50"));
        r.replace(s("pinad1d"), arrival1.add_days(-20));
        r.replace(s("pinad2"), dec("80"));
        r.replace(s("pinad2l"), xbase::value(true));
        r.replace(s("pinad3l"), xbase::value(true));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(h.session(), s("SELECT pinad1l, pinad2, pinad2l, pinad3l FROM s_reser")), s(".T.:80:.F.:.T."));
    }

    // Letters, the confirmation state, deposit locks, conference rooms and activities.
    void derived_head_fields()
    {
        house_fixture h;
        house_setup(h);
        QString t = type01();
        t.replace(6, 3, s("LT1"));
        t[43] = u'C';
        h.code(s("regcode"), s("02"), t);
        h.code(s("st_conf"), s("Y"), s("CNF"));
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("guest_g"), house_fixture::guest_no(3)},
                       {s("st_lett_cr"), s("Y")}, {s("st_lett_cu"), s("2")}, {s("st_conf"), s("N")}, {s("st_pinad1"), s("M")}});
        h.path(s("R1"), 1, arrival1, 2, 1);
        h.insert(s("s_reser_cr"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("period1"), arrival1}, {s("period2"), arrival1}, {s("croom"), s("C1")}});
        h.insert(s("s_reser_a"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("regdate"), arrival1.add_days(2)}, {s("article"), s("ACT")}, {s("packnum"), dec("2")}});
        h.insert(s("s_reser_a"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("regdate"), arrival1.add_days(3)}, {s("article"), s("ACT")}});
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        db::cursor& r = d.c("s_reser");
        r.replace(s("regcode"), s("02"));
        r.replace(s("st_conf"), s("Z"));
        r.replace(s("pinad1"), dec("50"));
        r.replace(s("pinad1d"), arrival1.add_days(-20));
        QCOMPARE(d.bar_save(), QString());
        // the type's letter to the customer; "Z" confirms without the confirmation letter
        QCOMPARE(d.letters.join(u' '), s("LT1>3"));
        db::session& ss = h.session();
        QCOMPARE(stored_text(ss, s("SELECT st_conf, pinad1l FROM s_reser")), s("Y:.T."));
        QCOMPARE(stored_text(ss, s("SELECT cancelcr FROM s_reser_cr")), s("Y"));
        // the booking on the departure day stays (its package count cleared), the next goes
        QCOMPARE(stored_text(ss, s("SELECT regdate, packnum FROM s_reser_a")), xbase::dtoc(arrival1.add_days(2)) + s(":0"));

        // confirmed by hand with letters on: the confirmation letter; back to type 01 clears the mark
        d.letters.clear();
        d.edit(s("R1"));
        r.replace(s("st_conf"), s("N"));
        QCOMPARE(d.bar_save(), QString());
        d.edit(s("R1"));
        r.replace(s("st_conf"), s("Y"));
        r.replace(s("regcode"), s("01"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(d.letters.join(u' '), s("   >3 CNF>3"));
        QCOMPARE(stored_text(ss, s("SELECT cancelcr FROM s_reser_cr")), QString());
    }

    // The letters the save queues reach s_spool with the reservation, in its transaction: a
    // refused write stores none, and the save made again writes them once.
    void letters_queue_with_the_save()
    {
        house_fixture h;
        house_setup(h);
        QString t = type01();
        t.replace(6, 3, s("LT1"));
        h.code(s("regcode"), s("02"), t);
        h.code(s("letter"), s("LT1"), s(" 2"), s("Type letter"));
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("st_lett_cr"), s("Y")}, {s("st_pinad1"), s("M")}});
        h.path(s("R1"), 1, arrival1, 2, 1);
        host d(h.session().inst_ptr());
        d.queue_letters = true;
        d.edit(s("R1"));
        d.c("s_reser").replace(s("regcode"), s("02"));
        h.refuse(s("s_reser"), s("UPDATE"), s("1 = 1"));
        d.n.clear_errors();
        d.check.checkall();
        QCOMPARE(d.n.errorm, QString());
        QVERIFY(d.save.children());
        bool refused = false;
        try {
            d.save.write();
        } catch (const db::error&) {
            refused = true;
        }
        QVERIFY(refused);
        db::session& ss = h.session();
        QCOMPARE(stored_text(ss, s("SELECT COUNT(*) FROM s_spool")), s("0"));
        h.lift_refusal(s("s_reser"));
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(stored_text(ss, s("SELECT letter, copy, count, reg, guest, nights FROM s_spool ORDER BY copy")),
                 s("LT1:1:1:7:1:2 LT1:2:0:7:1:2"));
    }

    // Notes of the text page: a leading "***" pins the entry between separator lines; later
    // plain notes go below the pinned block, newest first.
    void notes()
    {
        using engines::reservation::reser_save;
        const QString sep = s("!") + QString(40, u'-') + s("!\r\n");
        QString memo = reser_save::file_note(QString(), s("first  "), s("ANNA      "), s("T1"));
        QCOMPARE(memo, s("ANNA T1:\r\nfirst\r\n"));
        memo = reser_save::file_note(memo, s("***keep"), s("BEN"), s("T2"));
        QCOMPARE(memo, sep + s("BEN T2:\r\nkeep\r\n") + sep + s("ANNA T1:\r\nfirst\r\n"));
        memo = reser_save::file_note(memo, s("second"), s("ANNA"), s("T3"));
        QCOMPARE(memo, sep + s("BEN T2:\r\nkeep\r\n") + sep + s("ANNA T3:\r\nsecond\r\nANNA T1:\r\nfirst\r\n"));
        memo = reser_save::file_note(memo, s("***top"), s("CY"), s("T4"));
        QCOMPARE(memo, sep + s("CY T4:\r\ntop\r\nBEN T2:\r\nkeep\r\n") + sep + s("ANNA T3:\r\nsecond\r\nANNA T1:\r\nfirst\r\n"));
    }

    // Rules are looked up under the names of their level ("s_reser_p" for paths,
    // "s_reserp" + type for the paths of a type, "s_reser" + type for the head of a type)
    // without renaming the form; a driven form (noroomcheck) is not checked at all.
    void rules_by_level()
    {
        house_fixture h;
        house_setup(h);
        const auto rule = [&](const char* form, const char* field, const char* from, const char* to, const char* text) {
            h.insert(s("c_check"), {{s("form"), s(form)}, {s("field"), s(field)}, {s("range"), s("Y")}, {s("nfrom"), dec(from)}, {s("nto"), dec(to)}});
            h.insert(s("c_check_d"), {{s("form"), s(form)}, {s("field"), s(field)}, {s("language"), s("E ")}, {s("errorm"), s(text)}});
        };
        rule("s_reser_p", "number", "1", "4", "path guests");
        rule("s_reserp01", "nights", "1", "2", "nights of type 01");
        rule("s_reser01", "count", "2", "9", "paths of type 01");
        host d(h.session().inst_ptr());
        d.add(s("R1"), house_fixture::guest_no(1), arrival1, 3, 5);
        const QString findings = d.bar_save();
        QVERIFY2(findings.contains(s("path guests")), qPrintable(findings));
        QVERIFY(findings.contains(s("nights of type 01")));
        QVERIFY(findings.contains(s("paths of type 01")));
        QCOMPARE(d.ctx.form_name(), s("s_reser"));
        QCOMPARE(d.n.owner().form_name, s("s_reser"));
        QCOMPARE(num(stored_number(h.session(), s("SELECT COUNT(*) FROM s_reser"))), s("0"));

        // a guest the guest file lacks is the seeded rule's finding
        d.c("s_reser").replace(s("guest_r"), house_fixture::guest_no(77));
        QVERIFY(d.bar_save().contains(s("The reservation guest is not in the guest file.")));

        d.save.st.noroomcheck = true;
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(num(stored_number(h.session(), s("SELECT COUNT(*) FROM s_reser"))), s("1"));

        // a stored reservation of two paths: the paths' own findings come first, then those
        // of their type, each path's in the order of the paths
        h.reservation(s("R2"), s("8"), house_fixture::guest_no(1), {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}});
        h.path(s("R2"), 1, arrival1, 3, 5);
        h.path(s("R2"), 2, arrival1.add_days(1), 4, 6);
        host two(h.session().inst_ptr());
        two.edit(s("R2"));
        const QString all = two.bar_save();
        const qsizetype guests2 = all.indexOf(s("path guests"), all.indexOf(s("path guests")) + 1);
        QVERIFY2(guests2 > 0 && guests2 < all.indexOf(s("nights of type 01")), qPrintable(all));
        QCOMPARE(all.count(s("nights of type 01")), 2);
        QCOMPARE(two.n.errorf.count(s("nights;")), 2);
        QVERIFY2(two.n.errorf.indexOf(s("number;"), two.n.errorf.indexOf(s("number;")) + 1) < two.n.errorf.indexOf(s("nights;")),
                 qPrintable(two.n.errorf));
    }

    // The strict test, turned on by a rule "strict": guest nights and arrivals of the invoice
    // lines against those of the paths, the placeholder in the message replaced by both.
    void strict_test()
    {
        house_fixture h;
        house_setup(h);
        h.house({{s("nelvpos_st"), s("0")}});
        for (const char* rule : {"strict", "strict2"}) {
            h.insert(s("c_check"), {{s("form"), s("s_reser")}, {s("field"), s(rule)}, {s("range"), s("Y")}, {s("afrom"), s("Y")}, {s("ato"), s("Y")}});
            h.insert(s("c_check_d"), {{s("form"), s("s_reser")}, {s("field"), s(rule)}, {s("language"), s("E ")},
                                      {s("errorm"), s(rule) + s(": #STRICT#")}});
        }
        h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                      {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("st_invoice"), s("Y")}, {s("guest_i"), house_fixture::guest_no(1)}});
        h.path(s("R1"), 1, arrival1, 3, 2);
        h.journal_head(s("R1"), 1);
        h.journal_line(s("R1"), 1, s("ROOM"), arrival1, 1, dec("50"), s("1"), dec("10"),
                       {{s("artd1"), s("Room")}, {s("overnights"), dec("5")}, {s("arrivals"), dec("2")}});
        host d(h.session().inst_ptr());
        d.edit(s("R1"));
        const QString findings = d.bar_save();
        QVERIFY2(findings.contains(s("strict: 6 - 5")), qPrintable(findings));
        QVERIFY2(!findings.contains(s("strict2")), qPrintable(findings));
        QCOMPARE(num(stored_number(h.session(), s("SELECT bvalue FROM s_reser"))), s("0"));
        // the bill head stays where it stood
        QCOMPARE(num(d.c("s_jhead").number(s("jnumber"))), s("1"));
    }

    // Warnings gathered into one window: the same match code and arrival, deposits due
    // within 5 days (of today for a new reservation) and on or after the arrival, also where
    // the save's derivation clears the due date typed (a type without the deposit, a
    // deposit range it breaks).
    void warnings_data()
    {
        QTest::addColumn<int>("due");  // days after today of deposit 1's due date, -1 none
        QTest::addColumn<bool>("received");
        QTest::addColumn<QString>("deposit");  // the type's deposit switch (st_pinad1)
        QTest::addColumn<QString>("expected");
        QTest::newRow("due in 4 days") << 4 << false << "M" << "RP";
        QTest::newRow("due in 5 days") << 5 << false << "M" << "";
        QTest::newRow("due on the arrival") << 9 << false << "M" << "RP1";
        QTest::newRow("received") << 4 << true << "M" << "";
        QTest::newRow("due in 4 days, no deposit of the type") << 4 << false << " " << "RP";
        QTest::newRow("due on the arrival, a range of one day") << 9 << false << "1" << "RP1";
    }
    void warnings()
    {
        QFETCH(int, due);
        QFETCH(bool, received);
        QFETCH(QString, deposit);
        QFETCH(QString, expected);
        house_fixture h;
        house_setup(h);
        h.reservation(s("R0"), s("5"), house_fixture::guest_no(2),
                      {{s("match1"), s("GUEST R1")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("arrival"), xbase::datetime::from_parts(arrival1, 14)}});
        host d(h.session().inst_ptr());
        d.add(s("R1"), house_fixture::guest_no(1), arrival1, 2, 1,
              {{s("pinad1d"), due < 0 ? date() : os::clock::today().add_days(due)}, {s("pinad"), received ? dec("10") : dec("0")},
               {s("st_pinad1"), deposit}});
        QCOMPARE(d.bar_save(), QString());
        QCOMPARE(d.warnings.size(), 1);
        const auto text = [&](const char* code) { return xbase::rtrim(d.n.code_descript(s("warning"), s(code))); };
        QStringList lines = d.warnings.first().split(s("\r\n"));
        QCOMPARE(lines.takeFirst(), text("9") + s(" 5"));
        QCOMPARE(lines.join(u' '), expected.isEmpty() ? QString() : text(expected.toLatin1().constData()));
    }

    // The warning of another booking of the guest's match code arriving on the same day:
    // only bookings of the house that count (stored "Y", not quota "0"), arriving on the
    // path's day however late, never the reservation itself; of several, the first stored.
    void same_match_data()
    {
        QTest::addColumn<QStringList>("others");   // "reg store quota day hour" each, stored in that order
        QTest::addColumn<bool>("edited");          // the saved reservation is a stored one of the same day
        QTest::addColumn<QString>("named");        // the number the warning names, empty for none
        QTest::newRow("another the same day") << QStringList{s("5 Y 1 0 14")} << false << "5";
        QTest::newRow("arriving late that day") << QStringList{s("5 Y 1 0 23")} << false << "5";
        QTest::newRow("arriving the day after") << QStringList{s("5 Y 1 1 0")} << false << "";
        QTest::newRow("arriving the day before") << QStringList{s("5 Y 1 -1 23")} << false << "";
        QTest::newRow("an inquiry") << QStringList{s("5 N 1 0 14")} << false << "";
        QTest::newRow("on quota 0") << QStringList{s("5 Y 0 0 14")} << false << "";
        QTest::newRow("two, the first stored") << QStringList{s("8 N 1 0 14"), s("7 Y 1 0 14"), s("3 Y 1 0 9")} << false << "7";
        QTest::newRow("itself, edited") << QStringList{} << true << "";
        QTest::newRow("itself and another, edited") << QStringList{s("6 Y 1 0 14")} << true << "6";
    }
    void same_match()
    {
        QFETCH(QStringList, others);
        QFETCH(bool, edited);
        QFETCH(QString, named);
        house_fixture h;
        house_setup(h);
        const fixtures::row code{{s("match1"), s("GUEST X")}};
        for (int i = 0; i < others.size(); ++i) {
            const QStringList o = others[i].split(u' ');
            h.reservation(QStringLiteral("O%1").arg(i), o[0], house_fixture::guest_no(2),
                          {{s("match1"), s("GUEST X")}, {s("store"), o[1]}, {s("quota"), o[2]},
                           {s("arrival"), xbase::datetime::from_parts(arrival1.add_days(o[3].toInt()), o[4].toInt())}});
        }
        if (edited) {
            h.reservation(s("R1"), s("9"), house_fixture::guest_no(1),
                          {{s("match1"), s("GUEST X")}, {s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")},
                           {s("arrival"), xbase::datetime::from_parts(arrival1, 14)}, {s("count"), dec("1")}});
            h.path(s("R1"), 1, arrival1, 2, 1);
        }
        host d(h.session().inst_ptr());
        if (edited)
            d.edit(s("R1"));
        else
            d.add(s("R1"), house_fixture::guest_no(1), arrival1, 2, 1, code);
        QCOMPARE(d.bar_save(), QString());
        const QString nine = xbase::rtrim(d.n.code_descript(s("warning"), s("9")));
        QString warned;
        for (const QString& w : d.warnings)
            for (const QString& line : w.split(s("\r\n")))
                if (line.startsWith(nine + u' '))
                    warned = line.mid(nine.size() + 1);
        QCOMPARE(warned, named);
    }

    // Workstations booking the last two beds of a night at once, two of them by making
    // their stay of the night before one night longer in their own room: no bed is held
    // twice on any night, exactly two get the night, and each refused save was reported.
    void last_beds_by_new_and_longer_stays()
    {
        house_fixture h;
        house_setup(h, 2);
        // the allocation counts the other bookings, so that a new booking turned away from
        // a room taken meanwhile is offered the one left
        h.house({{s("showf_r"), dec("30")}});
        for (int i = 1; i <= 2; ++i) {
            const QString tag = QStringLiteral("E%1").arg(i);
            h.reservation(tag, QString::number(i), house_fixture::guest_no(i),
                          {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")},
                           {s("arrival"), xbase::datetime::from_parts(arrival1, 14)}, {s("departure"), xbase::datetime::from_parts(night2, 10)},
                           {s("nights"), dec("1")}, {s("number"), dec("1")}, {s("count"), dec("1")}});
            h.path(tag, 1, arrival1, 1, 1);
            house_fixture::stay st;
            st.ident = tag;
            st.beds = dec("1");
            st.number = 1;
            h.days(st, arrival1, 1);
            h.booking(tag, 1, QStringLiteral("10%1").arg(i), {{s("beds"), dec("1")}, {s("info"), s("1")}});
        }
        h.open_cursors();
        QCOMPARE(num(free_on(h.session(), night2)), s("2"));

        fixtures::workstations ws(h.root() + s("/go"));
        const QStringList kinds{s("extend E1"), s("extend E2"), s("new N1"), s("new N2"), s("new N3"), s("new N4")};
        for (const QString& k : kinds)
            QVERIFY(ws.start({h.root(), k.section(u' ', 0, 0), k.section(u' ', 1, 1), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        int got = 0, refused = 0;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            for (const QString& l : lines.mid(0, lines.size() - 1)) {
                QVERIFY2(l.startsWith(s("refused ")), qPrintable(l));
                // a desk that met the files held past its wait is told so and tries again; what
                // counts is below: no bed twice, exactly two get the night
                QVERIFY2(l == u"refused no room with a free bed" || (l.contains(s("room 10")) && l.contains(s("2030-06-11"))) ||
                             l.contains(s("stayed locked by another program")),
                         qPrintable(l));
                ++refused;
            }
            got += lines.last() == u"booked" || lines.last() == u"extended" ? 1 : 0;
        }
        QCOMPARE(got, 2);
        // per room and night, the beds of the bookings whose stay holds that night
        const QString per_night = stored_text(
            h.session(), s("SELECT b.room, d.regdate, SUM(b.beds) FROM s_reser_hq b INNER JOIN s_reser_d d ON d.org = b.org AND d.firm = b.firm "
                           "AND d.ident = b.ident AND d.position = b.position GROUP BY b.room, d.regdate ORDER BY b.room, d.regdate"));
        for (const QString& cell : per_night.split(u' '))
            QVERIFY2(cell.endsWith(s(":1")), qPrintable(per_night));
        QCOMPARE(num(free_on(h.session(), night2)), s("0"));
        qInfo("refused saves reported: %d", refused);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                           QString::fromLocal8Bit(argv[5]));
    test_reser_save t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_reser_save.moc"
