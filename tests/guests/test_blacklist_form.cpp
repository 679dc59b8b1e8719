// The blacklist form and the alert, on the files and on the server: a new entry's
// identity, the description and warning text filled from each other, a copy made within
// the same millisecond refused as a duplicate and one made later kept, and the alert that
// shows the text before "##", once at a time.
#include <QtTest>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "desk_api/widgets/blacklist_alert.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "guests/blacklist.h"
#include "guests/guests_forms.h"
#include "guests/s_black.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::house_fixture;

namespace {

// Finds a child widget by type and object name. A missing one ends the program through qFatal, so
// the returned reference is always to a real widget.
template <class W>
W& control(QObject& f, const char* name)
{
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return *w;
}

// Returns the first column of the query as trimmed texts, so that padded fields compare equal to
// short literals. Returning true from the callback asks for the next row.
QStringList column(house_fixture& h, const char* sql)
{
    QStringList out;
    h.session().read_rows(QString::fromLatin1(sql), {}, [&](const std::vector<xbase::value>& r) {
        out << r[0].text().trimmed();
        return true;
    });
    return out;
}

// Answers each question with button 1 for as long as the object lives and then puts the earlier
// responder back. The responder holds a pointer to this object, so it must not be copied or
// outlived by the responder.
struct answers {
    QStringList seen;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            seen << q.message;
            return 1;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

}  // namespace

// The first test works the form through its buttons and inputs and then reads the table to see
// what was stored. The other two open the alert window, which is found among the top-level widgets
// by its name.
class test_blacklist_form : public QObject {
    Q_OBJECT

private slots:
    void entries_typed_and_copied()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("SUPER     ");
        framework::g().user.g_seclevel = QStringLiteral("90");
        // These two codes become the last six characters of the identity of a new entry, so they
        // must be set before one is saved.
        framework::g().inst.g_org = QStringLiteral("001");
        framework::g().inst.g_firm = QStringLiteral("002");
        house_fixture h;
        h.house();
        nelvform::set_installation(h.installation());
        answers a;
        // The identity is made from the time, so the clock is held still. Otherwise the expected
        // value could not be worked out, and a copy would not fall in the same millisecond.
        os::fixed_clock at(QDateTime(QDate(2030, 6, 10), QTime(9, 0, 0, 250)));
        guests::s_black f;
        f.start();
        // The same button begins a new entry and, while one is being edited, saves it. The calls
        // therefore come in pairs, and editmode() afterwards tells whether the save went through.
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_search1"), xbase::value(QStringLiteral("MILLER"))));
        QVERIFY(forms::input(control<nelveditbox>(f, "i_blackinfo"),
                             xbase::value::memo(QStringLiteral("Does not pay\r\nCalls himself Mueller"))));
        f.bar->cmdadd_click();  // save
        QVERIFY(!f.bar->editmode());
        // The time 9:00:00.250 is 9 * 3600000 + 250 = 32400250 milliseconds after midnight, which
        // fills the 8 places of the number exactly.
        const QString id = guests::blacklist_identity(xbase::date::from_ymd(2030, 6, 10), 9 * 3600000 + 250,
                                                      QStringLiteral("001"), QStringLiteral("002"));
        QCOMPARE(column(h, "SELECT blackident FROM s_blacklist"), QStringList{id});
        QCOMPARE(column(h, "SELECT descript FROM s_blacklist"),
                 QStringList{QStringLiteral("Does not pay Calls himself Mueller")});

        // a copy within the same millisecond has the same identity: refused
        f.bar->cmdcopy_click();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        // The refused copy is still in edit mode and has to be given up here, so that the next
        // copy starts from the stored entry.
        f.bar->cmdedit_click(true);
        QCOMPARE(column(h, "SELECT blackident FROM s_blacklist").size(), 1);
        // At 9:00:01 the number is 32401000 in place of 32400250, so the copy gets an identity of
        // its own.
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0, 1)));
        f.bar->cmdcopy_click();
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(column(h, "SELECT search1 FROM s_blacklist ORDER BY blackident"),
                 (QStringList{QStringLiteral("MILLER"), QStringLiteral("MILLER")}));

        // a description without warning text becomes the warning text
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0, 2)));
        f.bar->cmdadd_click();
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_search1"), xbase::value(QStringLiteral("SMITH"))));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_descript"), xbase::value(QStringLiteral("Do not rent"))));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(column(h, "SELECT blackinfo FROM s_blacklist WHERE search1 = 'SMITH'"),
                 QStringList{QStringLiteral("Do not rent")});
    }

    void the_alert()
    {
        house_fixture h;
        nelvform::set_installation(h.installation());
        guests::register_forms();
        // Emptying the hook makes open_alert() show the real window, not a replacement left by
        // other code.
        guests::f_blacklist::set_alert({});
        QVERIFY(guests::f_blacklist::open_alert(QStringLiteral("Shown\r\n\r\nalso##not shown")));
        QWidget* w = nullptr;
        // open_alert() returns only whether it opened, so the window is looked up by name. The
        // visibility test leaves out hidden ones.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("m_black") && top->isVisible())
                w = top;
        QVERIFY(w);
        // The edit control gives its line breaks back as a single "\n", whatever kind was put in.
        QCOMPARE(control<QPlainTextEdit>(*w, "errorm").toPlainText(), QStringLiteral("Shown\n\nalso"));
        QVERIFY(guests::f_blacklist::alert_open());
        QVERIFY(!guests::f_blacklist::open_alert(QStringLiteral("second")));  // one at a time
        w->close();
        QCoreApplication::processEvents();
        QVERIFY(!guests::f_blacklist::alert_open());

        // over the form that searched, and gone with it; a memo's bare CR is a line break too
        auto* owner = new QWidget;
        owner->resize(400, 300);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        QVERIFY(desk_api::show_blacklist_alert(QStringLiteral("First\rSecond"), owner));
        QVERIFY(guests::f_blacklist::alert_open());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("m_black") && top->isVisible())
                QCOMPARE(control<QPlainTextEdit>(*top, "errorm").toPlainText(), QStringLiteral("First\nSecond"));
        // Only the owner is closed. The alert may follow a little later through the event loop, so
        // the test waits for it before deleting the owner.
        owner->close();
        QTRY_VERIFY(!guests::f_blacklist::alert_open());
        delete owner;
    }

    // The alert takes the keys while it shows: Escape closes it, and a shortcut meant for
    // the form that searched (Ctrl+S) reaches the input that had the keys, not the alert.
    void the_alerts_keys()
    {
        house_fixture h;
        nelvform::set_installation(h.installation());
        guests::register_forms();
        guests::f_blacklist::set_alert({});
        QWidget owner;
        auto* input = new QLineEdit(&owner);
        owner.resize(400, 300);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        input->setFocus();
        // The input must really have the focus before the alert opens, because that is the widget
        // the shortcut has to find its way back to.
        QTRY_COMPARE(QApplication::focusWidget(), input);
        QStringList reached;
        struct filter : QObject {
            QStringList& keys;
            explicit filter(QStringList& k) : keys(k) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                // Each key press is noted as text such as "Ctrl+S". Returning false lets the event
                // go on to the input as usual.
                if (e->type() == QEvent::KeyPress)
                    keys << QKeySequence(static_cast<QKeyEvent*>(e)->keyCombination()).toString();
                return false;
            }
        } seen(reached);
        input->installEventFilter(&seen);
        const auto alert = []() -> QWidget* {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("m_black") && top->isVisible())
                    return top;
            return nullptr;
        };

        QVERIFY(desk_api::show_blacklist_alert(QStringLiteral("Unpaid bill"), &owner));
        // The keys are sent only once the focus is inside the alert. Sent earlier they would go
        // straight to the input, and the test would prove nothing about passing them on.
        QTRY_VERIFY(alert() && QApplication::focusWidget() && alert()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(reached, QStringList{QStringLiteral("Ctrl+S")});
        // The shortcut takes the focus back to the input as well, so the alert has to be activated
        // again before Escape is sent to it.
        QCOMPARE(QApplication::focusWidget(), input);
        QVERIFY(guests::f_blacklist::alert_open());  // still there to be read

        // Escape on the alert closes it, and only it
        alert()->activateWindow();
        QTRY_VERIFY(alert()->isActiveWindow());
        QTest::keyClick(alert(), Qt::Key_Escape);
        QTRY_VERIFY(!guests::f_blacklist::alert_open());
        // The list is unchanged, so Escape was used up by the alert and not handed on to the
        // input.
        QCOMPARE(reached, QStringList{QStringLiteral("Ctrl+S")});
    }
};

QTEST_MAIN(test_blacklist_form)
#include "test_blacklist_form.moc"
