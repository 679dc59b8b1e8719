// The keys of the record button bar: the platform's New, Save and Close, F2, and Esc (undo while
// editing, close while browsing), each pressing its button only where the button can be
// used, before a shortcut of the main window with the same key; the keys named in the
// buttons' tooltips; after add and edit the focus on the first input of the page.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QApplication>
#include <QPointer>
#include <QtTest>

#include "framework/forms/bar_keys.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "sample_form.h"

namespace {

struct rooms : fixture::forms_installation {
    rooms()
    {
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "101"}, {"descript", "Room 101"}});
    }
};

QKeySequence key_of(const QString& name)
{
    if (name == QLatin1String("New"))
        return QKeySequence(QKeySequence::New);
    if (name == QLatin1String("Save"))
        return QKeySequence(QKeySequence::Save);
    if (name == QLatin1String("Close"))
        return QKeySequence(QKeySequence::Close);
    return QKeySequence(name);
}

// A box whose Valid refuses a text holding "?".
class refusing_box : public nelvtextbox {
public:
    using nelvtextbox::nelvtextbox;
    bool valid() override { return !text().contains(u'?'); }
};

}  // namespace

class test_bar_keys : public QObject {
    Q_OBJECT

private slots:
    // A button's Alt letter that the menu bar uses too loses its mark; others keep theirs.
    void menu_letters_belong_to_the_menu_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("menu letter first") << "&Refresh" << "Refresh";
        QTest::newRow("menu letter inside") << "Pre&view" << "Preview";
        QTest::newRow("lower case") << "P&rint" << "Print";
        QTest::newRow("free letter") << "&Prices" << "&Prices";
        QTest::newRow("ampersand shown") << "Bed && &Breakfast" << "Bed && &Breakfast";
        QTest::newRow("ampersand then menu letter") << "B && &Rooms" << "B && Rooms";
        QTest::newRow("no mark") << "Exit" << "Exit";
    }
    void menu_letters_belong_to_the_menu()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        nelvcmdbutton::reserve_menu_keys(QStringLiteral("rcevdmsw"));
        QCOMPARE(nelvcmdbutton::caption_for_menu_keys(caption), shown);
        // a button of a window of its own keeps its mark; moved into the main window with its
        // menu bar, it shows the caption the menu leaves it
        auto* b = new nelvcmdbutton(QStringLiteral("cmdrf"));
        b->caption1 = caption;
        b->show_face(1);
        QCOMPARE(b->text(), caption);
        QMainWindow main;
        main.menuBar()->addMenu(QStringLiteral("&Reservations"));
        main.setCentralWidget(b);
        b->follow_window();
        QCOMPARE(b->text(), shown);
        QCOMPARE(b->face(), 1);
        nelvcmdbutton::reserve_menu_keys(QString());
        QCOMPARE(nelvcmdbutton::caption_for_menu_keys(caption), caption);
    }

    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ANNA      ");
    }

    void keys_of_the_bar_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("outcome");  // add, saved, undone, closed, nothing
        QTest::newRow("browse, New") << false << "New" << "add";
        QTest::newRow("browse, Close") << false << "Close" << "closed";
        QTest::newRow("browse, Esc") << false << "Esc" << "closed";
        QTest::newRow("browse, Save") << false << "Save" << "nothing";
        QTest::newRow("browse, F2") << false << "F2" << "edit";
        QTest::newRow("edit, Save") << true << "Save" << "saved";
        QTest::newRow("edit, Esc") << true << "Esc" << "undone";
        QTest::newRow("edit, New") << true << "New" << "nothing";
        QTest::newRow("edit, Close") << true << "Close" << "nothing";
        QTest::newRow("edit, F2") << true << "F2" << "nothing";
    }
    void keys_of_the_bar()
    {
        QFETCH(bool, editing);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        rooms r;
        auto* f = new fixture::sample_form;
        QPointer<fixture::sample_form> alive(f);
        f->setAttribute(Qt::WA_DeleteOnClose);
        // a shortcut of the window with the same key, as the main menu has for New
        int window_shortcut = 0;
        auto* other = new QAction(f);
        other->setShortcut(key_of(key));
        f->addAction(other);
        connect(other, &QAction::triggered, f, [&] { ++window_shortcut; });
        f->start();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        if (editing) {
            f->bar->cmdedit_click();
            QVERIFY(f->bar->editmode());
            QVERIFY(forms::input(*f->i_descript, QStringLiteral("Room 101 with a view")));
        } else {
            f->grid->setFocus();
        }
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target && f->isAncestorOf(target));
        QTest::keySequence(target, key_of(key));
        QApplication::processEvents();
        if (outcome == QLatin1String("closed")) {
            QVERIFY(!alive || !alive->isVisible());
            return;
        }
        QVERIFY(alive && alive->isVisible());
        db::cursor& room = *f->cursor(QStringLiteral("t_room"));
        if (outcome == QLatin1String("add") || outcome == QLatin1String("edit")) {
            QVERIFY(outcome == QLatin1String("add") ? f->bar->addmode() : f->bar->editmode() && !f->bar->addmode());
            QCOMPARE(window_shortcut, 0);  // the form's key first
            // the first open input of the record page has the focus
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now && f->record->isAncestorOf(now));
            QVERIFY(forms::control_of(now) && forms::is_input_control(*forms::control_of(now)));
        } else if (outcome == QLatin1String("saved")) {
            QVERIFY(!f->bar->editmode());
            QCOMPARE(room.text("descript").trimmed(), QStringLiteral("Room 101 with a view"));
        } else if (outcome == QLatin1String("undone")) {
            QVERIFY(!f->bar->editmode());
            QVERIFY(!room.has_pending());
            QCOMPARE(room.text("descript").trimmed(), QStringLiteral("Room 101"));
        } else {
            QCOMPARE(f->bar->editmode(), editing);
            QVERIFY(!f->bar->addmode());
        }
        delete alive.data();
    }

    // A value its box refuses keeps the user there: Save by key presses nothing then, as a
    // click would not; once the value is mended the key saves.
    void refused_value_not_saved_by_key()
    {
        rooms r;
        fixture::sample_form f;
        auto* note = new refusing_box(QStringLiteral("i_note"), f.record, QStringLiteral("t_room.descript"));
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        note->setFocus();
        QTRY_VERIFY(note->hasFocus());
        note->clear();
        QTest::keyClicks(note, QStringLiteral("Room?"));
        QTest::keySequence(note, QKeySequence(QKeySequence::Save));
        QApplication::processEvents();
        QVERIFY(f.bar->editmode());
        QTRY_VERIFY(note->hasFocus());
        QCOMPARE(f.cursor(QStringLiteral("t_room"))->has_pending(), true);
        note->clear();
        QTest::keyClicks(note, QStringLiteral("Room 101 at the back"));
        QTest::keySequence(note, QKeySequence(QKeySequence::Save));
        QApplication::processEvents();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(f.cursor(QStringLiteral("t_room"))->text("descript").trimmed(), QStringLiteral("Room 101 at the back"));
    }

    void tooltips_name_the_keys()
    {
        rooms r;
        fixture::sample_form f;
        f.start();
        const auto tip = [&](const char* b) { return f.bar->button(QString::fromLatin1(b))->toolTip(); };
        const QString esc = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText);
        QVERIFY2(tip("cmdAdd").contains(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)), qPrintable(tip("cmdAdd")));
        QVERIFY(tip("cmdExit").contains(QKeySequence(QKeySequence::Close).toString(QKeySequence::NativeText)));
        QVERIFY(tip("cmdExit").contains(esc));
        QVERIFY(tip("cmdEdit").contains(QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText)));
        f.bar->cmdedit_click();
        QVERIFY(tip("cmdAdd").contains(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
        QVERIFY(tip("cmdEdit").contains(esc));
    }

    // Add, edit and copy by a click put the focus where the typing goes.
    void focus_after_add_edit_copy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << "cmdAdd";
        QTest::newRow("edit") << "cmdEdit";
        QTest::newRow("copy") << "cmdCopy";
    }
    void focus_after_add_edit_copy()
    {
        QFETCH(QString, button);
        rooms r;
        fixture::sample_form f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QPushButton* b = f.bar->button(button);
        b->setFocus();
        b->click();
        QVERIFY(f.bar->editmode());
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now && f.record->isAncestorOf(now));
        forms::form_control* c = forms::control_of(now);
        QVERIFY(c && forms::is_input_control(*c) && now->isEnabled());
    }
};

QTEST_MAIN(test_bar_keys)
#include "test_bar_keys.moc"
