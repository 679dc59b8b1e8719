/*
 * Turns a reservation type's control text into head fields in two steps: of() looks the type up
 * and cuts the text by position, put() writes the result to the head's buffer. An unknown type
 * keeps the struct's defaults, which put() writes just the same.
 */
#include "engines/reservation/reser_type_flags.h"

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

namespace {

// Positions count from 1. One beyond the text reads as a blank, so a short control text gives
// blank flags.
QChar at_pos(const QString& s, int position) { return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar(u' '); }

}  // namespace

reser_type_flags reser_type_flags::of(nelv& n, const QString& type)
{
    reser_type_flags t;
    t.found = !type.trimmed().isEmpty() && n.code(QStringLiteral("regcode"), xbase::value(type));
    if (!t.found)
        return t;
    t.control = n.control();
    const QString& ctl = t.control;
    // Fills flags[0] to flags[4] from positions 11 to 15.
    for (int i = 0; i < 5; ++i)
        t.flags[i] = QString(at_pos(ctl, 11 + i));
    t.flags[5] = QString(at_pos(ctl, 42));
    t.flags[6] = QString(at_pos(ctl, 43));
    // mid() counts from 0, so this takes positions 4 and 5.
    t.regcode_o = ctl.mid(3, 2).leftJustified(2, u' ');
    t.allotment = at_pos(ctl, 3) == u'Y';
    t.quota = t.allotment ? QStringLiteral("0") : QStringLiteral("1");
    t.store = at_pos(ctl, 2) == u'Y' ? QStringLiteral("Y") : QStringLiteral("N");
    t.boardstore = at_pos(ctl, 6) == u'Y' ? QStringLiteral("Y") : QStringLiteral("N");
    return t;
}

void reser_type_flags::put(db::cursor& head) const
{
    head.replace(QStringLiteral("quota"), xbase::value(quota));
    head.replace(QStringLiteral("store"), xbase::value(store));
    head.replace(QStringLiteral("regcode_o"), xbase::value(regcode_o));
    head.replace(QStringLiteral("boardstore"), xbase::value(boardstore));
    // Same order as `flags`; the two are paired by index.
    const char* names[7] = {"st_pinad1", "st_pinad2", "st_cancel", "st_expire", "st_credit", "st_wait", "st_invoice"};
    for (int i = 0; i < 7; ++i)
        head.replace(QString::fromLatin1(names[i]), xbase::value(flags[i]));
}

}  // namespace engines::reservation
