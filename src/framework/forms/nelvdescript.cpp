#include "framework/forms/nelvdescript.h"

#include <algorithm>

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
    QString cut;
    if (noautowidth) {
        cut_width_ = -1;
        cuts_.clear();
        cut = xbase::rtrim(full_);
    } else {
        if (available != cut_width_) {
            cuts_.clear();
            cut_width_ = available;
        }
        auto at = std::find_if(cuts_.begin(), cuts_.end(), [&](const cut_text& c) { return c.full == full_; });
        if (at == cuts_.end()) {
            if (cuts_.size() >= kept_most)
                cuts_.pop_back();
            at = cuts_.insert(cuts_.begin(), {full_, forms::fit_text(full_, available, fontMetrics(), false)});
        }
        cut = at->cut;
    }
    if (text() != cut)
        setText(cut);
    if (cursorPosition() != 0)
        setCursorPosition(0);
}

void nelvdescript::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        cut_width_ = -1;
        cuts_.clear();
    }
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
    const QString& language = framework::g().inst.g_language;
    if (state == 0 || state != described_state_ || language != described_language_) {
        described_.clear();
        described_state_ = state;
        described_language_ = language;
    }
    const auto at = std::find_if(described_.begin(), described_.end(), [&](const described& d) { return d.field == field && d.code == code; });
    if (at != described_.end())
        return at->text;
    QString text = n.code_descript(field, xbase::value(code));
    if (state == 0)
        return text;
    if (described_.size() >= kept_most)
        described_.pop_back();
    described_.insert(described_.begin(), {field, code, text});
    return text;
}
