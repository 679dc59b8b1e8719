// The room and meeting-room steps of the Orka migration: the house's rooms (s_room) and
// meeting rooms (s_croom) replaced by those of the room file 0101, each master held
// exclusively for its step; and the slot marks of a meeting-room booking of a day.
#pragma once

#include <QString>
#include <QStringList>

#include "engines/takeover/orka_text.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::takeover {

class orka_context;

class orka_rooms {
public:
    static void rooms(orka_context& c);
    static void crooms(orka_context& c);
    // The meeting-room booking `row` of file 0107 (A room, E first day, F last day, R start,
    // S end) of the reservation `ident` (number `reg`) of the context's house: its day rows
    // in `reser_cr` (s_reser_cr, open in order lkey), the first day, one row for the days
    // between and the last day; a room the house's master lacks is reported and booked all
    // the same.
    static void resercroom(orka_context& c, db::cursor& reser_cr, const QString& ident, const QString& reg, const QStringList& row);
    // One row of `reser_cr` for `croom` from `from` to `to`: made with its info and user, or
    // found and its flags joined by this booking's slots.
    static void writecroom(orka_context& c, db::cursor& reser_cr, const QString& ident, const QString& croom, const xbase::date& from,
                           const xbase::date& to, QStringView start, QStringView end);
};

}  // namespace engines::takeover
