// The raw floor of the web check-in document: the selected reservations' heads with their
// customers, then their paths, rooms, bills and bill lines, each read once in the document's
// order and written with a plain QXmlStreamWriter as the same elements.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class webcheckin_floor {
public:
    // `hqvar` with the installation's `hqshared` beside it.
    webcheckin_floor(const QString& hqvar, const QString& hqshared);
    // The document of the reservations marked "WEB" that have day rows.
    QByteArray run();

private:
    raw_db db_;
    sqlite3_stmt *heads_, *paths_, *rooms_, *bills_, *lines_;
};

}  // namespace bench::uploads
