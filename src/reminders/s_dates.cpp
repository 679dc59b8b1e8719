/*
 * Sets up the editor for the due dates of a house: which table and order it works on, the columns
 * of its list, and the fields of its details page. The base class config_editor is given these
 * settings and the constructor adds the rest.
 */
#include "reminders/s_dates.h"

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvingrid.h"
#include "platform/db/session.h"

namespace reminders {

// The list's order and the seek of the termdate column both use the tag alkey, so keep the two the
// same when changing either. The empty keycheck names no tag for a duplicate check.
s_dates::s_dates(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_dates"),
                           {.table = QStringLiteral("s_dates"), .alias = QStringLiteral("s_dates"), .keycheck = QString(), .order = QStringLiteral("alkey"), .house = true},
                           parent)
{
    // typing in the due-date column seeks the typed date after the house
    build.add_columns({{.field = "termdate", .tag = "alkey", .ctod = true}, {"closed"}, {"autoctrl"}, {"terminfo"}});
    build.add_stamp_columns();

    using namespace forms;
    build.page(QStringLiteral("Page2"),
               column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("termdate")).width(150),
                       text(QStringLiteral("terminfo")), check(QStringLiteral("closed")), check(QStringLiteral("autoctrl")),
                       stamps()}));
    set_designed_size(620, 400);
}

}  // namespace reminders
