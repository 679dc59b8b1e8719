/*
 * Builds value-choice menus from short tables of text key, returned value and a shown flag. The
 * popup functions supply the table and share choose_value, which shows the menu and hands back the
 * chosen value. popup014 goes one step further and stores its choice in the program's globals, and
 * order_button ties it to a button's click.
 */
#include "desk_api/popup_values.h"

#include <initializer_list>

#include <QAbstractButton>

#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"

namespace desk_api {

namespace {

struct value_entry {
    const char* key;
    const char* value;
    bool shown = true;
};

QString choose_value(nelv& n, const QString& current, std::initializer_list<value_entry> values, const QPoint& where)
{
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    QString result;
    int bar = 0;
    for (const value_entry& v : values) {
        // Counted before hidden entries are skipped, so bar numbers stay put: in popup018 with
        // kind D the arrival entry, bar 3, is left out and depart remains bar 4.
        ++bar;
        if (!v.shown || !m.definebar(bar, QString::fromLatin1(v.key)))
            continue;
        const QString value = QString::fromLatin1(v.value);
        // Case and blanks around the current value do not matter; a value not in the table marks
        // nothing.
        m.mark(bar, value.compare(current.trimmed(), Qt::CaseInsensitive) == 0);
        // result is captured by reference and read straight after show, so the action must have
        // run by the time show returns.
        m.on_choose(bar, [&result, value] { result = value; });
    }
    m.show(where);
    return result;
}

// An empty or other kind matches neither letter, so the entries tied to a kind are then both
// hidden.
bool is_kind(const QString& kind, char k) { return kind.trimmed().toUpper() == QChar(QLatin1Char(k)); }

}  // namespace

QString popup_values::popup006(nelv& n, const QString& order, const QPoint& where)
{
    return choose_value(n, order, {{"popup006_1", "building"}, {"popup006_2", "room"}, {"popup006_3", "free"},
                                   {"popup006_4", "own"}, {"popup006_5", "bed"}}, where);
}

QString popup_values::popup007a(nelv& n, const QString& order, const QPoint& where)
{
    return choose_value(n, order, {{"popup006_1", "building"}, {"popup006_2", "room"}, {"popup006_3", "free"},
                                   {"popup006_5", "bed"}, {"popup006_6", "day1"}}, where);
}

QString popup_values::popup018(nelv& n, const QString& order, const QString& kind, const QPoint& where)
{
    return choose_value(n, order, {{"popup018_1", "match1"}, {"popup018_2", "reg"},
                                   {"popup018_3", "arrival", is_kind(kind, 'A')}, {"popup018_4", "depart", is_kind(kind, 'D')},
                                   {"popup018_5", "room"}, {"popup018_6", "nights"}, {"popup018_7", "number"}}, where);
}

QString popup_values::popup009(nelv& n, const QString& filter, const QPoint& where)
{
    return choose_value(n, filter, {{"popup009_1", "A"}, {"popup009_2", "B"}}, where);
}

QString popup_values::popup008(nelv& n, const QString& mode, const QPoint& where)
{
    // The bar follows the place in this list, not the key's digit: popup008_4 is bar 2 and returns
    // F.
    return choose_value(n, mode, {{"popup008_1", "A"}, {"popup008_4", "F"}, {"popup008_2", "R"}, {"popup008_3", "B"}}, where);
}

QString popup_values::popup019(nelv& n, const QString& filter, const QString& kind, const QPoint& where)
{
    return choose_value(n, filter, {{"popup019_1", "A"}, {"popup019_2", "B"}, {"popup019_3", "C"},
                                    {"popup019_4", "D", is_kind(kind, 'A')}, {"popup019_5", "E"},
                                    {"popup019_6", "F", is_kind(kind, 'D')}, {"popup019_7", "G"}, {"popup019_8", "U"}}, where);
}

QString popup_values::popup011(nelv& n, const QString& filter, const QPoint& where)
{
    return choose_value(n, filter, {{"popup011_1", "A"}, {"popup011_2", "B"}}, where);
}

QString popup_values::popup010(nelv& n, const QString& order, const QPoint& where)
{
    return choose_value(n, order, {{"popup010_1", "board1"}, {"popup010_2", "board2"}, {"popup010_3", "board3"}}, where);
}

QString popup_values::popup012(nelv& n, const QString& mode, const QPoint& where)
{
    return choose_value(n, mode, {{"popup012_1", "A"}, {"popup012_2", "B"}}, where);
}

QString popup_values::popup022(nelv& n, const QString& mode, const QPoint& where)
{
    return choose_value(n, mode, {{"popup022_1", "A"}, {"popup022_2", "B"}, {"popup022_3", "C"}}, where);
}

bool popup_values::popup014(nelv& n, const QPoint& where)
{
    // A reference into the globals, so the assignment below counts for the whole program at once;
    // closing the menu or picking the current order leaves it alone.
    QString& order = framework::g().inst.g_ar_order;
    const QString chosen = choose_value(n, order, {{"popup014_1", "1"}, {"popup014_2", "2"}}, where);
    if (chosen.isEmpty() || chosen == order.trimmed())
        return false;
    order = chosen;
    return true;
}

void popup_values::order_button(QAbstractButton& button, nelv& n, std::function<void()> reorder)
{
    // The button is also the context object, so the connection ends with it; n and whatever
    // reorder captures must live as long as the button.
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&button, &n, reorder = std::move(reorder)] {
        if (popup014(n, button.mapToGlobal(button.rect().bottomLeft())))
            reorder();
    });
}

}  // namespace desk_api
