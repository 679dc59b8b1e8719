// The caller-identification window on the line simulator, on the files and on the server:
// without settings the device choice is off and says so; with them the user's stored device
// is opened (before the workstation's); a call rings, is answered, and the guest form of
// each guest with the number opens with the stay nearest to today beside it, up to the
// limit; the default device stored for the user and its descriptions; the line closed when
// the window closes.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>

#include "desk_api/reser_pool.h"
#include "engines/guests/caller_id.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "guests/x_callerid.h"
#include "platform/db/session.h"
#include "platform/devices/telephone_line_sim.h"
#include "platform/os/clock.h"
#include "reservation/reservation_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;
using guests::x_callerid;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString no(int n) { return house_fixture::guest_no(n); }

struct caller_desk : fixtures::form_desk {
    std::shared_ptr<devices::telephone_line_sim> line =
        std::make_shared<devices::telephone_line_sim>(QStringList{s("Desk phone"), s("Back office")});
    caller_desk(bool settings = true)
    {
        fixtures::sign_on();
        framework::g().run.g_pos = s("P1 ");
        h.house();
        if (settings) {
            setting("idxphone", {}, s("STRTRAN(phone, ' ', '')"));
            setting("showmax", {}, s("2"));
            setting("showonring", {}, s("N"));
            setting("devicepos", s("P1"), s("  1"));
            setting("deviceuser", s("ANNA"), s("  2"));
        }
        for (int n = 1; n <= 3; ++n)
            h.guest(no(n), {}, {{s("name1"), s("Caller %1").arg(n)}, {s("phone"), s("030 777")}});
        h.guest(no(4), {}, {{s("name1"), s("Other")}, {s("phone"), s("040 111")}});
        // guest 1 has a stay ahead
        h.reservation(s("R1"), s("1"), no(1));
        h.insert(s("s_guest_st"), {{s("guest"), no(1)}, {s("orgc"), s("001")}, {s("firmc"), s("001")}, {s("org"), s("001")},
                                   {s("firm"), s("001")}, {s("ident"), house_fixture::ident(s("R1"))},
                                   {s("position"), xbase::decimal(1)}, {s("arrival"), xbase::value(ymd(2030, 6, 12))},
                                   {s("type"), s("1")}});
        devices::telephone_line::install(line);
        guests::register_forms();
        reservation::register_forms();
        note = [](const forms::question& q) { return q.row + u':' + q.message; };
        ready();
    }
    ~caller_desk()
    {
        devices::telephone_line::install({});
        desk_api::reser_pool::as_reser().clear();
    }
    void setting(const char* field, const QString& code, const QString& control)
    {
        h.insert(s("c_code"), {{s("pool"), s(" ")}, {s("form"), s("x_callerid")}, {s("field"), s(field)}, {s("code"), code},
                               {s("control"), control}});
    }
};

}  // namespace

class test_callerid_window : public QObject {
    Q_OBJECT

private slots:
    void without_settings_the_choice_is_off()
    {
        caller_desk d(false);
        x_callerid w;
        w.start();
        QVERIFY(!w.choice_on());
        QVERIFY(!d.line->enabled());
        QCOMPARE(w.i_device->count(), 0);
        QVERIFY(d.told.contains(s("msgbox05:") + s("No telephone field can be looked up: name the form of phone or phone2 "
                                                   "in the settings of caller identification.")));
    }

    void a_call_opens_its_guests_up_to_the_limit()
    {
        caller_desk d;
        os::fixed_clock at(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        x_callerid w;
        w.start();
        QVERIFY(w.choice_on());
        // the user's device comes before the workstation's
        QCOMPARE(w.i_device->currentText(), s("  2 Back office"));
        QVERIFY(d.line->active());
        QVERIFY(w.cmdDefUser->isEnabled());
        d.told.clear();
        d.line->ring(s("030777"));
        d.line->repeat(devices::telephone_line::event::offering);  // the same call again
        QTRY_COMPARE(w.i_cidnum->text(), s("030777"));
        QVERIFY(w.opened().empty());  // not answered yet: nothing looked up
        d.line->answer(QDateTime(QDate(2030, 6, 10), QTime(9, 0, 5)));
        QTRY_VERIFY(!w.opened().empty());
        // guests 1 and 2 (the limit is 2), guest 1 with its stay; guest 3 told once
        QCOMPARE(int(w.opened().size()), 3);
        QCOMPARE(w.opened()[0]->form_name(), s("s_guest"));
        QCOMPARE(w.opened()[1]->form_name(), s("s_reser"));
        QCOMPARE(w.opened()[2]->form_name(), s("s_guest"));
        QCOMPARE(d.told, QStringList{s("msgbox10:More guests carry the number 030777 than the 2 windows a call opens.")});
        d.line->hang_up();
        QTRY_COMPARE(w.i_cidnum->text(), QString());
    }

    // At level 30 the window offers to build the tag of a telephone field; with the tag on
    // the setting's expression it asks nothing; below level 30 it never asks and walks.
    void the_phone_tag_built_on_asking()
    {
        caller_desk d;
        const QString phone = s("phone");
        framework::g().user.g_seclevel = s("20");
        {
            x_callerid w;
            w.start();
            QVERIFY(w.choice_on());
        }
        QVERIFY(std::none_of(d.told.begin(), d.told.end(), [](const QString& t) { return t.startsWith(s("msgbox02")); }));
        QVERIFY(engines::guests::phone_tag(d.h.session(), phone).isEmpty());

        // at level 30 it asks; the answer "not now" looks up without the tag
        framework::g().user.g_seclevel = s("30");
        d.answers = {2};
        d.told.clear();
        {
            x_callerid w;
            w.start();
            QVERIFY(!d.told.isEmpty() && d.told[0].startsWith(s("msgbox02:")));
            QVERIFY(engines::guests::phone_tag(d.h.session(), phone).isEmpty());
            QVERIFY(w.choice_on());
        }
        // with the tag on the setting's expression nothing is asked
        QCOMPARE(engines::guests::build_phone_tag(d.h.session(), phone, s("STRTRAN(phone, ' ', '')"), s("30")), QString());
        d.told.clear();
        x_callerid again;
        again.start();
        QVERIFY(std::none_of(d.told.begin(), d.told.end(),
                             [](const QString& t) { return t.startsWith(s("msgbox02")) || t.startsWith(s("msgbox03")); }));
    }

    void default_device_stored_for_the_user()
    {
        caller_desk d;
        framework::g().user.g_user = s("BEN       ");
        x_callerid w;
        w.start();
        QCOMPARE(w.i_device->currentText(), s("  1 Desk phone"));  // the workstation's
        w.choose_device(2);
        QVERIFY(w.store_default(true));
        QStringList rows;
        d.h.session().read_rows(s("SELECT control FROM c_code WHERE form = 'x_callerid' AND field = 'deviceuser' AND code = 'BEN'"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    rows << r[0].text().left(3);
                                    return true;
                                });
        QCOMPARE(rows, QStringList{s("  2")});
        int descriptions = 0;
        d.h.session().read_rows(s("SELECT COUNT(*) FROM c_code_d WHERE form = 'x_callerid' AND field = 'deviceuser' AND code = 'BEN'"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    descriptions = int(r[0].number().to_int());
                                    return false;
                                });
        QCOMPARE(descriptions, 2);
        // stored again: the row changes, none is added
        w.choose_device(1);
        QVERIFY(w.store_default(true));
        w.close();
        QVERIFY(!d.line->active());
    }
};

QTEST_MAIN(test_callerid_window)
#include "test_callerid_window.moc"
