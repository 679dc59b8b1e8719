// What a statement of issued bills keeps and finds: its list of bills (each once, removed
// by line), the bills of a reservation and of an invoice recipient with arrival and
// departure filters, the grid in invoice-date order, the filters from a date selection, and
// the statement number, without which no statement is saved; on the files and the server.
#include <QtTest>

#include "engines/money/invoice_statements.h"
#include "engines/prices/guest_prices.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/r_invoice.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::money::invoice_statements;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString g(int n) { return house_fixture::guest_no(n); }
QString id(const char* tag) { return house_fixture::ident(s(tag)); }
QString line(const char* tag, int n) { return invoice_statements::line_of(id(tag), n); }
xbase::value at(int m, int d) { return xbase::value(xbase::datetime::from_parts(ymd(2030, m, d), 14)); }

// R1 (reg 1, recipient 1, 10-12 June): bill 1 booked, 2 open, 3 voided, 4 its storno,
// 5 an accounting transaction; R2 (reg 2, recipient 1, 1-3 July): bill 1 booked, a cash-desk
// sale 2 under its identity; R3 (reg 3, recipient 2): bill 1 booked.
void make_house(house_fixture& h)
{
    h.house();
    h.reservation(s("R1"), s("1"), g(1), {{s("guest_i"), g(1)}, {s("arrival"), at(6, 10)}, {s("departure"), at(6, 12)}});
    h.reservation(s("R2"), s("2"), g(1), {{s("guest_i"), g(1)}, {s("arrival"), at(7, 1)}, {s("departure"), at(7, 3)}});
    h.reservation(s("R3"), s("3"), g(2), {{s("guest_i"), g(2)}, {s("arrival"), at(6, 10)}, {s("departure"), at(6, 11)}});
    const auto head = [&h](const char* tag, int n, const char* state, const char* transact, int day, const char* address = "") {
        h.journal_head(s(tag), n, {{s("jstate"), s(state)}, {s("transact"), s(transact)}, {s("jinv_date"), ymd(2030, 7, day)},
                                   {s("jaddress"), s(address)}, {s("jaddress2"), s("Second address\r\nLine 2")},
                                   {s("amount"), dec("10")}, {s("currency"), s("EUR ")}, {s("jposno"), s("001")}});
    };
    head("R1", 1, "2", "05", 5, "North Star Travel\r\nHarbour Road 1");
    head("R1", 2, " ", "05", 6);
    head("R1", 3, "9", "05", 2);
    head("R1", 4, "3", "05", 3);
    head("R1", 5, "2", "20", 4);
    head("R2", 1, "2", "05", 1);
    head("R2", 2, "2", "10", 9);
    head("R3", 1, "2", "05", 8);
}

}  // namespace

class test_invoice_statements : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    // A bill is listed once; a removal takes every equal line and keeps the others' order;
    // the list is read up to its first empty line.
    void the_list()
    {
        QString list;
        for (const QString& l : {line("R1", 1), line("R2", 1), line("R1", 1), line("R3", 12)})
            list = invoice_statements::add(list, l);
        QCOMPARE(invoice_statements::lines(list), (QStringList{line("R1", 1), line("R2", 1), line("R3", 12)}));
        QCOMPARE(line("R3", 12).size(), 21);
        QCOMPARE(line("R3", 12).right(4), s("  12"));
        QCOMPARE(invoice_statements::remove(list, line("R2", 1)), line("R1", 1) + s("\r\n") + line("R3", 12));
        QCOMPARE(invoice_statements::lines(line("R1", 1) + s("\r\n\r\n") + line("R2", 1)), QStringList{line("R1", 1)});
        QCOMPARE(invoice_statements::remove(line("R1", 1), line("R1", 1)), QString());
    }

    // The bills of a reservation: booked, voided and storno heads of transaction "05" or
    // "10", never an open one or another transaction; a second add lists nothing twice.
    void bills_of_a_reservation_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("booked, voided and storno") << "1" << QStringList{line("R1", 1), line("R1", 3), line("R1", 4)};
        QTest::newRow("a cash-desk sale under its identity") << "2" << QStringList{line("R2", 1), line("R2", 2)};
        QTest::newRow("no such reservation") << "9" << QStringList{};
        QTest::newRow("no number") << "" << QStringList{};
    }
    void bills_of_a_reservation()
    {
        QFETCH(QString, reg);
        QFETCH(QStringList, bills);
        house_fixture h;
        make_house(h);
        QString list;
        for (int round = 0; round < 2; ++round)
            for (const QString& l : invoice_statements::bills_of_reservation(h.session(), framework::house_key(h.org(), h.firm()),
                                                                              reg.isEmpty() ? reg : xbase::padl(reg, 10)))
                list = invoice_statements::add(list, l);
        QCOMPARE(invoice_statements::lines(list), bills);
    }

    // The bills of a recipient with the filters: each bound applied only when given, on the
    // reservation's arrival and departure days; an empty recipient adds nothing.
    void bills_of_a_recipient_data()
    {
        QTest::addColumn<QString>("guest");
        QTest::addColumn<QDate>("arr1");
        QTest::addColumn<QDate>("arr2");
        QTest::addColumn<QDate>("dep1");
        QTest::addColumn<QDate>("dep2");
        QTest::addColumn<QStringList>("bills");
        const QStringList r1{line("R1", 1), line("R1", 3), line("R1", 4)}, r2{line("R2", 1), line("R2", 2)};
        QTest::newRow("no filter") << g(1) << QDate() << QDate() << QDate() << QDate() << r1 + r2;
        QTest::newRow("arrived up to June") << g(1) << QDate() << QDate(2030, 6, 30) << QDate() << QDate() << r1;
        QTest::newRow("arrival on the bound day") << g(1) << QDate(2030, 6, 10) << QDate(2030, 6, 10) << QDate() << QDate() << r1;
        QTest::newRow("departed from July") << g(1) << QDate() << QDate() << QDate(2030, 7, 1) << QDate() << r2;
        QTest::newRow("both filters, none") << g(1) << QDate(2030, 6, 11) << QDate() << QDate() << QDate(2030, 7, 2) << QStringList{};
        QTest::newRow("another recipient") << g(2) << QDate() << QDate() << QDate() << QDate() << QStringList{line("R3", 1)};
        QTest::newRow("no recipient") << QString() << QDate() << QDate() << QDate() << QDate() << QStringList{};
    }
    void bills_of_a_recipient()
    {
        QFETCH(QString, guest);
        QFETCH(QDate, arr1);
        QFETCH(QDate, arr2);
        QFETCH(QDate, dep1);
        QFETCH(QDate, dep2);
        QFETCH(QStringList, bills);
        house_fixture h;
        make_house(h);
        const auto d = [](const QDate& q) { return xbase::date::from_qdate(q); };
        const invoice_statements::filters f{d(arr1), d(arr2), d(dep1), d(dep2)};
        QCOMPARE(invoice_statements::bills_of_recipient(h.session(), framework::house_key(h.org(), h.firm()), guest, f), bills);
    }

    // The filters as the date selections set them: arrivals of last month seen in July.
    void recipient_by_a_date_selection()
    {
        house_fixture h;
        make_house(h);
        const auto june = engines::prices::guest_prices::datesel(s("*M(-1)"), ymd(2030, 7, 20));
        QVERIFY(june);
        const auto all = engines::prices::guest_prices::datesel(s("*A"), ymd(2030, 7, 20));
        QVERIFY(all);
        invoice_statements::filters f;
        f.arr1 = june->first;
        f.arr2 = june->second;
        f.dep1 = all->first;
        f.dep2 = all->second;
        QCOMPARE(invoice_statements::bills_of_recipient(h.session(), framework::house_key(h.org(), h.firm()), g(1), f),
                 (QStringList{line("R1", 1), line("R1", 3), line("R1", 4)}));
    }

    // The grid: by invoice date whatever the list's order, each bill once, the address's
    // first line (else the second address's), a bill whose head is gone left out.
    void the_grid()
    {
        house_fixture h;
        make_house(h);
        QString list;
        for (const QString& l : {line("R3", 1), line("R1", 1), line("R9", 1), line("R2", 1), line("R1", 3)})
            list = invoice_statements::add(list, l);
        list += s("\r\n") + line("R3", 1);
        QStringList shown;
        for (const engines::money::statement_bill& b : invoice_statements::bills(h.session(), framework::house_key(h.org(), h.firm()), list))
            shown << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(xbase::dtos(b.jinv_date), b.ident.trimmed() + u'/' + QString::number(b.jnumber), b.descript,
                              b.amount.to_qstring(), b.currency, b.jposno);
        QCOMPARE(shown, (QStringList{s("20300701 R2/1 Second address 10.00 EUR  001"), s("20300702 R1/3 Second address 10.00 EUR  001"),
                                     s("20300705 R1/1 North Star Travel 10.00 EUR  001"), s("20300708 R3/1 Second address 10.00 EUR  001")}));
    }

    // The form: a new statement takes the bills of a reservation (twice: each once) and is
    // refused its save while no number can be drawn; with the counter row it is saved under
    // the drawn number, and the grid lists the bills by invoice date.
    void statement_saved_with_its_number_only()
    {
        fixtures::form_desk d;
        make_house(d.h);
        d.ready();
        fixtures::sign_on();
        auto f = std::make_unique<money::r_invoice>();
        f->start();
        f->bar->cmdadd_click();
        QVERIFY(f->bar->editmode());
        forms::form_control* descript = forms::find_control(f.get(), s("i_descript"));
        QVERIFY(descript && forms::input(*descript, xbase::value(s("June stays"))));
        for (int round = 0; round < 2; ++round) {
            f->i_reg->set_value(xbase::value(s("1")));
            f->cmdadd2_click();
        }
        db::cursor& w = f->session().at(s("w_jhead"));
        QStringList shown;
        for (bool on = w.go_top(); on && !w.eof(); on = w.skip())
            shown << w.text(s("ident")).trimmed() + u'/' + QString::number(w.number(s("jnumber")).to_int());
        QCOMPARE(shown, (QStringList{s("R1/3"), s("R1/4"), s("R1/1")}));
        QCOMPARE(f->i_reg->value().text().trimmed(), QString());

        f->bar->cmdadd_click();
        QVERIFY(f->bar->editmode());
        QVERIFY2(f->bar->last_findings().contains(s("not saved")), qPrintable(f->bar->last_findings()));
        const auto count = [&] {
            QString n;
            d.h.session().read_rows(s("SELECT count(*) FROM r_invoice"), {}, [&](const std::vector<xbase::value>& r) {
                n = r[0].number().normalized().to_qstring();
                return false;
            });
            return n;
        };
        QCOMPARE(count(), s("0"));

        d.h.insert(s("c_number"), {{s("field"), s("statno")}, {s("nnumber"), dec("40")}, {s("anumber"), s("1")}});
        f->bar->cmdadd_click();
        QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
        QCOMPARE(count(), s("1"));
        QString stored;
        d.h.session().read_rows(s("SELECT statno, descript, statlist FROM r_invoice"), {}, [&](const std::vector<xbase::value>& r) {
            stored = r[0].text() + u'|' + r[1].text().trimmed() + u'|' + r[2].text();
            return false;
        });
        QCOMPARE(stored, s("      40|June stays|") + line("R1", 1) + s("\r\n") + line("R1", 3) + s("\r\n") + line("R1", 4));
    }

    // The number from the counter row by its step; none without the row, so that no
    // statement is saved without one.
    void statement_numbers()
    {
        house_fixture h;
        h.house();
        nelv& n = h.config(s("r_invoice"));
        QCOMPARE(invoice_statements::draw_number(n), QString());
        h.insert(s("c_number"), {{s("field"), s("statno")}, {s("nnumber"), dec("17")}, {s("anumber"), s("5")}});
        QCOMPARE(invoice_statements::draw_number(n), s("      17"));
        QCOMPARE(invoice_statements::draw_number(n), s("      22"));
    }
};

QTEST_MAIN(test_invoice_statements)
#include "test_invoice_statements.moc"
