// A house with reservation R1 of guest 1 and the reservation form standing on it, for the
// tests of the form's pages: `open(page)` shows the page in browse mode, `edit(page)` opens
// the reservation for editing there, once ready() has opened the forms on the house.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTextStream>

#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

namespace reser_test {

using fixtures::house_fixture;

inline QString g(int n) { return house_fixture::guest_no(n); }
inline QString r1() { return QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1")); }

// The signed-on user of the tests: ANNA of house 001/001.
using fixtures::sign_on;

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

struct desk : fixtures::form_desk {
    desk()
    {
        h.house();
        h.guest(g(1), QStringLiteral("ST"),
                {{QStringLiteral("name1"), QStringLiteral("North Star Travel")}, {QStringLiteral("name3"), QStringLiteral("Group Smith")}});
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

// Guests 1 and 2 ("Guest 1", "Guest 2") and their reservations R1 and R2 for two guests
// over three nights from `arrival`, without rooms but for R2's `beds` beds of `room` on
// every night; R1's path takes the further fields `path`.
inline void two_reservations(house_fixture& h, xbase::date arrival, const QString& room, int beds, const fixtures::row& path = {})
{
    for (int g : {1, 2})
        h.guest(house_fixture::guest_no(g), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Guest %1").arg(g)}});
    for (const char* r : {"R1", "R2"}) {
        h.reservation(QString::fromLatin1(r), QString::fromLatin1(r).mid(1), house_fixture::guest_no(r[1] - '0'),
                      {{QStringLiteral("match1"), QString::fromLatin1(r)}, {QStringLiteral("number"), fixtures::dec("2")}});
        h.path(QString::fromLatin1(r), 1, arrival, 3, 2, r[1] == '1' ? path : fixtures::row{});
    }
    house_fixture::stay s;
    s.ident = QStringLiteral("R2");
    s.beds = xbase::decimal(beds);
    s.number = beds;
    h.days(s, arrival, 3);
    h.booking(QStringLiteral("R2"), 1, room, {{QStringLiteral("beds"), xbase::decimal(beds)}});
}

// Reservation type "01" counts in the occupancy, so that a save keeps the stay's nights.
inline void counting_type(house_fixture& h)
{
    QString control(60, u' ');
    control[1] = u'Y';
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), control);
}

// The counter `field` of the form's current path, e.g. "bedsbooked" as "2".
inline QString path_value(reservation::s_reser& f, const char* field)
{
    return f.session().at(QStringLiteral("s_reser_p")).number(QString::fromLatin1(field)).normalized().to_qstring();
}

// The beds stored for reservation `tag` in `room`, over its bookings there (0: none).
inline long long stored_beds(house_fixture& h, const char* tag, const char* room)
{
    long long n = 0;
    h.session().read_rows(QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE ident = ? AND room = ?"),
                          {house_fixture::ident(QString::fromLatin1(tag)), xbase::padr(QString::fromLatin1(room), 9)},
                          [&](const std::vector<xbase::value>& r) {
                              n = r[0].is_numeric() ? r[0].number().to_int() : 0;
                              return false;
                          });
    return n;
}

// The reservation forms of another workstation (a child process of the test) on the
// installation in `root`, its questions answered with their first button, while it lives.
struct workstation_forms {
    explicit workstation_forms(const QString& root)
    {
        fixtures::desk_globals();
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
        nelvform::set_installation(std::make_shared<db::installation>(root, house_fixture::schema()));
        forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    ~workstation_forms() { nelvform::set_installation({}); }
    workstation_forms(const workstation_forms&) = delete;
    workstation_forms& operator=(const workstation_forms&) = delete;
};

// In such a workstation: holds the reservation `f` stands on in edit mode (its record lock)
// until the start file `go` appears, then reverts; writes "ready" ("not editing" when the
// edit was refused) and "released".
inline void hold_in_edit(reservation::s_reser& f, QTextStream& out, const QString& go)
{
    f.btns->cmdedit_click();
    out << (f.btns->editmode() ? "ready" : "not editing") << Qt::endl;
    fixtures::workstations::start_signal(go);
    f.btns->cmdedit_click(true);
    out << "released" << Qt::endl;
}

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
