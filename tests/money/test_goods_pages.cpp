// The goods pages as a count's host makes them by name ("stock", "stocksale"): the goods
// count typed in its grid (only the count, below 0 taken as 0, amounts and total following),
// booked once while nothing changes and again after a change, the question of an empty
// count and the desk definition that skips it, the last count read back when the host opens
// a shift; the stock sheet built from the goods count's sheet, its question, a declined
// question that books nothing, and nothing left to sell after the sale. On the files and on
// the server.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/schema_loader.h"
#include "engines/money/desk_booking.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "money/count_host.h"
#include "money/money_forms.h"
#include "money/stock_pages.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/report_job.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

long long count(fixtures::house_fixture& h, const QString& sql)
{
    long long n = 0;
    h.session().read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

// The shift form as far as its goods pages see it.
struct shift_host : money::count_host {
    nelvform form{s("s_eod")};
    engines::money::desk_booking desk_booking{form.session(), form.nelv1, framework::g()};
    QString opening = s(" ");
    nelvform& host_form() override { return form; }
    QString formpos() const override { return s("001"); }
    QString journal() const override { return s("07"); }
    QString mode() const override { return opening; }
    engines::money::desk_booking& booking() override { return desk_booking; }
    bool holds_desk_lock() const override { return false; }
    int astock() const override { return 2; }
};

void house(form_desk& d, const QString& posd = {})
{
    fixtures::house_fixture& h = d.h;
    h.house({{s("account_ca"), s("1000")}});
    h.code(s("vat"), s("1"), s("0700"));
    h.code(s("jptype1"), s("*STOCK"), QString(), s("CASH"));
    if (!posd.isNull())
        h.code(s("posd"), s("001"), posd);
    h.article(s("COLA"), {{s("artd1"), s("Cola")}, {s("stock"), s("1")}, {s("vat"), s("1")}});
    h.article(s("WATER"), {{s("artd1"), s("Water")}, {s("stock"), s("1")}, {s("vat"), s("1")}});
    h.insert(s("s_pricelist"), {{s("article"), s("COLA")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("2.20")}, {s("pricec"), s("EUR")}});
    h.insert(s("s_pricelist"), {{s("article"), s("WATER")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("1.50")}, {s("pricec"), s("EUR")}});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}});
}

void globals()
{
    fixtures::sign_on();
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_roundd = dec("2");
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
}

// Every caption of a page: its buttons, its prompts and its grid's column headers.
QStringList captions(QWidget& page, nelvgridbase& grid)
{
    QStringList out;
    for (QPushButton* b : page.findChildren<QPushButton*>())
        out << b->text();
    for (QLabel* l : page.findChildren<QLabel*>())
        out << l->text();
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        out << grid.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The rows the grid shows, every one made known.
int shown_rows(nelvgridbase& grid)
{
    QAbstractItemModel* m = grid.model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    return m->rowCount();
}

// Types `text` into the count cell of `article`'s row as a cashier does: the cell entered,
// the text typed, Enter.
bool type_count(nelvgridbase& grid, const QString& article, const QString& text)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors closed before
    QAbstractItemModel* m = grid.model();
    for (int r = 0; r < shown_rows(grid); ++r)
        if (m->index(r, 1).data().toString().trimmed() == article) {
            const QModelIndex cell = m->index(r, 0);
            const QList<QLineEdit*> before = grid.viewport()->findChildren<QLineEdit*>();
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
                if (!before.contains(e))
                    editor = e;
            if (!editor)
                return false;
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(20);
            return true;
        }
    return false;
}

// The texts the stock report prints over the stock sheet of `form`'s session.
QStringList stock_report(nelvform& form, const QString& root)
{
    report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), root);
    report::render_request req;
    req.session = &form.session();
    req.cursor = QStringLiteral("w_journal2");
    report::report_job job(req, {root + QStringLiteral("/reports/s_eodstock.hqr")});
    QStringList texts;
    for (const report::page& p : job.collect(report::page_range::all()))
        for (const report::page_item& it : p.items)
            if (it.type == report::element_type::text)
                texts << it.text.trimmed();
    return texts;
}

QString cell(nelvgridbase& grid, int row, int column) { return grid.model()->index(row, column).data().toString().trimmed(); }

QString shown(QWidget& page, const char* name)
{
    forms::form_control* c = forms::find_control(&page, QString::fromLatin1(name));
    return c ? c->value().text().trimmed() : s("<none>");
}

}  // namespace

class test_goods_pages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { money::register_forms(); }
    void init()
    {
        globals();
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(21, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The goods count typed in its grid: only the count cell opens, a count below 0 is 0,
    // the amount and the footer total follow. Booked once; pressed again unchanged, nothing
    // more; a changed count books a second head.
    void goods_count_typed_and_booked()
    {
        form_desk d;
        house(d);
        d.ready();
        shift_host host;
        host.form.start();
        std::unique_ptr<money::count_page> page(money::make_count_page(s("stock"), host, &host.form));
        QVERIFY(page);
        auto* w = page->widget();
        host.form.show();
        page->refresh();
        QVERIFY(page->filled());
        auto* grid = static_cast<nelvgridbase*>(forms::find_control(w, s("i_stockgrid"))->widget());
        QVERIFY(w->findChild<QWidget*>(s("footer")));
        grid->apply_edit_state(true, false);
        QCOMPARE(shown_rows(*grid), 2);
        QCOMPARE(captions(*w, *grid).join(u'|'), s("Book count|Clear|Last count|Total|Pieces|Article|Description|Value|Cur.|Amount"));

        QVERIFY(type_count(*grid, s("COLA"), s("4")));
        QVERIFY(type_count(*grid, s("WATER"), s("-3")));
        QCOMPARE(cell(*grid, 0, 0), s("4"));
        QCOMPARE(cell(*grid, 0, 5), s("8.80"));
        QCOMPARE(cell(*grid, 1, 0), s(""));  // -3 became 0, shown blank
        QCOMPARE(page->total(), dec("8.8"));
        QCOMPARE(shown(*w, "d_total"), s("8.80"));

        // The price cell does not open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setCurrentIndex(grid->model()->index(0, 3));
        const QList<QLineEdit*> before = grid->viewport()->findChildren<QLineEdit*>();
        grid->edit(grid->model()->index(0, 3));
        QCOMPARE(grid->viewport()->findChildren<QLineEdit*>().size(), before.size());

        QVERIFY(page->book());
        QVERIFY(page->book());
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '21'")), 1LL);
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(21, 5)));
        QVERIFY(type_count(*grid, s("WATER"), s("2")));
        QCOMPARE(cell(*grid, 1, 5), s("3.00"));
        QCOMPARE(page->total(), dec("11.8"));
        QVERIFY(page->book());
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '21'")), 2LL);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '21' AND journalpno = 2 AND amount = 11.8")), 1LL);
        QVERIFY(d.told.isEmpty());
    }

    // An empty goods count asks "msgbox321" (declined: nothing booked) unless the desk's
    // definition has its mark at 120.
    void empty_goods_count_data()
    {
        QTest::addColumn<QString>("posd");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<long long>("booked");
        QTest::newRow("declined") << QString() << 2 << 1 << 0LL;
        QTest::newRow("accepted") << QString() << 1 << 1 << 1LL;
        QTest::newRow("without question") << QString(119, u' ') + s("Y") << 2 << 0 << 1LL;
    }
    void empty_goods_count()
    {
        QFETCH(QString, posd);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(long long, booked);
        form_desk d;
        house(d, posd);
        d.answer = answer;
        d.ready();
        shift_host host;
        host.form.start();
        std::unique_ptr<money::count_page> page(money::make_count_page(s("stock"), host, &host.form));
        host.form.show();
        page->refresh();
        QCOMPARE(page->book(), booked == 1);
        QCOMPARE(int(d.told.size()), asked);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '21'")), booked);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_journal WHERE jtype = 'C'")), booked);
    }

    // Opening a shift ("C") the sheet starts from the desk's last goods count.
    void opening_reads_back_the_last_count()
    {
        form_desk d;
        house(d);
        d.ready();
        {
            shift_host host;
            host.form.start();
            std::unique_ptr<money::count_page> page(money::make_count_page(s("stock"), host, &host.form));
            page->refresh();
            static_cast<money::goods_count_page*>(page.get())->set_count(s("WATER"), 6);
            QVERIFY(page->book());
        }
        shift_host host;
        host.opening = s("C");
        host.form.start();
        std::unique_ptr<money::count_page> page(money::make_count_page(s("stock"), host, &host.form));
        page->refresh();
        QCOMPARE(page->total(), dec("9"));
        page->reset();
        QVERIFY(!page->filled());
        QCOMPARE(page->total(), dec("0"));
    }

    // The stock sheet follows the goods count on the host: counted goods without a count
    // before are a negative shortfall; "msgbox322" declined books nothing, accepted books
    // the sale; then the sheet is even and the button books nothing without asking.
    void stock_sale_page()
    {
        form_desk d;
        house(d);
        d.answers = {2, 1};
        d.ready();
        shift_host host;
        host.form.start();
        std::unique_ptr<money::count_page> goods(money::make_count_page(s("stock"), host, &host.form));
        std::unique_ptr<money::count_page> sale(money::make_count_page(s("stocksale"), host, &host.form));
        QVERIFY(goods && sale);
        host.form.show();
        goods->refresh();
        static_cast<money::goods_count_page*>(goods.get())->set_count(s("COLA"), 3);
        sale->refresh();
        auto* grid = static_cast<nelvgridbase*>(forms::find_control(sale->widget(), s("i_stockgrid"))->widget());
        QCOMPARE(shown_rows(*grid), 2);
        QCOMPARE(captions(*sale->widget(), *grid).join(u'|'),
                 s("Book stock sale|Total|Article|Description|Value|Cur.|Begin|In|Out|End|Used|Sold|Shortfall"));
        QCOMPARE(cell(*grid, 0, 7), s("3"));    // end stock
        QCOMPARE(cell(*grid, 0, 8), s("-3"));   // consumption
        QCOMPARE(cell(*grid, 0, 10), s("-6.60"));
        QCOMPARE(sale->total(), dec("-6.6"));
        // The stock report lists the sheet: the article, its end stock and shortfall, the total.
        const QStringList printed = stock_report(host.form, d.h.root());
        const qsizetype cola = printed.indexOf(s("COLA"));
        QVERIFY2(cola >= 0, qPrintable(printed.join(u'|')));
        QVERIFY2(printed.mid(cola, 12).join(u'|').contains(s("2.20|EUR||||3|-3||-3|-6.60")), qPrintable(printed.join(u'|')));
        QCOMPARE(printed.mid(printed.indexOf(s("Total"))).join(u'|'), s("Total|-6.60"));

        QVERIFY(!sale->book());
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '12'")), 0LL);
        QVERIFY(sale->book());
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '12'")), 1LL);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_journal WHERE jtype = 'P' AND account_j = '1000'")), 1LL);
        QCOMPARE(int(d.told.size()), 2);

        sale->refresh();
        QCOMPARE(sale->total(), dec("0"));
        QVERIFY(!static_cast<money::stock_sale_page*>(sale.get())->diff());
        QVERIFY(sale->book());
        QCOMPARE(int(d.told.size()), 2);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '12'")), 1LL);
    }
};

QTEST_MAIN(test_goods_pages)
#include "test_goods_pages.moc"
