/*
 * Turns a live form into a script object by registering closures for its properties and methods.
 * make() fills the handle once, in order: the form's values, its named controls, the button bar,
 * then whatever the form adds itself. The closures look their target up at each call through
 * alive(), so a handle that outlives its form raises a script error. close() serves both the
 * script's release and the destructor of an owning handle.
 */
#include "framework/forms/form_object.h"

#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "platform/expr/runtime_error.h"

namespace forms {

namespace {

using xbase::value;

// The bar's actions a script may call, by the names the forms know them.
const std::pair<const char*, void (nelvbtns::*)()> bar_actions[] = {
    {"cmdadd_click", &nelvbtns::cmdadd_click},     {"cmdcopy_click", &nelvbtns::cmdcopy_click},
    {"cmddelete_click", &nelvbtns::cmddelete_click}, {"cmdtop_click", &nelvbtns::cmdtop_click},
    {"cmdprev_click", &nelvbtns::cmdprev_click},   {"cmdnext_click", &nelvbtns::cmdnext_click},
    {"cmdend_click", &nelvbtns::cmdend_click},     {"cmdexit_click", &nelvbtns::cmdexit_click},
};

}  // namespace

form_object::form_object(nelvform* form, ownership own)
    : expr::exposed_object(form->form_name()), form_(form), own_(own)
{
}

form_object::~form_object()
{
    if (own_ == ownership::owned)
        close();
}

// The QPointer empties itself when the form is destroyed, whoever destroyed it. The message uses
// the name kept in the handle, since the form can no longer be asked.
nelvform& form_object::alive() const
{
    if (!form_)
        throw expr::runtime_error(QStringLiteral("Form %1 is closed").arg(name().toUpper()));
    return *form_;
}

// Does nothing once the form is gone, so an owned form released by its script is not closed again
// by the destructor. Const because the closures reach the handle through a const pointer.
void form_object::close() const
{
    nelvform* f = form_.data();
    if (!f)
        return;
    f->close();
    if (own_ == ownership::owned)
        delete f;  // also when closing was refused: the script's form ends with its handle
}

std::shared_ptr<form_object> form_object::make(nelvform* form, ownership own)
{
    std::shared_ptr<form_object> o(new form_object(form, own));
    // The closures hold a plain pointer because the object stores them itself: a shared_ptr in
    // them would form a cycle, and the destructor that closes an owned form would never run.
    const form_object* self = o.get();
    o->property(QStringLiteral("name"), [self] { return value(self->alive().form_name()); });
    o->property(QStringLiteral("caption"), [self] { return value(self->alive().caption()); });
    o->property(QStringLiteral("corg"), [self] { return value(self->alive().corg); });
    o->property(QStringLiteral("cfirm"), [self] { return value(self->alive().cfirm); });
    o->add_method(QStringLiteral("refresh"), [self](std::span<const value>) {
        self->alive().refresh_form();
        return value(true);
    });
    o->add_method(QStringLiteral("release"), [self](std::span<const value>) {
        self->close();
        return value(true);
    });

    forms::walk_controls(form, [&](forms::form_control& c) {
        const QString control = c.name();
        if (control.isEmpty())
            return true;
        // found again by name on every use: a control may be rebuilt while the form lives
        auto find = [self, control]() -> forms::form_control& {
            forms::form_control* found = forms::find_control(&self->alive(), control);
            if (!found)
                throw expr::runtime_error(QStringLiteral("%1 has no control %2").arg(self->name().toUpper(), control.toUpper()));
            return *found;
        };
        // For a control named "i_arrival" the member is "i_arrival.value". Setting it runs enter,
        // set and confirm, so a false When and a refused value both end in this error.
        o->property(control + QStringLiteral(".value"), [find] { return find().value(); },
                    [find, control](const value& v) {
                        if (!forms::input(find(), v))
                            throw expr::runtime_error(QStringLiteral("%1 refused the value").arg(control.toUpper()));
                    });
        return true;
    });

    if (auto* bar = qobject_cast<nelvbtns*>(form->bar_widget())) {
        QPointer<nelvbtns> b(bar);
        // alive() comes first so that a closed form is reported as closed; otherwise the emptied
        // bar pointer would be reported as a missing bar.
        auto bar_of = [self, b]() -> nelvbtns& {
            self->alive();
            if (!b)
                throw expr::runtime_error(QStringLiteral("%1 has no button bar").arg(self->name().toUpper()));
            return *b;
        };
        o->property(QStringLiteral("editmode"), [bar_of] { return value(bar_of().editmode()); });
        for (const auto& [method, action] : bar_actions)
            o->add_method(QString::fromLatin1(method), [bar_of, action = action](std::span<const value>) {
                (bar_of().*action)();
                return value(true);
            });
        // Stands outside the table because it passes an argument, which the table's pointer type
        // does not allow.
        o->add_method(QStringLiteral("cmdedit_click"), [bar_of](std::span<const value>) {
            bar_of().cmdedit_click(true);  // no question: nobody answers it
            return value(true);
        });
    }

    if (auto* own = dynamic_cast<expr::exposes_members*>(form))
        own->expose(*o);
    return o;
}

}  // namespace forms
