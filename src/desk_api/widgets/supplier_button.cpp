/*
 * Gives one input of a form a picker button and a drop target. Clicks and right clicks both go
 * through open(), which leaves keeping and reusing the window to forms::kept_picker under the
 * button, while the event filter on the input hands a dropped number to take_drop(). Both paths
 * call the house function at the moment of use, so a change of house on the form needs no new
 * wiring. The object is a child of the form and holds plain references, so the input and the
 * button must live as long as it does.
 */
#include "desk_api/widgets/supplier_button.h"

#include <QEvent>
#include <QMimeData>
#include <QPushButton>

#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/kept_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/xbase/text_literal.h"

namespace desk_api {

using xbase::s;

namespace {


nelvbtns* bar_of(const nelvform& f) { return qobject_cast<nelvbtns*>(f.bar_widget()); }

}  // namespace

QString supplier_drag_tag() { return s("supplidrag"); }

const QString& supplier_drag_mime()
{
    static const QString m = QStringLiteral("application/x-hq-supplidrag");
    return m;
}

QMimeData* make_supplier_drag(const QString& house, const QString& supplier)
{
    QMimeData* data = forms::make_house_drag(supplier_drag_mime(), house, supplier);
    // The plain text lets the same drag be dropped into a text field that knows nothing of the
    // house format.
    data->setText(supplier.trimmed());
    return data;
}

supplier_button::supplier_button(nelvform& form, QWidget& input, QPushButton& button, std::function<QString()> house)
    : QObject(&form), form_(form), input_(input), button_(button), house_(std::move(house))
{
    button_.setEnabled(forms::form_registry::has(s("s_suppli")));
    connect(&button_, &QPushButton::clicked, this, [this] { open(); });
    button_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&button_, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        if (button_.isEnabled())
            open_new();
    });
    input_.setAcceptDrops(true);
    input_.installEventFilter(this);
}

nelvform* supplier_button::open()
{
    const QString house = house_();
    const framework::house_key here = framework::house_key::of_key(house);
    const auto args = forms::kept_picker::args_for(here.org(), here.firm(), input_.objectName(), form_);
    return forms::kept_picker::open(button_, form_, s("s_suppli"), args);
}

nelvform* supplier_button::picker() const { return forms::kept_picker::kept(button_); }

nelvform* supplier_button::open_new()
{
    // Read before open(): afterwards a kept picker and a new one can't be told apart, and a kept
    // one must stay on the record it shows.
    const bool kept = picker() != nullptr;
    nelvform* f = open();
    if (!f || kept)
        return f;
    if (nelvbtns* bar = bar_of(*f); bar && !bar->editmode()) {
        f->set_active_page(forms::record_page);
        bar->cmdadd_click();
    }
    return f;
}

bool supplier_button::take_drop(const QString& house, const QString& number)
{
    // The event filter has tested this too, but a direct caller of take_drop() has not passed
    // through it.
    if (house != house_() || !input_.isEnabled())
        return false;
    forms::form_control* c = forms::control_of(&input_);
    if (!c)
        return false;
    forms::input(*c, xbase::value(number.trimmed()));
    form_.bring_to_front();
    return true;
}

void supplier_button::release() { forms::kept_picker::release(button_, forms::kept_picker::on_release::close_unless_editing); }

bool supplier_button::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true ends the event here; passed on, it would reach the input's own drop handling,
    // which could insert the plain text of the drag as well.
    if (watched == &input_ &&
        forms::handle_house_drop(
            e, supplier_drag_mime(), [this](const QString& house) { return house == house_() && input_.isEnabled(); },
            [this](const QString& number, const QPoint&) { take_drop(house_(), number); }))
        return true;
    return QObject::eventFilter(watched, e);
}

}  // namespace desk_api
