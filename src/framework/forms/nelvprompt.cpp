/*
 * Keeps the whole caption in full_ and shows on the label as much of it as fits, so that each
 * resize cuts afresh from the uncut text. The first refresh looks the caption up in the form's
 * text rows. When the row asks for it, its display rules are then pushed onto the matching
 * controls under the prompt's parent widget, which makes the prompt the place where those rules
 * take effect.
 */
#include "framework/forms/nelvprompt.h"

#include "framework/forms/input_props.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvprompt::nelvprompt(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    // Left to itself QLabel detects rich text, and a caption holding markup characters would be
    // rendered instead of shown as written.
    setTextFormat(Qt::PlainText);
}

void nelvprompt::set_value(const xbase::value& v)
{
    set_prompt_text(v.is_text() ? v.text() : xbase::to_text(v));
}

void nelvprompt::set_prompt_text(const QString& t)
{
    full_ = t;
    show_text();
}

// The limit is the maximum width, not the current one: with a maximum of 120 and a margin of 2,
// fit_text gets 116 pixels.
void nelvprompt::show_text()
{
    // Only a prompt the form gave a fixed width is cut; in a layout the prompt takes the
    // room its text needs.
    if (maximumWidth() >= QWIDGETSIZE_MAX)
        setText(xbase::rtrim(full_));
    else
        setText(forms::fit_text(full_, maximumWidth() - 2 * margin(), fontMetrics(), true));
}

void nelvprompt::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    show_text();
}

void nelvprompt::start_prompt()
{
    started_ = true;
    forms::unbind_display(*this, "nelvprompt");
    nelvform* f = form();
    if (!f)
        return;
    nelv& n = f->nelv1;
    if (!n.readlabel(QStringLiteral("LA"), objectName())) {
        set_prompt_text(QStringLiteral("*** ") + objectName());
        return;
    }
    set_prompt_text(n.label());
    if (xbase::alltrim(forms::label_column(n, "applyprops")) != QLatin1String("Y"))
        return;
    const QString disabled_rule = forms::label_column(n, "disabled");
    const QString invisible_rule = forms::label_column(n, "invisible");
    const QString& level = framework::g().user.g_seclevel;
    const bool is_disabled = nelv::security_applies(disabled_rule, level);
    const bool hidden = nelv::security_applies(invisible_rule, level);
    const bool hidden_by_level = hidden && xbase::alltrim(invisible_rule) != QLatin1String("Y");
    const QString format = xbase::alltrim(forms::label_column(n, "format"));
    const QString mask = xbase::alltrim(forms::label_column(n, "mask"));
    const int align = int(xbase::val(forms::label_column(n, "alignright")).to_int());
    const bool list_only = xbase::alltrim(forms::label_column(n, "cbolist")) == QLatin1String("Y");

    // One match ends the walk, or two when secondprops is filled; prompt "arrival" looks for
    // "i_arrival" in any letter case.
    const QString input = QStringLiteral("i_") + objectName();
    const bool two = !xbase::alltrim(secondprops).isEmpty();
    int matched = 0;
    QWidget* host = parentWidget();
    forms::walk_controls(host, [&](forms::form_control& c) {
        const QString name = c.name();
        if (name.compare(input, Qt::CaseInsensitive) != 0 &&
            !(two && name.compare(xbase::alltrim(secondprops), Qt::CaseInsensitive) == 0))
            return true;
        c.disabled = is_disabled;
        // Set for both outcomes, so a later run under another level can show a control again.
        c.widget()->setVisible(!hidden);
        if (auto* p = dynamic_cast<forms::input_props*>(&c)) {
            p->invisible = hidden;
            p->format = format;
            p->inputmask = mask;
            p->alignright = align;
            if (list_only && c.kind() == forms::control_kind::combo_box) {
                c.cbolist = QStringLiteral("Y");
                p->set_list_only(true);
            }
        }
        ++matched;
        return matched < (two ? 2 : 1);
    });
    // Must follow the caption set above; emptying full_ as well keeps a resize from bringing the
    // text back.
    if (hidden_by_level)
        set_prompt_text(QString());
}

void nelvprompt::on_refresh()
{
    // Reading again replaces a text assigned through set_value meanwhile, so an ordinary later
    // refresh leaves the prompt alone.
    if (!started_ || forms::house_refresh(form()))
        start_prompt();
}
