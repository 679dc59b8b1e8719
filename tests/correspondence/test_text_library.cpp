// The text library: pasting a module into the caller's box (at caret 0 it replaces the box,
// elsewhere it is added at the end), only while the caller is in edit mode on the same house.
#include <QtTest>

#include <QContextMenuEvent>
#include <QPointer>
#include <QPushButton>

#include "correspondence/correspondence_forms.h"
#include "correspondence/s_text.h"
#include "desk_api/widgets/text_library.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/exposed_object.h"

using correspondence::s_text;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The caller's box: its text and caret, its house and edit state; what was pasted.
struct caller {
    QString text = s("Dear guest,");
    int caret = 0;
    QString org = s("001"), firm = s("001");
    bool editing = true;
    bool enabled = true;
    QStringList pasted;
    value handle()
    {
        auto o = std::make_shared<expr::exposed_object>(s("s_reser"));
        o->property(s("text"), [this] { return value(text); });
        o->property(s("caret"), [this] { return value(caret); });
        o->property(s("corg"), [this] { return value(org); });
        o->property(s("cfirm"), [this] { return value(firm); });
        o->property(s("editmode"), [this] { return value(editing); });
        o->property(s("enabled"), [this] { return value(enabled); });
        o->add_method(s("paste"), [this](std::span<const value> a) {
            pasted << a[0].text();
            return value();
        });
        return expr::handle_of(o);
    }
};

}  // namespace

class test_text_library : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void paste_rule();
    void paste_into_the_caller();
    void description_data();
    void description();
    void description_on_leaving();
    void button_of_a_memo();
    void roads_to_the_paste();
    void box_that_takes_no_input();
    void new_module_pasted_at_once_data();
    void new_module_pasted_at_once();
};

namespace {

// A library in paste mode for `c`, standing on its first module.
s_text* library_for(caller& c)
{
    const std::vector<value> args{value(s("001")), value(s("001")), c.handle()};
    auto* lib = qobject_cast<s_text*>(forms::form_registry::make(s("s_text"), args));
    if (lib)
        lib->session().at(s("s_text")).go_top();
    return lib;
}

struct library_desk {
    fixtures::form_desk d;
    library_desk()
    {
        d.h.house();
        d.h.insert(s("s_text"), {{s("textkey"), value(s("WELCOME"))}, {s("textmemo"), value(s("Welcome!"))}});
        fixtures::desk_globals();
        d.ready();
    }
};

}  // namespace

void test_text_library::paste_rule()
{
    QCOMPARE(s_text::pasted(s("old"), 0, s("new")), s("new"));
    QCOMPARE(s_text::pasted(s("old"), 2, s(" new")), s("old new"));
    QCOMPARE(s_text::pasted(QString(), 0, s("new")), s("new"));
}

void test_text_library::paste_into_the_caller()
{
    fixtures::form_desk d;
    d.h.house();
    d.h.insert(s("s_text"), {{s("textkey"), value(s("WELCOME"))}, {s("descript"), value(s("Welcome"))}, {s("textmemo"), value(s("Welcome to the harbour!"))}});
    fixtures::desk_globals();
    d.ready();
    caller c;
    c.caret = 5;
    {
        const std::vector<value> args{value(s("001")), value(s("001")), c.handle()};
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_text"), args));
        auto* lib = qobject_cast<s_text*>(f.get());
        QVERIFY(lib && lib->session().at(s("s_text")).go_top());
        QVERIFY(lib->paste_possible());
        c.editing = false;
        QVERIFY(!lib->paste());
        c.editing = true;
        c.org = s("002");
        QVERIFY(!lib->paste_possible());
        c.org = s("001");
        QVERIFY(lib->paste());
        f.release();   // closed by the paste (deleted on close)
    }
    QCOMPARE(c.pasted, QStringList{s("Dear guest,Welcome to the harbour!")});
    // no caller: no paste mode
    std::unique_ptr<nelvform> g(forms::form_registry::make(s("s_text"), {}));
    QVERIFY(!qobject_cast<s_text*>(g.get())->paste_possible());
}

void test_text_library::description_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("long first line") << QString(50, u'a') + s("\r\nmore") << QString(40, u'a');
    QTest::newRow("short lines joined") << s("Dear guest,\r\nwelcome\r\nto us") << s("Dear guest, welcome to us");
    QTest::newRow("line feeds of the box") << s("one\ntwo") << s("one two");
    QTest::newRow("empty") << QString() << QString();
}

void test_text_library::description()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(s_text::description_of(text), expected);
}

// Leaving the text box while the description is empty fills it; a description typed stays.
void test_text_library::description_on_leaving()
{
    fixtures::form_desk d;
    d.h.house();
    fixtures::desk_globals();
    d.ready();
    std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_text"), {}));
    auto* lib = qobject_cast<s_text*>(f.get());
    QVERIFY(lib);
    lib->bar->cmdadd_click();
    QVERIFY(lib->bar->editmode());
    forms::form_control* memo = forms::find_control(lib, s("i_textmemo"));
    QVERIFY(memo && forms::input(*memo, value::memo(s("Breakfast\r\nfrom seven"))));
    QCOMPARE(lib->session().at(s("s_text")).text(s("descript")).trimmed(), s("Breakfast from seven"));
    forms::form_control* descript = forms::find_control(lib, s("i_descript"));
    QVERIFY(descript && forms::input(*descript, value(s("Mornings"))));
    QVERIFY(forms::input(*memo, value::memo(s("Breakfast from six"))));
    QCOMPARE(lib->session().at(s("s_text")).text(s("descript")).trimmed(), s("Mornings"));
}

// A text-module button (here the inquiry's memo's) opens the library in paste mode for its
// box, brings back the same window while it is open, and the paste puts the module into the
// box as typed input (the library then closes); once the caller leaves edit mode nothing can
// be pasted and the button rests.
void test_text_library::button_of_a_memo()
{
    fixtures::form_desk d;
    d.h.house();
    d.h.insert(s("s_text"), {{s("textkey"), value(s("BROCHURE"))}, {s("textmemo"), value(s("Brochure sent."))}});
    fixtures::sign_on();
    d.ready();
    std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_inquiry"), {}));
    QVERIFY(f);
    auto* bar = qobject_cast<nelvbtns*>(f->bar_widget());
    bar->cmdadd_click();
    auto* button = f->findChild<QPushButton*>(s("i_cmdtext"));
    QVERIFY(button && button->isEnabled());
    button->click();
    auto* lib = qobject_cast<s_text*>(desk_api::text_library::kept(*button));
    QVERIFY(lib);
    button->click();
    QCOMPARE(desk_api::text_library::kept(*button), static_cast<nelvform*>(lib));
    QVERIFY(lib->session().at(s("s_text")).go_top());
    QVERIFY(lib->paste_possible());
    QVERIFY(lib->paste());
    QVERIFY(f->session().at(s("s_inquiry")).text(s("memo")).contains(s("Brochure sent.")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!desk_api::text_library::kept(*button));
    // a second library open while the caller leaves edit mode can paste nothing
    button->click();
    auto* again = qobject_cast<s_text*>(desk_api::text_library::kept(*button));
    QVERIFY(again);
    bar->cmdedit_click(true);
    QVERIFY(!again->paste_possible());
    QVERIFY(!button->isEnabled());
}

// The paste button shows its paste texts while it can paste and its own otherwise; its
// select buttons in the list's first column and the paste entry of the list's menu press it.
void test_text_library::roads_to_the_paste()
{
    library_desk d;
    caller c;
    {
        QPointer<s_text> lib = library_for(c);
        QVERIFY(lib);
        lib->bar->buttonrefresh();
        QPushButton* b1 = lib->bar->button(s("cmd1"));
        QVERIFY(b1->isEnabled());
        QVERIFY2(b1->toolTip().startsWith(s("Put the text into the box")), qPrintable(b1->toolTip()));
        c.org = s("002");
        lib->bar->buttonrefresh();
        QVERIFY(!b1->isEnabled());
        QVERIFY2(b1->toolTip().startsWith(s("No box to paste into")), qPrintable(b1->toolTip()));
        c.org = s("001");
        lib->bar->buttonrefresh();
        QCOMPARE(lib->grid->columns().front()->header, s("cmdsel"));
        auto* select = lib->grid->findChild<QPushButton*>(s("cmdsel"));
        QVERIFY(select);
        lib->show();
        select->click();
        QVERIFY(!lib || !lib->isVisible());
        delete lib.data();
    }
    QCOMPARE(c.pasted, QStringList{s("Welcome!")});
    {
        QPointer<s_text> lib = library_for(c);
        lib->show();
        lib->bar->buttonrefresh();
        QString offered;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            offered = m.layout();
            const forms::shortcut_menu::entry* e = m.find(5);
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, e && e->text == lib->bar->button(s("cmd1"))->text() ? 5 : 0};
        });
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
        QCoreApplication::sendEvent(lib->grid, &menu);
        forms::shortcut_menu::set_responder({});
        QVERIFY2(offered.split(u',').contains(s("5")), qPrintable(offered));
        QVERIFY(!lib || !lib->isVisible());
        delete lib.data();
    }
    QCOMPARE(c.pasted, (QStringList{s("Welcome!"), s("Welcome!")}));
}

// The paste checks the box again: one disabled or held read-only takes nothing and the
// library stays.
void test_text_library::box_that_takes_no_input()
{
    library_desk d;
    caller c;
    c.enabled = false;
    std::unique_ptr<s_text> lib(library_for(c));
    QVERIFY(lib);
    QVERIFY(lib->paste_possible());
    QVERIFY(!lib->paste());
    QVERIFY(c.pasted.isEmpty());
}

void test_text_library::new_module_pasted_at_once_data()
{
    QTest::addColumn<QString>("addins");
    QTest::addColumn<bool>("edit_of_a_stored_one");
    QTest::addColumn<QStringList>("pasted");
    QTest::newRow("addins Y, new module") << s("Y") << false << QStringList{s("Fresh text")};
    QTest::newRow("addins N") << s("N") << false << QStringList{};
    QTest::newRow("addins Y, edited module") << s("Y") << true << QStringList{};
}

// With "addins" Y a new module's save pastes it into the caller and closes the library; a
// saved edit of a stored module does not.
void test_text_library::new_module_pasted_at_once()
{
    QFETCH(QString, addins);
    QFETCH(bool, edit_of_a_stored_one);
    QFETCH(QStringList, pasted);
    library_desk d;
    framework::g().inst.g_addins = addins;
    caller c;
    QPointer<s_text> lib = library_for(c);
    QVERIFY(lib);
    lib->show();
    if (edit_of_a_stored_one) {
        lib->bar->button(s("cmdEdit"))->click();
    } else {
        lib->bar->button(s("cmdAdd"))->click();
        QVERIFY(forms::input(*forms::find_control(lib, s("i_textkey")), value(s("FRESH"))));
    }
    QVERIFY(lib->bar->editmode());
    QVERIFY(forms::input(*forms::find_control(lib, s("i_textmemo")), value::memo(s("Fresh text"))));
    lib->bar->button(s("cmdAdd"))->click();
    QCOMPARE(c.pasted, pasted);
    QCOMPARE(!lib || !lib->isVisible(), !pasted.isEmpty());  // a paste closes the library
    framework::g().inst.g_addins = s("N");
    delete lib.data();
}

QTEST_MAIN(test_text_library)
#include "test_text_library.moc"
