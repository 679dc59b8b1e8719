/*
 * Hands the code of a list form's current record back to the input of the form that opened it.
 * from_args() finds that input and the constructor switches the form's paste mode accordingly;
 * take_house() and stand_on_typed() then place the form, and refresh() keeps button 1 in step.
 * allowed() is asked both when the button is refreshed and again in paste(), since the caller can
 * go away or change while the form is open.
 */
#include "framework/forms/code_paste.h"

#include <QPushButton>

#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace forms {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i) { return args.size() > i && args[i].is_text() ? args[i].text() : QString(); }

QString house_of(const nelvform& f) { return f.form_house().key(); }

}  // namespace

code_paste::opening code_paste::from_args(std::span<const xbase::value> args)
{
    opening o;
    o.org = text_arg(args, 0);
    o.firm = text_arg(args, 1);
    // Caller and target are set together or not at all: a fourth argument that is no form, or a
    // name that finds no input, gives an opening without paste mode.
    if (args.size() > 3 && args[3].is_object())
        if (const auto caller = std::dynamic_pointer_cast<const form_object>(args[3].as_object()); caller && caller->form())
            if (form_control* box = find_control(caller->form(), text_arg(args, 2))) {
                o.caller = caller->form();
                o.target = box;
            }
    return o;
}

code_paste::code_paste(nelvform& form, opening o) : form_(form), o_(std::move(o)) { form_.pastemode = active(); }

void code_paste::take_house() const
{
    // Both parts are needed; with either one blank the form keeps the house it has.
    if (o_.org.trimmed().isEmpty() || o_.firm.trimmed().isEmpty())
        return;
    const framework::house_key house(o_.org, o_.firm);
    form_.corg = house.org();
    form_.cfirm = house.firm();
    form_.nelv1.set_house(form_.corg, form_.cfirm);
    form_.position_house_row();
}

QString code_paste::typed() const
{
    if (!o_.target || !o_.caller)
        return {};
    const xbase::value v = o_.target->value();
    return v.is_text() ? v.text().trimmed() : QString();
}

bool code_paste::allowed() const
{
    if (!form_.pastemode || !o_.target || !o_.caller)
        return false;
    if (house_of(*o_.caller) != house_of(form_))
        return false;
    return !qobject_cast<nelvbtns*>(o_.caller->bar_widget()) || o_.target->widget()->isEnabled();
}

void code_paste::refresh(nelvbtns& bar)
{
    // The QPointer to the caller turns null by itself, but target is a raw pointer and would
    // dangle, so it is dropped here. active() is then false, and the house button is no longer
    // switched off below.
    if (!o_.caller) {
        // the caller is gone: no paste for the rest of the form's life
        o_.target = nullptr;
        form_.pastemode = false;
    }
    const bool on = allowed();
    if (QPushButton* b1 = bar.button(QStringLiteral("cmd1"))) {
        // c_label() is read only after readlabel() has succeeded; otherwise the button keeps its
        // present face.
        if (on && form_.nelv1.readlabel(QStringLiteral("BC"), QStringLiteral("cmdpaste"))) {
            b1->setText(xbase::rtrim(form_.nelv1.c_label().text(QStringLiteral("label"))));
            b1->setToolTip(xbase::rtrim(form_.nelv1.c_label().text(QStringLiteral("header"))));
        }
        // The button is shown here but never hidden: when no paste is possible it is only
        // disabled.
        if (on)
            b1->show();
        b1->setEnabled(on && !bar.editmode());
    }
    if (active() && bar.cmdFirm)
        bar.cmdFirm->setEnabled(false);
}

void code_paste::match_caller_window() const
{
    if (o_.caller && !o_.caller->isWindow() && !(o_.caller->windowFlags() & Qt::WindowMinimizeButtonHint))
        form_.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

bool code_paste::paste(const QString& code)
{
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    if (!allowed() || (bar && bar->editmode()) || code.trimmed().isEmpty())
        return false;
    set(*o_.target, xbase::value(code.trimmed()));
    // The input's check runs after the value is set, so it sees the new code; the form closes
    // last.
    confirm(*o_.target);
    form_.close();
    return true;
}

void code_paste::paste_on_button(nelvbtns& bar, const QString& records, const QString& code)
{
    // The connection ends with form_, its context object, but the lambda holds a plain this: the
    // code_paste has to live as long as the form.
    QObject::connect(bar.button(QStringLiteral("cmd1")), &QPushButton::clicked, &form_, [this, records, code] {
        const db::cursor& c = form_.session().at(records);
        if (c.on_row())
            paste(c.text(code));
    });
}

void code_paste::stand_on_typed(nelvbtns& bar, const QString& records)
{
    match_caller_window();
    db::cursor& c = form_.session().at(records);
    // The seek below passes org, firm and code as key parts, which fits only the lkey order.
    if (typed().isEmpty() || c.order() != u"lkey")
        return;
    c.seek_fields({form_.form_house().org(), form_.form_house().firm(), typed()});
    if (!c.eof())
        bar.navrefresh();
}

}  // namespace forms
