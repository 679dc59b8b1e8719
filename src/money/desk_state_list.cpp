/*
 * Makes the desk list widget and fills it from the states the journal window's engine works out.
 * The two steps are separate, so a form makes the list once and can fill it again as often as the
 * desks change.
 */
#include "money/desk_state_list.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

#include "engines/money/journal_window.h"
#include "framework/nelv.h"

namespace money {

QTreeWidget* make_desk_state_list(nelv& config, QWidget* parent)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QStringLiteral("i_pos"));
    t->setColumnCount(4);
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->header()->setStretchLastSection(true);
    QStringList heads;
    for (const char* h : {"pos_code", "pos_name", "pos_shift", "pos_state"}) {
        const QString name = QString::fromLatin1(h);
        // Without a text row the row's own name becomes the heading, so the column is never left
        // without one.
        heads << (config.readlabel(QStringLiteral("LA"), name) ? config.label() : name);
    }
    t->setHeaderLabels(heads);
    return t;
}

QString fill_desk_state_list(QTreeWidget& list, nelv& config, db::cursor& heads, const QString& journal)
{
    const engines::money::journal_window::desk_states st = engines::money::journal_window::states(config, heads, journal);
    // clear() deletes the old items; the new ones are owned by the list through their parent.
    list.clear();
    for (const engines::money::journal_window::desk_state& d : st.rows)
        new QTreeWidgetItem(&list, {d.desk, d.name, d.shift, d.status});
    // Only the first three columns are fitted to their text; the fourth stretches over the rest of
    // the width.
    for (int c = 0; c < 3; ++c)
        list.resizeColumnToContents(c);
    return st.openstatus;
}

}  // namespace money
