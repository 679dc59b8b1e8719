// The floor of the billing page's first paint (bench_reser): a plain QTableView over a
// QSqlQueryModel of the bill's lines on the same file, every line fetched, shown at the page
// grid's size and painted.
#pragma once

#include <memory>

#include <QAbstractItemModel>
#include <QSize>
#include <QString>

namespace bench::reser {

class billing_floor {
public:
    // `file` the database, `lines` the query of the bill's lines in the page's order and
    // columns, `size` the view's.
    billing_floor(const QString& file, const QString& lines, const QSize& size);
    ~billing_floor();
    bool ok() const;

    // The last view and model dropped, a new model's query run to its end, a new view shown
    // and painted.
    void paint();
    // The model of the last paint: the lines as stored.
    const QAbstractItemModel& model() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::reser
