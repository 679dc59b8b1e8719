/*
 * Builds a list page and a detail page over the s_cc table and formats what they show. The
 * constructor reads the card keys once and installs two kinds of callback: one rewrites the grid's
 * cell texts, the others fill the unbound boxes when they refresh. Such a box goes through put and
 * shown_text to shown, which opens the current row and keeps it in shown_ under its record number.
 * The boxes of one row therefore share a single read, and moving to another record causes the
 * next.
 */
#include "money/s_cc.h"

#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/general_procedures.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace money {

namespace {

const QString alias = QStringLiteral("s_cc");

// The list's columns, left to right; the three of the head are blank on a row without a
// receipt number (a card token, an approval whose booking is not done).
const char* const list_fields[] = {"jposno", "ccvcx",   "ccinst",     "amount", "currency", "wdate", "jdayno",
                                   "journal", "journalno", "journalpno", "ccterm", "cctransr", "user",  "jinvno"};
// Positions in list_fields counted from 0: amount is 3, and journal, journalno and journalpno are
// 7 to 9. Reordering or inserting a name means changing these too, because the cell formatter
// compares column numbers, not names.
constexpr int amount_column = 3;
constexpr int first_head_column = 7, last_head_column = 9;

}  // namespace

QString s_cc::amount_text(const xbase::decimal& amount, bool blank_zero)
{
    if (blank_zero && amount.is_zero())
        return {};
    return xbase::transform(xbase::value(amount), QStringLiteral("9999,999,999.99")).trimmed();
}

s_cc::s_cc(QWidget* parent) : forms::config_editor(QStringLiteral("s_cc"), {.table = alias, .alias = alias, .keycheck = QString(), .house = true}, parent)
{
    cmdexpert = false;
    QString problem;
    keys_ = framework::card_keys::read(session().inst().root(), false, problem);

    using namespace forms;
    for (const char* f : list_fields) {
        nelvingrid& c = build.add_column(QString::fromLatin1(f));
        if (QLatin1String(f) == QLatin1String("amount"))
            c.alignright = 1;
    }
    grid->model_().set_alignment(amount_column, Qt::AlignRight | Qt::AlignVCenter);
    // This is the field's index in the cursor, not its column in the list, and it is looked up
    // once instead of for each cell.
    const int jinvno = session().at(alias).field_index(QStringLiteral("jinvno"));
    grid->model_().cell_text = [this, jinvno](int row, int column, const QString& text) -> QString {
        // An empty cell stays empty, and text that does not parse counts as 0. A zero is shown
        // here, unlike on page 2, since blank_zero is false.
        if (column == amount_column)
            return text.isEmpty() ? text : amount_text(xbase::decimal::parse(text).value_or(xbase::decimal()), false);
        if (column >= first_head_column && column <= last_head_column) {
            // Taken from the row being drawn, which need not be the current one.
            const xbase::value receipt = grid->model_().field_at(row, jinvno);
            return receipt.is_null() || receipt.number().is_zero() ? QString() : text;
        }
        return text;
    };

    // every box shows, none is typed: the card data, the terminal's time and the detail are
    // read from the row, not bound to a field
    const auto shown = [this](const char* name) {
        // The callback keeps its own copy of the field name, as it runs long after this function
        // has returned.
        const QString field = QString::fromLatin1(name);
        return forms::text(field).unbound().refreshed([this, field] { put(field); });
    };
    build.page(QStringLiteral("Page2"),
               columns(column({forms::text(QStringLiteral("ccvcx")).width(40), forms::text(QStringLiteral("jposno")).width(60),
                               forms::text(QStringLiteral("jinvno")).width(110), forms::text(QStringLiteral("journal")).width(40),
                               forms::text(QStringLiteral("journalno")).width(110), forms::text(QStringLiteral("journalpno")).width(150),
                               forms::text(QStringLiteral("ccinst")), forms::text(QStringLiteral("ccterm")), shown("ccdate").width(170),
                               row(QStringLiteral("amount"), {shown("amount").width(150), forms::text(QStringLiteral("currency")).width(60)}),
                               forms::text(QStringLiteral("ccaid")), forms::text(QStringLiteral("cctransr"))}),
                       column({row(QStringLiteral("cccardno"), {shown("cccardno").width(200), shown("ccexpire").width(70)}),
                               shown("ccaccount"), shown("ccbank"),
                               forms::memo(QStringLiteral("ccdetail2")).unbound().height(140).refreshed([this] { put(QStringLiteral("ccdetail2")); }),
                               forms::text(QStringLiteral("user")).width(110), forms::text(QStringLiteral("wdate")).width(170)})));
    bar->browse_only = true;
    // the log opens on the house's newest row (after the bar's own start)
    on_start([this] { bar->cmdend_click(); });
    set_designed_size(780, 460);
}

const framework::card_record& s_cc::shown()
{
    db::cursor* c = session().find(alias);
    // 0 stands for no row: the table is not open or the cursor is on no record. The boxes then get
    // an empty record.
    const long long recno = c && c->on_row() ? c->recno() : 0;
    if (recno != shown_.recno) {
        shown_ = recno ? framework::card_log::read(*c, keys_) : framework::card_record{};
        // The assignment above replaces the whole record, so its number is set afterwards. The
        // comparison at the next call depends on it: record 41 followed by 42 reads again, 42
        // followed by 42 does not.
        shown_.recno = recno;
    }
    return shown_;
}

// An unknown field name gives empty text. The amount is tested on recno first, so that no row and
// a zero amount both leave the box blank.
QString s_cc::shown_text(const QString& field)
{
    const framework::card_record& r = shown();
    if (field == QLatin1String("ccdate"))
        return r.terminal_time.empty() ? QString() : framework::datetime_text(r.terminal_time);
    if (field == QLatin1String("amount"))
        return r.recno ? amount_text(r.amount, true) : QString();
    if (field == QLatin1String("cccardno"))
        return r.cardno;
    if (field == QLatin1String("ccexpire"))
        return r.expire;
    if (field == QLatin1String("ccaccount"))
        return r.account;
    if (field == QLatin1String("ccbank"))
        return r.bankcode;
    if (field == QLatin1String("ccdetail2"))
        return r.detail;
    return {};
}

// A box that shows what the row holds opened or put together, after its refresh.
void s_cc::put(const QString& field)
{
    // The control's name is the field's with i_ in front, so ccbank fills i_ccbank. A control that
    // is not found is skipped.
    if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + field))
        c->set_value(xbase::value(shown_text(field)));
}

}  // namespace money
