/*
 * Builds a two-page editor over the s_pos table and ties its guest box to the guest form. Typed
 * values land in the table's cursor, and the Valid and refresh handlers read them back from there,
 * not from the boxes. Two houses are in play: the current record's, which drives the name display
 * and guest drops, and the form's own corg and cfirm, which the guest button copies from the
 * record and the guest form asks for. They can differ once the user moves to another record while
 * a guest window is open.
 */
#include "articles/s_pos.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "desk_api/widgets/guest_picker.h"
#include "engines/guests/guest_file.h"
#include "framework/forms/form_control.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace articles {

namespace {

const QString alias = QStringLiteral("s_pos");


}  // namespace

// every house's cash points; texts and rules under the form's name
s_pos::s_pos(QWidget* parent) : forms::config_editor(QStringLiteral("s_pos"), {alias, alias, QStringLiteral("s_pos1")}, parent)
{
    using namespace forms;
    build.add_columns({{"posno", "lkey"}, {"org"}, {"firm"}, {"invno"}, {"matchpre"}, {"guest"}, {"regcode"}});

    nelvcombobox* org = nullptr;
    QWidget* guest = nullptr;
    // The firm picker must exist before the next widget in its row is made, because that widget's
    // callback dereferences firm_picker to place the picker's own description box. The callbacks
    // also fill d_name, d_name3 and f_button_g, so the wiring below has to come after this call.
    build.page(QStringLiteral("Page2"),
               column({picker(QStringLiteral("posno")),
                       picker(QStringLiteral("org")).into(org),
                       row(QStringLiteral("firm"),
                           {picker(QStringLiteral("firm"))
                                .as([](const QString& name, QWidget* page) { return new house_code_picker(name, QStringLiteral("i_org"), page); })
                                .no_description()
                                .into(firm_picker),
                            widget([this](QWidget*) -> QWidget* { return firm_picker->description_box; }).stretch(1)}),
                       text(QStringLiteral("invno")).width(110),
                       text(QStringLiteral("matchpre")).width(130).valid([this] { upper_prefix(); }),
                       picker(QStringLiteral("regcode")),
                       row(QStringLiteral("guest"),
                           {text(QStringLiteral("guest")).into(guest).valid([this] { show_guest(); }).refreshed([this] { show_guest(); }),
                            widget([this](QWidget* p) -> QWidget* { return d_name = forms::display_box(QStringLiteral("d_name"), p); }).stretch(1),
                            widget([this](QWidget* p) -> QWidget* { return d_name3 = forms::display_box(QStringLiteral("d_name3"), p); }).stretch(1),
                            widget([this](QWidget* p) -> QWidget* { return f_button_g = new nelvcmdbutton(QStringLiteral("f_button_g"), p); })}),
                       stamps()}));
    connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    if (guest) {
        guest->setAcceptDrops(true);
        guest->installEventFilter(this);
    }
    desk_api::guest_picker::wire(*f_button_g, [this] { guest_button(); }, [this] { guest_button(); });
    // a guest window still open when this form closes stays as an ordinary guest form
    on_close(nullptr, [this] { desk_api::guest_picker::release(*f_button_g); });
    set_designed_size(640, 420);
}

// Takes any org and firm, so the record's house and the form's house go through the same lookup.
// The const_cast is there because session() is not callable on a const form.
QString s_pos::guest_file_of(const QString& org, const QString& firm) const
{
    return engines::guests::guest_file_of(const_cast<s_pos*>(this)->session(), framework::house_key(org, firm));
}

QString s_pos::guest_house() const
{
    db::cursor* c = const_cast<s_pos*>(this)->session().find(alias);
    if (!c || c->eof() || c->bof())
        return {};
    return guest_file_of(c->text(QStringLiteral("org")), c->text(QStringLiteral("firm")));
}

framework::house_key s_pos::form_guest_house() const
{
    // A form without an org skips the lookup and answers an empty key, which makes corgc() and
    // cfirmc() both blank.
    return corg.trimmed().isEmpty() ? framework::house_key() : framework::house_key::of_key(guest_file_of(corg, cfirm));
}

QString s_pos::corgc() const { return form_guest_house().org(); }

QString s_pos::cfirmc() const { return form_guest_house().firm(); }

nelvform* s_pos::guest_button()
{
    // This test comes before corg and cfirm are touched. With a window opened for record A,
    // pressing the button on record B leaves the form on A's house, so the open window and the
    // house it asks for still agree.
    if (desk_api::guest_picker::kept(*f_button_g))
        return desk_api::guest_picker::open(*f_button_g, *this, QStringLiteral("i_guest"));
    if (db::cursor* c = session().find(alias); c && c->on_row()) {
        corg = c->text(QStringLiteral("org"));
        cfirm = c->text(QStringLiteral("firm"));
    }
    return desk_api::guest_picker::open(*f_button_g, *this, QStringLiteral("i_guest"));
}

void s_pos::upper_prefix()
{
    // the prefix goes before match codes, which are kept in upper case
    db::cursor* c = session().find(alias);
    if (!c || c->eof() || c->bof())
        return;
    const QString typed = c->text(QStringLiteral("matchpre"));
    // Text already in upper case is not written again: "AB1" ends here, while "ab1" goes on and is
    // stored as "AB1".
    if (typed == typed.toUpper())
        return;
    c->replace(QStringLiteral("matchpre"), xbase::value(typed.toUpper()));
    // The cursor was changed behind the box, so the box is refreshed after the write to show the
    // stored value.
    if (auto* box = forms::find_control(this, QStringLiteral("i_matchpre")))
        box->refresh();
}

void s_pos::show_guest()
{
    // The handler is attached while the page is being built, and both boxes are null until their
    // callbacks have run.
    if (!d_name || !d_name3)
        return;
    db::cursor* c = session().find(alias);
    const QString number = c && c->on_row() ? c->text(QStringLiteral("guest")) : QString();
    // A blank number, or no current record, gives empty names without a lookup, so the boxes are
    // cleared instead of keeping the previous record's guest.
    const engines::guests::guest_names g = number.trimmed().isEmpty() ? engines::guests::guest_names{} : engines::guests::names_of_guest(session(), guest_house(), number);
    d_name->setText(g.name);
    d_name->setToolTip(g.city);
    d_name3->setText(g.name3);
}

// A guest dragged from a guest list of this house's guest file is taken into the default
// guest box; one of another guest file is refused.
bool s_pos::eventFilter(QObject* watched, QEvent* event)
{
    const auto take = [&](const QString& guest) {
        if (auto* c = dynamic_cast<forms::form_control*>(watched))
            forms::input(*c, xbase::value(guest));
        activateWindow();
        raise();
    };
    // Edit mode and house are worked out anew for each event, so a drop is judged by the record
    // shown at that moment. Without a button bar the form counts as not in edit mode.
    if (forms::handle_guest_drop(event, bar && bar->editmode(), guest_house(), take))
        return true;
    return nelvform::eventFilter(watched, event);
}

}  // namespace articles
