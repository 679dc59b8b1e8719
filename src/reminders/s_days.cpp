/*
 * Sets up the editor for the marked periods of a house and adds a help line under its list. The
 * constructor describes the list columns and the details page, places the help label, and leaves
 * its text to a handler that runs when the form starts.
 */
#include "reminders/s_days.h"

#include <QLabel>

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvingrid.h"
#include "framework/nelv.h"
#include "platform/db/session.h"

namespace reminders {

s_days::s_days(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_days"),
                           {.table = QStringLiteral("s_days"), .alias = QStringLiteral("s_days"), .keycheck = QStringLiteral("s_days1"), .house = true},
                           parent)
{
    // typing in the first-day column seeks the typed date after the house
    build.add_columns({{.field = "dday", .tag = "lkey", .ctod = true}, {"ddayto"}, {"daytype"}, {"daytext"}});
    build.add_stamp_columns();

    using namespace forms;
    build.page(QStringLiteral("Page2"),
               column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("dday")).width(150),
                       text(QStringLiteral("ddayto")).width(150), text(QStringLiteral("daytype")).width(40),
                       text(QStringLiteral("daytext")), stamps()}));
    // a line under the list: how a day finds its mark when periods overlap
    build.place(*list_page()->layout(), *list_page(), widget([this](QWidget* page) -> QWidget* {
                    // The label is kept in d_help because the start handler below writes to it; it
                    // has to be placed before the form starts. The page is its parent and so
                    // deletes it.
                    d_help = new QLabel(page);
                    d_help->setObjectName(QStringLiteral("d_help"));
                    d_help->setTextFormat(Qt::PlainText);
                    d_help->setWordWrap(true);
                    return d_help;
                }));
    // When the text table has no entry helpoverlap, the label stays empty and the list works as
    // before.
    on_start([this] {
        if (nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("helpoverlap")))
            d_help->setText(nelv1.label());
    });
    set_designed_size(620, 400);
}

}  // namespace reminders
