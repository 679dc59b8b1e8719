/*
 * Looks up dialog texts by section and name through the configuration object, trims them, and
 * gives three stars for a missing row, so a caller gets no error.
 */
#include "shell/form_texts.h"

#include "framework/nelv.h"
#include "platform/xbase/convert.h"

namespace shell {

QString form_texts::text(const QString& section, const QString& name)
{
    if (!n_.readlabel(section, name))
        return QStringLiteral("***");
    return xbase::alltrim(n_.label());
}

QString form_texts::caption() { return text(QStringLiteral("FC"), {}); }
QString form_texts::prompt(const QString& name) { return text(QStringLiteral("LA"), name); }
QString form_texts::button(const QString& name) { return text(QStringLiteral("BC"), name); }

}  // namespace shell
