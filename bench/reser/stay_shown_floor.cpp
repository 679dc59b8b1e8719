/*
 * Builds a window of plain Qt widgets, fills it with texts and reads them back. The constructor
 * makes the widgets in the order of the boxes, and show and shown walk that same order, so index i
 * means the same box in all three. shown returns the structure show takes, so the two can be
 * compared.
 */
#include "stay_shown_floor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

namespace bench::stay {

struct shown_floor::impl {
    // Owns the widgets below as their parent; the plain pointers end with it.
    std::unique_ptr<QWidget> page;
    std::vector<QLineEdit*> edits;     // by box; null for a picker
    std::vector<QComboBox*> pickers;   // by box; null for a line edit
    QTableView* grid = nullptr;
    QStandardItemModel* cells = nullptr;
};

shown_floor::shown_floor(const QRect& page, const std::vector<shown_box>& boxes, const QRect& grid, int columns)
    : d_(std::make_unique<impl>())
{
    d_->page = std::make_unique<QWidget>();
    for (const shown_box& b : boxes) {
        QLineEdit* edit = nullptr;
        QComboBox* picker = nullptr;
        if (b.picker) {
            picker = new QComboBox(d_->page.get());
            picker->setGeometry(b.geometry);
        } else {
            edit = new QLineEdit(d_->page.get());
            edit->setGeometry(b.geometry);
        }
        // Both lists grow by one for each box, one of them with null, so that they share their
        // index.
        d_->edits.push_back(edit);
        d_->pickers.push_back(picker);
    }
    d_->grid = new QTableView(d_->page.get());
    d_->cells = new QStandardItemModel(0, columns, d_->grid);
    d_->grid->setModel(d_->cells);
    d_->grid->setGeometry(grid);
    d_->page->resize(page.size());
    d_->page->show();
}

shown_floor::~shown_floor() = default;

void shown_floor::show(const shown_texts& texts)
{
    for (size_t i = 0; i < d_->edits.size() && i < size_t(texts.boxes.size()); ++i) {
        const QString& t = texts.boxes[qsizetype(i)];
        if (QLineEdit* e = d_->edits[i]) {
            if (e->text() != t) {
                e->setText(t);
                // setText leaves the cursor at the end, which would scroll a long text to its
                // tail.
                e->setCursorPosition(0);
            }
        } else if (QComboBox* c = d_->pickers[i]; c->currentText() != t) {
            int at = c->findText(t);
            if (at < 0) {
                // A text not yet among the choices is appended: with 3 choices it gets index 3.
                c->addItem(t);
                at = c->count() - 1;
            }
            c->setCurrentIndex(at);
        }
    }
    QStandardItemModel& m = *d_->cells;
    // Rows left over from a longer grid go here; rows added have no items yet, so the loop below
    // makes them.
    if (m.rowCount() != int(texts.grid.size()))
        m.setRowCount(int(texts.grid.size()));
    for (int r = 0; r < int(texts.grid.size()); ++r)
        for (int c = 0; c < m.columnCount() && c < texts.grid[size_t(r)].size(); ++c) {
            const QString& t = texts.grid[size_t(r)][c];
            if (QStandardItem* item = m.item(r, c)) {
                if (item->text() != t)
                    item->setText(t);
            } else {
                m.setItem(r, c, new QStandardItem(t));
            }
        }
}

shown_texts shown_floor::shown() const
{
    shown_texts out;
    for (size_t i = 0; i < d_->edits.size(); ++i)
        out.boxes << (d_->edits[i] ? d_->edits[i]->text() : d_->pickers[i]->currentText());
    const QStandardItemModel& m = *d_->cells;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList row;
        // A cell that was never set has no item and reads as empty.
        for (int c = 0; c < m.columnCount(); ++c)
            row << (m.item(r, c) ? m.item(r, c)->text() : QString());
        out.grid.push_back(row);
    }
    return out;
}

}  // namespace bench::stay
