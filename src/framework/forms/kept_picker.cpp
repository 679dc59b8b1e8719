/*
 * Ties a picker window to its button through one dynamic property: open() sets it, kept() reads it
 * back, and release() or the window's destruction empties it.
 */
#include "framework/forms/kept_picker.h"

#include <QObject>
#include <QVariant>

#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"

namespace forms::kept_picker {

namespace {

const char* const property = "prop1";

}  // namespace

std::array<xbase::value, 4> args_for(const QString& org, const QString& firm, const QString& box, nelvform& caller)
{
    return {xbase::value(org), xbase::value(firm), xbase::value(box),
            xbase::value::of_object(form_object::make(&caller, form_object::ownership::borrowed))};
}

// An unset property yields a null pointer, which qobject_cast passes on as nullptr.
nelvform* kept(const QObject& button) { return qobject_cast<nelvform*>(button.property(property).value<QObject*>()); }

nelvform* open(QObject& button, nelvform& caller, const QString& form, std::span<const xbase::value> args)
{
    if (nelvform* f = kept(button)) {
        f->bring_to_front();
        return f;
    }
    nelvform* f = form_registry::make(form, args);
    if (!f)
        return nullptr;
    // Stored before the window is shown, so kept() already finds it during showing.
    button.setProperty(property, QVariant::fromValue<QObject*>(f));
    // a picker closes itself after its take-over: the button forgets it then
    QObject::connect(f, &QObject::destroyed, &button, [&button] { button.setProperty(property, QVariant()); });
    if (caller.modal) {
        // Changing the parent replaces the window flags, so the present ones are passed on;
        // Qt::Window keeps the picker a window instead of embedding it in the caller.
        f->setParent(&caller, f->windowFlags() | Qt::Window);
        f->show_form(nullptr);
    } else {
        f->show_form();
    }
    f->bring_to_front();
    return f;
}

void release(QObject& button, on_release how)
{
    nelvform* f = kept(button);
    if (!f)
        return;
    // Forgotten first, so the button no longer finds this picker whether it closes or stays.
    button.setProperty(property, QVariant());
    auto* bar = qobject_cast<nelvbtns*>(f->bar_widget());
    // A picker without a button bar counts as not editing and closes.
    if (how == on_release::close_unless_editing && (!bar || !bar->editmode())) {
        f->close();
        return;
    }
    f->pastemode = false;
    if (bar)
        bar->buttonrefresh();
}

}  // namespace forms::kept_picker
