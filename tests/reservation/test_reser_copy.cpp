// The reservation form's copies: the expert copy in the same house (room bookings kept, so
// its save meets the room check: full rooms refuse it), and copy and paste into another
// house of the same installation or of another one; on the files and on the server.
#include <QtTest>

#include <QFileInfo>
#include <QPushButton>

#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_copy.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_copy.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::row;
using fixtures::ymd;
using reservation::s_reser;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const xbase::date june10 = ymd(2030, 6, 10);

// R1 in room 101 (`beds` beds, R1 books 2), checked in, with a board row, two price
// agreements (one locked), a due date and a traveller.
void reservation_r1(house_fixture& h, int beds)
{
    h.house();
    h.room(s("101"), beds, 1);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("lastname"), s("Miller")}});
    const auto at = [](xbase::date d, int hour) { return value(xbase::datetime::from_parts(d, hour)); };
    h.reservation(s("R1"), s("7"), house_fixture::guest_no(1),
                  {{s("match1"), s("MILLER")}, {s("arrival"), at(june10, 14)}, {s("departure"), at(june10.add_days(3), 10)},
                   {s("store"), s("Y")}, {s("number"), dec("2")}, {s("memo"), s("a note")},
                   {s("bvalue"), dec("300")}, {s("billed"), s("X")}, {s("webpay"), value::memo(s("[{\"code\":\"PY\"}]"))},
                   {s("webpayst"), s("Y")}});
    h.path(s("R1"), 1, june10, 3, 2, {{s("checkio"), s("I")}});
    h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}});
    house_fixture::stay st;
    st.ident = s("R1");
    st.beds = dec("2");
    st.number = 2;
    h.days(st, june10, 3);
    const QString r1 = house_fixture::ident(s("R1"));
    h.insert(s("s_reser_bo"), {{s("ident"), r1}, {s("pos"), dec("1")}, {s("regdate"), june10}, {s("position"), s("0001")},
                               {s("boardtype"), s("HP")}, {s("quantity"), dec("2")}});
    h.insert(s("s_reser_pr"), {{s("ident"), r1}, {s("itemid"), dec("1")}, {s("article"), s("ROOM")}, {s("pricea"), dec("40")}});
    h.insert(s("s_reser_pr"), {{s("ident"), r1}, {s("itemid"), dec("2")}, {s("article"), s("BFST")}, {s("locked"), s("Y")}});
    h.insert(s("s_dates"), {{s("ident"), r1}, {s("datetype"), s("01")}, {s("termdate"), at(june10, 9)}});
    h.insert(s("s_reser_pa"), {{s("ident"), r1}, {s("no"), dec("1")}, {s("lastname"), s("Miller")}});
}

long long count(db::session& ss, const QString& sql, const std::vector<value>& params = {})
{
    long long n = -1;
    ss.read_rows(sql, params, [&](const std::vector<value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

}  // namespace

class test_reser_copy : public QObject {
    Q_OBJECT

    int answer_ = 1;
    QStringList told_;
    forms::messages::responder before_;

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("10");  // no expert level: the copy follows the copy right
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        answer_ = 1;
        told_.clear();
        before_ = forms::messages::set_responder([this](const forms::question& q) {
            told_ << (q.row.isEmpty() ? q.message : q.row);
            return answer_;
        });
    }
    void cleanup()
    {
        os::clock::reset();
        forms::messages::set_responder(before_);
        nelvform::set_installation({});
    }

    // The expert copy: a new, unnumbered reservation in add mode with the child rows of the
    // source for the new identity; not checked in, no locked agreement, no note, no bill
    // figures; travellers as the question answers. Saved, it keeps
    // the room booking beside the source's. The bar's Copy makes the same copy without the
    // travellers and without asking.
    void expert_copy_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<long long>("travellers");
        QTest::addColumn<bool>("bar");
        QTest::newRow("with travellers") << 1 << 1LL << false;
        QTest::newRow("without travellers") << 2 << 0LL << false;
        QTest::newRow("the bar's copy") << 1 << 0LL << true;
    }
    void expert_copy()
    {
        QFETCH(int, answer);
        QFETCH(long long, travellers);
        QFETCH(bool, bar);
        house_fixture h;
        reservation_r1(h, 4);
        auto f = open(h);
        f->ident(house_fixture::ident(s("R1")));
        f->btns->navrefresh();
        house_copy& c = *f->btns->copyh;
        QVERIFY(!c.cmdexpert->isHidden());
        QVERIFY(c.cmdexpert->isEnabled());
        answer_ = answer;
        QPushButton* copy = f->btns->button(s("cmdCopy"));
        QVERIFY(copy->isEnabled());
        (bar ? copy : static_cast<QPushButton*>(c.cmdexpert))->click();
        QCOMPARE(told_.contains(s("msgbox86")), !bar);
        QVERIFY(f->btns->editmode() && f->btns->addmode());
        QVERIFY(!c.cmdexpert->isEnabled());
        db::cursor& r = f->session().at(s("s_reser"));
        const QString ident = r.text(s("ident"));
        QVERIFY(ident != house_fixture::ident(s("R1")) && !ident.trimmed().isEmpty());
        QVERIFY(r.text(s("reg")).trimmed().isEmpty());
        QCOMPARE(r.text(s("match1")).trimmed(), s("MILLER"));
        QVERIFY(r.text(s("memo")).isEmpty());
        QVERIFY(r.number(s("bvalue")).is_zero());
        // the web payment the source is owed is not the copy's
        QVERIFY(r.text(s("webpay")).isEmpty() && r.text(s("webpayst")).trimmed().isEmpty());
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings() + told_.join(u'|')));
        db::session& ss = h.session();
        const std::vector<value> id = {value(ident)};
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser WHERE ident = ? AND reg <> ?"), {value(ident), value(s(""))}), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_p WHERE ident = ? AND checkio = ' '"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_p WHERE checkio = 'I'")), 1LL);  // the source's
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_hq WHERE ident = ? AND room = '101'"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT sum(beds) FROM s_reser_hq WHERE room = '101'")), 4LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_bo WHERE ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_pr WHERE ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_dates WHERE ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_pa WHERE ident = ?"), id), travellers);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), id), 3LL);
    }

    // The copy's room booking meets the room check like any other: in a full room the save
    // is refused and nothing of the copy is stored; reverting leaves no trace.
    void copy_into_full_rooms_is_refused()
    {
        house_fixture h;
        reservation_r1(h, 2);
        auto f = open(h);
        f->ident(house_fixture::ident(s("R1")));
        f->btns->navrefresh();
        answer_ = 2;
        f->copies().cmdexpert_click();
        QVERIFY(f->btns->addmode());
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        QVERIFY2(told_.join(u'|').contains(s("101")), qPrintable(told_.join(u'|')));
        db::session& ss = h.session();
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser")), 1LL);
        QCOMPARE(count(ss, s("SELECT sum(beds) FROM s_reser_hq WHERE room = '101'")), 2LL);
        f->btns->cmdedit_click(true);
        QVERIFY(!f->btns->editmode());
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_bo", "s_reser_pr", "s_dates", "s_reser_d"})
            QVERIFY2(!f->session().at(s(t)).has_pending(), t);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_p")), 1LL);
    }

    // Two desks copy the same reservation into the last two beds of its room: both copies are
    // made before either is saved; the first save takes the beds, the second is refused.
    void two_desks_copy_into_the_last_beds()
    {
        house_fixture h;
        reservation_r1(h, 4);
        answer_ = 2;
        auto a = open(h);
        auto b = open(h);
        for (s_reser* f : {a.get(), b.get()}) {
            f->ident(house_fixture::ident(s("R1")));
            f->btns->navrefresh();
            f->copies().cmdexpert_click();
            QVERIFY(f->btns->addmode());
        }
        a->btns->cmdadd_click();
        QVERIFY2(!a->btns->editmode(), qPrintable(a->btns->last_findings() + told_.join(u'|')));
        b->btns->cmdadd_click();
        QVERIFY(b->btns->editmode());
        QCOMPARE(count(h.session(), s("SELECT count(*) FROM s_reser")), 2LL);
        QCOMPARE(count(h.session(), s("SELECT sum(beds) FROM s_reser_hq WHERE room = '101'")), 4LL);
    }

    // Copy, then paste into another house of the form: the head and its paths (check-in
    // kept), board rows and price agreements, no room booking; the paste button is off in
    // the house of the copy, and one copy gives one paste. Also into a house whose data lie
    // in another installation.
    void copy_and_paste_data()
    {
        QTest::addColumn<bool>("other_installation");
        QTest::newRow("same installation") << false;
        QTest::newRow("other installation") << true;
    }
    void copy_and_paste()
    {
        QFETCH(bool, other_installation);
        house_fixture h;
        reservation_r1(h, 4);
        house_fixture other(s("001"), s("003"));
        if (other_installation) {
            other.house();
            other.guest(house_fixture::guest_no(1), s("ST"), {{s("lastname"), s("Miller")}});
            h.house_of(s("001"), s("003"), {{s("fuser12"), QFileInfo(other.root()).canonicalFilePath()}});
        } else {
            h.house_of(s("001"), s("003"));
            h.insert(s("s_guest"), {{s("firm"), s("003")}, {s("guest"), house_fixture::guest_no(1)}, {s("guestcode"), s("ST")}});
        }
        auto f = open(h);
        f->ident(house_fixture::ident(s("R1")));
        f->btns->navrefresh();
        house_copy& c = *f->btns->copyh;
        QVERIFY(c.cmdcopyh->isHidden());
        const bool documents = f->btns->button(s("cmd2"))->isHidden();
        f->copies().cmdexpert_rightclick();
        QVERIFY(!c.cmdcopyh->isHidden() && !c.cmdpasteh->isHidden());
        QCOMPARE(f->btns->button(s("cmd2"))->isHidden(), !documents);
        c.cmdcopyh->click();
        QCOMPARE(f->copies().tag(), s("001001: 7 MILLER"));
        QVERIFY(!c.cmdpasteh->isEnabled());  // the house of the copy
        f->switch_house(s("001003"));
        QCOMPARE(f->cfirm, s("003"));
        QVERIFY(c.cmdpasteh->isEnabled());
        QVERIFY(c.cmdpasteh->toolTip().endsWith(s(" - 001001: 7 MILLER")));
        c.cmdpasteh->click();
        QVERIFY(f->btns->addmode());
        QVERIFY(!f->copies().has_copy());
        db::cursor& r = f->session().at(s("s_reser"));
        QCOMPARE(r.text(s("firm")), s("003"));
        QCOMPARE(r.text(s("memo")), s("a note"));  // kept by a paste
        const QString ident = r.text(s("ident"));
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings() + told_.join(u'|')));
        db::session& ss = other_installation ? other.session() : h.session();
        const std::vector<value> id = {value(s("003")), value(ident)};
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser WHERE firm = ? AND ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_p WHERE firm = ? AND ident = ? AND checkio = 'I'"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_hq WHERE firm = ? AND ident = ?"), id), 0LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_bo WHERE firm = ? AND ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_reser_pr WHERE firm = ? AND ident = ?"), id), 1LL);
        QCOMPARE(count(ss, s("SELECT count(*) FROM s_dates WHERE firm = ? AND ident = ?"), id), 0LL);
        if (other_installation)
            QCOMPARE(count(h.session(), s("SELECT count(*) FROM s_reser WHERE firm = '003'")), 0LL);
        // a second paste of the same copy adds nothing
        c.cmdpasteh->click();
        QVERIFY(!f->btns->editmode());
    }

private:
    std::unique_ptr<s_reser> open(house_fixture& h)
    {
        nelvform::set_installation(h.installation());
        const xbase::value args[] = {value(s("001")), value(s("001"))};
        return std::unique_ptr<s_reser>(dynamic_cast<s_reser*>(forms::form_registry::make(s("s_reser"), args)));
    }
};

QTEST_MAIN(test_reser_copy)
#include "test_reser_copy.moc"
