// The reservation summary: what it shows of a reservation and its guests (names of the
// guest found, none of another), the groups only while split, no window for a reservation
// that is not there, and the data of a house kept in another installation read from there;
// on the files and on the server.
#include <QtTest>

#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "reservation/form/m_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString g(int n) { return house_fixture::guest_no(n); }

std::unique_ptr<nelvform> summary(const QString& firm, const QString& tag)
{
    const value args[] = {value(QStringLiteral("001")), value(firm), value(house_fixture::ident(tag))};
    return std::unique_ptr<nelvform>(forms::form_registry::make(QStringLiteral("m_reser"), args));
}

QString shown(nelvform& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c->value().is_null() ? QString() : xbase::to_text(c->value()).trimmed();
}

bool visible(nelvform& f, const char* name) { return forms::find_control(&f, QString::fromLatin1(name))->widget()->isVisibleTo(&f); }

struct two_installations {
    house_fixture own, other;
    two_installations()
    {
        framework::g() = {};
        own.house();
        own.house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("fuser12"), other.root()}});
        own.guest(g(1), QStringLiteral("VIP"),
                  {{QStringLiteral("name1"), QStringLiteral("North Star Travel")}, {QStringLiteral("name2"), QStringLiteral("Ann North")},
                   {QStringLiteral("name3"), QStringLiteral("Sales")}, {QStringLiteral("street"), QStringLiteral("1 Main St")},
                   {QStringLiteral("zip"), QStringLiteral("12345")}, {QStringLiteral("city"), QStringLiteral("Springfield")}});
        own.code(QStringLiteral("guestcode"), QStringLiteral("VIP"), {}, QStringLiteral("Important guest"));
        own.reservation(QStringLiteral("R1"), QStringLiteral("7"), g(1),
                        {{QStringLiteral("guest_g"), g(1)}, {QStringLiteral("guest_i"), g(9)}, {QStringLiteral("number"), dec("3")},
                         {QStringLiteral("count"), dec("1")}, {QStringLiteral("match1"), QStringLiteral("NORTH")}});
        own.reservation(QStringLiteral("R2"), QStringLiteral("8"), QString(),
                        {{QStringLiteral("split"), true}, {QStringLiteral("n1"), dec("2")}, {QStringLiteral("n2"), dec("1")},
                         {QStringLiteral("number"), dec("3")}});
        other.house_of(QStringLiteral("001"), QStringLiteral("002"));
        other.reservation(QStringLiteral("R9"), QStringLiteral("99"), QString(), {{QStringLiteral("org"), QStringLiteral("001")},
                                                                                   {QStringLiteral("firm"), QStringLiteral("002")},
                                                                                   {QStringLiteral("match1"), QStringLiteral("FAR AWAY")}});
        nelvform::set_installation(std::make_shared<db::installation>(own.root(), house_fixture::schema()));
    }
    ~two_installations() { nelvform::set_installation({}); }
};

}  // namespace

class test_summary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }

    void shows_the_reservation()
    {
        two_installations d;
        auto f = summary(QStringLiteral("001"), QStringLiteral("R1"));
        QVERIFY(f);
        QVERIFY(f->modal);
        QCOMPARE(shown(*f, "i_reg"), QStringLiteral("7"));
        QCOMPARE(shown(*f, "d_name2"), QStringLiteral("North Star Travel"));   // name1 of the guest
        QCOMPARE(shown(*f, "d_name2_g"), QStringLiteral("Ann North"));         // name2 of the customer
        QCOMPARE(shown(*f, "d_zip_city"), QStringLiteral("12345 Springfield"));
        QCOMPARE(shown(*f, "d_guestcode"), QStringLiteral("Important guest"));
        QCOMPARE(shown(*f, "d_name2_i"), QString());   // an invoice guest not in the file
        QCOMPARE(shown(*f, "i_number"), QStringLiteral("3"));
        QVERIFY(!visible(*f, "i_n1"));
        QVERIFY(!forms::find_control(f.get(), QStringLiteral("i_match1"))->widget()->isEnabled());

        // no guest: empty names, not those of the guest shown before; split: the groups
        auto s = summary(QStringLiteral("001"), QStringLiteral("R2"));
        QVERIFY(s);
        QCOMPARE(shown(*s, "d_name2"), QString());
        QCOMPARE(shown(*s, "d_street"), QString());
        QVERIFY(visible(*s, "i_n1"));
        QCOMPARE(shown(*s, "i_n1"), QStringLiteral("2"));
        QCOMPARE(shown(*s, "i_n3"), QString());

        QVERIFY(!summary(QStringLiteral("001"), QStringLiteral("R5")));
    }

    // A house whose data lie in another installation is read from there; its reservation is
    // not in the local data.
    void house_of_another_installation()
    {
        if (test_store::on_server())
            QSKIP("the other installation keeps its data in another server database: a session stays on its own");
        two_installations d;
        auto f = summary(QStringLiteral("002"), QStringLiteral("R9"));
        QVERIFY(f);
        QVERIFY(!f->localdb());
        QCOMPARE(shown(*f, "i_match1"), QStringLiteral("FAR AWAY"));
        QVERIFY(!summary(QStringLiteral("001"), QStringLiteral("R9")));
    }
};

QTEST_MAIN(test_summary)
#include "test_summary.moc"
