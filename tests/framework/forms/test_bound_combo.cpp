// The bound combo box a page fills itself: what it writes (the text shown, cut to the field's
// width), the row picked and when it is forgotten (typed over, set anew; also in a box made
// editable after it was made), and when a pick is the confirmation.
#include <QLineEdit>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"

using forms::bound_combo;
using combo = forms::hooked<bound_combo>;

// Drives a combo box bound to a field of a t_room record and checks both directions: what the box
// shows becomes the value that a confirmation writes, and a refresh brings the field back into the
// box. Each test builds its own installation and form, then acts on the box through its text box,
// its index or a hand-emitted activated signal. Where there is a field, cursor and box are
// compared after the step. The slots ending in _data supply the rows that the slot of the same
// name fetches.
class test_bound_combo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so globals set
    // by one row do not reach the next.
    void init() { framework::g() = {}; }

    void writes_the_text_cut_to_the_field()
    {
        // Declared before the form, so it is destroyed after it.
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        db::cursor& c = f.open_table(QStringLiteral("t_room"));
        c.append();
        auto* kind = new combo(QStringLiteral("i_kind"), &f, QStringLiteral("t_room.kind"));
        // Without a field there is no width to cut to: "ABC" stays whole here, while the
        // two-character kind field leaves "AB".
        auto* unbound = new combo(QStringLiteral("i_other"), &f);
        kind->setEditText(QStringLiteral("ABC"));
        unbound->setEditText(QStringLiteral("ABC"));
        QCOMPARE(kind->value().text(), QStringLiteral("AB"));
        QCOMPARE(unbound->value().text(), QStringLiteral("ABC"));
        QVERIFY(forms::confirm(*kind));
        QCOMPARE(c.text(QStringLiteral("kind")), QStringLiteral("AB"));
        // The field changes behind the box; the refresh has to show it without the padding blank,
        // "Z" for "Z ".
        c.replace(QStringLiteral("kind"), xbase::value(QStringLiteral("Z ")));
        kind->refresh();
        QCOMPARE(kind->currentText(), QStringLiteral("Z"));
    }

    // A refresh that finds the field unchanged leaves the box alone, unless anything changed
    // what the box shows since: typed, picked, its list emptied, made editable by its page.
    void a_refresh_shows_the_field_after_any_change_data()
    {
        QTest::addColumn<QString>("change");
        // The names are matched by the branches of the test; this one matches none and is the
        // control case.
        QTest::newRow("nothing") << QStringLiteral("nothing");
        QTest::newRow("typed") << QStringLiteral("typed");
        QTest::newRow("picked") << QStringLiteral("picked");
        QTest::newRow("list emptied") << QStringLiteral("emptied");
        QTest::newRow("picked box made editable") << QStringLiteral("editable");
    }
    void a_refresh_shows_the_field_after_any_change()
    {
        QFETCH(QString, change);
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        db::cursor& c = f.open_table(QStringLiteral("t_room"));
        c.append();
        c.replace(QStringLiteral("kind"), xbase::value(QStringLiteral("A")));
        // True for the "editable" row only, not for the row named "picked": it selects the
        // constructor with entry::picked.
        const bool picked = change == u"editable";
        auto* box = picked ? new combo(QStringLiteral("i_kind"), &f, QStringLiteral("t_room.kind"), bound_combo::pick::on_leaving,
                                       bound_combo::entry::picked)
                           : new combo(QStringLiteral("i_kind"), &f, QStringLiteral("t_room.kind"));
        // Only B is listed, so the A of the field has to be shown although no row offers it.
        box->addItem(QStringLiteral("B"), QStringList{"B"});
        box->refresh();
        QCOMPARE(box->currentText(), QStringLiteral("A"));
        if (change == u"typed") {
            box->lineEdit()->setText(QStringLiteral("typed, not confirmed"));
        } else if (change == u"picked") {
            // setCurrentIndex does not emit activated, so the box changes while the field keeps A.
            box->setCurrentIndex(box->findText(QStringLiteral("B")));
            QCOMPARE(box->currentText(), QStringLiteral("B"));
        } else if (change == u"emptied") {
            box->clear();
        } else if (picked) {
            box->setEditable(true);
            box->lineEdit()->setText(QStringLiteral("typed"));
        }
        // The field still holds A, so comparing it with the value last read is not enough to
        // notice that the box shows something else.
        box->refresh();
        QCOMPARE(box->currentText(), QStringLiteral("A"));
        // In the "emptied" case B is no longer in the list and has to come from the field alone.
        c.replace(QStringLiteral("kind"), xbase::value(QStringLiteral("B")));
        box->refresh();
        QCOMPARE(box->currentText(), QStringLiteral("B"));
    }

    void the_row_picked_until_typed_over_data()
    {
        QTest::addColumn<bool>("made_editable_later");
        QTest::newRow("typed box") << false;
        QTest::newRow("picked box made editable by its page") << true;
    }

    void the_row_picked_until_typed_over()
    {
        QFETCH(bool, made_editable_later);
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* box = made_editable_later ? new combo(QStringLiteral("i_zip"), &f, {}, bound_combo::pick::on_leaving, bound_combo::entry::picked)
                                        : new combo(QStringLiteral("i_zip"), &f);
        if (made_editable_later)
            box->setEditable(true);
        box->addItem(QStringLiteral("AB1  Aberdeen  Scotland"), QStringList{"AB1", "Aberdeen", "Scotland"});
        box->addItem(QStringLiteral("AB2  Dyce"), QStringList{"AB2", "Dyce", ""});
        // The form is never shown, so the focus event is sent by hand.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        // Row 1 is "AB2  Dyce" in the list, but the box then shows only the first string of its
        // data, "AB2"; chosen_row keeps all three, the empty one included.
        emit box->activated(1);
        QCOMPARE(box->currentText(), QStringLiteral("AB2"));
        QCOMPARE(box->chosen_row(), QStringList({"AB2", "Dyce", ""}));
        // A single typed character is enough to forget the row.
        QTest::keyClick(box->lineEdit(), Qt::Key_X);
        QVERIFY(box->chosen_row().isEmpty());
        emit box->activated(0);
        QCOMPARE(box->chosen_row().value(1), QStringLiteral("Aberdeen"));
        // A value set by code forgets the row too, even when no row matches it.
        box->set_value(xbase::value(QStringLiteral("AB3 ")));
        QVERIFY(box->chosen_row().isEmpty());
        QCOMPARE(box->currentText(), QStringLiteral("AB3"));
        // Empties the rows but leaves the text standing.
        box->clear_list();
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentText(), QStringLiteral("AB3"));
    }

    void a_pick_confirms_where_the_box_is_made_so_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::newRow("confirmed on leaving") << false;
        QTest::newRow("a pick confirms") << true;
    }

    void a_pick_confirms_where_the_box_is_made_so()
    {
        QFETCH(bool, confirms);
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        db::cursor& c = f.open_table(QStringLiteral("t_room"));
        c.append();
        auto* box = new combo(QStringLiteral("i_kind"), &f, QStringLiteral("t_room.kind"),
                              confirms ? bound_combo::pick::confirms : bound_combo::pick::on_leaving, bound_combo::entry::picked);
        int steps = 0;
        box->on_valid = [&] { ++steps; };
        box->addItems({QStringLiteral("S1"), QStringLiteral("D2")});
        box->setCurrentIndex(1);
        // The index set above emits no activated, so the user's pick is signalled separately.
        emit box->activated(1);
        QCOMPARE(steps, confirms ? 1 : 0);
        // Two blanks are the untouched field of the appended record.
        QCOMPARE(c.text(QStringLiteral("kind")), confirms ? QStringLiteral("D2") : QStringLiteral("  "));
        QVERIFY(forms::confirm(*box));
        // An explicit confirmation runs on_valid again even after a pick has confirmed the same
        // value, hence 2.
        QCOMPARE(steps, confirms ? 2 : 1);
        QCOMPARE(c.text(QStringLiteral("kind")), QStringLiteral("D2"));
    }

    // The colour of the text follows every change, also when the same colour is asked for
    // again and when the box's text box was made anew.
    void the_text_red_or_blue()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* box = new combo(QStringLiteral("i_kind"), &f);
        box->setEditable(true);
        // Asks for the text box on each call, since it is replaced further down.
        const auto shown = [&] { return box->lineEdit()->styleSheet(); };
        // Covers each colour asked for twice running and the change in both directions.
        for (bool red : {false, false, true, true, false}) {
            box->set_red(red);
            QCOMPARE(shown(), red ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
        }
        // The new text box has no style yet, though blue was the last colour set; skipping a
        // repeated colour would leave it unstyled.
        box->setLineEdit(new QLineEdit(box));
        box->set_red(false);
        QCOMPARE(shown(), QStringLiteral("color: blue"));
    }
};

QTEST_MAIN(test_bound_combo)
#include "test_bound_combo.moc"
