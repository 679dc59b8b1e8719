// Escape and Enter of a dialog through the one piece every dialog uses: Escape closes or
// cancels, Enter presses the enabled button it is on, else the dialog's own Enter or its
// default button; what a dialog does not take stays the form's.
#include <QPushButton>
#include <QtTest>

#include "framework/forms/dialog_keys.h"

namespace {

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

}  // namespace

class test_dialog_keys : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");  // "ok", "other", "off" (no button), "disabled" (other, disabled)
        QTest::addColumn<QString>("setup");  // plain | default | enter | own_escape | no_buttons | plain_escape | any_enter | refused
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("result");  // what ran: a button, "enter", "escape", "closed" or ""
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << none << "off" << "plain" << true << "closed";
        QTest::newRow("Shift+Escape closes too") << int(Qt::Key_Escape) << shift << "off" << "plain" << true << "closed";
        QTest::newRow("Escape runs its own cancel") << int(Qt::Key_Escape) << none << "ok" << "own_escape" << true << "escape";
        QTest::newRow("plain Escape only") << int(Qt::Key_Escape) << shift << "off" << "plain_escape" << false << "";
        QTest::newRow("Enter presses the button it is on") << int(Qt::Key_Return) << none << "other" << "default" << true << "other";
        QTest::newRow("keypad Enter too") << int(Qt::Key_Enter) << none << "other" << "plain" << true << "other";
        // the keypad's Enter as a keyboard sends it, with the keypad's modifier
        QTest::newRow("keypad Enter, the default") << int(Qt::Key_Enter) << keypad << "off" << "default" << true << "ok";
        QTest::newRow("Ctrl+keypad Enter is the form's") << int(Qt::Key_Enter) << (keypad | ctrl) << "off" << "default" << false << "";
        QTest::newRow("Enter off a button, the default") << int(Qt::Key_Return) << none << "off" << "default" << true << "ok";
        QTest::newRow("a disabled button, the default") << int(Qt::Key_Return) << none << "disabled" << "default" << true << "ok";
        QTest::newRow("Enter off a button, its own Enter") << int(Qt::Key_Return) << none << "off" << "enter" << true << "enter";
        QTest::newRow("Enter with nothing to do is the form's") << int(Qt::Key_Return) << none << "off" << "plain" << false << "";
        QTest::newRow("Ctrl+Enter is the form's") << int(Qt::Key_Return) << ctrl << "other" << "default" << false << "";
        QTest::newRow("Ctrl+Enter where any Enter counts") << int(Qt::Key_Return) << ctrl << "off" << "any_enter" << true << "enter";
        QTest::newRow("buttons left to the dialog's Enter") << int(Qt::Key_Return) << none << "other" << "no_buttons" << true << "enter";
        QTest::newRow("Enter refused where it does not count") << int(Qt::Key_Return) << none << "other" << "refused" << false << "";
        QTest::newRow("another key is the form's") << int(Qt::Key_A) << none << "ok" << "default" << false << "";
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
        if (focus == QLatin1String("ok"))
            w.ok->setFocus();
        else if (focus == QLatin1String("other") || focus == QLatin1String("disabled"))
            w.other->setFocus();
        else
            w.setFocus();
        if (focus == QLatin1String("disabled"))
            w.other->setEnabled(false);
        QCoreApplication::processEvents();
        const auto enter = [&w] { w.done << QStringLiteral("enter"); };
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
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(forms::take_dialog_key(w, &e, k), taken);
        QCoreApplication::processEvents();
        const QString ran = !w.isVisible() ? QStringLiteral("closed") : w.done.join(u',');
        QCOMPARE(ran, result);
    }
};

QTEST_MAIN(test_dialog_keys)
#include "test_dialog_keys.moc"
