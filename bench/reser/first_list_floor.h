// The floor of a new reservation form's first painted list (bench_reser): a plain QTableView
// over a QSqlQueryModel of the list's first page on the same file, the list's columns in its
// order, shown at the list's size and painted.
#pragma once

#include <memory>

#include <QSize>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>

namespace bench::reser {

class first_list_floor {
public:
    // `file` the database, `size` the view's.
    first_list_floor(const QString& file, const QSize& size);
    ~first_list_floor();
    bool ok() const;

    // A new model's query of the first page run, a new view shown over it and painted, both
    // dropped.
    void paint() const;
    // The first page as the paint's model reads it.
    std::unique_ptr<QSqlQueryModel> first_page() const;

private:
    QString connection_ = QStringLiteral("first_list_floor");
    QSqlDatabase db_;
    QSize size_;
};

}  // namespace bench::reser
