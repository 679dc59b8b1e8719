/*
 * Reads label texts, tells when controls reload their configuration, strips data bindings from
 * display-only controls and shortens texts to a pixel width.
 */
#include "framework/forms/label_row.h"

#include <QFontMetrics>

#include "framework/forms/form_control.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace forms {

QString label_column(nelv& n, const char* column)
{
    // A label that found_label() returns wins; the c_label cursor is read only without one, and an
    // unknown column or a cursor at its end gives an empty text.
    if (const std::optional<xbase::value> v = n.found_label(column))
        return v->is_text() ? v->text() : xbase::to_text(*v);
    db::cursor& l = n.c_label();
    const int f = l.field_index(QLatin1String(column));
    if (f < 0 || l.eof())
        return {};
    const xbase::value v = l.get(f);
    return v.is_text() ? v.text() : xbase::to_text(v);
}

bool house_refresh(const nelvform* f)
{
    return f && f->lorgfirm && f->lorgfirmrefresh();
}

void unbind_display(form_control& c, const char* cls)
{
    if (c.control_source.isEmpty())
        return;
    qCWarning(lc_forms).noquote() << cls << "bound to data:" << (c.form() ? c.form()->form_name() : QString())
                                  << c.name();
    c.control_source.clear();
}

QString fit_text(const QString& text, int available, const QFontMetrics& fm, bool prompt)
{
    const QString t = xbase::rtrim(text);
    const int measured = fm.horizontalAdvance(t);
    // Past this test measured is greater than available and so above zero, which the division
    // below needs.
    if (available <= 0 || measured <= available || t.isEmpty())
        return t;
    const int limit = prompt ? available : available - 4;
    // The first guess is proportional, plus one character: 20 characters measuring 200 pixels with
    // 100 available keep 20 * 100 / 200 + 1 = 11. The loop then takes off up to four more.
    QString cut = t.left(int(qint64(t.size()) * available / measured) + 1);
    for (int i = 0; i < 4 && fm.horizontalAdvance(xbase::rtrim(cut)) > limit && !cut.isEmpty(); ++i)
        cut.chop(1);
    if (cut.endsWith(u' '))
        return xbase::rtrim(cut);
    const QString trimmed = xbase::rtrim(cut);
    if (prompt && trimmed.endsWith(u':'))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

}  // namespace forms
