/*
 * Converts between a list of room numbers and its stored text, with line() fixing the layout that
 * rooms() cuts apart.
 */
#include "engines/availability/room_list.h"

#include "platform/xbase/convert.h"

namespace engines::availability {

QStringList room_list::rooms(const QString& memo)
{
    QStringList out;
    for (QString l : memo.split(u'\n')) {
        // The CR goes first, so a line holding nothing but CR counts as empty and ends the list.
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.isEmpty())
            break;
        // A blank room number stays: no room has it.
        out << xbase::padr(l.mid(1, width), width);
    }
    return out;
}

QString room_list::line(const QString& room) { return u'#' + xbase::padr(room.left(width), width) + u'#'; }

QString room_list::text(const QStringList& rooms)
{
    QStringList lines;
    for (const QString& r : rooms)
        lines << line(r);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace engines::availability
