// The room-assignment template form over a house, on the files and on the server: the list
// with and without the automatic templates; a new template saved and a second of the same
// name refused; the unit form's template button opening it as a picker, on the unit's
// template or on a new one of the unit's rooms, its paste into the unit's box only while
// the unit is editing in the same house; either form closing first.
#include <QtTest>

#include <QComboBox>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include "allotments/allotments_forms.h"
#include "allotments/s_templ.h"
#include "allotments/s_unit.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelveditbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

forms::form_control& control(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    if (!c)
        qFatal("no control %s", name);
    return *c;
}

QStringList column(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        out << xbase::rtrim(r[0].text());
        return true;
    });
    return out;
}

// The questions the bar asks, answered with `reply` and written down.
struct answers {
    QStringList told;
    int reply = 1;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return reply;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

// The form on the template of that name; false when there is none.
bool go_to(allotments::s_templ& f, const QString& name)
{
    db::cursor& c = f.session().at(s("s_roompa"));
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
        if (xbase::rtrim(c.text(s("descript"))) == name) {
            f.refresh_form();
            return true;
        }
    return false;
}

QString shown_name(allotments::s_templ& f) { return xbase::rtrim(f.session().at(s("s_roompa")).text(s("descript"))); }

// A house of three rooms, a unit over them and four templates: two named, the house's empty
// one and a stay's own.
struct desk : fixtures::form_desk {
    explicit desk(bool templates = true)
    {
        fixtures::sign_on();
        h.house();
        for (const char* r : {"101", "102", "103"})
            h.room(s(r), 2, 1);
        h.unit(s("U1"), {s("101"), s("102"), s("103")});
        for (const char* name : {"Family", "Alpha", "#SYSTEM#_EMPTY", "#SYSTEM#_Q1234567  1234567 12_  1"})
            if (templates)
                h.insert(s("s_roompa"),
                     {{s("descript"), xbase::value(xbase::padr(s(name), 30))}, {s("prefroom"), xbase::value::memo(s("101"))}});
        ready();
    }
};

}  // namespace

class test_template_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { allotments::register_forms(); }
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    // With "show_system" off the automatic rows are neither listed nor reached; on, they are.
    void automatic_templates_shown_on_demand()
    {
        desk d;
        allotments::s_templ f;
        f.start();
        QVERIFY(!f.show_system->isChecked());
        f.bar->cmdtop_click();
        QCOMPARE(shown_name(f), s("Alpha"));
        f.bar->cmdend_click();
        QCOMPARE(shown_name(f), s("Family"));
        f.show_system->setChecked(true);
        QCOMPARE(shown_name(f), s("#SYSTEM#_EMPTY"));
        f.bar->cmdend_click();
        QCOMPARE(shown_name(f), s("Family"));
        f.show_system->setChecked(false);
        QCOMPARE(shown_name(f), s("Alpha"));
        // the cmd1 button pastes nothing outside paste mode
        QVERIFY(!f.bar->button(s("cmd1"))->isEnabled());
    }

    // A new template is saved with its settings; a second one of the same name is refused
    // and stays in add mode; a group's boxes follow its tick.
    void new_template_and_a_duplicate_name()
    {
        desk d;
        allotments::s_templ f;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        QVERIFY(f.i_do[1]->isChecked());
        QVERIFY(f.i_prefroom[2]->isEnabled());
        QVERIFY(forms::input(control(f, "i_do2"), xbase::value(false)));
        QVERIFY(!f.i_prefroom[2]->isEnabled());
        QVERIFY(!f.i_pr[1]->isEnabled());
        QVERIFY(f.i_prefroom[1]->isEnabled());
        QVERIFY(forms::input(control(f, "i_descript"), xbase::value(s("Groups east"))));
        QVERIFY(forms::input(control(f, "i_building"), xbase::value(s("E, W"))));
        QVERIFY(forms::input(control(f, "i_rtype"), xbase::value(s("12"))));
        f.i_prefrtype[0]->setPlainText(s("1\n*STOP"));
        forms::confirm(*f.i_prefrtype[0]);
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        db::session& ss = d.h.session();
        const QString where = s(" FROM s_roompa WHERE descript = 'Groups east'");
        QCOMPARE(column(ss, s("SELECT building") + where), QStringList{s("E, W")});
        QCOMPARE(column(ss, s("SELECT rtype") + where), QStringList{s("12")});
        QCOMPARE(column(ss, s("SELECT prefrtype") + where), QStringList{s("1\n*STOP")});

        f.bar->cmdadd_click();
        QVERIFY(forms::input(control(f, "i_descript"), xbase::value(s("Family"))));
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        QCOMPARE(column(ss, s("SELECT descript FROM s_roompa WHERE descript = 'Family'")).size(), 1);
        f.bar->cmdedit_click(true);
    }

    // Two desks on one template: the second cannot edit while the first does (it is told);
    // after the first saved, the second edits what the first stored, and both changes stay.
    void two_desks_on_one_template()
    {
        desk d;
        answers a;
        allotments::s_templ one, other;
        one.start();
        other.start();
        QVERIFY(go_to(one, s("Family")));
        QVERIFY(go_to(other, s("Family")));
        one.show();
        other.show();
        one.bar->cmdedit_click();
        QVERIFY(one.bar->editmode());
        QVERIFY(forms::input(control(one, "i_building"), xbase::value(s("E"))));
        a.reply = 2;  // no further try
        other.bar->cmdedit_click();
        a.reply = 1;
        QVERIFY(!other.bar->editmode());
        QVERIFY(!a.told.isEmpty());
        one.bar->cmdadd_click();
        QVERIFY2(!one.bar->editmode(), qPrintable(one.bar->last_findings()));
        other.bar->cmdedit_click();
        QVERIFY(other.bar->editmode());
        QCOMPARE(control(other, "i_building").value().text().trimmed(), s("E"));
        QVERIFY(forms::input(control(other, "i_rtype"), xbase::value(s("2"))));
        other.bar->cmdadd_click();
        QVERIFY2(!other.bar->editmode(), qPrintable(other.bar->last_findings()));
        db::session& ss = d.h.session();
        const QString where = s(" FROM s_roompa WHERE descript = 'Family'");
        QCOMPARE(column(ss, s("SELECT building") + where), QStringList{s("E")});
        QCOMPARE(column(ss, s("SELECT rtype") + where), QStringList{s("2")});
    }

    // A unit without template: the button opens a new template of the unit's rooms, one a
    // line, in the whole path's list and in each group's that takes part; saved and pasted,
    // its name is the unit's template. Paste is refused once the unit left edit mode.
    void unit_picks_a_new_template()
    {
        desk d;
        allotments::s_unit u;
        u.start();
        QVERIFY(!u.cmdMroom->isEnabled());
        u.bar->cmdedit_click();
        QVERIFY(u.cmdMroom->isEnabled());
        QPointer<allotments::s_templ> t = u.open_templates();
        QVERIFY(t);
        QVERIFY(t->pastemode);
        QVERIFY(t->bar->addmode());
        QCOMPARE(t->i_prefroom[0]->toPlainText(), s("101\n102\n103\n"));
        const db::cursor& row = t->session().at(s("s_roompa"));
        QCOMPARE(row.get(s("prefroom")).text(), s("101\r\n102\r\n103\r\n"));
        QCOMPARE(row.get(s("prefroom3")).text(), s("101\r\n102\r\n103\r\n"));
        QCOMPARE(u.open_templates(), t.data());  // brought back, not a second one
        QVERIFY(forms::input(control(*t, "i_descript"), xbase::value(s("Unit U1"))));
        QVERIFY(!t->paste());  // not while it is editing itself
        t->bar->cmdadd_click();
        QVERIFY2(!t->bar->editmode(), qPrintable(t->bar->last_findings()));
        QVERIFY(t->bar->button(s("cmd1"))->isEnabled());
        QCOMPARE(t->bar->button(s("cmd1"))->text().remove(u'&'), s("Paste"));
        QVERIFY(t->paste());
        QVERIFY(!t || !t->isVisible());
        QCOMPARE(xbase::rtrim(u.session().at(s("s_unit")).text(s("template"))), s("Unit U1"));
        u.bar->cmdadd_click();
        QVERIFY2(!u.bar->editmode(), qPrintable(u.bar->last_findings()));
        QCOMPARE(column(d.h.session(), s("SELECT template FROM s_unit")), QStringList{s("Unit U1")});
    }

    // A unit with a template: the picker opens on it (an automatic one too); after the unit
    // leaves edit mode the paste does nothing and the button turns back to its plain face.
    void paste_only_while_the_unit_edits()
    {
        desk d;
        allotments::s_unit u;
        u.start();
        u.bar->cmdedit_click();
        QVERIFY(forms::input(control(u, "i_template"), xbase::value(s("#SYSTEM#_EMPTY"))));
        QPointer<allotments::s_templ> t = u.open_templates();
        QVERIFY(t && !t->bar->editmode());
        QCOMPARE(shown_name(*t), s("#SYSTEM#_EMPTY"));
        QVERIFY(t->show_system->isChecked());
        t->bar->cmdend_click();
        QCOMPARE(shown_name(*t), s("Family"));
        QVERIFY(t->bar->button(s("cmd1"))->isEnabled());
        u.bar->cmdedit_click(true);  // the unit reverts
        QVERIFY(!u.bar->editmode());
        // the button follows the unit at once
        QVERIFY(!t->bar->button(s("cmd1"))->isEnabled());
        QVERIFY(!t->paste());
        t->bar->buttonrefresh();
        QVERIFY(!t->bar->button(s("cmd1"))->isEnabled());
        QCOMPARE(t->bar->button(s("cmd1"))->text().remove(u'&'), s("Paste"));
        QVERIFY(t->isVisible() || !t->isHidden());
        QCOMPARE(column(d.h.session(), s("SELECT template FROM s_unit")), QStringList{QString()});
    }

    // The unit form closing first: an idle template form goes with it, an editing one stays
    // as an editor without paste mode, and its edit can still be saved.
    void unit_closes_first_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("idle") << false;
        QTest::newRow("editing") << true;
    }
    void unit_closes_first()
    {
        QFETCH(bool, editing);
        desk d;
        QPointer<allotments::s_templ> t;
        {
            auto* u = new allotments::s_unit;
            u->start();
            u->bar->cmdedit_click();
            QVERIFY(forms::input(control(*u, "i_template"), xbase::value(s("Alpha"))));
            t = u->open_templates();
            QVERIFY(t);
            if (editing)
                t->bar->cmdedit_click();
            u->bar->cmdedit_click(true);
            u->close();
            delete u;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!editing) {
            QVERIFY(!t || !t->isVisible());
            return;
        }
        QVERIFY(t);
        QVERIFY(!t->pastemode);
        QVERIFY(forms::input(control(*t, "i_corridor"), xbase::value(s("North"))));
        t->bar->cmdadd_click();
        QVERIFY2(!t->bar->editmode(), qPrintable(t->bar->last_findings()));
        QVERIFY(!t->bar->button(s("cmd1"))->isEnabled());
        QCOMPARE(column(d.h.session(), s("SELECT corridor FROM s_roompa WHERE descript = 'Alpha'")), QStringList{s("North")});
        delete t.data();
    }

    // Shown in a main window's area, as the desk shows them, in a house that has no template
    // yet.
    void shown_in_the_desk_area()
    {
        desk d(false);
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        nelvform::set_mdi_area(&area);
        auto* u = new allotments::s_unit;
        u->start();
        u->show_form(&area);
        u->bar->cmdedit_click();
        u->cmdMroom->click();
        QVERIFY(u->template_form());
        QVERIFY(u->template_form()->bar->addmode());
        u->template_form()->bar->cmdedit_click(true);
        nelvform::set_mdi_area(nullptr);
        delete u;
    }

    // The template box lists the house's named templates after one blank entry.
    void unit_template_list()
    {
        desk d;
        allotments::s_unit u;
        u.start();
        u.bar->cmdedit_click();
        auto* box = qobject_cast<QComboBox*>(u.i_template);
        QVERIFY(box);
        QVERIFY(forms::enter(control(u, "i_template")));
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        QCOMPARE(listed, QStringList({QString(), s("Alpha"), s("Family")}));
        u.bar->cmdedit_click(true);
    }
};

QTEST_MAIN(test_template_form)
#include "test_template_form.moc"
