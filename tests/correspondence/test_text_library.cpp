// The text library: pasting a module into the caller's box (at caret 0 it replaces the box,
// elsewhere it is added at the end), only while the caller is in edit mode on the same house.
#include <QtTest>

#include <QPushButton>

#include "correspondence/correspondence_forms.h"
#include "correspondence/s_text.h"
#include "desk_api/widgets/text_library.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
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
    QStringList pasted;
    value handle()
    {
        auto o = std::make_shared<expr::exposed_object>(s("s_reser"));
        o->property(s("text"), [this] { return value(text); });
        o->property(s("caret"), [this] { return value(caret); });
        o->property(s("corg"), [this] { return value(org); });
        o->property(s("cfirm"), [this] { return value(firm); });
        o->property(s("editmode"), [this] { return value(editing); });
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
};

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

QTEST_MAIN(test_text_library)
#include "test_text_library.moc"
