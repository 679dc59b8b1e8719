/*
 * Runs one fixed query on its own SQLite connection, either into a view that is painted and
 * dropped or into a model handed to the caller. The constructor opens the connection and both
 * methods use it through db_. A model from first_page() should be destroyed before this object,
 * whose destructor removes the connection.
 */
#include "first_list_floor.h"

#include <QTableView>

namespace bench::reser {

namespace {

// The list's first page: its columns in its order, the first 40 in key order.
const char* const first_page_sql =
    "SELECT regcode, billed, reg, match1, arrival, departure, guest_r, guest_g, count, number, st_hqbed, st_hqrtype, match2, "
    "guest_r, guest_r, guest_r, guest_r, user, cdate, wdate FROM s_reser WHERE _del = 0 AND org = '001' AND firm = '001' "
    "ORDER BY org, firm, reg LIMIT 40";

}  // namespace

first_list_floor::first_list_floor(const QString& file, const QSize& size) : size_(size)
{
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(file);
    db_.open();
}

first_list_floor::~first_list_floor()
{
    // The member handle is emptied first, because removeDatabase expects no live reference to the
    // connection.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

bool first_list_floor::ok() const { return db_.isOpen(); }

void first_list_floor::paint() const
{
    QTableView view;
    QSqlQueryModel model;
    model.setQuery(QString::fromLatin1(first_page_sql), db_);
    view.setModel(&model);
    view.resize(size_);
    view.show();
    // grab() renders at once; show() alone would leave painting to the event loop.
    view.viewport()->grab();
}

std::unique_ptr<QSqlQueryModel> first_list_floor::first_page() const
{
    auto model = std::make_unique<QSqlQueryModel>();
    model->setQuery(QString::fromLatin1(first_page_sql), db_);
    return model;
}

}  // namespace bench::reser
