/*
 * Shows a room plan as a table, one row per room and day with up to 24 sections across, and prints
 * the same rows. fillgrid() gets the rows from croom_plan::fill and puts them into the model;
 * painting, mouse clicks and print_rows() all read from there without another query. The flags
 * cfrom, cto and firstcall decide whether a call of fillgrid() loads anything. Columns 0 to 2 are
 * fixed, the sections start at column 3, and the description follows the last section shown; this
 * offset of 3 recurs throughout.
 */
#include "attractions/a_calendar07.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "desk_api/widgets/attrcal_parts.h"
#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "desk_api/reser_menu.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/outcome.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "framework/general_procedures.h"

using namespace engines::attractions;
using namespace engines::availability;

namespace attractions {

namespace {

// Label keys of the three columns before the sections, in column order. Their number is the offset
// 3 used in the column arithmetic below.
const char* const fixed_keys[] = {"croom", "seatn", "regdate"};

}  // namespace

// Maps a column to a field of the row. With cols at 10 the sections are columns 3 to 12, read from
// index 0 to 9, and column 13 shows the description. An index past the rows yields an empty value.
QVariant croom_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows.size())
        return {};
    const croom_row& r = rows[size_t(index.row())];
    const int c = index.column();
    const bool section = c >= 3 && c < 3 + cols;
    if (role == Qt::DisplayRole) {
        // An overbooked room is marked by a star before its name; a seat count of 0 and an empty
        // date are shown as blanks.
        if (c == 0)
            return (r.overbooked == u"*" ? QStringLiteral("*") : QString()) + xbase::rtrim(r.croom);
        if (c == 1)
            return r.seatn == 0 ? QString() : QString::number(r.seatn);
        if (c == 2)
            return r.regdate.empty() ? QString() : framework::date_text(r.regdate);
        if (section)
            return r.section[size_t(c - 3)];
        return xbase::rtrim(r.descript);
    }
    if (role == Qt::BackgroundRole && section)
        return colour_of(r.bgcolor[size_t(c - 3)]);
    // Section text takes its colour from the row. The room name is coloured by hierarchy: green
    // for "1", dark red for "9", dark blue for anything else.
    if (role == Qt::ForegroundRole) {
        if (section)
            return colour_of(r.fgcolor[size_t(c - 3)]);
        if (c == 0)
            return r.hierarchy == u"1" ? QColor(0, 128, 0) : r.hierarchy == u"9" ? QColor(128, 0, 0) : QColor(0, 0, 128);
    }
    return {};
}

QVariant croom_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // headers holds all 28 captions (3 fixed, 24 sections, description) however many sections are
    // shown. The column after the last section must therefore jump to index 27: with cols at 10,
    // column 12 reads caption 12 and column 13 reads caption 27.
    const int key = section < 3 + cols ? section : 27;
    return key < headers.size() ? headers.at(key) : QVariant();
}

a_calendar07::a_calendar07(desk_api::page_host& host, QWidget* page) : QTableView(page), host_(host)
{
    setObjectName(QStringLiteral("a_calendar07"));
    nelv& n = host_.nelv1;
    // sections shown: the numeric default of the host's rule "page8", 1 to 24
    if (n.readcheck(QStringLiteral("page8"))) {
        const long long c = n.default_value(QStringLiteral("page8"), xbase::value(xbase::decimal(0))).number().to_int();
        // A value outside 1 to 24 leaves model.cols as it was. 24 is the limit because the
        // captions and the print fields are made for that many sections.
        if (c >= 1 && c <= 24)
            model.cols = int(c);
    }
    QStringList keys;
    for (const char* k : fixed_keys)
        keys << QString::fromLatin1(k);
    for (int k = 1; k <= 24; ++k)
        keys << QStringLiteral("section%1").arg(k, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("descript");
    // A missing label shows its key instead, such as "*** section05", and keeps the later captions
    // in their places.
    for (const QString& k : keys)
        model.headers << (n.readlabel(QStringLiteral("LA"), k) ? n.label() : QStringLiteral("*** ") + k);
    // Must be loaded before fillgrid() at the end, whose request looks up slot times in slots_.
    if (n.code(QStringLiteral("getslot"), xbase::value(QString())))
        slots_ = slot_list(n.control());
    // The view does not own the model. The number of sections is settled by now, so the view
    // starts with the right columns.
    setModel(&model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 3; c < 3 + model.cols; ++c)
        setColumnWidth(c, 70);
    fillgrid();
}

// Reloads the plan and returns to the row that was current. Without a pending cfrom or cto it does
// nothing, except on the first call.
void a_calendar07::fillgrid()
{
    if (!cfrom && !cto && !firstcall)
        return;
    // back on the room and day that was current
    QString key;
    // Taken before the model is replaced, as the old rows and the current index are gone
    // afterwards. Order, room and date form one key; dtos writes the date as year, month, day, so
    // the text sorts by time.
    if (const QModelIndex i = currentIndex(); i.isValid() && size_t(i.row()) < model.rows.size())
        key = model.rows[size_t(i.row())].croomorder + model.rows[size_t(i.row())].croom + xbase::dtos(model.rows[size_t(i.row())].regdate);
    croom_request r;
    r.house = framework::house_key(host_.corg, host_.cfirm);
    r.first = host_.first_day();
    // Keeps the span within 0 to 31 nights: 45 becomes 31, and a negative number becomes 0.
    r.nights = std::clamp(host_.nights(), 0, 31);
    r.cols = model.cols;
    r.seatplan = host_.seatplan();
    r.slotstart = [this](const QString& t) { return slot_start(slots_, t); };
    r.slotend = [this](const QString& t) { return slot_end(slots_, t); };
    std::vector<croom_row> rows;
    try {
        rows = croom_plan::fill(host_.session(), r);
    } catch (const db::error& e) {
        // the store failed: said so, the plan as it was
        forms::messages::tell(host_.nelv1, framework::outcome::store_failure(e), this, host_.form_name());
        // The flags are still set at this point, so the next call tries to load again.
        return;
    }
    // Painting is held back until the current row is restored, so the table does not flicker
    // through the state in between.
    setUpdatesEnabled(false);
    model.reset(std::move(rows));
    // Takes the first row at or after the old key, relying on rows sorted by it. If the old day is
    // no longer in the plan, the next day or room becomes current; with no later row, nothing is
    // selected here.
    for (size_t i = 0; i < model.rows.size() && !key.isEmpty(); ++i)
        if (model.rows[i].croomorder + model.rows[i].croom + xbase::dtos(model.rows[i].regdate) >= key) {
            setCurrentIndex(model.index(int(i), 0));
            break;
        }
    setUpdatesEnabled(true);
    cfrom = cto = cyear = crefresh = false;
    firstcall = false;
}

// Gives the identifier behind a section cell, or an empty text for the fixed columns, the
// description, a blank identifier or the value "S". Callers need only test for empty.
QString a_calendar07::ident_at(const QModelIndex& index) const
{
    if (!index.isValid() || size_t(index.row()) >= model.rows.size() || index.column() < 3 || index.column() >= 3 + model.cols)
        return {};
    const QString id = model.rows[size_t(index.row())].ident[size_t(index.column() - 3)];
    return id.trimmed().isEmpty() || id == u"S" ? QString() : id;
}

// The base class handles the press first, so the clicked cell is current before a menu opens.
// Cells without an identifier open none. The right button opens popup020, the left popup020_0 with
// the installation's g_reseredit setting.
void a_calendar07::mousePressEvent(QMouseEvent* e)
{
    QTableView::mousePressEvent(e);
    const QString ident = ident_at(indexAt(e->position().toPoint()));
    if (ident.isEmpty())
        return;
    desk_api::reser_menu::caller c;
    c.form = &host_;
    c.where = e->globalPosition().toPoint();
    c.activate = [this] { host_.activateWindow(); };
    if (e->button() == Qt::RightButton)
        desk_api::reser_menu::popup020(c, ident, 0, true, QString(), std::nullopt, false, false, false);
    else if (e->button() == Qt::LeftButton)
        desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, ident, 0, true, QString());
}

db::cursor& a_calendar07::print_rows()
{
    // The rows as shown, as w_croomres, for the layout (remade for every output).
    db::session& s = host_.session();
    const QString alias = QStringLiteral("w_croomres");
    QString def = QStringLiteral("table w_croomres\nfield croom C 20\nfield croomorder C 10\nfield regdate D\nfield seatn N 5 0\n"
                                 "field hierarchy C 1\nfield descript C 60\nfield overbooked C 1\n");
    // All 24 sections get their fields, whatever number is shown, so the layout can rely on each
    // name. %1 is the number with two digits and %2 the plain one: 3 gives section03, but ident3,
    // bgcolor3 and fgcolor3.
    for (int i = 1; i <= 24; ++i)
        def += QStringLiteral("field section%1 C 40\nfield ident%2 C 17\nfield bgcolor%2 N 8 0\nfield fgcolor%2 N 8 0\n")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i);
    db::cursor& c = s.remake_work(alias, db::table_def::parse(def, QStringLiteral("temp")));
    for (const croom_row& r : model.rows) {
        c.append();
        c.replace(QStringLiteral("croom"), r.croom);
        c.replace(QStringLiteral("croomorder"), r.croomorder);
        c.replace(QStringLiteral("regdate"), r.regdate);
        c.replace(QStringLiteral("seatn"), xbase::decimal(r.seatn));
        c.replace(QStringLiteral("hierarchy"), r.hierarchy);
        c.replace(QStringLiteral("descript"), r.descript);
        c.replace(QStringLiteral("overbooked"), r.overbooked);
        // Only the sections shown are filled; the fields of the others stay blank. The index
        // counts from 0 and the field names from 1.
        for (int i = 0; i < model.cols; ++i) {
            c.replace(QStringLiteral("section%1").arg(i + 1, 2, 10, QLatin1Char('0')), r.section[size_t(i)]);
            c.replace(QStringLiteral("ident%1").arg(i + 1), r.ident[size_t(i)]);
            c.replace(QStringLiteral("bgcolor%1").arg(i + 1), xbase::decimal(r.bgcolor[size_t(i)]));
            c.replace(QStringLiteral("fgcolor%1").arg(i + 1), xbase::decimal(r.fgcolor[size_t(i)]));
        }
    }
    c.save();
    // Appending leaves the cursor on the last row; output has to begin with the first.
    c.go_top();
    return c;
}

// Remakes the work table and then the report that reads it, so each output prints the rows now in
// the model.
std::unique_ptr<desk_api::page_report> a_calendar07::output()
{
    print_rows();
    auto out = std::make_unique<desk_api::page_report>(host_, *this, QStringLiteral("r_calendar07"), QStringLiteral("a_calender07"),
                                                       QStringLiteral("w_croomres"));
    // the column captions as the page shows them; the sections beyond the shown ones blank
    const QStringList heads = model.headers;
    const int cols = model.cols;
    // The captions are copied into the lambda, and each property copies the lambda, so the report
    // does not reach back into the model for them.
    const auto head = [heads](int i) { return xbase::value(i < heads.size() ? heads.at(i) : QString()); };
    out->self().property(QStringLiteral("head_croom"), [head] { return head(0); });
    out->self().property(QStringLiteral("head_seatn"), [head] { return head(1); });
    out->self().property(QStringLiteral("head_regdate"), [head] { return head(2); });
    // Section i stands at caption 2 + i, so section01 reads index 3. Numbers above cols return a
    // blank, though their captions exist in the list.
    for (int i = 1; i <= 24; ++i)
        out->self().property(QStringLiteral("head_section%1").arg(i, 2, 10, QLatin1Char('0')),
                             [head, i, cols] { return i <= cols ? head(2 + i) : xbase::value(QString()); });
    return out;
}

// The report object lives only for this statement and is destroyed as soon as run() returns.
void a_calendar07::report(const QString& mode) { output()->run(mode); }

}  // namespace attractions
