#include "grid_floor.h"

#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

namespace bench {

QByteArray shown(const QAbstractItemView& view)
{
    const QAbstractItemModel* m = view.model();
    // the row's cells (its number in the model is each model's own)
    const auto texts = [&](int row) {
        QByteArray line;
        for (int c = 0; m && c < m->columnCount(); ++c)
            line += '|' + m->index(row, c).data().toString().trimmed().toUtf8();
        return line;
    };
    return "top " + texts(view.indexAt(QPoint(1, 1)).row()) + "; current " + texts(view.currentIndex().row());
}

void paint(QAbstractItemView& view) { view.viewport()->grab(); }

struct grid_floor::impl {
    QSqlDatabase sql;
    QString rooms;
    int row_height;
    std::vector<int> widths;
    std::unique_ptr<QSqlQueryModel> model;
    std::unique_ptr<QTableView> view;
};

grid_floor::grid_floor(const QString& file, const QString& rooms, int row_height, const std::vector<int>& widths)
    : d_(std::make_unique<impl>())
{
    d_->sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grid_floor"));
    d_->sql.setDatabaseName(file);
    d_->sql.open();
    d_->rooms = rooms;
    d_->row_height = row_height;
    d_->widths = widths;
    fresh();
}

void grid_floor::fresh()
{
    d_->view.reset();
    d_->model = std::make_unique<QSqlQueryModel>();
    d_->view = std::make_unique<QTableView>();
    d_->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    d_->view->verticalHeader()->setDefaultSectionSize(d_->row_height);
    d_->view->resize(480, 400);
}

grid_floor::~grid_floor()
{
    d_->view.reset();
    d_->model.reset();
    d_->sql.close();
    d_->sql = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("grid_floor"));
}

bool grid_floor::ok() const { return d_->sql.isOpen(); }

void grid_floor::open()
{
    QTableView& v = *d_->view;
    d_->model->setQuery(d_->rooms, d_->sql);
    v.setModel(d_->model.get());
    for (size_t i = 0; i < d_->widths.size(); ++i)
        v.setColumnWidth(int(i), d_->widths[i]);
    v.show();
    paint(v);
    v.setFocus();
    v.setCurrentIndex(d_->model->index(0, 0));
}

void grid_floor::page_down(int times)
{
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(d_->view.get(), Qt::Key_PageDown);
        paint(*d_->view);
    }
}

void grid_floor::jump_to_last()
{
    while (d_->model->canFetchMore())
        d_->model->fetchMore();
    const QModelIndex last = d_->model->index(d_->model->rowCount() - 1, 0);
    d_->view->scrollTo(last);
    d_->view->setCurrentIndex(last);
    paint(*d_->view);
}

void grid_floor::jump_to_top()
{
    d_->view->scrollToTop();
    d_->view->setCurrentIndex(d_->model->index(0, 0));
    paint(*d_->view);
}

void grid_floor::seek(const QString& key)
{
    int lo = 0, hi = d_->model->rowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (d_->model->index(mid, 0).data().toString() < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    d_->view->scrollTo(d_->model->index(lo, 0));
    d_->view->setCurrentIndex(d_->model->index(lo, 0));
    paint(*d_->view);
}

QAbstractItemView& grid_floor::view() { return *d_->view; }

}  // namespace bench
