/*
 * Turns a typed range into inclusive spans and tests page numbers against them; no spans at all
 * means every page.
 */
#include "platform/report/page_range.h"

namespace report {

std::optional<page_range> page_range::parse(const QString& text)
{
    page_range r;
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty())
        return r;
    for (const QString& part : t.split(u',')) {
        if (part.isEmpty())
            return std::nullopt;
        const qsizetype dash = part.indexOf(u'-');
        bool ok1 = true, ok2 = true;
        int from = 0, to = 0;
        if (dash < 0) {
            from = to = part.toInt(&ok1);
        } else {
            // An open start counts from 1 and an open end is stored as 0: "-4" becomes (1, 4),
            // "9-" becomes (9, 0). In "1-3-5" the rest "3-5" is no number, so the whole text is
            // refused.
            from = dash == 0 ? 1 : part.left(dash).toInt(&ok1);
            const QString rest = part.mid(dash + 1);
            to = rest.isEmpty() ? 0 : rest.toInt(&ok2);
        }
        if (!ok1 || !ok2 || from < 1 || (to != 0 && to < from) || to < 0)
            return std::nullopt;
        r.spans_.emplace_back(from, to);
    }
    return r;
}

bool page_range::contains(int page) const
{
    if (spans_.empty())
        return true;
    for (const auto& [from, to] : spans_)
        if (page >= from && (to == 0 || page <= to))
            return true;
    return false;
}

bool page_range::past_end(int page) const
{
    if (spans_.empty())
        return false;
    // Spans may come in any order, so each one must have ended.
    for (const auto& [from, to] : spans_)
        if (to == 0 || page < to)
            return false;
    return true;
}

}  // namespace report
