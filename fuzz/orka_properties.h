// What must hold of the Orka readers for any input: bytes give rows (never a raise or a hang),
// each row at most max_columns wide; every cell of them goes through the text rules without a
// raise, and their results keep their shapes (dates empty or valid, room numbers of their
// width, slots between 1 and 10 in order, guest codes of at most three characters). Used by
// the fuzz target and by the test that replays its seed corpus; the reservation rules (the
// segment set, the open-item selections, types and flags, the service list of a bill head)
// over the same rows.
#pragma once

#include <QByteArrayView>

#include "engines/takeover/orka_reservations.h"
#include "engines/takeover/orka_text.h"

namespace orka_properties {

// False at the first broken rule.
inline bool hold(QByteArrayView bytes)
{
    using namespace engines::takeover::orka;
    std::vector<QStringList> rows = read_tra(bytes);
    if (rows.size() > size_t(bytes.count('\n')) + 1)
        return false;
    for (const QStringList& r : rows) {
        if (r.size() > max_columns)
            return false;
        for (const QString& c : r) {
            // a year before 1986 only from a text of ten characters, trailing blanks aside
            // (leading ones count: " 115.08.11" is day " 1", month "5." and year "8.11")
            const xbase::date d = getdate(c);
            qsizetype length = c.size();
            while (length > 0 && c[length - 1].isSpace())
                --length;
            if (!d.empty() && d.year() < 1986 && length != 10)
                return false;
            if (const auto n = room_number(c, 3); n && whole_number(c).value_or(0) != 0 && n->size() != 3)
                return false;
            const slot_range s = slots_of(c, c);
            if (s.first < 1 || s.last > 10 || s.first > s.last)
                return false;
            if (const auto g = guest_code(c); g && g->size() > 3)
                return false;
            (void)amount_cents(c);
            if (mark_slots(c, c, c).size() != 10)
                return false;
        }
        (void)guest_of(r);
        (void)contact_of(r);
    }
    // the reservation rules over the same rows, as any of the files
    const segment_set set = join_segments(rows, rows, {});
    const service_lists lists{service_lists::parse(QStringLiteral("1,2")), {}, {}, {}};
    for (const segment_row& r : set.rows) {
        if (!reservation_ident(r.number) || r.departure.empty())
            return false;
        const segment_fields f = segment_of(r, r.head.value(7), rows, lists, r.arrival);
        if (f.nights < 0 || f.nights > 999 || booking_of(r.segment, f).sex < 1)
            return false;
    }
    if (prepayment_rows(rows).size() > rows.size() || receivable_rows(rows).size() > rows.size())
        return false;
    // the services of a reservation as its bill head lists them: a line each, in date order
    std::vector<const QStringList*> service_rows;
    QHash<QString, const QStringList*> catalogue;
    for (const QStringList& r : rows) {
        service_rows.push_back(&r);
        catalogue.insert(cell(r, u"A").trimmed(), &r);
    }
    const std::vector<service> services = services_of(service_rows, catalogue);
    if (services.size() != rows.size() || service_list(services, u'.').count(QStringLiteral("\r\n")) < qsizetype(services.size()))
        return false;
    for (size_t i = 1; i < services.size(); ++i)
        if (services[i].date < services[i - 1].date)
            return false;
    for (const QStringList& r : rows)
        if (!r.isEmpty())
            (void)flags_of(r[0], true), (void)type_of(r[0], r.value(1), 5);
    for (drop rule : {drop::edges, drop::zero_a, drop::empty_d, drop::zero_f}) {
        std::vector<QStringList> kept = rows;
        drop_rows(kept, rule);
        if (kept.size() > rows.size())
            return false;
    }
    return true;
}

}  // namespace orka_properties
