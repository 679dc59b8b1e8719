/*
 * Opens the text library for a button and gives it an object through which it reads and fills a
 * text of the caller. A click runs open(), which brings back the kept window or builds a target,
 * wraps it with handle() and passes it as the third argument after the house. The caller is held
 * by a QPointer throughout, so a library window that outlives it reads empty values and its paste
 * does nothing.
 */
#include "desk_api/widgets/text_library.h"

#include <QLineEdit>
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

// An edit box of the caller as the target.
target box_target(nelvform& caller, const QString& box)
{
    // The box is looked up by name at every call and no control pointer is stored, so a form or
    // control that has gone gives null instead of a dangling pointer.
    QPointer<nelvform> form(&caller);
    auto control = [form, box]() -> forms::form_control* { return form ? forms::find_control(form.data(), box) : nullptr; };
    target t;
    t.text = [control] {
        forms::form_control* c = control();
        return c ? c->display_text() : QString();
    };
    // Only a QPlainTextEdit reports its caret here; a line edit or a box not found gives 0, the
    // start of the text.
    t.caret = [control] {
        forms::form_control* c = control();
        auto* edit = c ? qobject_cast<QPlainTextEdit*>(c->widget()) : nullptr;
        return edit ? edit->textCursor().position() : 0;
    };
    t.editing = [form] {
        // a caller without a button bar counts as editing
        const nelvbtns* bar = form ? bar_of(*form) : nullptr;
        return form && (!bar || bar->editmode());
    };
    // a disabled box takes nothing, nor one held read-only (a memo locked for the user)
    t.takes_input = [control] {
        forms::form_control* c = control();
        if (!c || !c->widget()->isEnabled())
            return false;
        const auto* edit = qobject_cast<const QPlainTextEdit*>(c->widget());
        const auto* line = qobject_cast<const QLineEdit*>(c->widget());
        return !(edit && edit->isReadOnly()) && !(line && line->isReadOnly());
    };
    // Copies takes_input, so it must already be assigned at this point; an empty function copied
    // here would throw when called.
    t.paste = [control, takes = t.takes_input](const QString& text) {
        if (forms::form_control* c = control(); c && takes())
            forms::input(*c, xbase::value::memo(text));
    };
    return t;
}

// What the library sees of the target; nothing once the caller has gone.
xbase::value handle(nelvform& caller, target into)
{
    QPointer<nelvform> form(&caller);
    // Shared by the closures below, so the target lives on with the exposed object after open()
    // has returned.
    auto t = std::make_shared<target>(std::move(into));
    auto o = std::make_shared<expr::exposed_object>(caller.form_name());
    o->property(QStringLiteral("text"), [form, t]() -> xbase::value { return form ? xbase::value(t->text()) : xbase::value(); });
    o->property(QStringLiteral("caret"), [form, t]() -> xbase::value { return form ? xbase::value(t->caret()) : xbase::value(); });
    o->property(QStringLiteral("corg"), [form]() -> xbase::value { return form ? xbase::value(form->corg) : xbase::value(); });
    o->property(QStringLiteral("cfirm"), [form]() -> xbase::value { return form ? xbase::value(form->cfirm) : xbase::value(); });
    o->property(QStringLiteral("editmode"), [form, t]() -> xbase::value { return form ? xbase::value(t->editing()) : xbase::value(); });
    // A target may leave takes_input empty and then counts as enabled. The other four functions
    // are called without such a test, so whoever builds a target must set them.
    o->property(QStringLiteral("enabled"), [form, t]() -> xbase::value {
        return form ? xbase::value(!t->takes_input || t->takes_input()) : xbase::value();
    });
    // An argument that is not text pastes an empty string; a call without arguments changes
    // nothing.
    o->add_method(QStringLiteral("paste"), [form, t](std::span<const xbase::value> a) -> xbase::value {
        if (form && !a.empty())
            t->paste(a[0].is_text() ? a[0].text() : QString());
        return {};
    });
    return expr::handle_of(o);
}

}  // namespace

nelvform* kept(const QPushButton& button) { return forms::kept_picker::kept(button); }

void wire(QPushButton& button, nelvform& caller, const QString& box)
{
    button.setEnabled(forms::form_registry::has(library));
    // The button is the context object, so the connection ends with it. The caller is captured by
    // reference and must live as long as the button can be clicked.
    QObject::connect(&button, &QPushButton::clicked, &button, [&button, &caller, box] { open(button, caller, box); });
}

void wire(QPushButton& button, nelvform& caller, std::function<target()> make)
{
    button.setEnabled(forms::form_registry::has(library));
    // make() runs at each click, even when a kept library is only brought back and the new target
    // is dropped, so it should have no side effects.
    QObject::connect(&button, &QPushButton::clicked, &button, [&button, &caller, make] { open(button, caller, make()); });
}

nelvform* open(QPushButton& button, nelvform& caller, const QString& box)
{
    // Tested before box_target() builds a target that a kept window would not use; the other
    // overload tests again because the second wire() calls it directly.
    if (nelvform* f = kept(button)) {
        f->bring_to_front();
        return f;
    }
    return open(button, caller, box_target(caller, box));
}

nelvform* open(QPushButton& button, nelvform& caller, target into)
{
    if (nelvform* f = kept(button)) {
        f->bring_to_front();
        return f;
    }
    const xbase::value args[] = {xbase::value(caller.corg), xbase::value(caller.cfirm), handle(caller, std::move(into))};
    nelvform* f = forms::kept_picker::open(button, caller, library, args);
    // a library closes itself after its paste: it goes then, and the button forgets it
    if (f)
        f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}

void release(QPushButton& button) { forms::kept_picker::release(button, forms::kept_picker::on_release::close_unless_editing); }

}  // namespace desk_api::text_library
