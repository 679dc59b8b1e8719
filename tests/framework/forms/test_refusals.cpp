// A value a field cannot take is refused where it is typed, by the kind of field: a number
// box holding no number, a number wider than its field, a number outside its rule's range, a
// code outside its rule's list, in a code picker or a text box. The refusal shows its message
// over the form, marks the control and leaves the record as it was; an accepted value clears
// the mark. At the save a key field that the key needs may not be empty.
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "platform/db/cursor.h"
#include "sample_form.h"

namespace {

struct rooms : fixture::forms_installation {
    rooms()
    {
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "101"}, {"descript", "Room 101"}, {"beds", 2},
                       {"kind", "DO"}});
        code("kind", "DO");
        code("kind", "SI");
    }
};

}  // namespace

class test_refusals : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;  // messages go to the run log
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        m_errormsg::release_window();
    }

    void refused_where_typed_data()
    {
        QTest::addColumn<QString>("control");  // number, picker, text
        QTest::addColumn<QString>("rule");     // "", "range", "list", "feeds pickers"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");  // empty: taken; else a part of the message
        QTest::newRow("number box, letters") << "number" << "" << "abc" << "(abc)";
        QTest::newRow("number box, letters after digits") << "number" << "" << "3x" << "(3x)";
        QTest::newRow("number box, a number") << "number" << "" << "12" << "";
        QTest::newRow("number box, wider than its field") << "number" << "" << "12345" << "must lie between -99 and 999";
        QTest::newRow("number box, below its range") << "number" << "range" << "-3" << "1 to 20 beds";
        QTest::newRow("number box, above its range") << "number" << "range" << "25" << "1 to 20 beds";
        QTest::newRow("number box, in its range") << "number" << "range" << "4" << "";
        QTest::newRow("code picker, outside its list") << "picker" << "list" << "XY" << "Choose a kind";
        QTest::newRow("code picker, listed") << "picker" << "list" << "SI" << "";
        QTest::newRow("code picker, blank: the save decides") << "picker" << "list" << "" << "";
        QTest::newRow("code picker, list that only feeds it") << "picker" << "feeds pickers" << "XY" << "";
        QTest::newRow("code picker, no rule") << "picker" << "" << "XY" << "";
        QTest::newRow("text box, outside its list") << "text" << "list" << "ZZ" << "Choose a kind";
        QTest::newRow("text box, listed") << "text" << "list" << "DO" << "";
    }
    void refused_where_typed()
    {
        QFETCH(QString, control);
        QFETCH(QString, rule);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        rooms r;
        if (rule == QLatin1String("range")) {
            r.rule("", "", "beds", {{"range", "Y"}, {"nfrom", 1}, {"nto", 20}});
            r.message("", "", "beds", "A room has 1 to 20 beds.");
        } else if (rule == QLatin1String("list") || rule == QLatin1String("feeds pickers")) {
            r.rule("", "", "kind", {{"checktype", rule == QLatin1String("list") ? "IL" : "CB"}, {"afield", "kind"}});
            r.message("", "", "kind", "Choose a kind of room from the list.");
        }
        fixture::sample_form f;
        nelvtextbox* number = nullptr;
        nelvtextbox* text = nullptr;
        if (control == QLatin1String("number"))
            number = new nelvtextbox(QStringLiteral("i_beds2"), f.record, QStringLiteral("t_room.beds"));
        if (control == QLatin1String("text"))
            text = new nelvtextbox(QStringLiteral("i_kind2"), f.record, QStringLiteral("t_room.kind"));
        f.start();
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        forms::form_control& c = number ? static_cast<forms::form_control&>(*number)
                                 : text ? static_cast<forms::form_control&>(*text)
                                        : static_cast<forms::form_control&>(*f.i_kind);
        f.refresh_form();
        db::cursor& room = *f.cursor(QStringLiteral("t_room"));
        const QString field = number ? QStringLiteral("beds") : QStringLiteral("kind");
        const xbase::value before = room.get(field);
        const bool taken = forms::input(c, xbase::value(typed));
        QCOMPARE(taken, refusal.isEmpty());
        if (taken) {
            QVERIFY(!c.in_error());
            if (number)
                QCOMPARE(room.get(field).number(), xbase::val(typed, {}));
            else
                QCOMPARE(room.get(field).text().trimmed(), typed);
            return;
        }
        QCOMPARE(room.get(field), before);  // the record keeps what it had
        const auto* line = qobject_cast<const QLineEdit*>(c.widget());
        QCOMPARE((line ? line->text() : c.display_text()).trimmed(), typed);  // kept for mending
        QVERIFY(c.in_error());
        QVERIFY(m_errormsg::find());
        QVERIFY2(m_errormsg::find()->text().contains(refusal), qPrintable(m_errormsg::find()->text()));
        // a value the field takes clears the mark
        QVERIFY(forms::input(c, xbase::value(number ? QStringLiteral("4") : QStringLiteral("SI"))));
        QVERIFY(!c.in_error());
        f.refresh_form();
        QVERIFY(!c.in_error());
    }

    // As the user types it: the picker keeps the refused code and the focus.
    void typed_by_the_user()
    {
        rooms r;
        r.rule("", "", "kind", {{"checktype", "IL"}, {"afield", "kind"}});
        r.message("", "", "kind", "Choose a kind of room from the list.");
        fixture::sample_form f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.bar->cmdedit_click();
        f.i_kind->setFocus();
        QApplication::processEvents();
        QVERIFY(f.i_kind->hasFocus());
        f.i_kind->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XY"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(100);
        QCOMPARE(f.i_kind->currentText(), QStringLiteral("XY"));
        // the form's focus is back on the picker (the window's own focus, whichever window
        // the platform made active)
        QVERIFY(f.focusWidget() == f.i_kind || f.i_kind->isAncestorOf(f.focusWidget()));
        QVERIFY(f.i_kind->in_error());
    }

    // The key fields of a new record that the key needs: the house fields are not checked
    // at the save of a house-scoped record, but where they are typed as the key their
    // rules hold.
    void key_fields_the_key_needs()
    {
        rooms r;
        r.rule("", "", "org", {{"nulla", "N"}});
        r.message("", "", "org", "Choose the organisation of the room.");
        fixture::sample_form f;
        f.lorgfirm = false;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        QVERIFY(forms::input(*f.i_room, QStringLiteral("109")));
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QCOMPARE(f.bar->last_findings(), QStringLiteral("Choose the organisation of the room."));
        QVERIFY(f.i_org->in_error());
        QVERIFY(forms::input(*f.i_org, QStringLiteral("001")));
        QVERIFY(forms::input(*f.i_firm, QStringLiteral("001")));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
    }
};

QTEST_MAIN(test_refusals)
#include "test_refusals.moc"
