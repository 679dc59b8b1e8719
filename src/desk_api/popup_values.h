// popup_values: the value-choice menus of plans and lists. Each shows one entry per value,
// marks the entry of the value passed in and gives the chosen value, or "" when the menu
// closed without a choice (also in the unattended program). The codes are the calling
// grids' own (orders are index tags, filters and modes the grids' letters); the caller
// applies a non-empty result.
#pragma once

#include <functional>

#include <QPoint>
#include <QString>

#include "framework/framework_fwd.h"

class QAbstractButton;

namespace desk_api {

class popup_values {
public:
    // `n`: the configuration access used when the program has no main window.
    static QString popup006(nelv& n, const QString& order, const QPoint& where);   // room grid order
    static QString popup007a(nelv& n, const QString& order, const QPoint& where);  // occupancy grid order
    // kind "A" arrival and in-house lists, "D" departure list
    static QString popup018(nelv& n, const QString& order, const QString& kind, const QPoint& where);
    static QString popup009(nelv& n, const QString& filter, const QPoint& where);   // gender filter
    static QString popup008(nelv& n, const QString& mode, const QPoint& where);    // split mode
    static QString popup019(nelv& n, const QString& filter, const QString& kind, const QPoint& where);
    static QString popup011(nelv& n, const QString& filter, const QPoint& where);
    static QString popup010(nelv& n, const QString& order, const QPoint& where);     // meal-plan order
    static QString popup012(nelv& n, const QString& mode, const QPoint& where);      // meal-plan categories
    static QString popup022(nelv& n, const QString& mode, const QPoint& where);      // guest-list mode
    // The order of article pick lists (g_ar_order "1" by code, "2" by matchcode); true when
    // the choice changed it, so that the caller rebuilds its lists.
    static bool popup014(nelv& n, const QPoint& where);
    // The article-order button `cmdorderar` of a form: popup014 under the button on each
    // click; `reorder` re-sorts the form's article pickers when the order changed.
    static void order_button(QAbstractButton& button, nelv& n, std::function<void()> reorder);
};

}  // namespace desk_api
