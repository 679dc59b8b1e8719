/*
 * Builds the name of an export file from a caption and a moment.
 */
#include "platform/report/export_file_name.h"

#include <QRandomGenerator>

namespace report {

QString export_file_name::stem_of_caption(const QString& caption)
{
    QString s = caption.trimmed().toLower();
    for (QChar& c : s)
        if (QStringLiteral("?/\\:><\"*| ").contains(c))
            c = u'_';
    return s;
}

QString export_file_name::make(const QString& stem, const QDateTime& now, int digit)
{
    // A digit outside 1 to 9 is replaced by a drawn one; bounded leaves out its upper limit, 10.
    if (digit < 1 || digit > 9)
        digit = QRandomGenerator::global()->bounded(1, 10);
    const QTime t = now.time();
    // Milliseconds are rounded, not cut: 12:00:00.500 gives 43201.
    const int seconds = qRound((t.msecsSinceStartOfDay()) / 1000.0);
    return QStringLiteral("%1-%2-%3-%4.pdf").arg(stem, now.date().toString(QStringLiteral("yyyyMMdd"))).arg(seconds).arg(digit);
}

}  // namespace report
