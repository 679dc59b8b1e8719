/*
 * Fills a list widget from a finished selection. bind() asks columns_of() for the fields of the
 * join type, finds each field's position and heading, then copies every record of the cursor into
 * the list as text. The rows keep no link to the cursor, so later changes to it show only after
 * another bind().
 */
#include "statistics/r_guestres.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace statistics {

using xbase::s;

r_guestres::r_guestres(QWidget* parent) : nelvform(QStringLiteral("r_guestres"), parent)
{
    lorgfirm = false;
    forms::form_builder(*this, nullptr, {})
        .place(*this, forms::stack({forms::fill(i_grid1 = new QTreeWidget(this))}));
    i_grid1->setObjectName(s("i_grid1"));
    i_grid1->setRootIsDecorated(false);
    i_grid1->setUniformRowHeights(true);
    set_designed_size(760, 420);
    set_dialog_keys();
}

// Types 1 and 2 match on the first character, so "10" and "15" give the same columns, while "50"
// and "60" must match whole. For another join `out` stays as it was. The order matters: bind()
// right-aligns by position.
bool r_guestres::columns_of(const QString& join, QStringList& out)
{
    if (join.startsWith(u'1'))
        out = {s("match1_a"), s("reg"), s("arrival"), s("departure"), s("nights"), s("number"), s("regcode"), s("match2_a")};
    else if (join.startsWith(u'2'))
        out = {s("match1_a"), s("reg"), s("arrival_a"), s("departure_a"), s("nights_a"), s("number_a"), s("regcode"), s("match2_a")};
    else if (join == u"50")
        out = {s("match1_a"), s("reg_a"), s("arrival"), s("departure"), s("nights"), s("number"), s("regcode"), s("match2_a")};
    else if (join == u"60")
        out = {s("match1_a"), s("reg"), s("arrival"), s("departure"), s("nights"), s("number_b"), s("regcode"), s("match2_a")};
    else
        return false;
    return true;
}

void r_guestres::bind(db::cursor& result, const QString& join)
{
    QStringList cols;
    columns_of(join, cols);
    QStringList headers;
    std::vector<int> at;
    for (const QString& c : cols) {
        // A field missing from the result gives a negative index; its column stays, with empty
        // cells, so the others keep their places.
        at.push_back(result.def().field_index(c));
        // a suffixed copy ("departure_a") is headed by its field's row
        const QString plain = c.contains(u'_') && c.section(u'_', -1).size() == 1 ? c.section(u'_', 0, -2) : c;
        // The field name is the heading when no label is found. "arrival_a" is looked up first,
        // then "arrival"; "departure_a" has 11 characters, over the limit of 10, so only
        // "departure" is tried.
        QString header = c;
        for (const QString& row : {c, plain})
            if (row.size() <= 10 && nelv1.readlabel(s("LA"), row) && !nelv1.label().isEmpty()) {
                header = nelv1.label();
                break;
            }
        headers << header;
    }
    i_grid1->clear();
    i_grid1->setHeaderLabels(headers);
    for (bool ok = result.go_top(); ok && !result.eof(); ok = result.skip()) {
        QStringList cells;
        for (int i : at) {
            if (i < 0) {
                cells << QString();
                continue;
            }
            const xbase::value v = result.get(i);
            // dates are the calendar dates of the date-times
            cells << (v.is_datetime() ? xbase::dtoc(v.as_datetime().to_date()) : xbase::to_text(v).trimmed());
        }
        auto* item = new QTreeWidgetItem(cells);
        // Positions 4 and 5 are nights and number in every column set.
        for (int c : {4, 5})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        i_grid1->addTopLevelItem(item);
    }
    // The loop has moved the cursor through the records; this puts it back on the first one.
    result.go_top();
    i_grid1->header()->resizeSections(QHeaderView::ResizeToContents);
    if (i_grid1->topLevelItemCount())
        i_grid1->setCurrentItem(i_grid1->topLevelItem(0));
}

}  // namespace statistics
