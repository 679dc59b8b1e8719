// A house with reservation R1 of guest 1 and the reservation form standing on it, for the
// tests of the form's pages: `open(page)` shows the page in browse mode, `edit(page)` opens
// the reservation for editing there. Questions are answered with their first button and
// the message of every notice is noted in `told`.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "reservation/form/s_reser.h"

namespace reser_test {

using fixtures::house_fixture;

inline QString g(int n) { return house_fixture::guest_no(n); }
inline QString r1() { return QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1")); }

// The signed-on user of the tests: ANNA of house 001/001.
inline void sign_on()
{
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    framework::g().user.g_userorg = QStringLiteral("001");
    framework::g().user.g_userfirm = QStringLiteral("001");
}

// The reservation form of house 001/001 on the reservation `key` (house + ident) in browse
// mode, page `page` made and shown.
inline std::unique_ptr<reservation::s_reser> form_on(const QString& key, int page)
{
    const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001"))};
    std::unique_ptr<reservation::s_reser> f(
        dynamic_cast<reservation::s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args)));
    db::cursor& k = f->session().at(QStringLiteral("s_reser1"));
    k.seek(key, db::seek_mode::exact);
    f->recno(int(k.recno()));
    f->btns->navrefresh();
    f->reser_pages()->set_active_page(page);
    return f;
}

struct desk {
    house_fixture h;
    forms::messages::responder before;
    QStringList told;   // the messages of the notices and questions shown, in order

    desk()
    {
        h.house();
        h.guest(g(1), QStringLiteral("ST"),
                {{QStringLiteral("name1"), QStringLiteral("North Star Travel")}, {QStringLiteral("name3"), QStringLiteral("Group Smith")}});
    }
    // The installation for the forms, once the test's rows are stored.
    void ready()
    {
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return 1;
        });
    }
    ~desk()
    {
        forms::messages::set_responder(before);
        forms::shortcut_menu::set_responder({});
        nelvform::set_installation({});
    }

    std::unique_ptr<reservation::s_reser> open(int page, const QString& key = r1())
    {
        std::unique_ptr<reservation::s_reser> f = form_on(key, page);
        f->refresh_form();
        return f;
    }
    std::unique_ptr<reservation::s_reser> edit(int page, const QString& key = r1())
    {
        auto f = open(page, key);
        f->btns->cmdedit_click();
        f->refresh_form();
        return f;
    }

    // The stored rows of `table` of R1 that `where` (SQL over the table) selects.
    long long stored(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        long long n = 0;
        h.session().read_rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ident = ? AND %2").arg(table, where),
                              {xbase::value(house_fixture::ident(QStringLiteral("R1")))},
                              [&](const std::vector<xbase::value>& r) {
                                  n = r[0].number().to_int();
                                  return false;
                              });
        return n;
    }
};

template <class T = forms::form_control>
T& control(QWidget* page, const QString& name)
{
    forms::form_control* c = forms::find_control(page, name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return dynamic_cast<T&>(*c);
}

inline bool type_in(QWidget* page, const QString& name, const xbase::value& v)
{
    forms::form_control& c = control(page, name);
    if (!forms::enter(c))
        return false;
    forms::set(c, v);
    return forms::confirm(c);
}

// One line per row of `c` whose key in `tag` begins with `prefix`, pending rows included;
// the cursor keeps its order and record.
inline QStringList lines(db::cursor& c, const QString& tag, const QString& prefix, const std::function<QString(db::cursor&)>& line)
{
    db::order_guard keep(c);
    c.set_order(tag);
    QStringList out;
    if (c.seek(prefix))
        for (; !c.eof() && c.key_value().text().startsWith(prefix); c.skip())
            out << line(c);
    return out;
}

// Shortcut menus answer with entry `bar` (0: closed without a choice); `layout` gets what
// the menu offered.
inline void menu_answer(int bar, QString* layout = nullptr)
{
    forms::shortcut_menu::set_responder([bar, layout](const forms::shortcut_menu& m) {
        if (layout)
            *layout = m.layout();
        return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, bar};
    });
}

}  // namespace reser_test
