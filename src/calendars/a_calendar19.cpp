/*
 * Shows room prices per day and lets a permitted user change them in the grid. fillfirm appends
 * the price rows of a house, editable decides which cells may be changed, and cell_left hands a
 * typed price to the engine, reports a refusal and reads the stored price back. The permission is
 * read once in the constructor and governs the edit triggers, editable and the key filter alike.
 */
#include "calendars/a_calendar19.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "desk_api/page_host.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/nelv.h"

namespace calendars {

namespace {

day_column_page::design prices_design()
{
    day_column_page::design d;
    d.class_name = QStringLiteral("a_calendar19");
    d.cursor = QStringLiteral("w_roomprice");
    d.layout = QStringLiteral("r_calendar19");
    d.callid = QStringLiteral("a_calender19");
    d.caption_row = QStringLiteral("roomprices");
    d.house_loop = true;
    d.weekday_headers = true;
    d.tips = true;
    return d;
}

// A day cell takes digits and one decimal sign ("," or "."); the first day ten characters.
class price_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("i_price"));
        // At most two decimals and no minus sign: "12,50" and "12." can be typed, "12.505" cannot.
        // An empty text passes as well.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]{0,2}")), e));
        e->setMaxLength(index.column() == 1 ? 10 : 12);
        e->setAlignment(Qt::AlignRight);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* e = static_cast<QLineEdit*>(editor);
        e->setText(index.data(Qt::EditRole).toString().trimmed());
        // With everything selected, the first key typed replaces the old price.
        e->selectAll();
    }
};

}  // namespace

a_calendar19::a_calendar19(desk_api::page_host& host, QWidget* page) : day_column_page(host, page, prices_design())
{
    // Decided once for the life of the grid; a house switch does not change it.
    allowpricemodification = engines::calendars::day_prices(host_.session(), &host_.nelv1, framework::g()).allowed(framework::g().user.g_user);
    // The view does not take ownership of a delegate, so the grid is also given as its parent and
    // deletes it.
    grid->setItemDelegate(new price_delegate(grid));
    if (allowpricemodification)
        grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    fillgrid();
}

void a_calendar19::fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                            std::vector<engines::calendars::calendar_row>& rows)
{
    engines::calendars::day_prices prices(host_.session(), &host_.nelv1, framework::g());
    for (engines::calendars::calendar_row& r : prices.rows(days, framework::house_key(org, firm), descript))
        rows.push_back(std::move(r));
}

bool a_calendar19::editable(int row, int column) const
{
    if (!allowpricemodification || row < 1 || row >= int(rows_.size()) || column < 1)
        return false;
    // Column 1 is the first night, so with 14 nights columns 1 to 14 can be edited, and with 40
    // nights only 1 to 31. Row 0 and rows without an article are ruled out.
    return !rows_[size_t(row)].article.trimmed().isEmpty() && column - 1 < std::clamp(host_.nights(), 0, 31);
}

void a_calendar19::cell_left(int row, int column, const QString& text)
{
    if (!editable(row, column))
        return;
    engines::calendars::calendar_row& r = rows_[size_t(row)];
    // Column 3 gives k = 2, that is day[2] and the first day plus two.
    const int k = column - 1;
    engines::calendars::day_prices prices(host_.session(), &host_.nelv1, framework::g());
    engines::calendars::day_prices::edit e;
    // The house comes from the row and not from the host, because one grid can hold the rows of
    // several houses.
    e.house = framework::house_key(r.org, r.firm);
    e.article = r.article;
    e.day = host_.first_day().add_days(k);
    e.shown = r.day[size_t(k)];
    e.typed = text;
    e.user = framework::g().user.g_user;
    using outcome = engines::calendars::day_prices::outcome;
    last_outcome = prices.set_price(e, [this] {
        // the first button clears the day's formula and stores the price
        return !forms::messages::ask(host_.nelv1, QStringLiteral("msgbox85"), this);
    });
    // These three outcomes bring a message and the others pass silently. Whatever the outcome, the
    // price is read again below, so a typed price that was not stored does not stay in the cell.
    switch (last_outcome) {
    case outcome::changed_meanwhile:
        forms::messages::tell(host_.nelv1, QStringLiteral("msgcal191"), forms::notice_icon::warning, this);
        break;
    case outcome::locked:
        forms::messages::tell(host_.nelv1, QStringLiteral("msgcal192"), forms::notice_icon::warning, this);
        break;
    case outcome::failed:
        forms::messages::tell(host_.nelv1, QStringLiteral("msgcal193"), forms::notice_icon::warning, this);
        break;
    default:
        break;
    }
    // The cell shows what is stored; total and average follow at the next fill.
    r.day[size_t(k)] = prices.getprice(framework::house_key(r.org, r.firm), e.day, r.article);
    model_.changed(row, column);
}

bool a_calendar19::eventFilter(QObject* watched, QEvent* e)
{
    // Without the permission, plain keys are swallowed, arrow keys and Shift combinations
    // included. Escape and combinations with Ctrl or Alt still get through.
    if (watched == grid && e->type() == QEvent::KeyPress && !allowpricemodification) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return day_column_page::eventFilter(watched, e);
}

}  // namespace calendars
