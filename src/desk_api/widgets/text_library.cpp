#include "desk_api/widgets/text_library.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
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

nelvform* kept(const QPushButton& button) { return qobject_cast<nelvform*>(button.property("prop1").value<QObject*>()); }

void wire(QPushButton& button, nelvform& caller, const QString& box)
{
    button.setEnabled(forms::form_registry::has(library));
    QObject::connect(&button, &QPushButton::clicked, &button, [&button, &caller, box] { open(button, caller, box); });
}

nelvform* open(QPushButton& button, nelvform& caller, const QString& box)
{
    if (nelvform* f = kept(button)) {
        f->bring_to_front();
        return f;
    }
    const xbase::value args[] = {xbase::value(caller.corg), xbase::value(caller.cfirm), handle(caller, box)};
    nelvform* f = forms::form_registry::make(library, args);
    if (!f)
        return nullptr;
    // a library closes itself after its paste: it goes then, and the button forgets it
    f->setAttribute(Qt::WA_DeleteOnClose);
    button.setProperty("prop1", QVariant::fromValue<QObject*>(f));
    QObject::connect(f, &QObject::destroyed, &button, [&button] { button.setProperty("prop1", QVariant()); });
    f->show_form();
    f->bring_to_front();
    return f;
}

void release(QPushButton& button)
{
    nelvform* f = kept(button);
    if (!f)
        return;
    button.setProperty("prop1", QVariant());
    nelvbtns* bar = bar_of(*f);
    if (!bar || !bar->editmode()) {
        f->close();
        return;
    }
    f->pastemode = false;
    bar->buttonrefresh();
}

}  // namespace desk_api::text_library
