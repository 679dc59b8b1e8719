// The customer page of the reservation form, driven as a user types: the customer with its
// contact and match code, the invoice recipient, the colours, the match-code words and the
// children block; the save keeps what the page set, on the files and on the server.
#include <QtTest>

#include <QComboBox>
#include <QLabel>

#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "reser_desk.h"
#include "reservation/form/guest_contacts.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/customer_page.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using xbase::value;

namespace {

QString g(int n) { return house_fixture::guest_no(n); }

// A house with reservation R1 of guest 1 (North Star Travel of Springfield), further guests
// 2 (with contact 4) and 3, and guest codes with and without colours.
struct desk {
    house_fixture h;
    forms::messages::responder before;

    explicit desk(const fixtures::row& house_fields = {}, const fixtures::row& head = {})
    {
        h.house(house_fields);
        h.code(QStringLiteral("guestcode"), QStringLiteral("VIP"), QStringLiteral("  255000000000000255"), QStringLiteral("Important"));
        h.code(QStringLiteral("guestcode"), QStringLiteral("ST"), {}, QStringLiteral("Standard"));
        // codes of the test's own, beside those the installation ships
        h.code(QStringLiteral("color"), QStringLiteral("11"), QStringLiteral("000 128 000 255 255 255"), QStringLiteral("Green"));
        h.code(QStringLiteral("color"), QStringLiteral("12"), {}, QStringLiteral("None"));
        h.guest(g(1), QStringLiteral("ST"),
                {{QStringLiteral("name1"), QStringLiteral("North Star Travel")}, {QStringLiteral("city"), QStringLiteral("Springfield")},
                 {QStringLiteral("match1"), QStringLiteral("NORTH")}});
        h.guest(g(2), QStringLiteral("VIP"),
                {{QStringLiteral("name1"), QStringLiteral("Blue Tours")}, {QStringLiteral("city"), QStringLiteral("Lakeside")},
                 {QStringLiteral("match1"), QStringLiteral("BLUE")}});
        h.guest(g(3), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Red Ltd")}, {QStringLiteral("match1"), QStringLiteral("RED")}});
        h.guest(g(4), QStringLiteral("ST"), {{QStringLiteral("name2"), QStringLiteral("Ann Blue")}, {QStringLiteral("guestma"), g(2)}});
        fixtures::row hf{{QStringLiteral("store"), QStringLiteral("Y")}};
        hf.insert(hf.end(), head.begin(), head.end());
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), g(1), hf);
        h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 2, 3);
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        before = forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    ~desk()
    {
        forms::messages::set_responder(before);
        nelvform::set_installation({});
    }

    // The form on R1 in edit mode, page 3 shown.
    std::unique_ptr<s_reser> edit()
    {
        std::unique_ptr<s_reser> f = reser_test::form_on(reser_test::r1(), 3);
        f->btns->cmdedit_click();
        f->refresh_form();
        return f;
    }
};

forms::form_control& control(s_reser& f, const QString& name) { return reser_test::control(forms::find_page<reservation::customer_page>(f), name); }

bool type_in(s_reser& f, const QString& name, const value& v) { return reser_test::type_in(forms::find_page<reservation::customer_page>(f), name, v); }

QString field(s_reser& f, const QString& name) { return f.session().at(QStringLiteral("s_reser")).text(name); }
long long number(s_reser& f, const QString& name) { return f.session().at(QStringLiteral("s_reser")).number(name).to_int(); }

}  // namespace

class test_customer_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init()
    {
        reser_test::sign_on();
    }

    // A new customer clears the contact and brings its match code; the same customer again
    // changes neither; the save keeps customer, contact and match code.
    void customer_contact_and_match()
    {
        desk d({}, {{QStringLiteral("guest_g"), g(3)}, {QStringLiteral("match1"), QStringLiteral("OLD")}});
        auto f = d.edit();
        QVERIFY(f->btns->editmode());
        QCOMPARE(control(*f, QStringLiteral("d_name2_g")).value().text().trimmed(), QStringLiteral("Red Ltd"));
        QVERIFY(!control(*f, QStringLiteral("i_guest_gco")).widget()->isVisibleTo(forms::find_page<reservation::customer_page>(*f)));

        QVERIFY(type_in(*f, QStringLiteral("i_guest_g"), value(g(2))));
        QCOMPARE(field(*f, QStringLiteral("guest_g")), g(2));
        QCOMPARE(field(*f, QStringLiteral("match1")).trimmed(), QStringLiteral("BLUE"));
        QVERIFY(control(*f, QStringLiteral("i_guest_gco")).widget()->isVisibleTo(forms::find_page<reservation::customer_page>(*f)));
        QVERIFY(type_in(*f, QStringLiteral("i_guest_gco"), value(QStringLiteral("4"))));
        QCOMPARE(field(*f, QStringLiteral("guest_gco")).trimmed(), QStringLiteral("4"));

        // The same customer again, with a match code typed meanwhile: both stay.
        QVERIFY(type_in(*f, QStringLiteral("i_match1"), value(QStringLiteral("TYPED"))));
        QVERIFY(type_in(*f, QStringLiteral("i_guest_g"), value(g(2))));
        QCOMPARE(field(*f, QStringLiteral("guest_gco")).trimmed(), QStringLiteral("4"));
        QCOMPARE(field(*f, QStringLiteral("match1")).trimmed(), QStringLiteral("TYPED"));

        f->btns->cmdadd_click();   // save
        QVERIFY(!f->btns->editmode());
        d.h.open_cursors();
        db::cursor& head = d.h.session().at(QStringLiteral("s_reser"));
        QVERIFY(head.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1")), db::seek_mode::exact));
        QCOMPARE(head.text(QStringLiteral("guest_g")), g(2));
        QCOMPARE(head.text(QStringLiteral("guest_gco")).trimmed(), QStringLiteral("4"));
        QCOMPARE(head.text(QStringLiteral("match1")).trimmed(), QStringLiteral("TYPED"));
    }

    // A stored contact that no longer belongs to the customer stays listed by its number.
    void stale_contact_listed()
    {
        desk d({}, {{QStringLiteral("guest_g"), g(3)}, {QStringLiteral("guest_gco"), g(4)}});
        auto f = d.edit();
        auto* list = qobject_cast<QComboBox*>(control(*f, QStringLiteral("i_guest_gco")).widget());
        QVERIFY(list->isVisibleTo(forms::find_page<reservation::customer_page>(*f)));
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        QVERIFY2(texts.contains(QStringLiteral(" - 4")), qPrintable(texts.join(u'|')));
        QCOMPARE(list->currentText(), QStringLiteral(" - 4"));
    }

    // The customer page's list of the customer's contacts and the stay page's of the
    // reservation guest's are one list: sorted by their text, a stored contact that is none of
    // the guest's by its number, and the entry for no contact with the reservation guest's
    // name3, here blank so the reservation's match code, and a blank guest number.
    void contact_lists_data()
    {
        QTest::addColumn<QString>("guest_field");
        QTest::addColumn<QString>("contact_field");
        QTest::addColumn<QStringList>("entries");
        const QString none = QStringLiteral(" - OWN|") + QString(10, u' ');
        QTest::newRow("customer's") << "guest_g" << "guest_gco" << QStringList{QStringLiteral(" - 9|9"), none, QStringLiteral("Ann Blue|4")};
        QTest::newRow("reservation guest's") << "guest_r" << "guest_rco" << QStringList{QStringLiteral(" - 9|9"), none, QStringLiteral("Zoe North|5")};
    }
    void contact_lists()
    {
        QFETCH(QString, guest_field);
        QFETCH(QString, contact_field);
        QFETCH(QStringList, entries);
        desk d({}, {{QStringLiteral("guest_g"), g(2)}, {QStringLiteral("guest_gco"), g(9)}, {QStringLiteral("guest_rco"), g(9)},
                    {QStringLiteral("match1"), QStringLiteral("OWN")}});
        d.h.guest(g(5), QStringLiteral("ST"), {{QStringLiteral("name2"), QStringLiteral("Zoe North")}, {QStringLiteral("guestma"), g(1)}});
        auto f = d.edit();
        QStringList listed;
        for (const auto& [text, number] : reservation::contact_entries(f->session(), {guest_field, contact_field}))
            listed << text + u'|' + number;
        QCOMPARE(listed, entries);
        if (guest_field == u"guest_g") {
            auto* list = qobject_cast<QComboBox*>(control(*f, QStringLiteral("i_guest_gco")).widget());
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->itemText(1), QStringLiteral(" - OWN"));
            QCOMPARE(list->currentText(), QStringLiteral(" - 9"));
        }
    }

    // The invoice recipient sets a blank match code only.
    void recipient_keeps_match()
    {
        desk d({}, {{QStringLiteral("match1"), QStringLiteral("KEEP")}});
        auto f = d.edit();
        QVERIFY(type_in(*f, QStringLiteral("i_guest_i"), value(g(3))));
        QCOMPARE(field(*f, QStringLiteral("guest_i")), g(3));
        QCOMPARE(field(*f, QStringLiteral("match1")).trimmed(), QStringLiteral("KEEP"));
        QCOMPARE(control(*f, QStringLiteral("d_name2_i")).value().text().trimmed(), QStringLiteral("Red Ltd"));
        f->session().at(QStringLiteral("s_reser")).replace(QStringLiteral("match1"), value(QString()));
        QVERIFY(type_in(*f, QStringLiteral("i_guest_i"), value(g(3))));
        QCOMPARE(field(*f, QStringLiteral("match1")).trimmed(), QStringLiteral("RED"));
    }

    // Colours: the customer's guest code only with colg or code "98"; a code of list "color"
    // only when it has colours.
    void colours_data()
    {
        QTest::addColumn<QString>("colg");
        QTest::addColumn<QString>("color");     // the stored code
        QTest::addColumn<QString>("customer");  // typed customer, or empty
        QTest::addColumn<QString>("pick");      // colour code chosen, or empty
        QTest::addColumn<QString>("color_after");
        QTest::addColumn<long long>("bg");
        QTest::addColumn<long long>("fg");
        const long long red = 255, blue = 255LL * 65536;
        QTest::newRow("no colg, blank code") << "N" << "" << "2" << "" << "" << 7LL << 9LL;
        QTest::newRow("colg, blank code") << "Y" << "" << "2" << "" << "98" << red << blue;
        QTest::newRow("98 follows the customer") << "N" << "98" << "2" << "" << "98" << red << blue;
        QTest::newRow("98, guest code without colours") << "N" << "98" << "3" << "" << "98" << 7LL << 9LL;
        QTest::newRow("code with colours") << "N" << "" << "" << "11" << "11" << 128LL * 256 << 255LL + 255 * 256 + 255 * 65536;
        QTest::newRow("code without colours") << "N" << "" << "" << "12" << "12" << 7LL << 9LL;
    }
    void colours()
    {
        QFETCH(QString, colg);
        QFETCH(QString, color);
        QFETCH(QString, customer);
        QFETCH(QString, pick);
        QFETCH(QString, color_after);
        QFETCH(long long, bg);
        QFETCH(long long, fg);
        desk d({{QStringLiteral("colg"), colg}},
               {{QStringLiteral("color"), color}, {QStringLiteral("bgcolor"), dec("7")}, {QStringLiteral("fgcolor"), dec("9")}});
        auto f = d.edit();
        if (!customer.isEmpty())
            QVERIFY(type_in(*f, QStringLiteral("i_guest_g"), value(g(customer.toInt()))));
        if (!pick.isEmpty())
            QVERIFY(type_in(*f, QStringLiteral("i_color"), value(pick)));
        QCOMPARE(field(*f, QStringLiteral("color")).trimmed(), color_after);
        QCOMPARE(number(*f, QStringLiteral("bgcolor")), bg);
        QCOMPARE(number(*f, QStringLiteral("fgcolor")), fg);
    }

    // A colour picked by hand makes the code "00".
    void colour_by_hand()
    {
        desk d;
        auto f = d.edit();
        forms::find_page<reservation::customer_page>(*f)->take_colour(true, 0x123456);
        QCOMPARE(field(*f, QStringLiteral("color")), QStringLiteral("00"));
        QCOMPARE(number(*f, QStringLiteral("bgcolor")), 0x123456LL);
    }

    // The words of the match-code list: the guest's name and city, nothing twice.
    void match_words()
    {
        desk d({}, {{QStringLiteral("guest_g"), g(1)}, {QStringLiteral("guest_i"), g(2)}});
        auto f = d.edit();
        QCOMPARE(forms::find_page<reservation::customer_page>(*f)->match_words(),
                 (QStringList{QStringLiteral("NORTH"), QStringLiteral("STAR"), QStringLiteral("TRAVEL"), QStringLiteral("SPRINGFIELD"),
                              QStringLiteral("BLUE"), QStringLiteral("TOURS"), QStringLiteral("LAKESIDE")}));
    }

    // Children: a category without a name shows no spinner; a count goes to the path.
    void children_block()
    {
        desk d({{QStringLiteral("childc1"), QStringLiteral("Baby")}, {QStringLiteral("childc2"), QStringLiteral("Child")}});
        auto f = d.edit();
        QWidget* page = forms::find_page<reservation::customer_page>(*f);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("ch1"))->text(), QStringLiteral("Baby"));
        QVERIFY(control(*f, QStringLiteral("i_children2")).widget()->isVisibleTo(page));
        QVERIFY(!control(*f, QStringLiteral("i_children3")).widget()->isVisibleTo(page));
        QVERIFY(control(*f, QStringLiteral("i_children8")).widget()->isVisibleTo(page));
        QVERIFY(type_in(*f, QStringLiteral("i_children2"), value(dec("2"))));
        QCOMPARE(f->session().at(QStringLiteral("s_reser_p")).number(QStringLiteral("children2")).to_int(), 2LL);
    }
};

QTEST_MAIN(test_customer_page)
#include "test_customer_page.moc"
