/*
 * Builds a menu for one call, fills it through entry, shows it at the given point and returns what
 * the chosen step returned. The steps act through a reser_rows made over the caller's session, so
 * menu, row object and result live and end together and nothing is kept between calls. Whether a
 * delete or remove entry is offered is settled before the menu is shown, from the state of the
 * rows at that moment.
 */
#include "desk_api/row_menus.h"

#include "engines/reservation/reser_rows.h"
#include "framework/forms/shortcut_menu.h"

namespace desk_api {

namespace {

// Defines entry `bar` of `key` and lets it run `step`, whose result the menu gives.
template <typename Step>
void entry(forms::shortcut_menu& m, int bar, const char* key, int& result, Step step)
{
    // When definebar gives false no handler is set and the bar cannot change result. The handler
    // writes through a reference to the caller's local, so the menu must not outlive that call.
    if (m.definebar(bar, QString::fromLatin1(key)))
        m.on_choose(bar, [&result, step] { result = step(); });
}

}  // namespace

int row_menus::popup005(nelv& n, db::session& s, const QPoint& where)
{
    engines::reservation::reser_rows rows(s);
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    // the rows' keys name the entries in the order shown, not the steps' own numbers
    entry(m, 3, "popup005_0", result, [&rows] { return rows.popup005_3(); });
    entry(m, 1, "popup005_1", result, [&rows] { return rows.popup005_2(); });
    if (rows.may_delete_path())
        entry(m, 2, "popup005_2", result, [&rows] { return rows.popup005_1(); });
    m.show(where);
    return result;
}

int row_menus::popup001(nelv& n, db::session& s, const QPoint& where)
{
    engines::reservation::reser_rows rows(s);
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    entry(m, 1, "popup001_1", result, [&rows] { return rows.popup001_2(); });
    if (rows.may_remove_board())
        entry(m, 2, "popup001_2", result, [&rows] { return rows.popup001_1(); });
    m.show(where);
    return result;
}

int row_menus::popup003(nelv& n, db::session& s, const QPoint& where)
{
    engines::reservation::reser_rows rows(s);
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    entry(m, 1, "popup003_1", result, [&rows] { return rows.popup003_2(); });
    if (rows.may_remove_date())
        entry(m, 2, "popup003_2", result, [&rows] { return rows.popup003_1(); });
    m.show(where);
    return result;
}

int row_menus::popup013(nelv& n, db::session& s, long long place, const QPoint& where)
{
    engines::reservation::reser_rows rows(s);
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    entry(m, 1, "popup013_1", result, [&rows, place] { return rows.popup013_2(place); });
    // With place 0 or below the test stops before may_remove_price is asked, and the menu is left
    // with the append entry at most.
    if (place > 0 && rows.may_remove_price())
        entry(m, 2, "popup013_2", result, [&rows] { return rows.popup013_1(); });
    m.show(where);
    return result;
}

}  // namespace desk_api
