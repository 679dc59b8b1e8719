// The Edit menu's commands by the widget that has the focus: each is offered only where it
// can act, and acts once on that widget.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include "framework/forms/edit_commands.h"

namespace {

// Checks the Edit menu's commands in two ways, with can for what a widget offers and with run for
// what a command does. The offers are compared as a string with one letter per command in the
// order of this list, so the order must match the strings in the table. make builds the widget a
// row names. The second test works on a line edit alone and compares its text after one or more
// commands.
const QStringList commands{"#undo", "#redo", "#cut", "#copy", "#paste", "#selectall", "#clear"};

// A widget of the kind the row names, in the state it names.
QWidget* make(const QString& kind, QWidget* parent)
{
    // The words in a line kind add up, so "line read-only selection" gets both. The texts and the
    // cursor are set first, as the selection and the typed letter build on them.
    if (kind.startsWith(QLatin1String("line"))) {
        auto* l = new QLineEdit(parent);
        if (kind != QLatin1String("line empty")) {
            l->setText(QStringLiteral("Harbour"));
            l->setCursorPosition(2);
        }
        if (kind.contains(QLatin1String("selection")))
            l->setSelection(0, 3);
        if (kind.contains(QLatin1String("read-only")))
            l->setReadOnly(true);
        if (kind.contains(QLatin1String("password")))
            l->setEchoMode(QLineEdit::Password);
        // setText leaves nothing to undo, so only this insertion makes undo available.
        if (kind.contains(QLatin1String("typed")))
            l->insert(QStringLiteral("x"));  // something to undo
        if (kind.contains(QLatin1String("at end")))
            l->end(false);
        return l;
    }
    if (kind == QLatin1String("plain text, selection")) {
        auto* p = new QPlainTextEdit(QStringLiteral("Room 101"), parent);
        p->selectAll();
        return p;
    }
    if (kind == QLatin1String("rich text, read-only")) {
        auto* t = new QTextEdit(parent);
        t->setPlainText(QStringLiteral("Room 101"));
        t->setReadOnly(true);
        return t;
    }
    if (kind == QLatin1String("spinner")) {
        auto* s = new QSpinBox(parent);
        s->setValue(42);
        return s;
    }
    if (kind == QLatin1String("typing combo")) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->setEditText(QStringLiteral("HOSTEL"));
        return c;
    }
    if (kind == QLatin1String("list combo")) {
        auto* c = new QComboBox(parent);
        c->addItem(QStringLiteral("HOSTEL"));
        return c;
    }
    if (kind == QLatin1String("button"))
        return new QPushButton(QStringLiteral("Save"), parent);
    if (kind == QLatin1String("list")) {
        auto* t = new QTableWidget(3, 2, parent);
        // A current cell alone gives the list nothing to copy or clear: its row expects no command
        // at all.
        t->setCurrentCell(1, 1);
        return t;
    }
    return nullptr;
}

}  // namespace

class test_edit_commands : public QObject {
    Q_OBJECT

private slots:
    // Paste is offered only while the clipboard holds text, so it is filled before the first row.
    void initTestCase() { QApplication::clipboard()->setText(QStringLiteral("pasted")); }

    // Which commands each kind of focused widget offers (in the order of `commands`).
    void offered_by_focused_widget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("offered");  // one letter per command: y offered, - not
        //                                           undo redo cut copy paste all clear
        QTest::newRow("line, cursor inside") << "line" << "----yyy";
        // Three of the seven letters are selected, so select all still has something to do; in the
        // plain text row everything is selected and it is not offered.
        QTest::newRow("line, selection") << "line selection" << "--yyyyy";
        QTest::newRow("line, typed") << "line typed" << "y---yyy";
        // Clear needs a selection or a character after the cursor, and at the end there is
        // neither.
        QTest::newRow("line, cursor at end") << "line at end" << "----yy-";
        QTest::newRow("line, empty") << "line empty" << "----y--";
        QTest::newRow("line, read-only, selection") << "line read-only selection" << "---y-y-";
        // A password's text cannot be cut or copied, but it can be replaced, selected and cleared.
        QTest::newRow("line, password, selection") << "line password selection" << "----yyy";
        QTest::newRow("plain text, selection") << "plain text, selection" << "--yyy-y";
        QTest::newRow("rich text, read-only") << "rich text, read-only" << "-----y-";
        QTest::newRow("spinner") << "spinner" << "----yyy";
        QTest::newRow("typing combo") << "typing combo" << "----yy-";
        QTest::newRow("list combo") << "list combo" << "-------";
        QTest::newRow("button") << "button" << "-------";
        QTest::newRow("list") << "list" << "-------";
        QTest::newRow("nothing focused") << "" << "-------";
    }
    void offered_by_focused_widget()
    {
        QFETCH(QString, kind);
        QFETCH(QString, offered);
        // The window owns the widget that make creates and deletes it at the end of the row.
        QWidget window;
        QWidget* w = make(kind, &window);
        QString got;
        for (const QString& c : commands)
            got += forms::edit_commands::can(c, w) ? u'y' : u'-';
        QCOMPARE(got, offered);
        // The last row names no kind, so make returns null and can is asked about no widget; there
        // is nothing to disable then.
        if (w) {
            w->setEnabled(false);  // a disabled field offers nothing
            for (const QString& c : commands)
                QVERIFY(!forms::edit_commands::can(c, w));
        }
    }

    // Each command acts once, on the widget itself.
    void acts_once_on_the_widget_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        // The cursor stands after "Ha", so the r behind it goes and "Habour" remains.
        QTest::newRow("clear deletes the next character") << "#clear" << "Habour";
        QTest::newRow("clear deletes the selection") << "#selectall,#clear" << "";
        QTest::newRow("cut") << "#selectall,#cut" << "";
        QTest::newRow("paste") << "#paste" << "Hapastedrbour";
        // One undo takes back the whole pasted word, not a single letter.
        QTest::newRow("undo of a paste") << "#paste,#undo" << "Harbour";
        QTest::newRow("redo") << "#paste,#undo,#redo" << "Hapastedrbour";
    }
    void acts_once_on_the_widget()
    {
        QFETCH(QString, command);
        QFETCH(QString, after);
        // The cut row leaves "Harbour" on the clipboard, so it is refilled for each row; the paste
        // rows would insert the wrong word otherwise.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QLineEdit l(QStringLiteral("Harbour"));
        l.setCursorPosition(2);
        // The commands run in order on the same line edit, which is handed over directly and needs
        // neither to be shown nor to have the focus.
        for (const QString& c : command.split(u','))
            QVERIFY(forms::edit_commands::run(c, &l));
        QCOMPARE(l.text(), after);
    }
};

QTEST_MAIN(test_edit_commands)
#include "test_edit_commands.moc"
