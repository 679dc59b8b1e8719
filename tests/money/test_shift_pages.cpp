// The shift form as the host of its count pages, with a money count of the test's own
// registered by name: the count's total is the balance's counted cash, the page's own booking
// moves the form on (through the goods pages when the house counts stock articles, past them
// when it does not), going back walks the pages the same way and, from the money count,
// drops the filled sheets. The host tells the count its desk, journal, mode and that it holds
// the desk row's lock. On the files and on the server.
#include <QtTest>

#include <QApplication>

#include "desk_api/desk_drawer.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "money/count_host.h"
#include "money/s_eod.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::form_desk;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A money count that counts what the test says and books nothing.
struct counted_page : money::count_page {
    money::count_host& host;
    QWidget* w;
    decimal amount;
    bool built = false;
    int resets = 0;
    counted_page(money::count_host& h, QWidget* parent) : host(h), w(new QWidget(parent)) {}
    QWidget* widget() override { return w; }
    void refresh() override { built = true; }
    bool book() override
    {
        host.count_booked(s("cash"));
        return true;
    }
    decimal total() const override { return amount; }
    bool filled() const override { return built; }
    void reset() override
    {
        built = false;
        amount = decimal();
        ++resets;
    }
};

counted_page* last_page = nullptr;

QString shown(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    return c ? c->value().text().trimmed() : s("<none>");
}

struct counting_desk {
    form_desk d;
    desk_api::desk_drawer::opener before = desk_api::desk_drawer::set([](nelv&, const QString&) { return true; });
    // `drawer`: the desk's drawer printer, none when empty; `open`: the shift runs.
    explicit counting_desk(bool stock, const QString& drawer = {}, bool open = false)
    {
        fixtures::desk_globals();
        framework::g().inst.g_currency = s("EUR ");
        framework::g().run.g_pos = s("WS1");
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30)));
        d.h.house({{s("account_ca"), s("1000")}, {s("account_s"), s("8800")}, {s("account_d"), s("6800")}});
        d.h.code(s("pos"), s("WS1"), s("001     Front desk"));
        d.h.code(s("posd"), s("001"), drawer.isEmpty() ? QString() : QString(36, u' ') + drawer, s("Front desk"));
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s(open ? "2030061001  " : "2030061001 C")},
                                   {s("nnumber"), dec("40")}});
        // one counted stock article, and articles that do not count (a payment, a package,
        // a disabled one)
        d.h.article(s("W1"), {{s("stock"), s(stock ? "1" : " ")}});
        d.h.article(s("W2"), {{s("stock"), s("1")}, {s("st_payment"), s("Y")}});
        d.h.article(s("W3"), {{s("stock"), s("1")}, {s("ar01"), s("W1")}});
        d.h.article(s("W4"), {{s("stock"), s("1")}, {s("disable"), s("Y")}});
    }
    ~counting_desk() { desk_api::desk_drawer::set(before); }
};

}  // namespace

class test_shift_pages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        money::add_count_page(s("cash"), [](money::count_host& host, QWidget* parent) -> money::count_page* {
            return last_page = new counted_page(host, parent);
        });
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init() { framework::run_log::set_sink([](const QString&, const QString&) {}); }
    void cleanup()
    {
        framework::run_log::set_sink({});
        os::clock::reset();
    }

    void pages_walked_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<QList<int>>("forward");
        QTest::newRow("no stock articles") << false << QList<int>{2, 5};
        QTest::newRow("a counted stock article") << true << QList<int>{2, 3, 4, 5};
    }
    void pages_walked()
    {
        QFETCH(bool, stock);
        QFETCH(QList<int>, forward);
        counting_desk k(stock);
        k.d.ready();
        money::s_eod f;
        f.start();
        f.show();
        QCOMPARE(f.astock(), stock ? 1 : 0);
        QVERIFY(last_page);
        counted_page& money = *last_page;
        forms::find_control(&f, s("cEdit"))->widget()->setFocus();
        f.cedit_click();
        QVERIFY(f.counting());
        QVERIFY(f.holds_desk_lock());
        QCOMPARE(f.formpos(), s("001"));
        QCOMPARE(f.journal(), s("07"));
        QCOMPARE(f.mode(), s("C"));
        QVERIFY(money.filled());
        money.amount = dec("123.45");
        QList<int> walked{f.page()};
        QVERIFY(money.book());
        walked << f.page();
        while (f.page() < 5) {
            f.next_page();
            walked << f.page();
        }
        QCOMPARE(walked, forward);
        QCOMPARE(shown(f, "d_cashcount"), s("123.45"));
        QCOMPARE(shown(f, "d_cashplus"), s("123.45"));
        QCOMPARE(f.figures().difference(), dec("123.45"));

        // back the same way; from the money count the sheet goes
        QList<int> back{f.page()};
        const int resets = money.resets;
        k.d.answers = {1};
        while (f.counting()) {
            f.cedit_click();
            back << f.page();
        }
        QList<int> expected(forward.rbegin(), forward.rend());
        expected << 1;
        QCOMPARE(back, expected);
        QCOMPARE(k.d.told.size(), 1);  // the question of leaving the opening count
        QVERIFY(!money.filled());
        QCOMPARE(money.total(), decimal());
        QCOMPARE(money.resets, resets + 1);
    }

    // The closing count on an open shift with a drawer printer opens the drawer it counts
    // once it holds the desk, and books no "drawer opened" receipt before the count: given
    // up while another workstation holds the desk, the drawer stays shut.
    void closing_count_opens_the_drawer_without_a_receipt()
    {
        counting_desk k(false, s("DRAWER"), true);
        int opened = 0;
        const auto keep = desk_api::desk_drawer::set([&opened](nelv&, const QString&) {
            ++opened;
            return true;
        });
        k.d.ready();
        money::s_eod f;
        f.start();
        f.session().set_lock_timeout(100);
        QVERIFY(f.mode() != u"C");
        const auto drawer_receipts = [&] {
            return k.d.h.session().kept_rows(s("SELECT COUNT(*) FROM s_jhead WHERE transact = '40'"), {}).front()[0].number().to_int();
        };
        db::session other(k.d.h.installation());
        db::cursor& desk = other.open(s("c_number"));
        bool found = false;
        for (bool on = desk.go_top(); on && !desk.eof() && !found; on = found || desk.skip(1))
            found = desk.text(s("field")).trimmed() == u"pos-001";
        QVERIFY(found);
        QVERIFY(desk.lock());
        k.d.answers = {2};  // msgbox02: not again
        f.cedit_click();
        QVERIFY(!f.counting());
        QCOMPARE(opened, 0);
        desk.unlock();
        f.cedit_click();
        QVERIFY(f.counting());
        QVERIFY(f.holds_desk_lock());
        QCOMPARE(opened, 1);
        QCOMPARE(drawer_receipts(), 0LL);
        desk_api::desk_drawer::set(keep);
    }
};

QTEST_MAIN(test_shift_pages)
#include "test_shift_pages.moc"
