// The raw floor of the travellers' save: the rows the code stored for a group (its main guest
// and travellers in s_reser_pa), learnt once, written again for another reservation in one
// write transaction on hqvar by prepared inserts.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class save60_floor {
public:
    // `hqvar` the file; `org`, `firm` the house.
    save60_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);
    ~save60_floor();

    // Takes the persons stored under `ident` (padded) as the ones each save writes.
    void learn(const QByteArray& ident);
    // The learnt persons stored under `ident`.
    void save(const QByteArray& ident);
    // The persons under `ident` as stored, but the record number and the ident.
    answer persons(const QByteArray& ident);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
