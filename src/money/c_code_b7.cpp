#include "money/c_code_b7.h"

#include "engines/code_slots.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace money {

using engines::cmdcash_control;

bool c_code_b7::may_edit()
{
    // levels are two-character codes, compared as text
    return framework::g().user.g_seclevel.left(2) >= QLatin1String("30");
}

c_code_b7::c_code_b7(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b7"), QStringLiteral("cmdcash"), cmdcash_control::all_slots(), 6, parent)
{
    using namespace forms;
    using c = cmdcash_control;
    build.page(QStringLiteral("Page2"), key_page({}));
    build.page(QStringLiteral("Page3"),
               columns(column({slot_upper(c::article), slot_text(c::picture), number_slot(c::quantity), slot_upper(c::tabprice),
                               slot_upper(c::hidden), slot_upper(c::article2), slot_upper(c::happyhour), slot_text(c::happyhourt)}),
                       column({number_slot(c::width), number_slot(c::height), number_slot(c::left), number_slot(c::top), stamps()})));
    // below level 30 the buttons are looked at, not changed
    if (!may_edit())
        bar->browse_only = true;
    set_designed_size(760, 520);
}

QString c_code_b7::whole_number_text()
{
    if (nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgwhole")))
        if (const QString row = xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            return row;
    return QStringLiteral("***");
}

forms::page_item c_code_b7::number_slot(const engines::control_slot& s)
{
    // a whole number (or blank), written right-aligned in its positions
    return slot_text(s)
        .refused([this, &s] {
            const auto* box = forms::find_control(this, QStringLiteral("i_") + QString::fromLatin1(s.name));
            const QString typed = box ? box->value().text().trimmed() : QString();
            return typed.isEmpty() || engines::control_text::whole_number(typed) ? QString()
                                                                                  : whole_number_text();
        })
        .valid([this, &s] { set_slot(s, slot_value(s).trimmed().rightJustified(s.width, u' ')); });
}

void c_code_b7::go_to(const QString& code)
{
    db::cursor& c = codes();
    const QString wanted = code.trimmed();
    long long found = 0;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
        if (c.text(QStringLiteral("code")).trimmed() == wanted) {
            found = c.recno();
            break;
        }
    if (found)
        c.go_record(found);
    else
        c.go_top();
    bar->navrefresh();
}

}  // namespace money
