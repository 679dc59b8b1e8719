/*
 * Shows the result of a caller-given query in a Qt table view and keeps both view and model until
 * the next paint. The constructor registers a named SQLite connection, which the other methods
 * look up by that name. Each paint() replaces the model, so a reference from model() ends there.
 */
#include "billing_floor.h"

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>

namespace bench::reser {

struct billing_floor::impl {
    QString connection = QStringLiteral("billing_floor");
    QString lines;
    QSize size;
    std::unique_ptr<QTableView> view;
    std::unique_ptr<QSqlQueryModel> model;
};

billing_floor::billing_floor(const QString& file, const QString& lines, const QSize& size) : d_(std::make_unique<impl>())
{
    d_->lines = lines;
    d_->size = size;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d_->connection);
    db.setDatabaseName(file);
    db.open();
    d_->model = std::make_unique<QSqlQueryModel>();
}

billing_floor::~billing_floor()
{
    // The view goes before the model it displays, and the model's query before the connection it
    // runs on.
    d_->view.reset();
    d_->model.reset();
    QSqlDatabase::removeDatabase(d_->connection);
}

bool billing_floor::ok() const { return QSqlDatabase::database(d_->connection, false).isOpen(); }

void billing_floor::paint()
{
    d_->view.reset();
    d_->model = std::make_unique<QSqlQueryModel>();
    d_->model->setQuery(d_->lines, QSqlDatabase::database(d_->connection, false));
    // SQLite reports no result size, so the model loads rows in batches; without this loop a long
    // bill would stop at the first.
    while (d_->model->canFetchMore())
        d_->model->fetchMore();
    d_->view = std::make_unique<QTableView>();
    d_->view->setModel(d_->model.get());
    d_->view->resize(d_->size);
    d_->view->show();
    d_->view->viewport()->grab();
}

const QAbstractItemModel& billing_floor::model() const { return *d_->model; }

}  // namespace bench::reser
