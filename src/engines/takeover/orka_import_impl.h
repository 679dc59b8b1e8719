// What the reservation import's steps share while it runs (see orka_import.h): the loaded
// export rows indexed by the columns the loops look up, the guests and rooms of the house,
// the default records, the engine over the import's cursors and the state of the
// reservation and segment being written.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/takeover/orka_import.h"
#include "engines/takeover/orka_reservations.h"
#include "framework/nelv.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace db {
class table_hold;
}

namespace engines::takeover {

class orka_context;

struct orka_import::impl {
    explicit impl(orka_context& c);
    ~impl();

    orka_context& c;
    db::session& s;

    // --- the step's tables, held until it ends ---------------------------------------------
    std::vector<std::unique_ptr<db::table_hold>> holds;

    // --- the export rows, for the step ---------------------------------------------------
    std::vector<QStringList> o0100, o0112, o0107, o0111, o0104, o0003;
    std::optional<std::vector<QStringList>> o0050;  // when prepayments or receivables follow
    QHash<long long, std::vector<const QStringList*>> services;  // 0104 by A
    QHash<long long, std::vector<const QStringList*>> occupancy;  // 0107 by D read as a number
    QHash<long long, std::vector<const QStringList*>> notes;      // 0111 by A read as a number
    QHash<QString, const QStringList*> catalogue;                 // 0003 by A
    void index_rows();

    // --- the house ------------------------------------------------------------------------
    struct guest_row {
        QString guest, guestcode, guestma, nation2;
    };
    QHash<QString, guest_row> by_match2;  // the guest file's house, match2 trimmed right
    QHash<QString, guest_row> by_number;
    struct room_row {
        long long bed = 0;
        QString rtype;
    };
    QHash<QString, room_row> rooms;  // by the room as stored
    void read_house();

    // --- configuration and engine ------------------------------------------------------------
    std::unique_ptr<nelv> reser_rules;  // under the reservation form's name
    std::unique_ptr<engines::common::reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    QStringList opened;  // aliases the import opened itself
    std::vector<std::pair<int, xbase::value>> reserdefault, reser_pdefault;
    void make_engine();
    std::vector<std::pair<int, xbase::value>> defaults_of(db::cursor& table);
    db::cursor& t(const char* alias) const;
    std::vector<db::cursor*> written() const;

    // --- the reservation being written ----------------------------------------------------
    long long orkaresno = 0, total_incl = 0;
    QString gcode, wxregcode, ident, reg;
    bool meetingroomonly = false;
    long long items = 0;  // the price agreements written for it
    orka::service_lists lists;
    // --- the segment being written ----------------------------------------------------------
    orka::segment_fields segment;
    bool fill_up = false;
    long long booked = 0;  // beds its rooms booked so far
    QSet<QString> segment_rooms;

    // A number into `field` of `row`: one its width cannot hold is named in errors.txt and
    // 0 written.
    void put_number(db::cursor& row, const char* field, long long n);
    void put_cents(db::cursor& row, const char* field, long long cents);
    void add_number(db::cursor& row, const char* field, long long n);

    // the head
    void reserpreser(const orka::segment_row& row);
    void resertreser();
    void regcodeuser();
    void head_notes();
    void head_prepayments(const orka::segment_row& row, db::cursor& head);
    // the stay segment, its room bookings and board
    void reserppath(const orka::segment_row& row);
    void reserproom(const QStringList& room);
    void resertpath();
    void room_checks(const QStringList& room, const QString& number);
    void room_counters(db::cursor& path, const QString& rtype, long long beds, long long room_beds);
    // the completion: bill head, price agreements, meals, postings
    void reserfinal();
    void reserfinish();
    void bill_head(const QString& list);
    void take_service(const orka::service& sv);
    void writeboard(const xbase::date& day, const QString& column, long long quantity, const QString& type);
    void writejournal(long long price_cents, const xbase::date& day, const QString& article, long long quantity, const QString& text);
};

}  // namespace engines::takeover
