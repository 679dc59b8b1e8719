// The raw floor of the spreadsheet guest import as individuals: the sheet's rows split as the
// import loads them (before the times, as the import's load is), then per row the 40 mapping
// expressions of the benchmark worked out in plain code, the guest number drawn (the counter
// raised and committed on hqvar alone; the call's first draw reads the address format's
// listing in hqfix, attached to hqvar's connection), then in one write transaction on hqshared
// the number sought in the guest file and the guest inserted: every column the import stores,
// the mapped ones, the one-line address and the key columns of the guest file's tags on
// expressions (the sound codes among them) from the row, the others (the guest form's
// defaults, the import's stamp) as the import's first guest holds them.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class sheet_import_floor {
public:
    // `home` the installation's home nation (an address at home leaves the nation out).
    sheet_import_floor(const QString& sheet, const QString& hqvar, const QString& hqshared, const QString& hqfix, const QByteArray& home);
    ~sheet_import_floor();
    // The import's guests of house org+firm from record number `first` on, learnt (the
    // columns the mapping does not fill, as stored).
    void learn(const QByteArray& org, const QByteArray& firm, long long first);
    // One import of every row.
    void run();
    // The guests stored from record number `first` on, in their order, every column but the
    // record number and the guest number (the record key as its distance from the record
    // number): the two sides' answer.
    answer rows(long long first);
    // The largest record number of the guest file.
    long long last_record();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
