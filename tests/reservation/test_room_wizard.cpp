// The room allocation wizard, its templates and the room picker: templates found, replaced
// and deleted by their whole name and committed at once (two desks on one template); the
// wizard's New, Change and Delete through the allocation engine on a small house, inside the
// reservation form's pending edit; the picker's lists, ticks and insertion rules.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engines/reservation/roompa_store.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reser_desk.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/m_addroom.h"
#include "reservation/rooms/m_room.h"
#include "reservation/rooms/rooms_page.h"

using engines::reservation::roompa_store;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::m_addroom;
using reservation::m_room;
using reservation::s_reser;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms 101 and 102 of two beds, 103 of four; R1 for two guests over three nights.
struct desk : fixtures::form_desk {
    explicit desk(const fixtures::row& house = {})
    {
        h.house(fixtures::joined({{QStringLiteral("showf_r"), dec("30")}}, house));
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 2, 1);
        h.room(QStringLiteral("103"), 4, 2);
        h.guest(house_fixture::guest_no(1), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Guest 1")}});
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1),
                      {{QStringLiteral("match1"), QStringLiteral("MILLER")}, {QStringLiteral("number"), dec("2")}});
        h.path(QStringLiteral("R1"), 1, june10, 3, 2);
        // questions by their row, notices by their message's first line
        note = [](const forms::question& q) { return q.row.isEmpty() ? q.message.section(u'\n', 0, 0) : q.row; };
        ready();
    }

    // The form on R1 in edit mode on its rooms page, and its wizard opened by the button.
    std::unique_ptr<s_reser> open()
    {
        std::unique_ptr<s_reser> f = reser_test::form_on(reser_test::r1(), 7);
        f->btns->cmdedit_click();
        return f;
    }
    static QPushButton* button(s_reser& f) { return f.findChild<QPushButton*>(QStringLiteral("cmdaroom")); }
    static m_room* wizard(s_reser& f)
    {
        QPushButton* b = button(f);
        if (!b)
            return nullptr;
        if (!qobject_cast<m_room*>(b->property("prop1").value<QObject*>()))
            b->click();
        return qobject_cast<m_room*>(b->property("prop1").value<QObject*>());
    }
    static db::cursor& path(s_reser& f) { return f.session().at(QStringLiteral("s_reser_p")); }
    static QString value(s_reser& f, const char* field)
    {
        return path(f).number(QString::fromLatin1(field)).normalized().to_qstring();
    }
    static void input(QWidget& w, const char* name, const xbase::value& v)
    {
        forms::form_control* c = forms::find_control(&w, QString::fromLatin1(name));
        QVERIFY2(c, name);
        QVERIFY2(forms::input(*c, v), name);
    }
    // Stored templates of the house by exact name, as another workstation reads them.
    long long stored(const QString& name)
    {
        long long n = 0;
        h.session().read_rows(QStringLiteral("SELECT count(*) FROM s_roompa WHERE org = ? AND firm = ? AND descript = ?"),
                              {h.org(), h.firm(), roompa_store::key_name(name)}, [&](const std::vector<xbase::value>& r) {
                                  n = r[0].number().to_int();
                                  return false;
                              });
        return n;
    }
    QString own_name() const { return roompa_store::auto_name(house_fixture::ident(QStringLiteral("R1")), 1); }
};

// A work row of template settings for the store's tests.
db::cursor& settings_row(db::session& s, const QString& prefroom)
{
    db::cursor& w = s.create_work(QStringLiteral("w_set"), QStringLiteral("s_roompa"));
    w.append();
    w.replace(QStringLiteral("prefroom"), xbase::value::memo(prefroom));
    w.replace(QStringLiteral("fill"), xbase::value(true));
    return w;
}

}  // namespace

class test_room_wizard : public QObject {
    Q_OBJECT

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
        framework::g().user.g_aroom = true;
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // --- templates ---------------------------------------------------------------------

    void automatic_names_are_thirty_characters()
    {
        const QString ident = house_fixture::ident(QStringLiteral("R1"));
        const QString two = roompa_store::auto_name(ident, 2), twelve = roompa_store::auto_name(ident, 12);
        QCOMPARE(two.size(), 30);
        QCOMPARE(twelve.size(), 30);
        QVERIFY(two.endsWith(QStringLiteral("_  2")));
        QVERIFY(twelve.endsWith(QStringLiteral("_ 12")));
        QCOMPARE(roompa_store::empty_name(), xbase::padr(QStringLiteral("#SYSTEM#_EMPTY"), 30));
    }

    // Names compare on their whole 30 characters: a prefix finds, replaces and deletes
    // nothing of a longer name; system names are never listed; replacing is a new row.
    void templates_by_exact_name()
    {
        house_fixture h;
        h.house();
        db::session& s = h.session();
        roompa_store st(s, h.key());
        db::cursor& w = settings_row(s, QStringLiteral("101"));
        QVERIFY(st.store(w, QStringLiteral("Family big"), QStringLiteral("ANNA"), os::clock::now_value()));
        QVERIFY(st.store(w, QStringLiteral("#SYSTEM#_mine"), QStringLiteral("ANNA"), os::clock::now_value()));
        QVERIFY(!st.find(QStringLiteral("Family")));
        QVERIFY(st.find(QStringLiteral("Family big")));
        QVERIFY(st.store(w, QStringLiteral("Family"), QStringLiteral("ANNA"), os::clock::now_value()));
        QCOMPARE(st.names(), (QStringList{QStringLiteral("Family"), QStringLiteral("Family big")}));
        QVERIFY(st.find(QStringLiteral("Family big")));
        const long long before = st.table().recno();
        w.replace(QStringLiteral("prefroom"), xbase::value::memo(QStringLiteral("102")));
        QVERIFY(st.store(w, QStringLiteral("Family big"), QStringLiteral("ANNA"), os::clock::now_value()));
        QVERIFY(st.find(QStringLiteral("Family big")));
        QVERIFY(st.table().recno() != before);
        QCOMPARE(xbase::rtrim(st.table().text(QStringLiteral("prefroom"))), QStringLiteral("102"));
        QVERIFY(st.remove(QStringLiteral("Family")));
        QVERIFY(!st.find(QStringLiteral("Family")));
        QVERIFY(st.find(QStringLiteral("Family big")));
        QCOMPARE(st.names(), QStringList{QStringLiteral("Family big")});
        QVERIFY(!st.table().has_pending());
    }

    // Two desks on one template: the later save replaces the earlier one's row; while one
    // desk holds the row, the other's save and delete are refused and change nothing.
    void two_desks_on_one_template()
    {
        house_fixture h;
        h.house();
        db::session other(h.installation(), framework::session_options());
        other.set_lock_timeout(300);
        roompa_store a(h.session(), h.key()), b(other, h.key());
        db::cursor& wa = settings_row(h.session(), QStringLiteral("101"));
        db::cursor& wb = settings_row(other, QStringLiteral("103"));
        QVERIFY(a.store(wa, QStringLiteral("Group"), QStringLiteral("ANNA"), os::clock::now_value()));
        QVERIFY(b.store(wb, QStringLiteral("Group"), QStringLiteral("BEN"), os::clock::now_value()));
        QCOMPARE(a.names(), QStringList{QStringLiteral("Group")});
        QVERIFY(a.find(QStringLiteral("Group")));
        QCOMPARE(xbase::rtrim(a.table().text(QStringLiteral("prefroom"))), QStringLiteral("103"));

        // desk a is in the middle of changing it
        QVERIFY(a.table().lock());
        wb.replace(QStringLiteral("prefroom"), xbase::value::memo(QStringLiteral("102")));
        QCOMPARE(b.store(wb, QStringLiteral("Group"), QStringLiteral("BEN"), os::clock::now_value()).what,
                 roompa_store::outcome::result::locked);
        QCOMPARE(b.remove(QStringLiteral("Group")).what, roompa_store::outcome::result::locked);
        QVERIFY(!b.table().has_pending());
        a.table().unlock_all();
        QVERIFY(b.find(QStringLiteral("Group")));
        QCOMPARE(xbase::rtrim(b.table().text(QStringLiteral("prefroom"))), QStringLiteral("103"));
        QCOMPARE(b.names(), QStringList{QStringLiteral("Group")});
    }

    // --- the wizard ------------------------------------------------------------------------

    // Opening makes the house's empty template and shows the path's persons; New allocates
    // both guests, keeps the settings as the path's own template, committed at once: a
    // revert of the reservation drops the rooms and keeps the template.
    void new_allocation_and_revert()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        QVERIFY(w);
        QCOMPARE(desk::wizard(*f), w);  // a second press brings the same one back
        QCOMPARE(d.stored(roompa_store::empty_name()), 1LL);
        QCOMPARE(w->work().number(QStringLiteral("number")).to_int(), 2LL);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(": 1 MILLER")));
        w->cmdnew_click();
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("2"));
        QCOMPARE(desk::path(*f).text(QStringLiteral("rt_name")), d.own_name());
        QCOMPARE(d.stored(d.own_name()), 1LL);
        QVERIFY(d.told.isEmpty());
        // the rooms are pending, the template is not
        QCOMPARE(d.stored(QStringLiteral("#SYSTEM#_EMPTY")), 1LL);
        f->btns->cmdedit_click(true);
        QVERIFY(!f->btns->editmode());
        QVERIFY(!desk::button(*f)->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!qobject_cast<m_room*>(desk::button(*f)->property("prop1").value<QObject*>()));
        QCOMPARE(d.stored(d.own_name()), 1LL);
        long long hq = -1;
        d.h.session().read_rows(QStringLiteral("SELECT count(*) FROM s_reser_hq"), {}, [&](const std::vector<xbase::value>& r) {
            hq = r[0].number().to_int();
            return false;
        });
        QCOMPARE(hq, 0LL);
    }

    // A named template chosen and only the persons changed: no own template, rt_name the
    // named one, an earlier own template removed. One setting changed: the named template
    // stays as it is and the settings become the path's own template.
    void named_template_or_own()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        w->cmdnew_click();
        QCOMPARE(d.stored(d.own_name()), 1LL);
        desk::input(*w, "i_descript", xbase::value(QStringLiteral("Couple")));
        w->cmdpaadd_click();
        QCOMPARE(d.stored(QStringLiteral("Couple")), 1LL);
        QCOMPARE(w->pattern_text(), QStringLiteral("Couple"));
        desk::input(*w, "i_number", xbase::value(dec("3")));
        w->cmdnew_click();
        QCOMPARE(xbase::rtrim(desk::path(*f).text(QStringLiteral("rt_name"))), QStringLiteral("Couple"));
        QCOMPARE(d.stored(d.own_name()), 0LL);
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("3"));

        desk::input(*w, "i_building", xbase::value(QStringLiteral("A")));
        w->cmdchg_click();
        QCOMPARE(d.stored(d.own_name()), 1LL);
        QCOMPARE(xbase::rtrim(w->work().text(QStringLiteral("descript"))), d.own_name());
        roompa_store st(d.h.session(), d.h.key());
        QVERIFY(st.find(QStringLiteral("Couple")));
        QVERIFY(st.table().text(QStringLiteral("building")).trimmed().isEmpty());
        // a name typed but not saved gives way to the path's own name
        desk::input(*w, "i_descript", xbase::value(QStringLiteral("Not saved")));
        w->cmdnew_click();
        QCOMPARE(xbase::rtrim(w->work().text(QStringLiteral("descript"))), d.own_name());
        QCOMPARE(d.stored(QStringLiteral("Not saved")), 0LL);
        // the own template shown in the chooser can be deleted like any other
        QCOMPARE(w->pattern_text(), d.own_name());
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("cmdpadel"))->isEnabled());
        w->cmdpadel_click();
        QCOMPARE(d.stored(d.own_name()), 0LL);

        // more guests than beds: said once, and what was placed stays
        d.told.clear();
        desk::input(*w, "i_number", xbase::value(dec("12")));
        w->cmdnew_click();
        QCOMPARE(d.told, QStringList{QStringLiteral("Not every person could be placed. What was placed stays; place the others in the room grid.")});
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("8"));
    }

    // Change adapts the rooms to one guest more; Delete releases them all, clears every one
    // of the 15 room types, also with 8 in use, and leaves the persons.
    void change_and_delete()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        w->cmdnew_click();
        desk::input(*w, "i_number", xbase::value(dec("3")));
        w->cmdchg_click();
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("3"));
        db::cursor& p = desk::path(*f);
        p.replace(QStringLiteral("rtr12"), xbase::value(dec("1")));
        p.replace(QStringLiteral("rtb15"), xbase::value(dec("1")));
        w->cmddelete_click();
        for (const char* field : {"bedsbooked", "bfill", "r1", "rtr12", "rtb15", "rtr1"})
            QCOMPARE(desk::value(*f, field), QStringLiteral("0"));
        QCOMPARE(desk::value(*f, "number"), QStringLiteral("3"));
        QCOMPARE(desk::value(*f, "beds"), QStringLiteral("3"));
        QCOMPARE(f->session().at(QStringLiteral("s_reser_hq")).count(), 0LL);
    }

    // A "K" house: Delete asks first and removes the persons on the first button only; New
    // removes them without asking and allocates the wizard's counts.
    void k_house_persons()
    {
        desk d({{QStringLiteral("housetype2"), QStringLiteral("    K")}});
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        w->cmdnew_click();
        d.told.clear();
        d.answer = 2;
        w->cmddelete_click();
        QCOMPARE(d.told, QStringList{QStringLiteral("msgbox57")});
        QCOMPARE(desk::value(*f, "number"), QStringLiteral("2"));
        d.answer = 1;
        w->cmddelete_click();
        QCOMPARE(desk::value(*f, "number"), QStringLiteral("0"));
        d.told.clear();
        w->cmdnew_click();
        QVERIFY(!d.told.contains(QStringLiteral("msgbox57")));
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("2"));
    }

    // The totals: with the split on the total is the groups' sum and cannot be typed; with
    // it off, a total below twice the triples halves them.
    void totals_and_split()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        desk::input(*w, "i_number", xbase::value(dec("7")));
        desk::input(*w, "i_d34", xbase::value(dec("3")));
        desk::input(*w, "i_number", xbase::value(dec("6")));
        QCOMPARE(w->work().number(QStringLiteral("d34")).to_int(), 3LL);
        desk::input(*w, "i_number", xbase::value(dec("5")));
        QCOMPARE(w->work().number(QStringLiteral("d34")).to_int(), 2LL);
        QCOMPARE(desk::value(*f, "d34"), QStringLiteral("2"));

        auto* split = w->findChild<nelvcheckbox*>(QStringLiteral("i_split"));
        split->click();
        QVERIFY(w->split());
        QCOMPARE(desk::value(*f, "n1"), QStringLiteral("2"));  // the path's, the wizard's boxes stay
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("i_number"))->isEnabled());
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("i_n1"))->isHidden());
        desk::input(*w, "i_n1", xbase::value(dec("2")));
        desk::input(*w, "i_n2", xbase::value(dec("1")));
        QCOMPARE(w->work().number(QStringLiteral("number")).to_int(), 3LL);
        split->click();
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("i_n1"))->isHidden());
        QCOMPARE(desk::value(*f, "n1"), QStringLiteral("0"));
    }

    // The path's own template held by another workstation cannot be replaced: the wizard
    // says so and leaves the engine uncalled, so nothing is allocated by unstored settings.
    void refused_template_leaves_engine_uncalled()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        w->cmdnew_click();
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("2"));
        db::session other(d.h.installation(), framework::session_options());
        roompa_store held(other, d.h.key());
        QVERIFY(held.find(d.own_name()));
        QVERIFY(held.table().lock());
        f->session().set_lock_timeout(200);
        desk::input(*w, "i_floor", xbase::value(QStringLiteral("2")));
        d.told.clear();
        w->cmdnew_click();
        QCOMPARE(d.told.size(), 1);
        QVERIFY(d.told[0].startsWith(QStringLiteral("The template could not be stored")));  // msgbox59
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("0"));
        QVERIFY(w->work().text(QStringLiteral("descript")).trimmed().isEmpty());
    }

    // The chooser lists named templates only, after an empty entry; a blank name is not
    // saved; an existing name is replaced only on the first button; choosing loads the
    // settings and names the template on the path; a delete leaves the path's name.
    void chooser_save_and_delete()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        auto* chooser = w->findChild<QComboBox*>(QStringLiteral("i_pattern"));
        QCOMPARE(chooser->count(), 0);
        w->cmdpaadd_click();
        QCOMPARE(d.told, QStringList{QStringLiteral("Give the template a name first.")});  // msgbox53
        desk::input(*w, "i_prefroom", xbase::value::memo(QStringLiteral("103")));
        desk::input(*w, "i_descript", xbase::value(QStringLiteral("Dorm")));
        w->cmdpaadd_click();
        QCOMPARE(chooser->count(), 2);
        QVERIFY(chooser->itemText(0).isEmpty());
        QCOMPARE(chooser->itemText(1), QStringLiteral("Dorm"));
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("cmdpadel"))->isEnabled());

        // the same name again: kept on the second button, replaced on the first
        desk::input(*w, "i_prefroom", xbase::value::memo(QStringLiteral("101")));
        d.told.clear();
        d.answer = 2;
        w->cmdpaadd_click();
        QCOMPARE(d.told, QStringList{QStringLiteral("msgbox54")});
        roompa_store st(d.h.session(), d.h.key());
        QVERIFY(st.find(QStringLiteral("Dorm")));
        QCOMPARE(xbase::rtrim(st.table().text(QStringLiteral("prefroom"))), QStringLiteral("103"));
        d.answer = 1;
        w->cmdpaadd_click();
        st.table().refresh();
        QVERIFY(st.find(QStringLiteral("Dorm")));
        QCOMPARE(xbase::rtrim(st.table().text(QStringLiteral("prefroom"))), QStringLiteral("101"));
        QCOMPARE(d.stored(QStringLiteral("Dorm")), 1LL);

        // choosing: the empty entry changes nothing, the template loads its settings
        desk::input(*w, "i_prefroom", xbase::value::memo(QStringLiteral("102")));
        w->pattern_chosen(QString());
        QCOMPARE(xbase::rtrim(w->work().text(QStringLiteral("prefroom"))), QStringLiteral("102"));
        w->pattern_chosen(QStringLiteral("Dorm"));
        QCOMPARE(xbase::rtrim(w->work().text(QStringLiteral("prefroom"))), QStringLiteral("101"));
        QCOMPARE(xbase::rtrim(desk::path(*f).text(QStringLiteral("rt_name"))), QStringLiteral("Dorm"));
        QCOMPARE(w->work().number(QStringLiteral("number")).to_int(), 2LL);  // the persons stay

        d.answer = 1;
        w->cmdpadel_click();
        QCOMPARE(d.stored(QStringLiteral("Dorm")), 0LL);
        QCOMPARE(chooser->count(), 0);
        QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdpadel"))->isEnabled());
        QCOMPARE(xbase::rtrim(desk::path(*f).text(QStringLiteral("rt_name"))), QStringLiteral("Dorm"));
    }

    // A path that names a template opens with it; one that names the empty template opens
    // with its settings and a blank name, so New keeps what is shown as the path's own.
    void opening_with_the_paths_template()
    {
        desk d;
        {
            roompa_store st(d.h.session(), d.h.key());
            db::cursor& row = settings_row(d.h.session(), QStringLiteral("103"));
            QVERIFY(st.store(row, QStringLiteral("Family"), QStringLiteral("ANNA"), os::clock::now_value()));
        }
        d.h.session().execute(QStringLiteral("UPDATE s_reser_p SET rt_name = ?"), {xbase::value(QStringLiteral("Family"))});
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        QCOMPARE(w->pattern_text(), QStringLiteral("Family"));
        QCOMPARE(xbase::rtrim(w->work().text(QStringLiteral("prefroom"))), QStringLiteral("103"));
        w->cmdnew_click();
        QCOMPARE(xbase::rtrim(desk::path(*f).text(QStringLiteral("rt_name"))), QStringLiteral("Family"));
        QCOMPARE(d.stored(d.own_name()), 0LL);
        QVERIFY(f->session().at(QStringLiteral("s_reser_hq")).seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1"))));
        QCOMPARE(f->session().at(QStringLiteral("s_reser_hq")).text(QStringLiteral("room")).trimmed(), QStringLiteral("103"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        desk::path(*f).replace(QStringLiteral("rt_name"), xbase::value(roompa_store::empty_name()));
        w = desk::wizard(*f);
        QVERIFY(w->work().text(QStringLiteral("descript")).trimmed().isEmpty());
        w->cmdnew_click();
        QCOMPARE(desk::path(*f).text(QStringLiteral("rt_name")), d.own_name());
    }

    // Back brings the form's rooms page back with the focus on the wizard button; Escape
    // closes the wizard, Enter asks for a new allocation.
    void keys_and_back()
    {
        desk d;
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        w->cmdback_click();
        QCOMPARE(f->active_page(), 7);
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(desk::value(*f, "bedsbooked"), QStringLiteral("2"));
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!qobject_cast<m_room*>(desk::button(*f)->property("prop1").value<QObject*>()));
        QVERIFY(f->btns->editmode());  // the reservation's edit goes on
    }

    // The wizard acts on the path the form stands on when a command is given; the button
    // is there only for users with the right.
    void acts_on_the_current_path()
    {
        desk d;
        d.h.path(QStringLiteral("R1"), 2, june10.add_days(3), 2, 2);
        auto f = d.open();
        m_room* w = desk::wizard(*f);
        QVERIFY(desk::button(*f)->isVisibleTo(f.get()));
        f->path(2);
        QCOMPARE(desk::path(*f).number(QStringLiteral("position")).to_int(), 2LL);
        w->cmdnew_click();
        auto booked = [&](int position) {
            long long beds = 0;
            f->session().at(QStringLiteral("s_reser_hq")).scan({}, [&](db::cursor& c) {
                if (c.number(QStringLiteral("position")).to_int() == position)
                    beds += c.number(QStringLiteral("beds")).to_int();
                return true;
            });
            return beds;
        };
        QCOMPARE(booked(2), 2LL);
        QCOMPARE(booked(1), 0LL);
        QCOMPARE(d.stored(roompa_store::auto_name(house_fixture::ident(QStringLiteral("R1")), 2)), 1LL);
        QCOMPARE(d.stored(d.own_name()), 0LL);

        framework::g().user.g_aroom = false;
        desk::button(*f)->setProperty("prop1", QVariant());
        f->btns->buttonrefresh();
        QVERIFY(!desk::button(*f)->isVisibleTo(f.get()));
    }

    // --- the picker --------------------------------------------------------------------------

    void insertion_rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty box") << "" << 0 << 0 << "9";
        QTest::newRow("at the start") << "101\n102" << 0 << 0 << "9\n101\n102";
        QTest::newRow("at the end") << "101" << 3 << 3 << "101\n9";
        QTest::newRow("one before the end") << "101" << 2 << 2 << "101\n9";
        QTest::newRow("two before the end") << "101" << 1 << 1 << "101\n9";
        QTest::newRow("end of the last line") << "101\n102\n" << 7 << 7 << "101\n102\n9";
        QTest::newRow("after a final break") << "101\n102\n" << 8 << 8 << "101\n102\n9";
        QTest::newRow("middle of the first line") << "101\n102\n103" << 1 << 1 << "101\n9\n102\n103";
        QTest::newRow("selection's end counts") << "101\n102\n103" << 0 << 5 << "101\n102\n9\n103";
        QTest::newRow("lines trimmed") << " 101 \n102\n103" << 2 << 2 << "101\n9\n102\n103";
    }
    void insertion_rules()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        QCOMPARE(m_addroom::insert_item(text, from, to, QStringLiteral("9")).text, expected);
    }

    // On a small host with the editor's seven boxes: the box double-clicked chooses the list
    // and the tick; a disabled box's tick is disabled; every selected item goes into every
    // ticked box, in list order.
    void picker_on_a_host()
    {
        desk d;
        d.h.code(QStringLiteral("rtype"), QStringLiteral("1"), {}, QStringLiteral("Double"));
        d.h.code(QStringLiteral("rtype"), QStringLiteral("2"), {}, QStringLiteral("Dormitory"));
        nelvform host(QStringLiteral("s_templ"));
        host.open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
        host.start();
        std::array<QPlainTextEdit*, 7> rooms{}, types{};
        for (int k = 0; k < 7; ++k) {
            const QString suffix = k == 0 ? QString() : QString::number(k);
            rooms[size_t(k)] = new QPlainTextEdit(&host);
            rooms[size_t(k)]->setObjectName(QStringLiteral("i_prefroom") + suffix);
            types[size_t(k)] = new QPlainTextEdit(&host);
            types[size_t(k)]->setObjectName(QStringLiteral("i_prefrtype") + suffix);
        }
        types[3]->setEnabled(false);
        {
            m_addroom picker(host, types, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("i_prefrtype5"));
            QVERIFY(!picker.rooms_listed());
            QVERIFY(picker.add(6)->isChecked());
            QVERIFY(!picker.add(4)->isEnabled());
            QCOMPARE(picker.list()->count(), 2);
            QCOMPARE(picker.list()->row(0).at(0), QStringLiteral("1                    (Double)"));
            types[3]->setEnabled(true);
            QVERIFY(picker.add(4)->isEnabled());
        }
        m_addroom picker(host, rooms, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("i_prefroom"));
        QVERIFY(picker.rooms_listed());
        QVERIFY(picker.add(1)->isChecked());
        QCOMPARE(picker.list()->count(), 3);
        QCOMPARE(picker.list()->row(2).at(0), QStringLiteral("103   "));
        QCOMPARE(picker.list()->row(2).at(2), QStringLiteral("Dormitory"));
        picker.add(3)->setChecked(true);
        rooms[2]->setPlainText(QStringLiteral("102\n"));
        QTextCursor end = rooms[2]->textCursor();
        end.movePosition(QTextCursor::End);
        rooms[2]->setTextCursor(end);
        picker.list()->topLevelItem(0)->setSelected(true);
        picker.list()->topLevelItem(2)->setSelected(true);
        picker.addroom();
        QCOMPARE(rooms[0]->toPlainText(), QStringLiteral("101\n103"));
        QCOMPARE(rooms[2]->toPlainText(), QStringLiteral("102\n101\n103"));
        QVERIFY(rooms[1]->toPlainText().isEmpty());

        // shown beside the editor, it goes when the user clicks back into the editor
        host.show();
        QPointer<m_addroom> shown = m_addroom::open(host, rooms, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("i_prefroom2"));
        QVERIFY(shown->add(3)->isChecked());
        QVERIFY(shown->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), shown.data());
        // the pop-up holds the mouse: the click into the editor reaches it outside its frame
        const QPoint editor = rooms[0]->viewport()->mapToGlobal(QPoint(4, 4));
        QVERIFY(!shown->frameGeometry().contains(editor));
        QTest::mouseClick(shown.data(), Qt::LeftButton, {}, shown->mapFromGlobal(editor));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);
    }
};

QTEST_MAIN(test_room_wizard)
#include "test_room_wizard.moc"
