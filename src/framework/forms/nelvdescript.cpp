#include "framework/forms/nelvdescript.h"

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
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
    setText(noautowidth ? xbase::rtrim(full_) : forms::fit_text(full_, available, fontMetrics(), false));
    setCursorPosition(0);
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
    if (forms::form_control* input = forms::find_control(parentWidget(), QStringLiteral("i_") + objectName().mid(2)))
        code = input->display_text();
    set_value(xbase::value(f->nelv1.code_descript(field(), xbase::value(code))));
}
