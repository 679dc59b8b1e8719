/*
 * Sets up the table view shared by the list pages: the constructor creates it, and make_grid,
 * called by the page once its model exists, gives it the model, the fixed look and the headings
 * and widths from the text rows.
 */
#include "calendars/list_page.h"

#include <QHeaderView>

#include "desk_api/page_host.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace calendars {

list_page::list_page(desk_api::page_host& host, QWidget* page, QString class_name)
    : QWidget(page), host_(host), class_name_(std::move(class_name))
{
    setObjectName(class_name_);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
}

void list_page::make_grid(QAbstractItemModel* model, bool whole_rows, const std::vector<std::pair<QString, int>>& columns)
{
    // The model comes first, as without it the header has no columns whose width could be set.
    grid->setModel(model);
    grid->setSelectionBehavior(whole_rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never starts an edit by itself; a page that allows one has to call edit.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(19);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    nelv& n = host_.nelv1;
    headings_.clear();
    for (int c = 0; c < int(columns.size()); ++c) {
        const auto& [key, fallback] = columns[size_t(c)];
        // Stays as the heading when the text row is missing, so the absent key can be read on
        // screen.
        QString text = QStringLiteral("*** ") + key;
        int width = fallback;
        if (n.readlabel(QStringLiteral("LA"), key)) {
            const xbase::value h = n.c_label().get(QStringLiteral("header"));
            text = h.is_text() && !h.text().trimmed().isEmpty() ? xbase::alltrim(h.text()) : n.label();
            const xbase::value w = n.c_label().get(QStringLiteral("width"));
            // A width of 0 or one that is not a number keeps the fallback, while 1 passes and
            // hides the column below. The heading is stored even then, so headings_ keeps matching
            // the columns.
            if (w.is_numeric() && w.number().to_int() > 0)
                width = int(w.number().to_int());
        }
        headings_ << text;
        if (width <= 1)
            grid->setColumnHidden(c, true);
        else
            grid->setColumnWidth(c, width);
    }
}

}  // namespace calendars
