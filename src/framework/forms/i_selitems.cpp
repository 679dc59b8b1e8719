/*
 * Lists codes with their descriptions for multiple choice and hands the chosen codes to the form
 * as its "reportselitems" property. fill() loads the rows that content asks for, lost_focus()
 * gathers the selected ones and publish() passes them on. contentcur and filled_house_ record what
 * the list shows, so a repeated fill() returns early; refill() empties contentcur to have a set
 * content read again. An empty choice is published as nothing_chosen(), not as an empty list.
 */
#include "framework/forms/i_selitems.h"

#include <QFocusEvent>
#include <QHeaderView>

#include "framework/forms/nelvform.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

}  // namespace

i_selitems::i_selitems(const QString& name, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::MultiSelection);
    header()->setStretchLastSection(true);
    // The choice is handed on as it is made: a print started at once (Enter on the list)
    // must not wait for the list to lose the focus.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { lost_focus(); });
}

xbase::value i_selitems::value() const
{
    // This is the code of the current row alone, whichever other rows are selected.
    const QTreeWidgetItem* item = currentItem();
    return xbase::value(item ? item->text(0) : QString());
}

void i_selitems::set_value(const xbase::value& v)
{
    // Codes are stored trimmed, so the value is trimmed before comparing. An unknown code leaves
    // the current row as it is.
    const QString code = text_of(v).trimmed();
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == code) {
            setCurrentItem(topLevelItem(i));
            return;
        }
}

void i_selitems::clear()
{
    QTreeWidget::clear();
}

// Item and column count from 1, and item must be at least 1. Missing rows are created on the way:
// item 3, column 2 on an empty list makes three rows and sets the second text of the last. Other
// columns than 1 and 2 are ignored.
void i_selitems::add_item(int item, int column, const QString& text)
{
    while (topLevelItemCount() < item)
        addTopLevelItem(new QTreeWidgetItem(this));
    if (column >= 1 && column <= 2)
        topLevelItem(item - 1)->setText(column - 1, text.trimmed());
}

void i_selitems::refill(nelv* config)
{
    contentcur.clear();
    fill(config);
}

void i_selitems::fill(nelv* config)
{
    nelvform* f = form();
    // A given configuration goes before the form's own; with neither, the list stays as it is.
    nelv* n = config ? config : (f ? &f->nelv1 : nullptr);
    if (!n)
        return;
    // the accounts and articles are the house's: another house's list is read afresh
    const QString house = n->owner().corg + n->owner().cfirm;
    if (content == contentcur && house == filled_house_)
        return;
    clear();
    // The former choice belonged to the old rows, so the form is told that nothing is chosen
    // before the new ones are read.
    reportselitems_ = QStringList{nothing_chosen()};
    publish();

    db::session& s = n->session();
    const QString org = n->owner().corg, firm = n->owner().cfirm;
    const auto add = [&](const QString& code, const QString& text) {
        // Kept for both calls, because the first one adds the row and so raises the count.
        const int item = count() + 1;
        add_item(item, 1, code);
        add_item(item, 2, text);
    };
    if (content == u"S") {
        QStringList accounts;
        s.read_rows(QStringLiteral("SELECT DISTINCT account_j FROM s_article WHERE org = ? AND firm = ? "
                                   "AND st_payment = ? ORDER BY account_j"),
                    {org, firm, QStringLiteral("Y")}, [&](const std::vector<xbase::value>& r) {
                        accounts << text_of(r[0]);
                        return true;
                    });
        // The descriptions after the read: code_descript works in the same session.
        for (const QString& a : accounts)
            add(a.trimmed(), n->code_descript(QStringLiteral("account"), xbase::value(a)).trimmed());
    } else if (content == u"P" || content == u"I") {
        const QString sql = content == u"P"
            ? QStringLiteral("SELECT article, artd1 FROM s_article WHERE org = ? AND firm = ? AND st_payment = ? "
                             "ORDER BY article")
            : QStringLiteral("SELECT article, artd1 FROM s_article WHERE org = ? AND firm = ? AND st_payment <> ? "
                             "ORDER BY article");
        s.read_rows(sql, {org, firm, QStringLiteral("Y")}, [&](const std::vector<xbase::value>& r) {
            add(text_of(r[0]).trimmed(), text_of(r[1]).trimmed());
            return true;
        });
    } else {
        // Any other content is left to the configuration's "account" combobox, which is handed
        // this list.
        n->combobox(QStringLiteral("account"), *this);
    }
    // Recorded only after the reading, so that a fill broken off by an exception is tried again on
    // the next call.
    contentcur = content;
    filled_house_ = house;
}

void i_selitems::lost_focus()
{
    QStringList chosen;
    // The codes come out in list order, not in the order of the clicks, each padded to code_width.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            chosen << xbase::padr(topLevelItem(i)->text(0), code_width);
    reportselitems_ = chosen.isEmpty() ? QStringList{nothing_chosen()} : chosen;
    publish();
}

void i_selitems::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    lost_focus();
}

void i_selitems::publish()
{
    // Without a form the choice stays in reportselitems_ only.
    if (nelvform* f = form())
        f->setProperty("reportselitems", reportselitems_);
}
