// The floor of the scanner case: one QXmlStreamReader pass over the same answer that builds the
// same entries per booking (START/STOP around elements with children, one entry per leaf with
// text). Nothing of the project.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace bench_sync {

struct scan_tally {
    long long bookings = 0;
    long long entries = 0;  // of every booking when it is handed on
};

// One pass; with `records`, each booking's entries as "key=value" lines, one text a booking
// (for the answer the code's is compared with, not timed).
scan_tally scan_floor(const QString& answer, std::vector<QByteArray>* records = nullptr);

}  // namespace bench_sync
