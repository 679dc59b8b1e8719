/*
 * Sets up the editor for the fixed list of room types. The constructor limits the code list to the
 * codes this installation has and lays out one key page, whose slots translate between the stored
 * text and what the user sees. The house's templates are read anew whenever a box or a mark asks
 * for them. Buttons without a use here are blanked both from the bar's refresh hook and after the
 * form is shown.
 */
#include "reservation/rooms/c_code_b6.h"

#include <QPushButton>

#include "engines/common/code_slots.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace reservation {

using engines::common::rtype_control;

c_code_b6::c_code_b6(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b6"), QStringLiteral("rtype"), rtype_control::edited_slots(), 4, parent,
                       {.description = true, .public_flag = false})
{
    using namespace forms;
    using r = rtype_control;
    open_table(QStringLiteral("s_roompa"), QStringLiteral("s_roompa"), QStringLiteral("lkey"));
    session().select(edited_alias());
    // the room types the installation has: "1" to "8", with 15 types "9" and "A" to "F" too
    const QString list = codes().padded(QStringLiteral("field"), QStringLiteral("rtype"));
    // The scope is a key range, the padded list name followed by the code. In character order "9"
    // comes before "A", so "1" to "F" takes in all fifteen types in one range.
    codes().set_scope(list + u'1', list + (framework::g().inst.g_rtex ? u'F' : u'8'));
    // The inner lambdas run after this call has returned and hold the slot by reference. Pass only
    // slots that live as long as the form, such as the static ones of rtype_control, never a
    // temporary.
    auto templ = [this](const engines::common::control_slot& s) {
        return row(QString::fromLatin1(s.name), {slot_list(s, [this] { return room_templates(); }),
                                                 shown_name(QStringLiteral("d_") + QString::fromLatin1(s.name),
                                                            [this, &s] { return template_mark(s); })});
    };
    build.page(QStringLiteral("Page2"),
               key_page({article_block(r::article, true), article_prices(),
                         converted_slot(
                             r::bed, [](const QString& raw) { return QString::number(rtype_control(raw).number({"", 1, 2, true})); },
                             [](const QString& typed) -> std::optional<QString> {
                                 // An empty entry counts as 0 beds. Text that is no whole number,
                                 // or a number outside 0 to 99, yields no value to store: "12"
                                 // passes, "100" does not.
                                 const auto n = engines::common::control_text::whole_number(typed.trimmed().isEmpty() ? QStringLiteral("0") : typed);
                                 if (!n || *n < 0 || *n > 99)
                                     return std::nullopt;
                                 return rtype_control::beds_text(int(*n));
                             }),
                         templ(r::template1), templ(r::template2), templ(r::template3), slot_text(r::article2),
                         converted_slot(
                             r::fill, [](const QString& raw) { return raw.trimmed(); },
                             [](const QString& typed) -> std::optional<QString> { return typed.trimmed().left(1); })},
                        false));
    // a room type is edited, never added, copied or deleted: those buttons show blank and
    // closed (the add button stays the save of an edit)
    bar->hooks.buttonrefresh = [this] { blank_buttons(); };
    set_designed_size(820, 640);
}

void c_code_b6::blank_buttons()
{
    for (const char* name : {"cmdCopy", "cmdDelete", "cmdAdd"}) {
        QPushButton* b = bar->button(QString::fromLatin1(name));
        // In edit mode cmdAdd keeps its wording and state, since it saves the edit. A button the
        // bar does not have is passed over.
        if (!b || (QLatin1String(name) == QLatin1String("cmdAdd") && bar->editmode()))
            continue;
        b->setEnabled(false);
        b->setText(QString());
        b->setToolTip(QString());
        b->setStatusTip(QString());
    }
}

void c_code_b6::showEvent(QShowEvent* e)
{
    code_list_editor::showEvent(e);
    // the bar words its buttons when it is shown: blanked again after it
    blank_buttons();
}

// One list serves all three template boxes, measured by the width of the first slot.
QStringList c_code_b6::room_templates() { return house_room_templates(rtype_control::template1.width); }

QString c_code_b6::template_mark(const engines::common::control_slot& s)
{
    const QString name = slot_value(s).trimmed();
    // An empty choice needs no mark. The comparison is exact, so a name that differs only in case
    // is marked as not held.
    if (name.isEmpty() || room_templates().contains(name))
        return {};
    // A text row that is missing or blank falls through to the fixed wording, so a template the
    // house lacks never goes unmarked.
    if (nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgnothere")))
        if (const QString row = xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            return row;
    return QStringLiteral("(not in this house)");
}

}  // namespace reservation
