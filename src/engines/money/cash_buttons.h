// cash_buttons: what a cash button is, from its row of code list "cmdcash", and what one
// click of it does. The forms (the cash desk, the reservation's billing page) place the
// buttons and run the steps; the rules live here so both read them one way.
//
// Ranges: 01-20 large buttons of the sale page (68 x 63), 21-50, 60 and 71-99 small ones
// (34 x 32), 51-57 and 61-70 the billing page's own (their size and place stay as the page
// has them, no sets). The sale page's buttons follow the active button set. A button without
// a row does nothing and is not shown; one whose row gives no caption (nor picture) shows
// what it sells or takes, else its function as the row writes it: never a blank button.
//
// A button's row is the code: number (2), set character (1, blank = base set), desk (3,
// blank = every desk). The desk's row comes first, then the row without desk; a set never
// falls back on the base set.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QTime>

#include "framework/framework_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money::cash_buttons {

enum class range { large, small, billing, none };
range range_of(int number);
// The button follows button sets (sale-page buttons).
bool follows_sets(int number);

// The row key of a button: its number in two digits and the set character on the cash desk
// while a set is active and the button follows sets, else a blank.
QString button_key(int number, bool cash_desk, QChar set);

// What the first function of a row does.
enum class kind { none, article, table, set_switch, drawer, payment };
kind kind_of(const QString& function);

// A button as its row configures it.
struct button {
    int number = 0;
    QString buttoncode;      // the code that configures it (the right click edits it)
    bool has_row = false;
    QString caption;         // the code's description, trimmed
    QString tooltip;
    QString picture;
    QString article;         // the function, trimmed on the right
    QString tabprice;        // price-agreement flag (reservation form)
    xbase::decimal quantity{1};
    int width = 0, height = 0, left = 0, top = 0;   // 0: the range's size, the designed place
    QString article2, happyhour, happyhourt;
    bool visible = true;
    // Enabled while a sale is edited, and only with a function.
    bool usable() const { return has_row && !article.isEmpty(); }
    // A picture without caption on a button of 48 or less in height.
    bool picture_only(int shown_height) const { return !picture.isEmpty() && shown_height <= 48; }
};

// Reads a code's control text (nullopt without the code) and its description.
struct code_reader {
    std::function<std::optional<QString>(const QString& code)> control;
    std::function<QString(const QString& code)> descript;
    // The name of an article (or payment type) of the house; empty when it has none. A
    // button without caption shows it.
    std::function<QString(const QString& article)> article_name;
};

// The rows of code list "cmdcash" through a form's configuration access.
code_reader reader_of(nelv& config);

// The configuration of button `number` on `desk` with set `set` (blank: base set).
button configure(int number, bool cash_desk, QChar set, const QString& desk, const code_reader& read);

// The size a button takes: the row's, else the range's default (billing buttons: 0, as placed).
struct size {
    int width = 0, height = 0;
};
size shown_size(const button& b);

// A quantity per click: 0, above 999 or below -999 count as 1.
xbase::decimal quantity_of(long long written);

// The happy-hour window ("HHMM" from, "HHMM" to; blank = always) holds at `now`, both ends
// included to the minute. A window across midnight never holds.
bool happy_hour_holds(const QString& window, const QTime& now);

// The back colour of the page while set `set` is active; nullopt: the page's own colour.
struct rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const rgb&) const = default;
};
std::optional<rgb> set_colour(QChar set);

// One step of a click, in the order the form runs them.
struct step {
    // drawer: the stand-alone count's drawer operation; first_bill: a new bill when the
    // reservation has none; agreement: a price agreement of the reservation.
    enum what { drawer, first_bill, table, switch_set, pay, line, agreement, split_refresh } kind;
    QString code;              // article, table name ("#T5"), payment type, set character
    xbase::decimal quantity{1};
    bool operator==(const step&) const = default;
};

// The steps of a click of `b`. `cash_desk` false: on the reservation's billing page (no
// tables, sets, happy hour, second function or split refresh). The form checks the state
// conditions as it runs each step (editing, open bill, new bill or bill button enabled).
std::vector<step> click_steps(const button& b, bool cash_desk, const QTime& now);

// The last non-blank character of a code is "%" or "#" (discount or surcharge article).
bool rebuilds_split(const QString& code);

}  // namespace engines::money::cash_buttons
