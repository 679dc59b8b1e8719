// note_columns: the two note columns of the arrivals and in-house lists. Each is the code of
// blank code value in list "note1" or "note2": its description is the note, its control text
// a condition over the path (s_reser_p; its fields may also be named bare), the path's
// reservation (s_reser) and the room booking (s_reser_hq). The fields the conditions name,
// and only real fields of those tables, are read in one statement per table for the paths of
// a fill; a row's note is the description when its condition gives true, blank when it gives
// anything else or fails.
#pragma once

#include "framework/house_key.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::desklists {

class note_columns {
public:
    note_columns();
    ~note_columns();
    note_columns(const note_columns&) = delete;
    note_columns& operator=(const note_columns&) = delete;

    // The rules read afresh from the configuration; false when neither column can show a note.
    bool prepare(nelv* config, const db::schema& tables);
    // The fields the rules name, for the paths of a fill: `idents` a subquery giving their
    // reservations, its values after org and firm in `params`. Returns the statements run.
    int read(db::session& s, const framework::house_key& house, const QString& idents,
             const std::vector<xbase::value>& params);
    // The notes of a row (its path, and the room booking of `room`, else the path's first).
    std::array<QString, 2> notes(const QString& ident, int position, const QString& room);

    // The fields a condition names, per table ("s_reser_p", "s_reser", "s_reser_hq"), real
    // fields only (the names of a condition that are no field are left to the evaluator).
    static std::map<QString, QStringList> named_fields(const QString& condition, const db::schema& tables);

private:
    struct rule;
    using row = std::map<QString, xbase::value>;
    std::array<std::unique_ptr<rule>, 2> rules_;
    std::map<QString, QStringList> fields_;
    std::map<std::pair<QString, int>, row> paths_;
    std::map<QString, row> heads_;
    std::map<std::pair<QString, int>, std::vector<std::pair<QString, row>>> bookings_;  // (ident, position) -> (room, row)
};

}  // namespace engines::desklists
