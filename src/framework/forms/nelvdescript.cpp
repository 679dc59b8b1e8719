#include "framework/forms/nelvdescript.h"

#include <QEvent>

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvdescript::nelvdescript(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

QString nelvdescript::field() const { return objectName().mid(2, 10).toLower(); }

void nelvdescript::set_value(const xbase::value& v)
{
    full_ = v.is_text() ? v.text() : xbase::to_text(v);
    show_text();
}

void nelvdescript::show_text()
{
    const int available = width() - 2 * 2 - textMargins().left() - textMargins().right();
    if (noautowidth) {
        cut_width_ = -1;
        cut_ = xbase::rtrim(full_);
    } else if (available != cut_width_ || full_ != cut_of_) {
        cut_ = forms::fit_text(full_, available, fontMetrics(), false);
        cut_of_ = full_;
        cut_width_ = available;
    }
    if (text() != cut_)
        setText(cut_);
    if (cursorPosition() != 0)
        setCursorPosition(0);
}

void nelvdescript::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        cut_width_ = -1;
    QLineEdit::changeEvent(e);
}

void nelvdescript::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    show_text();
}

void nelvdescript::on_refresh()
{
    forms::unbind_display(*this, "nelvdescript");
    nelvform* f = form();
    if (!f)
        return;
    QString code;
    if (forms::form_control* input = input_.find(parentWidget(), QStringLiteral("i_") + objectName().mid(2)))
        code = input->display_text();
    set_value(xbase::value(description(f->nelv1, field(), code)));
}

QString nelvdescript::description(nelv& n, const QString& field, const QString& code)
{
    const unsigned long long state = n.config_state();
    described& d = described_;
    const QString& language = framework::g().inst.g_language;
    if (state == 0 || state != d.state || field != d.field || code != d.code || language != d.language) {
        d.text = n.code_descript(field, xbase::value(code));
        d.state = state;
        d.field = field;
        d.code = code;
        d.language = language;
    }
    return d.text;
}
