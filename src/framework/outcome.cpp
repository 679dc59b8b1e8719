/*
 * Builds the texts of a failed outcome: the message with its values filled in, the log line and
 * the database box.
 */
#include "framework/outcome.h"

#include "platform/xbase/convert.h"

namespace framework {

QString outcome::filled(QString text) const
{
    // the last first, so that "#1" does not take the start of "#12"
    for (int k = int(values_.size()) - 1; k >= 0; --k) {
        const QString n = QString::number(k + 1);
        text.replace(QLatin1String("%s") + n + QLatin1Char('%'), values_[k]);
        // With twelve values "#12" is replaced at k = 11, long before "#1" at k = 0.
        text.replace(QLatin1Char('#') + n, values_[k]);
    }
    return text;
}

// Each part brings its separator only when something stands before it: row "msgbox57" with values
// 3 and 4 gives "msgbox57 (3, 4)".
QString outcome::detail() const
{
    QString out = row_;
    if (!reason_.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + reason_;
    if (!values_.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + values_.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    if (store_)
        out += (out.isEmpty() ? QString() : QStringLiteral(": ")) + store_->message();
    return out;
}

QString store_failure_text(const db::error& e, const QString& table)
{
    return QStringLiteral("Problem (please undo and retry):") + xbase::padl(QString::number(e.number()), 5) +
           QStringLiteral(" ") + e.cause() + (e.key().isEmpty() ? QString() : QStringLiteral(", key ") + e.key().trimmed()) +
           QStringLiteral("\nTable: ") + table;
}

}  // namespace framework
