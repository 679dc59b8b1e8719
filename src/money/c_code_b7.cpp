/*
 * Edits the cash buttons of code list "cmdcash" on three pages and shows each button's picture as
 * a preview. What is typed into a number slot is judged by slot_refusal and then padded into its
 * positions, so the control text keeps its fixed columns. A picture name typed or chosen from a
 * file ends in the fileimg slot, and the preview is drawn from that slot. The right to edit is
 * read once, while the form is built, and shuts the bar for lower levels.
 */
#include "money/c_code_b7.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include "desk_api/widgets/button_icon.h"
#include "engines/money/button_picture.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcmdbutton.h"

#include "engines/common/code_slots.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace money {

using engines::common::cmdcash_control;

// Only the first two characters count, so "305" passes as "30" does; an empty level sorts below
// "30" and is refused.
bool c_code_b7::may_edit()
{
    // levels are two-character codes, compared as text
    return framework::g().user.g_seclevel.left(2) >= QLatin1String("30");
}

namespace {

// The code: the button number with its set character, then the desk.
const engines::common::control_slot k_code_parts[] = {{"cmdcash", 1, 3}, {"pos", 4, 3}};

}  // namespace

// The result fills the first code part, so that the desk starts at position 4: "5" becomes "05 ",
// "12" becomes "12 ", "05A" stays, and anything longer is cut to three characters.
QString c_code_b7::button_code(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.size() <= 2)
        return t.rightJustified(2, u'0') + u' ';  // a button number: 5 is 05 of the base set
    return t.left(3);
}

c_code_b7::c_code_b7(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b7"), QStringLiteral("cmdcash"), cmdcash_control::all_slots(), 6, parent,
                       list_columns{.public_flag = false, .control_with_description = true}, k_code_parts)
{
    using namespace forms;
    using c = cmdcash_control;
    hide_code_input({row(QStringLiteral("cmdcash"), {code_part(k_code_parts[0], false, [](const QString& t) { return button_code(t); }),
                                                     code_part(k_code_parts[1])}),
                     code_name(QStringLiteral("d_code"))});
    build.page(QStringLiteral("Page2"), key_page({}));
    auto* preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("image"));
    preview->setFixedSize(64, 64);
    preview->setFrameShape(QFrame::Box);
    preview->setAlignment(Qt::AlignCenter);
    image = preview;
    auto* get = new forms::hooked<nelvcmdbutton>(QStringLiteral("cmdget"), this);
    // The gate asks the bar each time, so the button follows the edit mode without being switched
    // by hand.
    get->gate = [this] { return bar->editmode(); };
    get->setFocusPolicy(Qt::NoFocus);
    connect(get, &QPushButton::clicked, this, [this] { choose_picture(); });
    build.page(QStringLiteral("Page3"),
               columns(column({slot_upper(c::article),
                               slot_text(c::fileimg).min_width(320).beside(get).valid([this] {
                                   // The slot is written first, because show_picture takes the
                                   // name from the slot and would otherwise draw the previous
                                   // picture.
                                   write_slot(cmdcash_control::fileimg);
                                   show_picture();
                               }),
                               widget(preview), number_slot(c::quantity), slot_upper(c::tabprice), slot_picker(c::invisible),
                               slot_upper(c::article2),
                               row(QStringLiteral("happyhour"), {slot_upper(c::happyhour), slot_text(c::happyhourt)})}),
                       column({row(QStringLiteral("size"), {number_slot(c::size1), number_slot(c::size2)}),
                               row(QStringLiteral("location"), {number_slot(c::location1), number_slot(c::location2)}),
                               stamps()})));
    // below level 30 the buttons are looked at, not changed
    if (!may_edit())
        bar->browse_only = true;
    set_designed_size(760, 520);
}

QString c_code_b7::text_row(const QString& row) const
{
    auto& n = const_cast<nelv&>(nelv1);
    if (n.readlabel(QStringLiteral("FC"), row))
        if (const QString text = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !text.isEmpty())
            return text;
    // A text that is missing or blank still gives a visible message, for example "*** msgrange",
    // so a refusal never turns into an empty string, which would mean accepted.
    return QStringLiteral("*** ") + row;
}

c_code_b7::number_range c_code_b7::range_of(const engines::common::control_slot& s)
{
    // the quantity is -999 to 999; sizes and places are never negative
    if (qstrcmp(s.name, cmdcash_control::quantity.name) == 0)
        return {-999, 999};
    // The highest number the positions can hold: a width of 3 gives 10 * 10 * 10 - 1 = 999, a
    // width of 4 gives 9999.
    long long high = 1;
    for (int i = 0; i < s.width; ++i)
        high *= 10;
    return {0, high - 1};
}

// An empty result accepts the input. The base class's refusal comes first, then a blank is let
// through as "no number", and only then are whole number and range tested: a quantity of 1000 is
// refused with a message naming -999 and 999.
QString c_code_b7::slot_refusal(const engines::common::control_slot& s, const QString& typed) const
{
    // too long for its positions: refused, never cut
    if (const QString why = code_list_editor::slot_refusal(s, typed); !why.isEmpty())
        return why;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    const std::optional<long long> n = engines::common::control_text::whole_number(t);
    if (!n)
        return text_row(QStringLiteral("msgwhole"));
    const number_range r = range_of(s);
    if (*n < r.low || *n > r.high)
        return text_row(QStringLiteral("msgrange")).replace(QStringLiteral("#1"), QString::number(r.low)).replace(QStringLiteral("#2"), QString::number(r.high));
    return {};
}

// The handler keeps a reference to the slot and runs long after this call, so pass only slots that
// outlive the form, as the static ones of cmdcash_control do. In three positions "7" is stored as
// two blanks and 7; a blank input stays all blanks.
forms::page_item c_code_b7::number_slot(const engines::common::control_slot& s)
{
    // a whole number (or blank), written right-aligned in its positions
    return slot_text(s).valid([this, &s] { set_slot(s, slot_value(s).trimmed().rightJustified(s.width, u' ')); });
}

void c_code_b7::refresh_form()
{
    code_list_editor::refresh_form();
    show_picture();
}

void c_code_b7::show_picture()
{
    // The label exists only once the constructor has built it; a refresh before that has nothing
    // to draw on.
    if (!image)
        return;
    const QIcon icon = desk_api::button_icon(slot_value(cmdcash_control::fileimg));
    // A name that yields no icon clears the label, so the picture of the entry shown before does
    // not linger.
    image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(56, 56));
}

std::function<QString(const QString& folder)> c_code_b7::pick_file = [](const QString& folder) {
    return QFileDialog::getOpenFileName(nullptr, QString(), folder);
};

void c_code_b7::choose_picture()
{
    // Tested again here because the method is public and can be called without the button and its
    // gate.
    if (!bar->editmode() || !pick_file)
        return;
    const auto& g = framework::g();
    // Made absolute so that it can be compared with the beginning of the chosen file's path below.
    const QString program = QDir(g.run.g_appdirectory.isEmpty() ? QDir::currentPath() : g.run.g_appdirectory).absolutePath();
    QString folder = engines::money::button_picture::folder(program, g.inst.g_iconspos);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = program;
    const QString chosen = pick_file(folder);
    if (chosen.isEmpty())
        return;
    // a file below the program folder is kept by its relative name; the button takes only
    // pictures below the program folder or the picture folder (engines::money::button_picture)
    QString name = QDir::cleanPath(chosen);
    // The slash keeps a neighbouring folder from matching: with the program in /opt/desk,
    // /opt/desk/icons/a.png is kept as icons/a.png, while /opt/desk2/a.png keeps its full path.
    if (name.startsWith(program + u'/'))
        name = name.mid(program.size() + 1);
    set_slot(cmdcash_control::fileimg, name);
    refresh_form();
}

void c_code_b7::go_to(const QString& code)
{
    db::cursor& c = codes();
    // the first entry whose code begins with the button's code (and desk, where it has one)
    QString wanted = code;
    // Trailing blanks are padding and would spoil the prefix test where the desk is left out: "05
    // " is searched as "05".
    while (wanted.endsWith(u' '))
        wanted.chop(1);
    long long found = 0;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
        if (c.text(QStringLiteral("code")).startsWith(wanted)) {
            found = c.recno();
            break;
        }
    // The search moves the list's own cursor and runs off its end when nothing matches, so it must
    // be set on a row in both cases before the bar is refreshed.
    if (found)
        c.go_record(found);
    else
        c.go_top();
    bar->navrefresh();
}

}  // namespace money
