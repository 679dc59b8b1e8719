// Escape and Enter of a dialog through the one piece every dialog uses: Escape closes or
// cancels, Enter presses the enabled button it is on, else the dialog's own Enter or its
// default button; what a dialog does not take stays the form's. A form that states its keys
// takes them so from whichever of its controls leaves the key; one that states none leaves them.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/nelvform.h"

namespace {

// Checks which keys a dialog takes and what each one sets off, in two stages. The first hands a
// key event straight to take_dialog_key, with a plain window and a dialog_keys built for the row.
// The second clicks keys on a control inside a nelvform, so the key has to travel from the control
// to the form before it can count. Both windows append each pressed button to a list, and a row's
// outcome is read from that list or from the window having closed.
class two_buttons : public QWidget {
public:
    two_buttons()
    {
        ok = new QPushButton(this);
        other = new QPushButton(this);
        connect(ok, &QPushButton::clicked, this, [this] { done << QStringLiteral("ok"); });
        connect(other, &QPushButton::clicked, this, [this] { done << QStringLiteral("other"); });
    }
    QPushButton* ok;
    QPushButton* other;
    QStringList done;
};

// A form of one text box and two buttons, the first its default.
class button_form : public nelvform {
public:
    button_form() : nelvform(QStringLiteral("s_plan"))
    {
        box = new QLineEdit(this);
        ok = new QPushButton(this);
        other = new QPushButton(this);
        // There is no layout, so the children would all sit in the top left corner; spacing them
        // 40 pixels apart keeps them from covering each other.
        box->move(0, 0);
        ok->move(0, 40);
        other->move(0, 80);
        connect(ok, &QPushButton::clicked, this, [this] { done << QStringLiteral("ok"); });
        connect(other, &QPushButton::clicked, this, [this] { done << QStringLiteral("other"); });
    }
    QLineEdit* box;
    QPushButton* ok;
    QPushButton* other;
    QStringList done;
};

}  // namespace

class test_dialog_keys : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        // Held as int so that a combination such as keypad | ctrl fits the table; keys() turns it
        // back into KeyboardModifiers.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");  // "ok", "other", "off" (no button), "disabled" (other, disabled)
        QTest::addColumn<QString>("setup");  // plain | default | enter | own_escape | no_buttons | plain_escape | any_enter | refused
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("result");  // what ran: a button, "enter", "escape", "closed" or ""
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << none << "off" << "plain" << true << "closed";
        QTest::newRow("Shift+Escape closes too") << int(Qt::Key_Escape) << shift << "off" << "plain" << true << "closed";
        QTest::newRow("Escape runs its own cancel") << int(Qt::Key_Escape) << none << "ok" << "own_escape" << true << "escape";
        // The counterpart of the Shift+Escape row above: the same key closes the window there and
        // is left alone once plain_escape is set.
        QTest::newRow("plain Escape only") << int(Qt::Key_Escape) << shift << "off" << "plain_escape" << false << "";
        QTest::newRow("Enter presses the button it is on") << int(Qt::Key_Return) << none << "other" << "default" << true << "other";
        QTest::newRow("keypad Enter too") << int(Qt::Key_Enter) << none << "other" << "plain" << true << "other";
        // the keypad's Enter as a keyboard sends it, with the keypad's modifier
        QTest::newRow("keypad Enter, the default") << int(Qt::Key_Enter) << keypad << "off" << "default" << true << "ok";
        // The keypad modifier is disregarded, but Ctrl next to it still counts, so this differs
        // from the row before only by Ctrl.
        QTest::newRow("Ctrl+keypad Enter is the form's") << int(Qt::Key_Enter) << (keypad | ctrl) << "off" << "default" << false << "";
        QTest::newRow("Enter off a button, the default") << int(Qt::Key_Return) << none << "off" << "default" << true << "ok";
        QTest::newRow("a disabled button, the default") << int(Qt::Key_Return) << none << "disabled" << "default" << true << "ok";
        QTest::newRow("Enter off a button, its own Enter") << int(Qt::Key_Return) << none << "off" << "enter" << true << "enter";
        QTest::newRow("Enter with nothing to do is the form's") << int(Qt::Key_Return) << none << "off" << "plain" << false << "";
        QTest::newRow("Ctrl+Enter is the form's") << int(Qt::Key_Return) << ctrl << "other" << "default" << false << "";
        QTest::newRow("Ctrl+Enter where any Enter counts") << int(Qt::Key_Return) << ctrl << "off" << "any_enter" << true << "enter";
        // The focus is on an enabled button, yet with buttons off that button is not pressed and
        // the dialog's own Enter runs instead.
        QTest::newRow("buttons left to the dialog's Enter") << int(Qt::Key_Return) << none << "other" << "no_buttons" << true << "enter";
        // enter_if holds back the button under the focus as well as the dialog's own Enter, so
        // nothing runs at all.
        QTest::newRow("Enter refused where it does not count") << int(Qt::Key_Return) << none << "other" << "refused" << false << "";
        QTest::newRow("another key is the form's") << int(Qt::Key_A) << none << "ok" << "default" << false << "";
        QTest::newRow("no Escape while a run holds them") << int(Qt::Key_Escape) << none << "off" << "inactive" << false << "";
        QTest::newRow("no Enter while a run holds them") << int(Qt::Key_Return) << none << "other" << "inactive" << false << "";
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, setup);
        QFETCH(bool, taken);
        QFETCH(QString, result);
        two_buttons w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The focus is set in each case, since showing the window may already have put it on a
        // button. Focus on the window itself stands for "off".
        if (focus == QLatin1String("ok"))
            w.ok->setFocus();
        else if (focus == QLatin1String("other") || focus == QLatin1String("disabled"))
            w.other->setFocus();
        else
            w.setFocus();
        // Disabled only after it was given the focus, because a disabled widget does not accept
        // setFocus.
        if (focus == QLatin1String("disabled"))
            w.other->setEnabled(false);
        QCoreApplication::processEvents();
        const auto enter = [&w] { w.done << QStringLiteral("enter"); };
        // The "plain" setup leaves this as constructed, which is enough for Escape to close the
        // window but gives Enter nothing to run.
        forms::dialog_keys k;
        if (setup == QLatin1String("default"))
            k.default_button = w.ok;
        else if (setup == QLatin1String("enter"))
            k.enter = enter;
        else if (setup == QLatin1String("own_escape"))
            k.escape = [&w] { w.done << QStringLiteral("escape"); };
        else if (setup == QLatin1String("no_buttons"))
            k = {.enter = enter, .buttons = false};
        else if (setup == QLatin1String("plain_escape"))
            k.plain_escape = true;
        else if (setup == QLatin1String("any_enter"))
            k = {.enter = enter, .plain_enter = false};
        else if (setup == QLatin1String("refused"))
            k = {.enter = enter, .enter_if = [] { return false; }};
        else if (setup == QLatin1String("inactive"))
            k = {.default_button = w.ok, .active = [] { return false; }};
        // Passed to the function directly and not through event delivery, so its return value can
        // be compared and no widget handles the key first.
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(forms::take_dialog_key(w, &e, k), taken);
        QCoreApplication::processEvents();
        // A closed window outranks the recorded names. The names are joined, so a button pressed
        // twice would read "ok,ok" and fail the row; a key that is not taken must leave the list
        // empty.
        const QString ran = !w.isVisible() ? QStringLiteral("closed") : w.done.join(u',');
        QCOMPARE(ran, result);
    }

    // The keys a form states reach it from the control that leaves them (a text box leaves
    // Escape and Enter); a form that states none keeps neither.
    void a_form_takes_the_keys_it_states_data()
    {
        QTest::addColumn<bool>("stated");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");  // "box" or "other"
        QTest::addColumn<QString>("result");  // the button pressed, "closed" or ""
        QTest::newRow("Escape in the box closes") << true << int(Qt::Key_Escape) << "box" << "closed";
        QTest::newRow("Enter in the box, the default") << true << int(Qt::Key_Return) << "box" << "ok";
        QTest::newRow("Escape on a button closes") << true << int(Qt::Key_Escape) << "other" << "closed";
        QTest::newRow("another key stays the box's") << true << int(Qt::Key_F7) << "box" << "";
        // This row and the next repeat the first two with no keys stated, which shows that the
        // effect comes from set_dialog_keys and not from the form or the box.
        QTest::newRow("no keys stated: Escape leaves it open") << false << int(Qt::Key_Escape) << "box" << "";
        QTest::newRow("no keys stated: Enter presses nothing") << false << int(Qt::Key_Return) << "box" << "";
    }

    void a_form_takes_the_keys_it_states()
    {
        QFETCH(bool, stated);
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(QString, result);
        // Declared ahead of the form and still there when the form is deleted at the end.
        fixture::forms_installation fx;
        QPointer<button_form> f = new button_form;
        if (stated)
            f->set_dialog_keys({.default_button = f->ok});
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.data()));
        // A line edit and a push button share no pointer type the conditional could pick by
        // itself, so one side is cast to the common base.
        QWidget* at = focus == QLatin1String("box") ? static_cast<QWidget*>(f->box) : f->other;
        at->setFocus();
        QCoreApplication::processEvents();
        // The click goes to the control, never to the form, so the form only sees what the control
        // does not use up.
        QTest::keyClick(at, Qt::Key(key));
        QCoreApplication::processEvents();
        // Closing must hide the form and not destroy it; the QPointer would be null otherwise, and
        // the next line reads the form.
        QVERIFY(f);
        const QString ran = !f->isVisible() ? QStringLiteral("closed") : f->done.join(u',');
        QCOMPARE(ran, result);
        delete f;
    }
};

QTEST_MAIN(test_dialog_keys)
#include "test_dialog_keys.moc"
