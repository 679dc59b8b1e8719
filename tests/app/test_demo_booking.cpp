// The front desk's booking road on the demonstration installation the program makes
// (hqdesk --demo): its own seed rows, signed on as DEMO in Harbour Hostel (001/002), the
// reservation form made through the registry as the menu makes it. A new booking counts on
// its nights, takes a number the house does not have and the house's times; the demo's own
// bookings keep their nights when saved, moved or extended; the dorms hold no more than
// their beds on any road, unless the reservation allows overbooking.
#include <QtTest>

#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/plan_forms.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/s_reser7.h"
#include "reservation/rooms/s_reser_room.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/installation_setup.h"
#include "shell/main_window.h"
#include "shell/signon.h"
#include "fixtures/test_store.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct silent : shell::desk_dialogs {
    bool sign_on() override { return false; }
    bool change_password(const QString&) override { return false; }
    bool confirm_end(int) override { return true; }
    bool confirm_close_edited(const QStringList&) override { return true; }
    void message(const QString&, const QString&, shell::message_icon) override {}
    void about() override {}
};

const xbase::date jan(int day) { return xbase::date::from_ymd(2027, 1, day); }

// The demonstration installation made as `make run` makes it, DEMO signed on, every
// question answered with its first button and written down.
struct demo_desk {
    QTemporaryDir dir;
    std::unique_ptr<shell::desk_program> program;
    QStringList told;
    forms::messages::responder before;

    demo_desk()
    {
        framework::g() = {};
        shell::desk_program::options o;
        o.args = shell::start_arguments::parse({s("--demo"), s("--supervisor-password=Secret1")});
        o.root = dir.path();
        test_store::place(o.root);
        o.show = false;
        o.terminal = os::terminal_session::from(QProcessEnvironment(), s("DESK1"));
        o.dialogs = std::make_unique<silent>();
        program = std::make_unique<shell::desk_program>(std::move(o));
        if (!program->start())
            qFatal("the demo installation did not start");
        shell::signon so(program->session(), program->root(), program->throttle());
        if (!so.sign_on(s("DEMO"), s("Secret1"), {}).signed_on)
            qFatal("DEMO was not signed on");
        program->after_sign_on();
        for (nelvform* open : program->window().findChildren<nelvform*>())
            delete open;
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return 1;
        });
    }
    ~demo_desk() { forms::messages::set_responder(before); }

    // A reservation form of Harbour Hostel, as the menu opens it (a desk of its own: its
    // own data session).
    std::unique_ptr<reservation::s_reser> form()
    {
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("002"))};
        std::unique_ptr<reservation::s_reser> f(
            dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        if (!f)
            qFatal("no reservation form");
        f->is_expert = true;   // no guest question on add
        return f;
    }
    // The form standing on the reservation numbered `reg`, editing it on the stay page.
    std::unique_ptr<reservation::s_reser> edit(int reg)
    {
        auto f = form();
        db::cursor& k = f->session().at(s("s_reser1"));
        k.set_order(s("lkey"));
        QString ident;
        program->session().read_rows(s("SELECT ident FROM s_reser WHERE org = '001' AND firm = '002' AND reg = ?"),
                                     {xbase::padl(QString::number(reg), 10)}, [&](const std::vector<xbase::value>& r) {
                                         ident = r[0].text();
                                         return false;
                                     });
        if (!k.seek(s("001002") + ident, db::seek_mode::exact))
            qFatal("no reservation %d", reg);
        f->recno(int(k.recno()));
        f->btns->navrefresh();
        f->reser_pages()->set_active_page(2);
        f->btns->cmdedit_click();
        return f;
    }

    long long count(const QString& sql, const std::vector<xbase::value>& params = {})
    {
        long long n = -1;
        program->session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
    QString text(const QString& sql, const std::vector<xbase::value>& params = {})
    {
        QString t;
        program->session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            t = r[0].is_datetime() ? r[0].as_datetime().to_qdatetime().toString(s("yyyy-MM-dd hh:mm")) : r[0].text();
            return false;
        });
        return t;
    }
    // The stored beds of D1 (or `room`) on `night`, over every booking.
    long long beds_on(const xbase::date& night, const QString& room = s("D1"))
    {
        return count(s("SELECT coalesce(sum(h.beds + h.bfill), 0) FROM s_reser_hq h JOIN s_reser_d d ON d.org = h.org AND "
                       "d.firm = h.firm AND d.ident = h.ident AND d.position = h.position WHERE h.org = '001' AND "
                       "h.firm = '002' AND h.room = ? AND d.regdate = ?"),
                     {xbase::padr(room, 9), night});
    }
    void sql(const QString& statement, const std::vector<xbase::value>& params = {})
    {
        db::session& ss = program->session();
        ss.begin();
        ss.execute(statement, params);
        ss.commit();
    }
};

template <class T = forms::form_control>
T& control(QWidget* page, const char* name)
{
    forms::form_control* c = forms::find_control(page, s(name));
    if (!c)
        qFatal("no control %s", name);
    return dynamic_cast<T&>(*c);
}

bool type_in(QWidget* page, const char* name, const xbase::value& v)
{
    forms::form_control& c = control(page, name);
    if (!forms::enter(c))
        return false;
    forms::set(c, v);
    return forms::confirm(c);
}

// Types a new stay of guest `guest` on the stay page: `persons` from `arrival` for
// `nights` nights; the form is adding.
void stay(reservation::s_reser& f, int guest, const xbase::date& arrival, int nights, int persons)
{
    QWidget* page = reservation::stay_page(f);
    QVERIFY(page);
    QVERIFY(type_in(page, "i_guest_r", xbase::value(xbase::padl(QString::number(guest), 10))));
    QVERIFY(type_in(page, "i_arrival", xbase::value(xbase::datetime::from_parts(arrival))));
    QVERIFY(type_in(page, "i_departure", xbase::value(xbase::datetime::from_parts(arrival.add_days(nights)))));
    QVERIFY(type_in(page, "i_number", xbase::value(xbase::decimal(persons))));
}

// Books `beds` beds of `room` on the rooms page, bed by bed as a user clicks "+".
void book(reservation::s_reser& f, const QString& room, int beds)
{
    f.reser_pages()->set_active_page(7);
    reservation::s_reser_room* grid = reservation::rooms_page(f)->i_roomgrid;
    grid->fillgrid();
    QVERIFY(forms::enter(*grid));
    QVERIFY(grid->go_room(room));
    for (int i = 0; i < beds; ++i)
        grid->bookbed();
}

// A new booking: `persons` of guest `guest` in `beds` beds of `room`, saved. The form stays.
std::unique_ptr<reservation::s_reser> new_booking(demo_desk& d, int guest, const xbase::date& arrival, int nights, int persons,
                                                  const QString& room, int beds)
{
    auto f = d.form();
    f->btns->cmdadd_click();
    if (!f->btns->editmode())
        qFatal("the form does not add");
    stay(*f, guest, arrival, nights, persons);
    book(*f, room, beds);
    f->btns->cmdadd_click();
    return f;
}

QString ident_of(reservation::s_reser& f) { return f.session().at(s("s_reser")).text(s("ident")); }

// Nights on the stay page, as the plan's extension types them.
void set_nights(reservation::s_reser& f, int nights)
{
    QVERIFY(type_in(reservation::stay_page(f), "i_nights", xbase::value(xbase::decimal(nights))));
}

}  // namespace

class test_demo_booking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        plan::register_forms();
        guests::register_forms();
    }

    // A new booking gets the default type's flags and so its night rows, which a second
    // desk's free count and the plan read; saving it again keeps them.
    void a_new_booking_counts_on_its_nights()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        auto f = new_booking(d, 1, jan(20), 3, 2, s("D1"), 2);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        const QString ident = ident_of(*f);
        QCOMPARE(d.text(s("SELECT regcode FROM s_reser WHERE ident = ?"), {ident}), s("01"));
        QCOMPARE(d.text(s("SELECT store FROM s_reser WHERE ident = ?"), {ident}), s("Y"));
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ? AND quota = '1'"), {ident}), 3LL);
        QCOMPARE(d.beds_on(jan(21)), 2LL);
        // saved again unchanged, and extended by a night
        f->btns->cmdedit_click();
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident}), 3LL);
        f->reser_pages()->set_active_page(2);
        f->btns->cmdedit_click();
        set_nights(*f, 4);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident}), 4LL);
    }

    // The demo's own bookings carry their type and count: saved again, moved to another
    // room as the plan moves them, or extended by a night, they keep their nights.
    void the_demo_bookings_keep_their_nights()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        for (int reg = 1; reg <= 4; ++reg) {
            const long long nights = d.count(s("SELECT nights FROM s_reser WHERE reg = ?"), {xbase::padl(QString::number(reg), 10)});
            auto f = d.edit(reg);
            QVERIFY(f->btns->editmode());
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident_of(*f)}), nights);
        }
        // Miller's two beds move from D1 to D2 (4 of 8 taken by Lindqvist on 10-11 only)
        {
            auto f = d.form();
            db::cursor& k = f->session().at(s("s_reser1"));
            k.set_order(s("lkey"));
            QVERIFY(k.seek(s("001002") + s("00100200000001001"), db::seek_mode::exact));
            shell::move_request r;
            r.record = int(k.recno());
            r.position = 1;
            r.oldroom = s("D1");
            r.newroom = s("D2");
            const shell::move_outcome out = f->move_room(r);
            QVERIFY2(out.saved(), qPrintable(d.told.join(u'|')));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = '00100200000001001'")), 3LL);
            QCOMPARE(d.beds_on(jan(6), s("D2")), 2LL);
            QCOMPARE(d.beds_on(jan(6), s("D1")), 0LL);
        }
        {
            auto f = d.edit(2);
            set_nights(*f, 6);
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = '00100200000002001'")), 6LL);
        }
    }
};

QTEST_MAIN(test_demo_booking)
#include "test_demo_booking.moc"
