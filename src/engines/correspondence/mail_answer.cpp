#include "engines/correspondence/mail_answer.h"

#include <QRegularExpression>

namespace engines::correspondence {

namespace {

// Control characters say nothing in a subject or a quoted line: they go (line feeds stay in
// a body, carriage returns go, the line feed is the one line break).
QString without_controls(const QString& text, bool keep_line_feeds)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!(c.category() == QChar::Other_Control) || (keep_line_feeds && c == u'\n'))
            out += c;
    return out;
}

}  // namespace

QString mail_answer::escape(const QString& text, bool body)
{
    // a body keeps its line breaks at the end: a quoted text ends with its last one
    QString t = without_controls(body ? text : text.trimmed(), body);
    if (body) {
        qsizetype from = 0, to = t.size();
        while (from < to && t.at(from) == u' ')
            ++from;
        while (to > from && t.at(to - 1) == u' ')
            --to;
        t = t.mid(from, to - from);
    }
    t.replace(u'%', QStringLiteral("%25"));
    t.replace(u'&', QStringLiteral("%26"));
    t.replace(u'#', QStringLiteral("%23"));
    t.replace(u'?', QStringLiteral("%3f"));
    t.replace(u'"', QStringLiteral("%22"));
    if (body)
        t.replace(u'\n', QStringLiteral("%0D%0A"));
    return t;
}

QString mail_answer::quoted(const QString& text)
{
    const bool ends = text.endsWith(u'\n');
    QString t = ends ? text.left(text.size() - 1) : text;
    t.replace(u'\n', QStringLiteral("\n> "));
    return QStringLiteral("> ") + t + (ends ? QStringLiteral("\n") : QString());
}

bool mail_answer::plain_address(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+'-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return plain.match(address.trimmed()).hasMatch();
}

int mail_answer::longest(const std::optional<QString>& setting)
{
    bool ok = false;
    const int n = setting ? setting->trimmed().toInt(&ok) : 0;
    return ok && n > 0 ? n : 254;
}

std::optional<QString> mail_answer::mailto(const QString& address, const QString& subject, const std::optional<QString>& body, int longest)
{
    if (!plain_address(address))
        return std::nullopt;
    QString out = QStringLiteral("mailto:") + escape(address, false) + QStringLiteral("?Subject=") + escape(subject, false);
    if (body)
        out += QStringLiteral("&Body=") + escape(*body, true);
    if (out.size() > longest) {
        int cut = longest;
        // an escape is three characters: a "%" among the last two kept starts one that would be cut
        for (int back = 1; back <= 2 && cut - back >= 0; ++back)
            if (out.at(cut - back) == u'%') {
                cut -= back;
                break;
            }
        out.truncate(cut);
    }
    return out;
}

}  // namespace engines::correspondence
