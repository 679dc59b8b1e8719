// The record button bar saves through the session's one save, so the room-booking rule the
// programs give every data session holds for a form's Save too: two desks take the last bed
// of a night at once, one commits, the other is refused and stays in its edit.
#include <QtTest>

#include <QVBoxLayout>

#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

using fixtures::dec;
using fixtures::house_fixture;

namespace {

const xbase::date night = fixtures::ymd(2030, 6, 10);

// A booking form of a desk: the room bookings with their bed count and the bar.
class booking_form : public nelvform {
public:
    booking_form() : nelvform(QStringLiteral("s_reser_hq"))
    {
        open_table(QStringLiteral("s_reser_hq"), {}, QStringLiteral("lkey"));
        auto* layout = new QVBoxLayout(this);
        i_beds = new nelvtextbox(QStringLiteral("i_beds"), this, QStringLiteral("s_reser_hq.beds"));
        layout->addWidget(i_beds);
        bar = new nelvbtns(*this);
        layout->addWidget(bar);
    }
    // Stands on the booking of reservation `ident` and opens it for editing.
    bool edit(const QString& ident)
    {
        db::cursor& c = *bar->nworkarea();
        if (!c.seek(QStringLiteral("001001") + house_fixture::ident(ident) + QStringLiteral("  1")))
            return false;
        bar->navrefresh();
        bar->cmdedit_click();
        return bar->editmode();
    }
    nelvtextbox* i_beds = nullptr;
    nelvbtns* bar = nullptr;
};

}  // namespace

class test_booking_bar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }

    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
    }

    void two_desks_take_the_last_bed()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 2, 1);
        // One guest holds a bed of the night; R1 and R2 have the room without a bed yet.
        for (const char* ident : {"O1", "R1", "R2"}) {
            house_fixture::stay s;
            s.ident = QString::fromLatin1(ident);
            s.beds = dec("1");
            h.days(s, night, 1);
            h.booking(s.ident, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec(ident == std::string("O1") ? "1" : "0")}});
        }
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        QStringList told;
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        {
            booking_form a, b;
            a.start();
            b.start();
            QVERIFY(a.edit(QStringLiteral("R1")));
            QVERIFY(b.edit(QStringLiteral("R2")));
            QVERIFY(forms::input(*a.i_beds, QStringLiteral("1")));
            QVERIFY(forms::input(*b.i_beds, QStringLiteral("1")));
            a.bar->cmdadd_click();  // Save
            QVERIFY(!a.bar->editmode());
            QVERIFY(told.isEmpty());
            b.bar->cmdadd_click();
            QVERIFY(b.bar->editmode());
            QVERIFY(b.bar->nworkarea()->has_pending());
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].contains(QStringLiteral("room 101, bed 3, night 2030-06-10 is already taken")), qPrintable(told[0]));
            QVERIFY2(told[0].contains(QStringLiteral("Table: s_reser_hq")), qPrintable(told[0]));
            // Undo leaves the other desk's bed as it was stored.
            b.bar->cmdedit_click();
            QVERIFY(!b.bar->editmode());
        }
        forms::messages::set_responder(before);
        long long beds = 0;
        h.session().read_rows(QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE room = ?"), {QStringLiteral("101")},
                              [&](const std::vector<xbase::value>& r) {
                                  beds = r[0].number().to_int();
                                  return false;
                              });
        QCOMPARE(beds, 2LL);
        nelvform::set_installation({});
    }
};

QTEST_MAIN(test_booking_bar)
#include "test_booking_bar.moc"
