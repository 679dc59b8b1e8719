// The raw floor of a guest's push to the mirror (bench_mirror (b)): the same UPDATE of every
// mirror column of the guest's row and its stamps, bound by hand with the values the push sends
// and run in a round trip of its own (the server commits it), over the same driver.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "bench_raw.h"

namespace bench::mirror_push {

class raw_update {
public:
    // `columns` the mirror columns of the guest table in the order they are sent, `values`
    // the guest's values of them as the mirror stores them; `name_at` the place of the one
    // each push changes. `key`: org, firm and guest of the row; `orgfirm` the writing house.
    raw_update(const QSqlDatabase& db, const QStringList& columns, QVariantList values, int name_at, const QVariantList& key,
               const QString& orgfirm);

    // The row written with `name` in its changing column.
    void push(const QString& name);

    // The guest's row as the mirror holds it, every column but the time of the write.
    static answer row(const QSqlDatabase& db, const QVariantList& key);

private:
    QSqlQuery update_;
    QVariantList values_, key_;
    int name_at_;
    int name_width_ = 0;
    QString orgfirm_;
};

}  // namespace bench::mirror_push
