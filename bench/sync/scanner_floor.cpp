/*
 * Walks the text tag by tag with a fixed stack of open names and a single reused list of entries.
 * An opening tag may add START for its parent; a closing tag must match the top of the stack and
 * adds the element's text or STOP. The closing booking tag hands the list on, and the next opening
 * one empties it. The views point into the caller's text, the decoded strings or two static
 * markers, so they serve only while the scan works on that booking.
 */
#include "scanner_floor.h"

#include <array>
#include <deque>

namespace bench_sync {

namespace {

bool blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

struct entry {
    QStringView key;
    QStringView value;
};

void write_lines(const std::vector<entry>& record, std::vector<QByteArray>& records)
{
    QByteArray lines;
    for (const entry& e : record)
        lines += e.key.toUtf8() + '=' + e.value.toUtf8() + '\n';
    records.push_back(lines);
}

}  // namespace

scan_tally scan_floor(QStringView a, std::vector<QByteArray>* records)
{
    static const QString start = QStringLiteral("START");
    static const QString stop = QStringLiteral("STOP");
    scan_tally t;
    std::vector<entry> record;
    record.reserve(256);
    // A deque leaves earlier strings in place as it grows, so the views on them hold until
    // clear().
    std::deque<QString> decoded;  // the few texts with "&lt;" or "&gt;", for this booking
    std::array<QStringView, 10> open{};
    size_t depth = 0;
    bool opened = false;  // the last tag read opened an element
    QStringView text;
    const qsizetype n = a.size();
    qsizetype i = 0;
    const auto bad = [&t] {
        t.bookings = -1;
        return t;
    };
    for (;;) {
        while (i < n && blank(a[i]))
            ++i;
        if (i >= n)
            return bad();
        if (a[i] != u'<') {
            const qsizetype lt = a.indexOf(u'<', i);
            if (lt < 0)
                return bad();
            text = a.sliced(i, lt - i);
            // Only these two are turned back: "a &lt; b" becomes "a < b", while "&amp;" stays as
            // written.
            if (text.contains(u'&')) {
                QString d = text.toString();
                d.replace(QLatin1String("&lt;"), QLatin1String("<"));
                d.replace(QLatin1String("&gt;"), QLatin1String(">"));
                text = decoded.emplace_back(std::move(d));
            }
            i = lt;
        }
        const qsizetype gt = a.indexOf(u'>', i);
        if (gt < 0)
            return bad();
        const QStringView name = a.sliced(i + 1, gt - i - 1);
        i = gt + 1;
        if (!name.startsWith(u'/')) {
            // Ten levels fit; an eleventh ends the pass with -1.
            if (depth == open.size())
                return bad();
            // Two opening tags in a row mean a first child, so depth is at least 1 here.
            if (opened)
                record.push_back({open[depth - 1], start});
            open[depth++] = name;
            // Cleared after the push above, which drops the outer list's START before the first
            // booking.
            if (name == u"booking") {
                record.clear();
                decoded.clear();
            }
            opened = true;
            continue;
        }
        if (depth == 0 || name.sliced(1) != open[depth - 1])
            return bad();
        const QStringView element = open[--depth];
        if (depth == 0)
            return t;  // the list's end
        // Counted before the booking's own STOP is added: an answer_of booking gives 1 + 7 + 6 * 6
        // + 16 = 60 entries.
        if (element == u"booking") {
            ++t.bookings;
            t.entries += qsizetype(record.size());
            if (records)
                write_lines(record, *records);
        }
        if (!text.isEmpty())
            record.push_back({element, text});
        // The last tag was a closing one, so this element had children; an element with neither
        // text nor child leaves no entry.
        if (!opened)
            record.push_back({element, stop});
        text = {};
        opened = false;
    }
}

}  // namespace bench_sync
