// The accounting form's receivables page and booking patterns, driven through their controls:
// the open credits listed, the deposit search with its instalments, a row taken into the
// header, the marked rows booked one after the other; patterns saved, replaced, loaded
// through the inputs' own handling, deleted, and a second desk at the same pattern. On the
// files and on the server.
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>

#include "accounting/s_acc.h"
#include "engines/accounting/accounting_header.h"
#include "engines/accounting/accounting_patterns.h"
#include "engines/accounting/accounting_receivables.h"
#include "fixtures/control_texts.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/general_procedures.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 90) { return fixtures::control_at(at, width); }

// House 001/001 (open credit on 1400, prepayments on 1500, cash 1000) with desk 001; types
// "50" (payments on open credit: the receivables in credit mode), "51" (prepayments: deposit
// mode), both with account 1 preset and closed, "10" (a sale without amount input: account 1 and text only), "30" (a split).
void house(form_desk& d)
{
    d.h.house({{s("account_ca"), s("1000")}, {s("account_c"), s("1400")}, {s("account_p"), s("1500")}});
    d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                              {s("nnumber2"), dec("100")}});
    d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")}});
    d.h.code(s("pos"), s("K1 "), s("001"));
    d.h.code(s("atransact"), s("50"), ctl({{4, "Y"}, {6, "Y"}, {8, "A"}, {9, "Y"}, {21, "C"}, {31, "1400"}, {41, "1000"}}, 60),
             s("Credit paid"));
    d.h.code(s("atransact"), s("51"), ctl({{4, "Y"}, {6, "Y"}, {8, "D"}, {9, "Y"}, {21, "C"}, {31, "1500"}, {41, "1000"}}, 60),
             s("Prepayment"));
    d.h.code(s("atransact"), s("10"), ctl({{3, "Y"}, {6, "Y"}, {9, "Y"}, {21, "C"}, {41, "1000"}, {53, "Y"}}, 60), s("Sale"));
    d.h.code(s("atransact"), s("30"), ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {9, "Y"}, {21, "C"}, {31, "*SPLIT"}, {41, "1000"}, {53, "Y"}}, 60),
             s("Split"));
    d.h.code(s("account"), s("1000"), ctl({{1, "10 30 50 51"}, {34, "Y"}, {35, "P"}}), s("Cash"));
    d.h.code(s("account"), s("1400"), ctl({{1, "50"}, {34, "Y"}}), s("Open credit"));
    d.h.code(s("account"), s("1500"), ctl({{1, "51"}, {34, "Y"}}), s("Prepayments"));
    d.h.code(s("account"), s("8400"), ctl({{1, "10 30"}, {34, "Y"}, {79, "19"}}), s("Revenue"));
    d.h.code(s("account"), s("8300"), ctl({{1, "30"}, {34, "Y"}, {79, "07"}}), s("Revenue 7"));
    d.h.code(s("account"), s("*SPLIT"), ctl({{1, "30"}}), s("Split"));
    d.h.code(s("vat"), s("19"), s("1900"));
    d.h.code(s("vat"), s("07"), s("0700"));
    d.h.guest(s("G1"), s("01"), {{s("name1"), s("Adams")}});
    d.h.guest(s("G2"), s("01"), {{s("name1"), QString()}, {s("name2"), s("Brown Ltd")}});
}

xbase::datetime at(int y, int m, int day) { return xbase::datetime::from_parts(xbase::date::from_qdate(QDate(y, m, day)), 14); }

// Reservations owing, holding and clear of open credit.
void credits(form_desk& d)
{
    d.h.reservation(s("R1"), s("11"), s("G1"), {{s("guest_i"), s("G1")}, {s("creditopen"), dec("100")}, {s("creditc"), s("EUR ")},
                                               {s("creditdue"), fixtures::ymd(2030, 6, 20)}, {s("match1"), s("ADAMS")},
                                               {s("departure"), at(2030, 6, 12)}, {s("regcode"), s("20")}});
    d.h.reservation(s("R2"), s("12"), s("G2"), {{s("guest_i"), s("G2")}, {s("creditopen"), dec("-20")}, {s("creditc"), s("EUR ")},
                                               {s("creditdue"), fixtures::ymd(2030, 6, 15)}, {s("match1"), s("BROWN")},
                                               {s("departure"), at(2030, 6, 14)}, {s("regcode"), s("20")}});
    d.h.reservation(s("R3"), s("13"), s("G1"), {{s("guest_i"), s("G1")}, {s("creditopen"), dec("0")}, {s("regcode"), s("20")}});
    d.h.reservation(s("R4"), s("14"), s("G1"), {{s("guest_i"), s("G1")}, {s("creditopen"), dec("40")}, {s("creditc"), s("EUR ")},
                                               {s("creditdue"), fixtures::ymd(2030, 6, 25)}, {s("match1"), s("ADAMS 2")},
                                               {s("departure"), at(2030, 6, 18)}, {s("regcode"), s("20")}});
}

void choose(QComboBox& box, const QString& code)
{
    const int i = box.findData(code);
    QVERIFY2(i >= 0, qPrintable(code));
    box.setCurrentIndex(i);
    emit box.activated(i);
}

void type_in(nelvtextbox& box, const QString& text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    emit box.editingFinished();
}

QStringList column(const QTableWidget& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.item(r, c)->text();
    return out;
}

QStringList entries(const QComboBox& box)
{
    QStringList out;
    for (int k = 0; k < box.count(); ++k)
        out << box.itemText(k);
    return out;
}

}  // namespace

class test_accounting_receivables : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_currency = s("EUR ");
        framework::g().run.g_pos = s("K1 ");
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // The desk list: without "posacc" the form books on the workstation's safe and the list
    // stays closed; with "posacc" "Y" and the right to choose safes both are offered, the
    // workstation's desk first, and choosing the safe resets the type.
    void desk_list_data()
    {
        QTest::addColumn<QString>("posacc");
        QTest::addColumn<QString>("possafe");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("open");
        QTest::newRow("the safe alone") << QString() << s("Y") << s("009") << QStringList{s("009")} << false;
        QTest::newRow("desk and safe") << s("Y") << s("Y") << s("001") << QStringList{s("001"), s("009")} << true;
        QTest::newRow("desk and safe, no right") << s("Y") << s(" ") << s("001") << QStringList{s("001"), s("009")} << false;
    }
    void desk_list()
    {
        QFETCH(QString, posacc);
        QFETCH(QString, possafe);
        QFETCH(QString, desk);
        QFETCH(QStringList, listed);
        QFETCH(bool, open);
        form_desk d;
        house(d);
        d.h.code(s("posd"), s("001"), s("009"), s("Front desk"));
        d.h.code(s("posd"), s("009"), QString(), s("Safe"));
        if (!posacc.isEmpty())
            d.h.insert(s("c_check"), {{s("form"), s("s_acc")}, {s("field"), s("posacc")}, {s("adefault"), posacc}});
        d.ready();
        framework::g().user.g_possafe = possafe;
        accounting::s_acc f;
        f.start();
        QCOMPARE(f.pos, desk);
        QStringList got;
        for (int k = 0; k < f.i_posd->count(); ++k)
            got << f.i_posd->itemData(k).toString();
        QCOMPARE(got, listed);
        QCOMPARE(f.i_posd->isEnabled(), open);
        if (!open)
            return;
        choose(*f.i_atransact, s("50"));
        choose(*f.i_posd, s("009"));
        QCOMPARE(f.pos, s("009"));
        QCOMPARE(f.d_posd->text(), s("Safe"));
        QCOMPARE(f.i_atransact->currentIndex(), -1);
    }

    // A reservation found from the header: by number, by "#" and the beginning of its second
    // search code, by a ten-character search code; in organisation 580 the search code lies
    // behind the house's prefix. A ten-character input that is no search code stays a number.
    void reservation_lookup_data()
    {
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << s("001") << s("        31") << s("31") << s("SMITH");
        QTest::newRow("number typed short") << s("001") << s("31") << s("31") << s("SMITH");
        QTest::newRow("# and search code") << s("001") << s("#CONF") << s("31") << s("SMITH #CONF");
        QTest::newRow("ten characters") << s("001") << s("CONF-77-AB") << s("31") << s("SMITH CONF-77-AB");
        QTest::newRow("ten, no code") << s("001") << s("0000000032") << s("0000000032") << QString();
        QTest::newRow("580 with prefix") << s("580") << s("#CONF") << s("31") << s("SMITH #CONF");
    }
    void reservation_lookup()
    {
        QFETCH(QString, org);
        QFETCH(QString, typed);
        QFETCH(QString, reg);
        QFETCH(QString, text);
        form_desk d;
        d.h.house_of(org, s("001"), {{s("fuser06"), s("HQ")}});
        const QString code = org == u"580" ? s("HQCONF-77-AB") : s("CONF-77-AB");
        d.h.insert(s("s_reser"), {{s("org"), org}, {s("firm"), s("001")}, {s("ident"), s("R31")}, {s("reg"), s("        31")},
                                  {s("match1"), s("SMITH")}, {s("match2"), code}});
        d.ready();
        nelv& n = d.h.config(s("s_acc"));
        engines::accounting::accounting_header header(d.h.session(), n);
        const engines::accounting::accounting_header::reservation r = header.find_reservation(framework::house_key(org, s("001")), typed);
        QCOMPARE(r.reg.trimmed(), reg);
        QCOMPARE(r.found, !text.isEmpty());
        QCOMPARE(r.text, text);
    }

    // What each instalment still owes: the received prepayment covers 1, then 2, then 3.
    void instalments_owed_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("owed");
        QTest::newRow("50 of 300") << s("50") << s("#1 50 #2 100 #3 100");
        QTest::newRow("150 of 300") << s("150") << s("#2 50 #3 100");
        QTest::newRow("300 of 300") << s("300") << s("");
        QTest::newRow("nothing received") << s("0") << s("#1 100 #2 100 #3 100");
        QTest::newRow("paid past the first two") << s("250") << s("#3 50");
    }
    void instalments_owed()
    {
        QFETCH(QString, received);
        QFETCH(QString, owed);
        QStringList got;
        for (const auto& o : engines::accounting::accounting_receivables::owed(dec(qPrintable(received)), dec("100"), dec("100"), dec("100")))
            got << s("#%1 %2").arg(o.number).arg(o.amount.to_qstring());
        QCOMPARE(got.join(u' '), owed);
    }

    // Credit mode lists the positive and the negative open credit (none of 0) in due order
    // with the guest's name; a click on the open amount takes the row into the header as if
    // typed; sorting by the amount and the guest filter, which stays over a booking's refill
    // and goes with a change to deposit mode.
    void credit_mode()
    {
        form_desk d;
        house(d);
        credits(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("50"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 3);
        QVERIFY(!f.cmdSearch->isVisible());
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("12"), s("11"), s("14")}));
        QCOMPARE(column(*f.s_acc_grid2, 2), (QStringList{s("Brown Ltd"), s("Adams"), s("Adams")}));
        QCOMPARE(column(*f.s_acc_grid2, 7), (QStringList{s("-20.00"), s("100.00"), s("40.00")}));
        QCOMPARE(column(*f.s_acc_grid2, 8), (QStringList{s("0.00"), s("0.00"), s("0.00")}));

        emit f.s_acc_grid2->cellClicked(1, 7);
        QCOMPARE(f.i_amount->text().trimmed(), s("100.00"));
        QCOMPARE(f.i_reg->text().trimmed(), s("11"));
        QCOMPARE(f.i_jbtext->text().trimmed(), s("ADAMS"));
        QCOMPARE(f.d_reg_a->text(), s("100.00 EUR"));

        emit f.s_acc_grid2->horizontalHeader()->sectionClicked(7);
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("12"), s("14"), s("11")}));
        emit f.s_acc_grid2->cellDoubleClicked(1, 1);
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("14"), s("11")}));
        emit f.s_acc_grid2->cellClicked(0, 8);
        QCOMPARE(f.d_rtotal->text(), s("40.00"));

        // a booking from the page: the list is filled again, the filter and the order stay
        emit f.s_acc_grid2->cellClicked(0, 7);
        QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(d.h, s("SELECT creditopen FROM s_reser WHERE ident = 'R4'")), s("0"));
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("11")}));
        QCOMPARE(f.d_lastposd->text(), s("001/00000021"));
        QCOMPARE(f.d_lastamount->text(), s("40.00 EUR"));

        choose(*f.i_atransact, s("51"));
        QCOMPARE(f.s_acc_grid2->rowCount(), 0);
        choose(*f.i_atransact, s("50"));
        QCOMPARE(f.s_acc_grid2->rowCount(), 2);
    }

    // A credit without a due day (or a departure) comes first in the orders by those days,
    // as its blank day sorts before every day; equal days fall back to the guest.
    void credits_without_days_first()
    {
        form_desk d;
        house(d);
        credits(d);
        d.h.reservation(s("R5"), s("15"), s("G2"), {{s("guest_i"), s("G2")}, {s("creditopen"), dec("5")}, {s("creditc"), s("EUR ")},
                                                   {s("match1"), s("BROWN 2")}, {s("regcode"), s("20")}});
        d.h.reservation(s("R6"), s("16"), s("G1"), {{s("guest_i"), s("G1")}, {s("creditopen"), dec("7")}, {s("creditc"), s("EUR ")},
                                                   {s("creditdue"), fixtures::ymd(2030, 6, 15)}, {s("match1"), s("ADAMS 3")},
                                                   {s("departure"), at(2030, 6, 10)}, {s("regcode"), s("20")}});
        d.ready();
        engines::accounting::accounting_receivables list(d.h.session());
        list.fill(engines::accounting::accounting_receivables::mode::credit, framework::house_key(s("001"), s("001")));
        const auto regs = [&] {
            QStringList out;
            for (size_t k = 0; k < list.shown().size(); ++k)
                out << list.at(k).reg.trimmed();
            return out;
        };
        QCOMPARE(regs(), (QStringList{s("15"), s("16"), s("12"), s("11"), s("14")}));
        list.sort(engines::accounting::accounting_receivables::order::departure);
        QCOMPARE(regs(), (QStringList{s("15"), s("16"), s("11"), s("12"), s("14")}));
    }

    // Deposit mode: nothing until the search; the search lists the instalments owed by
    // reservations proper arriving from five days ago on; the second book button books each
    // marked row with its open amount, a declined one is left and the next follows; after
    // the bookings the list is empty until the next search.
    void deposit_mode()
    {
        form_desk d;
        house(d);
        const auto deposit = [&d](const char* ident, const char* reg, xbase::datetime arrival, const char* regcode, const char* received) {
            d.h.reservation(s(ident), s(reg), s("G1"),
                            {{s("guest_i"), s("G1")}, {s("arrival"), arrival}, {s("regcode"), s(regcode)}, {s("pinad"), dec(qPrintable(received))},
                             {s("pinadc"), s("EUR ")}, {s("pinad1"), dec("100")}, {s("pinad1d"), fixtures::ymd(2030, 6, 1)},
                             {s("pinad2"), dec("100")}, {s("pinad2d"), fixtures::ymd(2030, 6, 2)}, {s("pinad3"), dec("100")},
                             {s("pinad3d"), fixtures::ymd(2030, 6, 3)}, {s("pinad1c"), s("EUR ")}, {s("match1"), s(ident)}});
        };
        deposit("D1", "21", at(2030, 6, 5), "20", "150");  // five days ago: found
        deposit("D2", "22", at(2030, 6, 4), "20", "0");    // six days ago: not found
        deposit("D3", "23", at(2030, 7, 1), "10", "0");    // no reservation proper
        deposit("D4", "24", at(2030, 7, 1), "20", "300");  // paid in full
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("51"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 3);
        QCOMPARE(f.s_acc_grid2->rowCount(), 0);
        QTest::mouseClick(f.cmdSearch, Qt::LeftButton);
        QCOMPARE(column(*f.s_acc_grid2, 2), (QStringList{s("#2 Adams"), s("#3 Adams")}));
        QCOMPARE(column(*f.s_acc_grid2, 7), (QStringList{s("50.00"), s("100.00")}));
        // the days as the installation writes dates
        const QString june5 = framework::date_text(fixtures::ymd(2030, 6, 5));
        QCOMPARE(column(*f.s_acc_grid2, 0), (QStringList{framework::date_text(fixtures::ymd(2030, 6, 2)), framework::date_text(fixtures::ymd(2030, 6, 3))}));
        QCOMPARE(column(*f.s_acc_grid2, 6), (QStringList{june5, june5}));

        // both marked, the first with 30.00 of its 50.00; the first booking is declined
        emit f.s_acc_grid2->cellClicked(0, 8);
        f.s_acc_grid2->item(0, 8)->setText(s("30"));
        emit f.s_acc_grid2->cellClicked(1, 8);
        QCOMPARE(f.d_rtotal->text(), s("130.00"));
        d.answers = {2};
        d.answer = 1;
        QTest::mouseClick(f.cmdPrint2, Qt::LeftButton);
        QCOMPARE(d.told, (QStringList{s("Book this transaction?"), s("Book this transaction?")}));
        QCOMPARE(stored(d.h, s("SELECT account_j, amount FROM s_journal ORDER BY pkey")), s("1500:100 1000:100"));
        QCOMPARE(stored(d.h, s("SELECT pinad FROM s_reser WHERE ident = 'D1'")), s("250"));
        QCOMPARE(f.s_acc_grid2->rowCount(), 0);

        // a row marked below its open amount is booked with the open amount
        QTest::mouseClick(f.cmdSearch, Qt::LeftButton);
        QCOMPARE(column(*f.s_acc_grid2, 7), (QStringList{s("50.00")}));
        f.s_acc_grid2->item(0, 8)->setText(s("30"));
        QCOMPARE(f.d_rtotal->text(), s("30.00"));
        QTest::mouseClick(f.cmdPrint2, Qt::LeftButton);
        QCOMPARE(d.told.mid(2), QStringList{s("Book this transaction?")});
        QCOMPARE(stored(d.h, s("SELECT pinad FROM s_reser WHERE ident = 'D1'")), s("300"));
    }

    // A house without patterns lists none (no blank entry); a saved pattern is listed after
    // a blank one. Saving under a name that exists asks and, answered with the first button,
    // leaves one pattern holding the new values; the second button keeps the old one.
    void pattern_saved_and_replaced()
    {
        form_desk d;
        house(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        QCOMPARE(f.i_pattern->count(), 0);
        QVERIFY(!f.cmdpadel->isEnabled());
        choose(*f.i_atransact, s("50"));
        type_in(*f.i_amount, s("12.5"));
        f.save_pattern();
        QCOMPARE(d.told.last(), s("A booking pattern is kept under its booking text: enter a text first."));
        type_in(*f.i_jbtext, s("Rent"));
        f.save_pattern();
        QCOMPARE(entries(*f.i_pattern), (QStringList{QString(), s("Rent")}));
        QCOMPARE(f.i_pattern->currentText(), s("Rent"));
        QVERIFY(f.cmdpadel->isEnabled());

        type_in(*f.i_amount, s("13"));
        type_in(*f.i_jbtext, s("Rent"));
        d.answer = 2;
        f.save_pattern();
        QCOMPARE(stored(d.h, s("SELECT jbtext, amount FROM s_accpa")), s("Rent:12.5"));
        d.answer = 1;
        f.save_pattern();
        QCOMPARE(d.told.last(), s("A booking pattern of this name exists. Replace it?"));
        QCOMPARE(stored(d.h, s("SELECT jbtext, amount, atransact, account1 FROM s_accpa")), s("Rent:13:50:1400"));
    }

    // Loading: the type first, then each input the type or an account opened, through its own
    // handling: a type without amount input leaves the amount 0 whatever the pattern holds; a
    // filled reference text stays; a split pattern's rows come after account 1 reset them;
    // a typed beginning finds the first pattern by name; the booking clears the selection
    // and keeps what it does not empty.
    void pattern_loaded()
    {
        form_desk d;
        house(d);
        engines::accounting::accounting_entry sale;
        sale.atransact = s("10");
        sale.account1 = s("8400");
        sale.account2 = s("1000");
        sale.amount = dec("99");
        sale.vat = s("19");
        sale.jbtext = s("Coffee");
        engines::accounting::accounting_entry split;
        split.atransact = s("30");
        split.account1 = s("*SPLIT");
        split.account2 = s("1000");
        split.amount = dec("126");
        split.jbtext = s("Kitchen");
        split.split_account[0] = s("8400");
        split.split_amount[0] = dec("119");
        split.split_vat[0] = s("19");
        split.split_account[1] = s("8300");
        split.split_amount[1] = dec("7");
        split.split_vat[1] = s("07");
        d.ready();
        {
            engines::accounting::accounting_patterns p(d.h.session(), framework::g());
            QVERIFY(p.save(framework::house_key(s("001"), s("001")), {sale, s("C")}));
            QVERIFY(p.save(framework::house_key(s("001"), s("001")), {split, s("C")}));
        }
        accounting::s_acc f;
        f.start();
        QCOMPARE(entries(*f.i_pattern), (QStringList{QString(), s("Coffee"), s("Kitchen")}));

        f.i_pattern->setEditText(s("Cof"));
        f.pattern_chosen();
        QCOMPARE(f.i_atransact->currentData().toString(), s("10"));
        QCOMPARE(f.i_account1->currentData().toString(), s("8400"));
        QVERIFY(!f.i_amount->isEnabled());
        QCOMPARE(f.i_amount->text().toDouble(), 0.0);
        QCOMPARE(f.i_jbtext->text().trimmed(), s("Coffee"));

        choose(*f.i_pattern, s("Kitchen"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 1);
        QCOMPARE(f.i_split_account[0]->currentData().toString(), s("8400"));
        QCOMPARE(f.i_split_account[1]->currentData().toString(), s("8300"));
        QCOMPARE(f.i_split_vat[1]->text().trimmed(), s("07"));
        QCOMPARE(f.d_split_total[1]->text(), s("7.00"));
        QCOMPARE(f.i_amount->text().trimmed(), s("126.00"));
        QCOMPARE(f.d_open->text(), s("0.00"));

        QVERIFY(f.check());
        QCOMPARE(f.i_pattern->currentText(), QString());
        QVERIFY(!f.cmdpadel->isEnabled());
        QCOMPARE(f.i_split_account[1]->currentData().toString(), s("8300"));
        QCOMPARE(stored(d.h, s("SELECT account_j, amount FROM s_journal ORDER BY pkey")), s("8400:119 8300:7 1000:126"));
    }

    // Deleting asks first; a pattern another desk holds locked is not deleted, and the clerk
    // is told. Two desks saving one name leave one pattern, the later one's.
    void pattern_deleted_and_second_desk()
    {
        form_desk d;
        house(d);
        d.ready();
        engines::accounting::accounting_entry e;
        e.atransact = s("50");
        e.jbtext = s("Rent");
        e.amount = dec("10");
        db::session other(d.h.installation());
        engines::accounting::accounting_patterns there(other, framework::g());
        QVERIFY(there.save(framework::house_key(s("001"), s("001")), {e, s("C")}));
        e.amount = dec("11");
        {
            engines::accounting::accounting_patterns here(d.h.session(), framework::g());
            QVERIFY(here.save(framework::house_key(s("001"), s("001")), {e, s("C")}));
        }
        QCOMPARE(stored(d.h, s("SELECT jbtext, amount FROM s_accpa")), s("Rent:11"));

        accounting::s_acc f;
        f.start();
        choose(*f.i_pattern, s("Rent"));
        QVERIFY(f.cmdpadel->isEnabled());
        db::cursor& held = other.open(s("s_accpa"), s("held"));
        held.go_top();
        QVERIFY(held.lock());
        QTest::mouseClick(f.cmdpadel, Qt::LeftButton);
        QCOMPARE(d.told.last(), s("The booking pattern is in use at another workstation and was not deleted."));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_accpa")), s("1"));
        held.unlock();
        d.answer = 2;
        QTest::mouseClick(f.cmdpadel, Qt::LeftButton);
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_accpa")), s("1"));
        d.answer = 1;
        QTest::mouseClick(f.cmdpadel, Qt::LeftButton);
        QCOMPARE(d.told.last(), s("Delete this booking pattern?"));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_accpa")), s("0"));
        QCOMPARE(f.i_pattern->count(), 0);
    }

    // The patterns' table gone: saving returns the store's failure (the form tells it in the
    // database box), where it used to end in a silent log line.
    void pattern_store_failure_is_returned()
    {
        form_desk d;
        house(d);
        d.ready();
        engines::accounting::accounting_entry e;
        e.atransact = s("50");
        e.jbtext = s("Rent");
        e.amount = dec("10");
        engines::accounting::accounting_patterns p(d.h.session(), framework::g());
        QVERIFY(p.list(framework::house_key(s("001"), s("001"))).empty());
        d.h.raw_sql(s("hqvar"), s("DROP TABLE s_accpa"));
        const framework::outcome saved = p.save(framework::house_key(s("001"), s("001")), {e, s("C")});
        QVERIFY(saved.store_failed());
        QVERIFY(saved.row().isEmpty());
        QCOMPARE(p.save(framework::house_key(s("001"), s("001")), {engines::accounting::accounting_entry{}, s("C")}).row(), s("msgbox53"));
    }

    // Booking the marked open credits moves every marked reservation's credit, not the
    // first one's alone: none of them is offered again.
    void marked_credits_booked()
    {
        form_desk d;
        house(d);
        credits(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("50"));
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("12"), s("11"), s("14")}));
        emit f.s_acc_grid2->cellClicked(1, 8);
        emit f.s_acc_grid2->cellClicked(2, 8);
        QCOMPARE(f.d_rtotal->text(), s("140.00"));
        QTest::mouseClick(f.cmdPrint2, Qt::LeftButton);
        QCOMPARE(stored(d.h, s("SELECT ident, creditopen, jnumber FROM s_reser WHERE ident IN ('R1', 'R4') ORDER BY ident")),
                 s("R1:0:1 R4:0:1"));
        QCOMPARE(stored(d.h, s("SELECT TRIM(reg), jpamount1 FROM s_jhead ORDER BY pkey")), s("11:100 14:40"));
        QCOMPARE(column(*f.s_acc_grid2, 5), (QStringList{s("12")}));
    }


    // The same booked from the keyboard with the form shown, over rows of two guests with the
    // reservation numbers right-aligned as the desk stores them: every marked credit moves once
    // and none is offered again.
    void marked_credits_booked_from_the_keyboard()
    {
        form_desk d;
        house(d);
        credits(d);
        for (const char* r : {"21", "22"})
            d.h.reservation(s("P") + s(r), s("        ") + s(r), s("G2"),
                            {{s("guest_i"), s("G2")}, {s("creditopen"), dec("80")}, {s("creditc"), s("EUR ")},
                             {s("creditdue"), fixtures::ymd(2030, 6, 26)}, {s("match1"), s("BROWN 2")},
                             {s("departure"), at(2030, 6, 19)}, {s("regcode"), s("20")}});
        d.ready();
        accounting::s_acc f;
        f.start();
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        choose(*f.i_atransact, s("50"));
        for (int r = 0; r < f.s_acc_grid2->rowCount(); ++r)
            emit f.s_acc_grid2->cellClicked(r, 8);
        QCOMPARE(f.d_rtotal->text(), s("280.00"));
        f.cmdPrint2->setFocus();
        QTest::keyClick(f.cmdPrint2, Qt::Key_Space);
        QCOMPARE(stored(d.h, s("SELECT ident, creditopen, jnumber FROM s_reser WHERE creditopen <> 0 OR jnumber <> 0 ORDER BY ident")),
                 s("P21:0:1 P22:0:1 R1:0:1 R2:0:1 R4:0:1"));
        QCOMPARE(f.s_acc_grid2->rowCount(), 0);
    }
    // The deposit search takes the prepayment received in its own currency into the
    // instalments' currency before it tells what they still owe.
    void deposits_in_another_currency()
    {
        form_desk d;
        house(d);
        d.h.code(s("exchange"), s("CHF EUR "), s("M0.5"));
        d.h.reservation(s("D9"), s("29"), s("G1"),
                        {{s("guest_i"), s("G1")}, {s("arrival"), at(2030, 6, 20)}, {s("regcode"), s("20")}, {s("pinad"), dec("100")},
                         {s("pinadc"), s("CHF ")}, {s("pinad1"), dec("100")}, {s("pinad1d"), fixtures::ymd(2030, 6, 1)},
                         {s("pinad2"), dec("100")}, {s("pinad2d"), fixtures::ymd(2030, 6, 2)}, {s("pinad1c"), s("EUR ")}});
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("51"));
        QTest::mouseClick(f.cmdSearch, Qt::LeftButton);
        QCOMPARE(column(*f.s_acc_grid2, 2), (QStringList{s("#1 Adams"), s("#2 Adams")}));
        QCOMPARE(column(*f.s_acc_grid2, 7), (QStringList{s("50.00"), s("100.00")}));
    }

    // After a prepayment booking the reservation's display shows the prepayment it now holds.
    void prepayment_shown_after_booking()
    {
        form_desk d;
        house(d);
        d.h.reservation(s("D8"), s("        28"), s("G1"), {{s("guest_i"), s("G1")}, {s("regcode"), s("20")}, {s("pinad"), dec("50")},
                                                        {s("pinadc"), s("EUR ")}, {s("pinad1"), dec("200")}, {s("pinad1c"), s("EUR ")}});
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("51"));
        type_in(*f.i_amount, s("100"));
        type_in(*f.i_reg, s("        28"));
        QCOMPARE(f.d_reg_a->text(), s("50.00 EUR"));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT pinad FROM s_reser WHERE ident = 'D8'")), s("150"));
        QCOMPARE(f.d_reg_a->text(), s("150.00 EUR"));
    }

    // A typed beginning loads the first pattern it begins, but Delete deletes only a
    // pattern the box names whole.
    void pattern_beginning_deletes_nothing()
    {
        form_desk d;
        house(d);
        d.ready();
        {
            engines::accounting::accounting_patterns p(d.h.session(), framework::g());
            for (const char* name : {"Paper", "Rent"}) {
                engines::accounting::accounting_entry e;
                e.atransact = s("50");
                e.jbtext = s(name);
                e.amount = dec("10");
                QVERIFY(p.save(framework::house_key(s("001"), s("001")), {e, s("C")}));
            }
        }
        accounting::s_acc f;
        f.start();
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.i_pattern->setFocus();
        QTest::keyClicks(f.i_pattern->lineEdit(), s("Pa"));
        QTest::keyClick(f.i_pattern->lineEdit(), Qt::Key_Return);
        QCOMPARE(f.i_atransact->currentData().toString(), s("50"));
        QCOMPARE(f.i_jbtext->text().trimmed(), s("Paper"));
        QTest::mouseClick(f.cmdpadel, Qt::LeftButton);
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_accpa")), s("2"));

        // the whole name deletes it
        choose(*f.i_pattern, s("Paper"));
        QVERIFY(f.cmdpadel->isEnabled());
        QTest::mouseClick(f.cmdpadel, Qt::LeftButton);
        QCOMPARE(stored(d.h, s("SELECT jbtext FROM s_accpa")), s("Rent"));
    }
};

QTEST_MAIN(test_accounting_receivables)
#include "test_accounting_receivables.moc"
