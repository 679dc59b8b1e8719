#include "desk_api/widgets/text_library.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/kept_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "platform/expr/exposed_object.h"

namespace desk_api::text_library {

namespace {

const QString library = QStringLiteral("s_text");

nelvbtns* bar_of(const nelvform& f) { return qobject_cast<nelvbtns*>(f.bar_widget()); }

// What the library sees of the box; nothing once the caller has gone.
xbase::value handle(nelvform& caller, const QString& box)
{
    QPointer<nelvform> form(&caller);
    auto control = [form, box]() -> forms::form_control* { return form ? forms::find_control(form.data(), box) : nullptr; };
    auto o = std::make_shared<expr::exposed_object>(caller.form_name());
    o->property(QStringLiteral("text"), [control]() -> xbase::value {
        forms::form_control* c = control();
        return c ? xbase::value(c->display_text()) : xbase::value();
    });
    o->property(QStringLiteral("caret"), [control]() -> xbase::value {
        forms::form_control* c = control();
        if (!c)
            return {};
        if (auto* edit = qobject_cast<QPlainTextEdit*>(c->widget()))
            return xbase::value(edit->textCursor().position());
        return xbase::value(0);
    });
    o->property(QStringLiteral("corg"), [form]() -> xbase::value { return form ? xbase::value(form->corg) : xbase::value(); });
    o->property(QStringLiteral("cfirm"), [form]() -> xbase::value { return form ? xbase::value(form->cfirm) : xbase::value(); });
    o->property(QStringLiteral("editmode"), [form, control]() -> xbase::value {
        if (!form)
            return {};
        const nelvbtns* bar = bar_of(*form);
        forms::form_control* c = control();
        // a caller without a button bar counts as editing; a disabled box takes nothing
        return xbase::value((!bar || bar->editmode()) && c && c->widget()->isEnabled());
    });
    o->add_method(QStringLiteral("paste"), [control](std::span<const xbase::value> a) -> xbase::value {
        forms::form_control* c = control();
        if (c && !a.empty())
            forms::input(*c, xbase::value::memo(a[0].is_text() ? a[0].text() : QString()));
        return {};
    });
    return expr::handle_of(o);
}

}  // namespace

nelvform* kept(const QPushButton& button) { return forms::kept_picker::kept(button); }

void wire(QPushButton& button, nelvform& caller, const QString& box)
{
    button.setEnabled(forms::form_registry::has(library));
    QObject::connect(&button, &QPushButton::clicked, &button, [&button, &caller, box] { open(button, caller, box); });
}

nelvform* open(QPushButton& button, nelvform& caller, const QString& box)
{
    const xbase::value args[] = {xbase::value(caller.corg), xbase::value(caller.cfirm), handle(caller, box)};
    nelvform* f = forms::kept_picker::open(button, caller, library, args);
    // a library closes itself after its paste: it goes then, and the button forgets it
    if (f)
        f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}

void release(QPushButton& button) { forms::kept_picker::release(button, forms::kept_picker::on_release::close_unless_editing); }

}  // namespace desk_api::text_library
