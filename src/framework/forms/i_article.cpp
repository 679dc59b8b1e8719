/*
 * Fills a combo box from s_article, each row carrying its padded article number as item data and
 * its three column texts under a role of its own. order() compares the wanted order and house with
 * corder, corg and cfirm to see whether a refill is due, rebuild() reads the rows, and
 * set_article() then looks up the former choice again. drop_down() forces a refill by writing "X"
 * to corder, and showPopup() runs it first, so that the list is narrowed or restored before it
 * opens.
 */
#include "framework/forms/i_article.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "framework/forms/form_control.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

constexpr int column_role = Qt::UserRole + 1;   // the three column texts of a row

}  // namespace

i_article::i_article(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    setProperty("tag", QStringLiteral("MINIBOX"));   // the resizer keeps its width
}

// The picker's own settings win; the nearest nelvform above it fills the gaps, and the climb stops
// there. The form's house is taken only when both house fields are blank, so that one house is
// never mixed from two sources. With session and house_org both set no form is looked for, and the
// form name is then just host_form. The house is normalised by house_key, which the comparison in
// order() relies on.
i_article::source i_article::where() const
{
    source w{session, house_org, house_firm, host_form};
    for (QWidget* p = parentWidget(); p && (!w.s || w.org.isEmpty()); p = p->parentWidget())
        if (auto* f = qobject_cast<nelvform*>(p)) {
            if (!w.s)
                w.s = &f->session();
            if (w.org.isEmpty() && w.firm.isEmpty()) {
                w.org = f->corg;
                w.firm = f->cfirm;
            }
            if (w.form.isEmpty())
                w.form = f->form_name();
            break;
        }
    const framework::house_key house(w.org, w.firm);
    w.org = house.org();
    w.firm = house.firm();
    return w;
}

void i_article::init_picker()
{
    const QScreen* screen = QApplication::primaryScreen();
    // A screen of 850 pixels or less, or none at all, gives 15 rows.
    setMaxVisibleItems(screen && screen->geometry().width() > 850 ? 20 : 15);
    order(framework::g().inst.g_ar_order);
}

void i_article::order(const QVariant& order_in, const QVariant& filter)
{
    // A text starting "2" gives order 2, any other text, even an empty one, gives 1, and a variant
    // that is no text keeps currentorder.
    const source w = where();
    const int wanted = order_in.typeId() == QMetaType::QString ? (order_in.toString().startsWith(u'2') ? 2 : 1)
                                                               : currentorder;
    // The filter takes no part in this test: a new filter with the same order and house changes
    // nothing unless corder was set to another text first.
    if (QString::number(wanted) != corder || w.org != corg || w.firm != cfirm) {
        // Read before rebuild(), which clears the list and the choice with it. If the new list
        // lacks this number, nothing is selected afterwards.
        const QString chosen = article();
        rebuild(wanted, filter.typeId() == QMetaType::QString ? filter.toString() : QString());
        currentorder = wanted;
        corder = QString::number(wanted);
        corg = w.org;
        cfirm = w.firm;
        // Should selecting the row lead back here and into another refill, the flag keeps the
        // inner call from selecting as well.
        if (!refreshing_) {
            refreshing_ = true;
            set_article(chosen);
            refreshing_ = false;
        }
    }
}

void i_article::rebuild(int order, const QString& filter_in)
{
    clear();
    const source w = where();
    if (!w.s)
        return;
    const QString filter = filter_in.trimmed();
    QString prepayment, cash;
    w.s->read_rows(QStringLiteral("SELECT account_p, account_ca FROM s_firm WHERE org = ? AND firm = ?"),
                   {w.org, w.firm}, [&](const std::vector<xbase::value>& r) {
                       prepayment = xbase::rtrim(text_of(r[0]));
                       cash = xbase::rtrim(text_of(r[1]));
                       // One row is enough, so the read is ended here; the article read below
                       // returns true to go on.
                       return false;
                   });
    const bool cash_desk = w.form.compare(u"s_cash", Qt::CaseInsensitive) == 0;
    // The stock, package and payment lists ignore the typed name. With usestock alone this is
    // false; with usestock and usedisabled it is true, since usedisabled comes before usestock in
    // the choice below.
    const bool filter_applies = cash_desk || usedisabled || !(usestock || usepackage || usepayment);
    // The names index the columns of the SELECT below, so both must keep the same order.
    enum { number, match, name, payment, disabled, overnights, activity, balance, account, stock, ar01, incl, ptype };
    const QString sort = order == 2 ? QStringLiteral("match, article") : QStringLiteral("article");
    w.s->read_rows(
        QStringLiteral("SELECT article, match, artd1, st_payment, disable, overnights, activity, balance, account_j, "
                       "stock, ar01, st_incl, ptype FROM s_article WHERE org = ? AND firm = ? ORDER BY ") + sort,
        {w.org, w.firm}, [&](const std::vector<xbase::value>& r) {
            const auto t = [&](int i) { return xbase::rtrim(text_of(r[i])); };
            const bool is_payment = t(payment) == u"Y", off = t(disabled) == u"Y";
            // The first case that fits decides, so the cash desk overrides the flags, and
            // usedisabled overrides the three narrower ones. On the cash desk an article whose
            // overnights is not a number is left out, just like one with a value other than zero.
            bool take;
            if (cash_desk)
                take = !is_payment && !off && r[overnights].is_numeric() && r[overnights].number().is_zero() &&
                       t(activity) != u"Y" && t(balance).isEmpty() && t(account) != prepayment;
            else if (usedisabled)
                take = !is_payment;
            else if (usestock)
                take = !is_payment && !off && t(stock) == u"1" && t(ar01).isEmpty();
            else if (usepackage)
                take = !is_payment && !off && t(incl) == u"Y";
            else if (usepayment)
                take = is_payment && !off && t(ptype) != u"4" && t(account) == cash;
            else
                take = !is_payment && !off;
            // The filter is plain text: no character of it has a meaning of its own.
            if (take && filter_applies && !filter.isEmpty())
                take = text_of(r[name]).contains(filter, Qt::CaseInsensitive);
            if (!take)
                return true;
            const QString code = text_of(r[number]);
            // The sort column comes first. Article 12 with match code BEER and name Beer reads "12
            // BEER  Beer" in order 1 and "BEER  12  Beer" in order 2.
            const QStringList columns = order == 2 ? QStringList{t(match), t(number), t(name)}
                                                   : QStringList{t(number), t(match), t(name)};
            // The item data is padded as set_article() pads the number it looks for; otherwise
            // findData() would miss short numbers.
            addItem(columns.join(QStringLiteral("  ")), w.s->padded(QStringLiteral("s_article"), QStringLiteral("article"), code));
            setItemData(count() - 1, columns, column_role);
            return true;
        });
    filtered = filter_applies && !filter.isEmpty();
}

QString i_article::article() const
{
    const int i = currentIndex();
    return i < 0 ? QString() : itemData(i).toString();
}

void i_article::set_article(const QString& number)
{
    const source w = where();
    // A number not in the list, or no session, clears the selection.
    setCurrentIndex(w.s ? findData(w.s->padded(QStringLiteral("s_article"), QStringLiteral("article"), number)) : -1);
}

QStringList i_article::row_texts(int row) const
{
    return itemData(row, column_role).toStringList();
}

void i_article::drop_down()
{
    QString typed = currentText();
    // A picker no wider than its arrow button shows no text of its own, so the typed text is taken
    // from the box beside it: "i_article1" reads "i_article".
    const int button = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    if (width() <= button && parentWidget()) {
        forms::form_control* box = forms::find_control(parentWidget(), objectName().chopped(1));
        typed = box ? text_of(box->value()) : QString();
    }
    const source w = where();
    bool exists = false;
    if (w.s && !typed.trimmed().isEmpty())
        w.s->read_rows(QStringLiteral("SELECT COUNT(*) FROM s_article WHERE org = ? AND firm = ? AND article = ? "
                                      "AND st_payment <> 'Y'"),
                       {w.org, w.firm, w.s->padded(QStringLiteral("s_article"), QStringLiteral("article"), typed)},
                       [&](const std::vector<xbase::value>& r) {
                           // A text that is the full number of a non-payment article counts as a
                           // choice, not as a name to search for.
                           exists = r[0].is_numeric() && !r[0].number().is_zero();
                           return false;
                       });
    const QString trimmed = typed.trimmed();
    if (exists || trimmed.isEmpty()) {
        if (filtered) {
            // "X" equals neither "1" nor "2", so order() is bound to rebuild even though order and
            // house are the same.
            corder = QStringLiteral("X");
            order(framework::g().inst.g_ar_order);
            filtered = false;
        }
        return;
    }
    // Only a first character that sorts after "9" starts a name search: "beer" narrows the list,
    // while "1beer" and the too short "be" leave it as it stands, narrowed or not.
    if (trimmed.size() >= 3 && trimmed.at(0) > u'9') {
        corder = QStringLiteral("X");
        order(framework::g().inst.g_ar_order, trimmed);
        filtered = true;
    }
}

void i_article::showPopup()
{
    drop_down();
    QComboBox::showPopup();
}
