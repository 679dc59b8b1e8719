// The raw floor of the web check-in document: the house's prepaid and credit accounts, the
// selected reservations' heads with their customers, then their paths, rooms, bills and bill
// lines, each read once in the document's order and written with a plain QXmlStreamWriter as
// the same document: the stored values as the document shows them (texts trimmed where it
// trims them, amounts from their stored cents, dates and times from their stored days and
// seconds), each list with its count, the balance the lines' amounts outside the two accounts.
// It covers reservations that are neither collected by an agent, nor sent without rooms, nor
// sent without their customer's data (the check-in's settings give no such conditions).
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class webcheckin_floor {
public:
    // `hqvar` with the installation's `hqshared` beside it; `currency` the installation's,
    // which the document names the balance's.
    webcheckin_floor(const QString& hqvar, const QString& hqshared, const QString& currency);
    // The document of the reservations marked "WEB" that have day rows.
    QByteArray run();

private:
    raw_db db_;
    QString currency_;
    sqlite3_stmt *accounts_, *heads_, *paths_, *rooms_, *bills_, *lines_;
};

}  // namespace bench::uploads
