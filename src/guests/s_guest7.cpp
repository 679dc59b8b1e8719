/*
 * Shows and edits the discount prices of one owner, which is a guest, a category code or a rate
 * code depending on the host form. An in-memory list of entries, one per price house and date, is
 * built from the owner's price records; selecting an entry sets the house and date from which the
 * grid refills its work table. Grid input goes to the work row and to the buffered price record,
 * and the host's bar saves or reverts those records. Entries are kept in the sort order of the
 * dates work table, because the same index addresses both. A flag marks selections made by code,
 * so that the list's signals don't select again.
 */
#include "guests/s_guest7.h"
#include "framework/house_key.h"
#include "guests/s_guest.h"

#include <QComboBox>
#include <map>
#include <optional>
#include <algorithm>
#include <tuple>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "engines/common/code_control.h"
#include "engines/common/dated_values.h"
#include "engines/common/house_row.h"
#include "engines/prices/article_price.h"
#include "engines/prices/guest_prices.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/row_reader.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using xbase::date;
using xbase::decimal;
namespace gp = engines::prices::guest_prices;

namespace guests {

namespace {

// One text serves as the session alias, as the name given to open and as the bar's child alias;
// the bar reaches the page's rows only while these agree.
const QString prices_alias = QStringLiteral("s_guest_p");

using xbase::s;
// An entry's key fields followed by a row's article and valid-from date.
std::vector<xbase::value> with_row(std::vector<xbase::value> fields, const QString& article, const date& d)
{
    // The key is matched by position, so the order counts: entry_fields gives org, firm, guest,
    // orgc and firmc, then come the article and the date, as lkey is sought.
    fields.emplace_back(article);
    fields.emplace_back(d);
    return fields;
}

// The thirteen variants, in column order.
const std::array<const char*, 13> variants{"jdis1", "jdis2", "jdis3", "jdis4", "jdis5", "jdis6", "jdis7",
                                           "jdisa", "jdisb", "jdisc", "jdisd", "jdise", "jdisf"};
// Gives the column's place among the variants, which is also its slot in hints_, so "jdis1" is 0
// and "jdisa" is 7. Other names give -1, and callers test for that before they index.
int variant_of(const QString& field)
{
    for (size_t i = 0; i < variants.size(); ++i)
        if (field == QLatin1String(variants[i]))
            return int(i);
    return -1;
}

QString amount_text(const decimal& d) { return d.rescale(2).to_qstring(); }

// The stamps of a row the page or the grid makes.
void stamp_new(db::cursor& c)
{
    c.replace(s("user"), xbase::value(framework::g().user.g_user));
    c.replace(s("wdate"), xbase::value(os::clock::now_value()));
    // A row made by copy_date has taken over its source's cdate by now; writing an empty one
    // clears it.
    c.replace(s("cdate"), xbase::value(xbase::datetime()));
}

// Paints and edits the grid's input columns. Input bypasses the model and goes to writetable, so
// that the work row and the price record change together.
class discount_delegate : public QStyledItemDelegate {
public:
    discount_delegate(s_guest_discount& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base class fills in the text and the palette first; the changes below would be
        // overwritten if it ran after them.
        QStyledItemDelegate::initStyleOption(o, i);
        const QString f = field(i);
        if (!s_guest_discount::input_field(f))
            return;
        // the values show a zero as an empty cell; the input columns in blue while editing
        if (f != u"guestpr" && xbase::val(o->text).is_zero())
            o->text.clear();
        // The current row keeps the look the base class gave it; the colours for browsing and
        // editing go to the other rows.
        if (i.row() != grid_.currentIndex().row()) {
            const bool edit = grid_.editTriggers() != QAbstractItemView::NoEditTriggers;
            o->backgroundBrush = edit ? QColor(255, 255, 255) : QColor(235, 235, 235);
            o->palette.setColor(QPalette::Text, edit ? QColor(0, 0, 255) : QColor(0, 0, 128));
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The edit triggers stand for the grid's edit state here as well as in the painting, so
        // the colours and the ability to edit change together. Columns that aren't input fields
        // get no editor in either state.
        if (!grid_.editTriggers() || !s_guest_discount::input_field(field(i)))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, o, i);
    }
    void setModelData(QWidget* e, QAbstractItemModel*, const QModelIndex& i) const override
    {
        const QString f = field(i);
        // Reading the property by name spares a cast to the editor's class. A mode is stored as
        // capital letters; in the other columns the text is turned into a number, and an emptied
        // cell becomes zero.
        const QString text = e->property("text").toString();
        const xbase::value v = f == u"guestpr" ? xbase::value(text.toUpper()) : xbase::value(xbase::val(text));
        grid_.writetable(i.row(), f, v);
    }

private:
    // A control source reads alias.field, and the part after the first dot is the field. A column
    // out of range gives an empty name, which input_field rejects.
    QString field(const QModelIndex& i) const
    {
        const auto& cols = grid_.columns();
        if (i.column() < 0 || i.column() >= int(cols.size()))
            return {};
        return cols[size_t(i.column())]->control_source.section(u'.', 1);
    }
    s_guest_discount& grid_;
};

}  // namespace

// --- the grid -----------------------------------------------------------------------------

s_guest_discount::s_guest_discount(s_guest7& page, QWidget* parent)
    : nelvgridbase(QStringLiteral("i_grid1"), QString::fromLatin1(work_alias), parent, QStringLiteral("s_guest_discount")), page_(page)
{
    db::session& ss = page_.session();
    const QString w = QString::fromLatin1(work_alias);
    // The work table belongs to the session, so a second grid in the same session takes the one
    // already there.
    if (!ss.find(w)) {
        // the price record's fields under a name of its own: the rules of s_guest_p are
        // for stored rows, not for the grid's
        db::table_def layout(w, s("temp"));
        // Leaving out the auto-increment fields can shift positions against the price record. A
        // field's place in one cursor therefore must not be used in the other; fillgrid looks up
        // both sets by name.
        for (const db::field_def& f : page_.prices().def().fields())
            if (!f.autoinc)
                layout.add_field(f);
        layout.add_field(db::field_def::text(s("artd1"), 100));
        layout.add_field(db::field_def::number(s("pricea"), 10, 2));
        layout.add_field(db::field_def::number(s("priced"), 10, 2));
        layout.add_tag(s("anum"), s("article"));
        ss.create_work(w, layout);
    }
    // Row numbers of the grid count in article order, and go() walks the work table under the same
    // order. With another order set, a cell's input would land on a different article.
    ss.at(w).set_order(s("anum"));
    for (const char* f : {"article", "artd1", "pricea", "jdiscount", "priced"})
        add(s(f), w + u'.' + s(f), QByteArray(f) == "artd1" ? 160 : 70).header = s(f);
    for (const char* f : variants)
        add(s(f), w + u'.' + s(f), 50).header = s(f);
    add(s("guestpr"), w + QStringLiteral(".guestpr"), 40).header = s("guestpr");
    setItemDelegate(new discount_delegate(*this));
    // the default mode is read once, when the grid is made
    guestpr = framework::general_settings::text(page_.session(), s("guestpr"));
}

db::cursor& s_guest_discount::work() const { return page_.session().at(QString::fromLatin1(work_alias)); }

int s_guest_discount::roundd() const { return int(framework::g().inst.g_roundd.to_int()); }

// The one gate for painting, for opening an editor and for writetable. The article, its name, the
// list price and the resulting price stay outside it and can't be typed over.
bool s_guest_discount::input_field(const QString& field)
{
    return field == u"jdiscount" || field == u"guestpr" || variant_of(field) >= 0;
}

// Moves the shared work cursor, although the method is const: row 3 is the top record plus a skip
// of three. A negative row returns false without moving; a row past the end returns false and
// leaves the cursor at end of file.
bool s_guest_discount::go(int row) const
{
    db::cursor& w = work();
    if (row < 0)
        return false;
    w.go_top();
    if (row > 0)
        w.skip(row);
    return !w.eof();
}

int s_guest_discount::rows() const { return int(work().count()); }

// Numbers come back with two decimals and texts without trailing blanks. Values of another type,
// such as a date, give an empty text, as a missing row does. The call leaves the work cursor on
// the row it read.
QString s_guest_discount::cell(int row, const QString& field) const
{
    if (!go(row))
        return {};
    const xbase::value v = work().get(field);
    if (v.is_numeric())
        return amount_text(v.number());
    return v.is_text() ? xbase::rtrim(v.text()) : QString();
}

decimal s_guest_discount::priceondate(const date& day, const QString& article, const QString& org, const QString& firm,
                                      const QString& vat, bool net)
{
    // the list price as it stands: no currency is converted
    decimal price = engines::prices::article_price::getprice(page_.session(), framework::house_key(org, firm), article, day, QString());
    // The tax is asked for the price date, not for today. Rounding to two decimals waits until the
    // tax is off, so the net price isn't worked out from an already rounded gross one.
    if (net)
        price = gp::net_of(price, page_.f_hq1().getjtax(day, vat));
    return price.rescale(2);
}

// Lays out the grid for the page's corg, cfirm and dpricedate. The entry's stored records are
// gathered by article, then one row is made for each article priced in that house, with its list
// price and, where a record exists, its discounts. A stored record whose article isn't among the
// priced ones gets no row. In an edit, inittable then makes the price records that don't exist
// yet.
bool s_guest_discount::fillgrid()
{
    const bool updates = page_.form().updatesEnabled();
    page_.form().setUpdatesEnabled(false);
    struct restore {
        QWidget& w;
        bool on;
        ~restore() { w.setUpdatesEnabled(on); }
    } keep{page_.form(), updates};
    // The hints were worked out from the rows about to be replaced, so they go with them.
    hints_ = {};
    db::cursor& w = work();
    std::vector<std::vector<xbase::value>> rows;
    const QString org = page_.stored("orgc", page_.corg), firm = page_.stored("firmc", page_.cfirm);
    const date day = page_.dpricedate;
    // Without a house or a date there is no entry to show: the work table is emptied, and this
    // still counts as success.
    if (page_.corg.trimmed().isEmpty() || page_.cfirm.trimmed().isEmpty() || day.empty()) {
        w.refill({});
        return true;
    }
    // the reads see one state of the files, each locked and checked once, not at every
    // statement (500 articles, each with its list price)
    std::optional<db::read_transaction> reading(std::in_place, page_.session());
    db::cursor& p = page_.prices();
    const QString key_head = p.key_of(page_.entry_fields(org, firm));
    // the entry's stored rows, read in one walk of the owner's rows in the price house
    struct stored_row {
        decimal jdiscount;
        std::array<decimal, 13> variant{};
        QString guestpr;
    };
    std::map<QString, stored_row> stored;
    {
        db::order_guard order(&p, s("lkey"));
        // The order fixes the numbers used in the reads below: 0 article, 1 pricedate, 2
        // jdiscount, 3 guestpr, 4 to 16 the thirteen variants, and 17 to 21 the key fields that
        // begin at first_key. A field put in between shifts the reads after it.
        std::vector<int> fields{p.index_of(s("article")), p.index_of(s("pricedate")), p.index_of(s("jdiscount")),
                                p.index_of(s("guestpr"))};
        for (const char* f : variants)
            fields.push_back(p.index_of(s(f)));
        // the range ends at the first row of another entry: its key fields, compared where
        // they stand (the key's text is not made for every row)
        const int first_key = int(fields.size());
        const framework::house_key owner_house = page_.owner_house();
        // These five values pair by position with the field names in the loop that follows; both
        // lists have to change together.
        const std::array<QString, 5> entry{owner_house.org(), owner_house.firm(), page_.owner(), org, firm};
        for (const char* f : {"org", "firm", "guest", "orgc", "firmc"})
            fields.push_back(p.index_of(s(f)));
        db::row_reader read(p, std::move(fields));
        const auto of_entry = [&] {
            for (size_t i = 0; i < entry.size(); ++i)
                if (!read.text_equals(first_key + int(i), entry[i], true))
                    return false;
            return true;
        };
        if (db::seek_range(p, key_head))
            for (; !p.eof(); p.skip()) {
                read.read();
                if (!of_entry())
                    break;
                // Another date doesn't end the walk. The article stands before the date in the
                // key, so the rows of one date lie between those of the house's other dates.
                if (read.date(1) != day)
                    continue;
                stored_row r;
                r.jdiscount = read.number(2);
                r.guestpr = read.text(3);
                for (size_t i = 0; i < variants.size(); ++i)
                    r.variant[i] = read.number(int(4 + i));
                // emplace keeps the first row found for an article; a second one with the same
                // article and date would be ignored.
                stored.emplace(read.text(0), std::move(r));
            }
    }
    // the work row's fields, by place
    const int f_org = w.index_of(s("org")), f_firm = w.index_of(s("firm")), f_guest = w.index_of(s("guest")),
              f_orgc = w.index_of(s("orgc")), f_firmc = w.index_of(s("firmc")), f_article = w.index_of(s("article")),
              f_date = w.index_of(s("pricedate")), f_name = w.index_of(s("artd1")), f_base = w.index_of(s("pricea")),
              f_mode = w.index_of(s("guestpr")), f_value = w.index_of(s("jdiscount")), f_priced = w.index_of(s("priced"));
    std::array<int, 13> f_variant{};
    for (size_t i = 0; i < variants.size(); ++i)
        f_variant[i] = w.index_of(s(variants[i]));
    // refill takes values by place, so the template holds a typed blank for each field of the work
    // table. The six values shared by the whole entry are set once below, and layout_row fills in
    // the rest on a copy.
    std::vector<xbase::value> blank_row(size_t(w.field_count()));
    for (int i = 0; i < w.field_count(); ++i)
        blank_row[size_t(i)] = w.def().field(i).blank();
    const framework::house_key owner_house = page_.owner_house();
    blank_row[size_t(f_org)] = xbase::value(owner_house.org());
    blank_row[size_t(f_firm)] = xbase::value(owner_house.firm());
    blank_row[size_t(f_guest)] = xbase::value(page_.owner());
    blank_row[size_t(f_orgc)] = xbase::value(org);
    blank_row[size_t(f_firmc)] = xbase::value(firm);
    blank_row[size_t(f_date)] = xbase::value(day);
    // Builds one grid row. Without a stored record the discount counts as zero and the variants
    // stay blank. The shown price comes from the list price and jdiscount by the kind of the row's
    // mode, so the variants have no part in it.
    const auto layout_row = [&](const QString& article, const QString& name, const decimal& base, const QString& mode,
                                const stored_row* from_store) {
        std::vector<xbase::value> r = blank_row;
        r[size_t(f_article)] = xbase::value(page_.stored("article", article));
        r[size_t(f_name)] = xbase::value(name);
        r[size_t(f_base)] = xbase::value(base);
        r[size_t(f_mode)] = xbase::value(page_.stored("guestpr", mode));
        decimal value;
        if (from_store) {
            value = from_store->jdiscount;
            r[size_t(f_value)] = xbase::value(value);
            for (size_t i = 0; i < variants.size(); ++i)
                r[size_t(f_variant[i])] = xbase::value(from_store->variant[i]);
        }
        r[size_t(f_priced)] = xbase::value(gp::priced(gp::mode_of(mode, guestpr).kind, base, value, roundd()));
        return r;
    };
    if (page_.host() == s_guest7::host_kind::guest && stored.count(gp::rate_article(page_.session()))) {
        // an entry that assigns a rate code has no article rows
        rows.push_back(layout_row(gp::rate_article(page_.session()), QString(), decimal(), QString(), nullptr));
    } else {
        const std::vector<gp::priced_article> articles = gp::priced_articles(page_.session(), framework::house_key(org, firm));
        const QString entry_mode = page_.entry_mode();
        for (const gp::priced_article& a : articles) {
            const auto it = stored.find(a.article);
            const stored_row* has = it == stored.end() ? nullptr : &it->second;
            // An article's own stored mode goes before the mode of the entry. It has to be known
            // before the list price is fetched, because the mode also decides whether that price
            // is taken net.
            const QString mode = has ? has->guestpr : entry_mode;
            const gp::mode m = gp::mode_of(mode, guestpr);
            const decimal base = priceondate(day, a.article, org, firm, a.vat, m.net);
            rows.push_back(layout_row(a.article, a.name, base, mode, has));
        }
    }
    // The read transaction is held in an optional so that it can end here, before inittable
    // appends price records.
    reading.reset();
    w.refill(std::move(rows));
    inittable();
    w.go_top();
    return true;
}

// Gives each article row of the grid a price record under the selected entry. A record already
// there is left as it is, so calling again adds nothing for it. The appended records sit in the
// page's buffer until the bar saves or reverts them.
void s_guest_discount::inittable()
{
    // browsing shows the entry and writes nothing: no row is made or stamped
    if (page_.selected() < 0 || !page_.may_edit())
        return;
    db::cursor& w = work();
    db::cursor& p = page_.prices();
    db::order_guard order(&p, s("lkey"));
    const QString org = page_.stored("orgc", page_.corg), firm = page_.stored("firmc", page_.cfirm);
    const std::vector<xbase::value> head = page_.entry_fields(org, firm);
    // Zero stands for no current record. The loop runs the work cursor to the end, so a caller's
    // position is put back afterwards.
    const long long here = w.eof() ? 0 : w.recno();
    for (w.go_top(); !w.eof(); w.skip()) {
        const QString article = w.text(s("article"));
        // The rate row has a record of its own, appended by new_date or copy_date; an article
        // record with its name must not be made here.
        if (article == gp::rate_article(page_.session()))
            continue;
        if (!p.seek_fields(with_row(head, article, page_.dpricedate), db::seek_mode::exact)) {
            p.append();
            p.replace(s("org"), xbase::value(page_.owner_house().org()));
            p.replace(s("firm"), xbase::value(page_.owner_house().firm()));
            p.replace(s("guest"), xbase::value(page_.owner()));
            p.replace(s("orgc"), xbase::value(org));
            p.replace(s("firmc"), xbase::value(firm));
            p.replace(s("article"), xbase::value(article));
            p.replace(s("pricedate"), xbase::value(page_.dpricedate));
            p.replace(s("guestpr"), xbase::value(page_.entry_mode()));
            for (const char* f : variants)
                p.replace(s(f), w.get(s(f)));
            stamp_new(p);
        }
    }
    if (here != 0)
        w.go_record(here);
}

// Puts the entry's mode into the price records of the articles in the grid, replacing a mode set
// for a single article. It only changes records that exist, which is why set_mode runs inittable
// first. Records that already have the mode aren't written, so they don't become changed rows.
void s_guest_discount::guestprupdate()
{
    if (page_.selected() < 0 || !page_.may_edit())
        return;
    db::cursor& w = work();
    db::cursor& p = page_.prices();
    db::order_guard order(&p, s("lkey"));
    const std::vector<xbase::value> head = page_.entry_fields(page_.corg, page_.cfirm);
    const QString mode = page_.entry_mode();
    for (w.go_top(); !w.eof(); w.skip())
        if (p.seek_fields(with_row(head, w.text(s("article")), page_.dpricedate), db::seek_mode::exact) && p.text(s("guestpr")) != mode)
            p.replace(s("guestpr"), xbase::value(mode));
}

// Takes one cell's input. The price record is found, or appended with the entry's key, and gets
// the value; then the work row gets the same value so that the grid shows it. Outside an edit, for
// a column that takes no input and for the rate row, nothing is written.
void s_guest_discount::writetable(int row, const QString& field, const xbase::value& v)
{
    if (page_.selected() < 0 || !page_.may_edit() || !input_field(field) || !go(row))
        return;
    db::cursor& w = work();
    const QString article = w.text(s("article"));
    if (article == gp::rate_article(page_.session()))
        return;
    // The mode is padded to its field's width, so the comparison with the stored text below
    // doesn't report a change over trailing blanks.
    const xbase::value value = field == u"guestpr" ? xbase::value(page_.stored("guestpr", v.text().toUpper())) : v;
    {
        db::cursor& p = page_.prices();
        db::order_guard order(&p, s("lkey"));
        if (!p.seek_fields(with_row(page_.entry_fields(page_.corg, page_.cfirm), article, page_.dpricedate), db::seek_mode::exact)) {
            p.append();
            p.replace(s("org"), xbase::value(page_.owner_house().org()));
            p.replace(s("firm"), xbase::value(page_.owner_house().firm()));
            p.replace(s("guest"), xbase::value(page_.owner()));
            p.replace(s("orgc"), xbase::value(page_.corg));
            p.replace(s("firmc"), xbase::value(page_.cfirm));
            p.replace(s("article"), xbase::value(article));
            p.replace(s("pricedate"), xbase::value(page_.dpricedate));
            // A new record starts with the mode its grid row shows. If the mode itself was typed,
            // the write below replaces it.
            p.replace(s("guestpr"), w.get(s("guestpr")));
            stamp_new(p);
        }
        if (p.get(field) != value)
            p.replace(field, value);
    }
    // The work cursor is placed afresh, so the write doesn't depend on where the price record's
    // handling left it.
    go(row);
    w.replace(field, value);
    // Only the plain discount feeds the shown price. A variant's price is worked out in click and
    // shown as a tooltip.
    if (field == u"jdiscount") {
        const QChar kind = gp::mode_of(w.text(s("guestpr")), guestpr).kind;
        w.replace(s("priced"), xbase::value(gp::priced(kind, w.number(s("pricea")), value.number(), roundd())));
    }
}

// Works out what the clicked variant would make of the row's list price and keeps it as the
// column's hint. There is one hint per column, so a later click in the same column replaces it,
// and a zero variant clears it.
void s_guest_discount::click(int row, const QString& field)
{
    const int k = variant_of(field);
    if (k < 0 || !go(row))
        return;
    db::cursor& w = work();
    const decimal x = w.number(field);
    const QChar kind = gp::mode_of(w.text(s("guestpr")), guestpr).kind;
    hints_[size_t(k)] = x.is_zero() ? QString() : amount_text(gp::priced(kind, w.number(s("pricea")), x, roundd()));
}

QString s_guest_discount::hint(const QString& field) const
{
    const int k = variant_of(field);
    return k < 0 ? QString() : hints_[size_t(k)];
}

// Answers tooltip requests from the hints of the clicked variants. The event counts as handled
// even without a hint, so the base class doesn't show a tip of its own; other events go on to it.
bool s_guest_discount::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex at = indexAt(help->pos());
        const auto& cols = columns();
        const QString f = at.isValid() && at.column() < int(cols.size()) ? cols[size_t(at.column())]->control_source.section(u'.', 1)
                                                                          : QString();
        const QString h = hint(f);
        if (h.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), h, this);
        return true;
    }
    return nelvgridbase::viewportEvent(e);
}

// The work table is filled before the base class refreshes the view from it. The current cell then
// goes back to the first row and column, whatever was current before.
void s_guest_discount::refresh_grid()
{
    fillgrid();
    const bool edit = page_.may_edit();
    apply_edit_state(true, !edit);
    nelvgridbase::refresh_grid();
    if (model_().rowCount() > 0)
        setCurrentIndex(model_().index(0, 0));
}

// --- the page -----------------------------------------------------------------------------

s_guest7::s_guest7(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    const QString name = form.form_name();
    // The form's name alone decides the host; a name other than these two is treated as the guest
    // form. Which record owns the prices and which boxes the page gets follow from it.
    host_ = name == u"c_code_b92" ? host_kind::category : name == u"c_code_b94" ? host_kind::rate : host_kind::guest;
    db::session& ss = session();
    // the host's copy of the prices is buffered as a whole: its bar saves or reverts it
    if (db::cursor* p = ss.find(prices_alias))
        p->set_buffering(db::buffering::table);
    else
        ss.open(prices_alias, prices_alias, db::buffering::table).set_order(s("lkey"));
    // Mirrors the list of entries, one row each. The mode and rate-code pickers are bound to it
    // and show its current row, which select_entry moves. Its lkey puts organisation, firm and
    // then the date as yyyymmdd in order, the same order as the sort of entries_, so position i
    // means the same entry in both.
    const QString dates = QString::fromLatin1(dates_alias);
    if (!ss.find(dates)) {
        ss.create_work(dates, db::table_def::parse(s("table w_listdates\nfield citem C 50\nfield orderdate D\nfield org C 3\n"
                                                     "field firm C 3\nfield guestpr C 2\nfield ratecode C 8\nfield article C 8\n"
                                                     "tag lkey = org+firm+DTOC(orderdate,1)\n"),
                                                   s("temp")))
            .set_order(s("lkey"));
    }
    // the page's rows are saved and reverted with the host's record
    if (auto* bar = dynamic_cast<nelvbtns*>(form.bar_widget())) {
        // The alias takes the first empty slot of the bar's list, and only if it isn't entered
        // yet.
        if (std::find(bar->childalias.begin(), bar->childalias.end(), prices_alias) == bar->childalias.end())
            for (QString& slot : bar->childalias)
                if (slot.trimmed().isEmpty()) {
                    slot = prices_alias;
                    break;
                }
        // Through the bar's refresh the page learns that an edit has begun or ended; enable
        // compares the state with was_editing_.
        connect(bar, &nelvbtns::buttons_refreshed, this, [this] { enable(); });
    }
    const QString main = host_ == host_kind::guest ? s("s_guest") : s("c_code1");
    // The lambda keeps a reference to the pointer and fills it when the builder makes the widget.
    // The pointer must therefore outlive this call, as the page's members do; a local one in a
    // helper would dangle.
    const auto combo = [](const char* n, QComboBox*& out) {
        return widget([n, &out](QWidget* parent) -> QWidget* {
            out = new QComboBox(parent);
            out->setObjectName(QString::fromLatin1(n));
            out->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            return out;
        });
    };
    const auto shown = [](const char* n, QLabel*& out) {
        return widget([n, &out](QWidget* parent) -> QWidget* {
            out = new QLabel(parent);
            out->setObjectName(QString::fromLatin1(n));
            out->setTextFormat(Qt::PlainText);
            return out;
        });
    };
    const auto display = [](const char* n, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(n)).into(out).then<nelvtextbox>([](nelvtextbox* b) {
            b->setReadOnly(true);
            b->setFocusPolicy(Qt::NoFocus);
        });
    };
    std::vector<page_item> head{display("d_guest", d_guest).width(110), display("d_name2", d_name2).stretch(1)};
    if (host_ == host_kind::guest)
        head.push_back(display("d_name3", d_name3).stretch(1));
    // On the guest form the box is bound to the record's own field. On the code editors the
    // letters are part of the code's control text, so the box is unbound: show_heading fills it
    // and set_sdays writes it back.
    page_item sdays = host_ == host_kind::guest
                          ? forms::text(s("sdays")).into(i_sdays).width(80)
                          : forms::text(s("sdays")).unbound().into(i_sdays).width(80).valid([this] { set_sdays(i_sdays->value().text()); });
    std::vector<page_item> right{
        row(s("org"), {combo("i_org", i_org), shown("d_org", d_org).stretch(1)}),
        row(s("firm"), {combo("i_firm", i_firm), shown("d_firm", d_firm).stretch(1)}),
        forms::text(s("pricedate"))
            .unbound()
            .into(i_pricedate)
            .width(120)
            .then<nelvtextbox>([](nelvtextbox* w) { w->value_kind = xbase::kind::date; })
            .valid([this] {
                // a date picked in the box's calendar (still open while it writes the box)
                // outlives the next four selections by code in edit mode
                if (i_pricedate->calendar)
                    calendarcalled = 5;
                enable();
            }),
        buttons({make<nelvcmdbutton>(s("cmdNewDate")).into(cmdNew), make<nelvcmdbutton>(s("cmdCpyDate")).into(cmdCpy),
                 make<nelvcmdbutton>(s("cmdDelDate")).into(cmdDel), stretch()}),
        picker(s("guestpr")).in(dates).into(i_guestpr).valid([this] { set_mode(i_guestpr->value().text()); }),
        picker(s("ratecode")).in(dates).into(i_ratecode).valid([this] { set_ratecode(i_ratecode->value().text()); }),
        std::move(sdays)};
    if (host_ == host_kind::guest) {
        right.push_back(row(s("summary"), {combo("x_datesel", x_datesel), shown("d_datesel", d_datesel).stretch(1)}));
        right.push_back(row(s("summary1"), {make<nelvtextbox>(s("d_summary1")).into(d_summary1).width(120),
                                            make<nelvtextbox>(s("d_summary2")).into(d_summary2).width(120)}));
    }
    auto list = widget([this](QWidget* parent) -> QWidget* {
        i_dates = new QListWidget(parent);
        i_dates->setObjectName(s("i_dates"));
        return i_dates;
    });
    auto grid = widget([this](QWidget* parent) -> QWidget* {
        i_grid1 = new s_guest_discount(*this, parent);
        return i_grid1;
    });
    // Placing the stack runs the factories above, and they set the member pointers. Code that
    // touches the widgets, the connections included, has to stand below this.
    form_builder(form, nullptr, main)
        .place(*this, stack({row(s("guest"), std::move(head)), columns(stack({list.stretch(1)}), column(std::move(right))),
                             grid.stretch(1)}));
    // The two summary boxes are made for the guest host only, hence the test for null.
    for (nelvtextbox* b : {d_summary1, d_summary2})
        if (b)
            b->value_kind = xbase::kind::date;
    for (QPushButton* b : {cmdNew, cmdCpy, cmdDel})
        static_cast<nelvcmdbutton*>(b)->init_texts(form.nelv1);
    connect(cmdNew, &QPushButton::clicked, this, [this] { new_date(); });
    connect(cmdCpy, &QPushButton::clicked, this, [this] { copy_date(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { delete_date(); });
    // The list also reports a changed row when code refills it or sets the row; showing_ is on
    // during that time, so only the user's own move selects an entry here.
    connect(i_dates, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!showing_)
            select_entry(r, false);
    });
    // A click on the row that is already current changes no row and so gives no signal above.
    // Handling the click as well brings back the entry's house and date after the user has changed
    // those boxes.
    connect(i_dates, &QListWidget::itemClicked, this, [this] {
        if (!showing_)
            select_entry(i_dates->currentRow(), false);
    });
    // Qt sends activated for the user's choice only, so filling the boxes by code doesn't come
    // back here. The picked house selects no entry; it is the target for a new or copied date, and
    // enable checks whether it is still free.
    connect(i_org, &QComboBox::activated, this, [this] {
        const QString org = forms::house_pickers::code_of(*i_org);
        d_org->setText(this->form().nelv1.code_descript(s("org"), xbase::value(org)).trimmed());
        fill_houses(org, picked_firm());
        enable();
    });
    connect(i_firm, &QComboBox::activated, this, [this] {
        fill_houses(picked_org(), forms::house_pickers::code_of(*i_firm));
        enable();
    });
    connect(i_grid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        const auto& cols = i_grid1->columns();
        if (i.isValid() && i.column() < int(cols.size()))
            i_grid1->click(i.row(), cols[size_t(i.column())]->control_source.section(u'.', 1));
    });
    if (x_datesel) {
        nelv& n = form.nelv1;
        // The first call with SR starts the list and the calls with NR go on, until one returns
        // false. After a successful call the row's code is read from c_code.
        for (bool on = n.code_list(s("SR"), s("datesel")); on; on = n.code_list(s("NR"), s("datesel"))) {
            const QString code = xbase::rtrim(n.c_code().text(s("code")));
            x_datesel->addItem(code, code);
        }
        // the check table's default is shown, not applied
        const xbase::value d = n.default_value(s("datesel"), xbase::value(QString()));
        // Setting the index by code doesn't send activated, so choose_datesel doesn't run and the
        // summary dates stay as they are. A default that isn't in the list gives -1, which leaves
        // the box without a choice.
        if (n.default_st && d.is_text())
            x_datesel->setCurrentIndex(x_datesel->findData(xbase::rtrim(d.text())));
        if (x_datesel->currentIndex() >= 0)
            d_datesel->setText(n.code_descript(s("datesel"), xbase::value(x_datesel->currentData().toString())).trimmed());
        connect(x_datesel, &QComboBox::activated, this, [this] { choose_datesel(x_datesel->currentData().toString()); });
    }
    fill_houses(forms::house_pickers::start_org(), forms::house_pickers::start_firm());
}

s_guest7::~s_guest7() = default;

db::session& s_guest7::session() const { return form().session(); }
db::cursor& s_guest7::prices() const { return session().at(prices_alias); }

// Made at the first request and kept for the life of the page. The grid asks for it only when a
// mode wants net prices.
f_hq& s_guest7::f_hq1()
{
    if (!f_hq1_)
        f_hq1_ = std::make_unique<f_hq>(session(), &form().nelv1, framework::g());
    return *f_hq1_;
}

// Gives the value of the price record's guest field. Category and rate codes get an owner key from
// guest_prices, so the three hosts can share one price table. The key is read from the host's
// current record each time and changes as the user moves on.
QString s_guest7::owner() const
{
    if (host_ == host_kind::guest) {
        db::cursor* g = session().find(s("s_guest"));
        return stored("guest", g && !g->eof() ? g->text(s("guest")) : QString());
    }
    db::cursor* c = session().find(s("c_code1"));
    const QString code = c && !c->eof() ? c->text(s("code")) : QString();
    return host_ == host_kind::category ? gp::category_owner(session(), code) : gp::rate_owner(session(), code);
}

// The house the owner belongs to, stored in org and firm. It isn't the house the prices are for,
// which stands in orgc and firmc and is picked on the page. Without a current guest record the
// form's house is used.
framework::house_key s_guest7::owner_house() const
{
    if (host_ == host_kind::guest) {
        db::cursor* g = session().find(s("s_guest"));
        if (g && !g->eof())
            return framework::house_key::of_row(*g);
    }
    return framework::house_key(form().corg, form().cfirm);
}

// Pads a text to the width of the price field, the form in which values read from the records are
// kept. Comparisons rely on it: with a width of 3, "A" would not equal the stored "A" followed by
// two blanks.
QString s_guest7::stored(const char* field, const QString& text) const { return prices().padded(s(field), text); }

std::vector<xbase::value> s_guest7::owner_fields() const
{
    const framework::house_key house = owner_house();
    return {house.org(), house.firm(), owner()};
}

// These are the leading parts of lkey, in key order. They cover the rows of all dates the owner
// has in that price house, so users of this range still have to compare the date.
std::vector<xbase::value> s_guest7::entry_fields(const QString& org, const QString& firm) const
{
    std::vector<xbase::value> fields = owner_fields();
    fields.emplace_back(org);
    fields.emplace_back(firm);
    return fields;
}

int s_guest7::entries() const { return int(entries_.size()); }

// Label names count from the weekday number, so weekday 3 reads dow3. Two asterisks stand in when
// the date has no weekday or the label isn't found.
QString s_guest7::weekday_text(const date& d)
{
    const int wd = engines::common::dated_values::weekday(d);
    if (wd > 0 && form().nelv1.readlabel(s("LA"), QStringLiteral("dow%1").arg(wd)))
        return xbase::rtrim(form().nelv1.c_label().text(s("label")));
    return s("**");
}

QString s_guest7::entry_text(int i) const
{
    if (i < 0 || i >= entries())
        return {};
    const entry& e = entries_[size_t(i)];
    QString t = e.org.trimmed() + u'/' + e.firm.trimmed() + u' ' + framework::date_text(e.date) + u' ' +
                const_cast<s_guest7*>(this)->weekday_text(e.date);
    // The rate code is added only for entries read from the price records; one made by new_date or
    // copy_date shows without it until the list is built again.
    if (e.stored && !e.ratecode.trimmed().isEmpty())
        t += u' ' + e.ratecode.trimmed();
    // The text also goes into the work table's citem field, which holds 50 characters.
    return t.left(50);
}

bool s_guest7::rate_entry() const
{
    return selected_ >= 0 && entries_[size_t(selected_)].article == gp::rate_article(session());
}

QString s_guest7::entry_mode() const { return selected_ >= 0 ? entries_[size_t(selected_)].guestpr : stored("guestpr", {}); }

// Pads the house itself, so callers may pass trimmed codes. Besides finding an entry again after a
// sort, it is the check for duplicates: new_date and copy_date refuse a house and date that it
// finds.
int s_guest7::find_entry(const QString& org, const QString& firm, const date& d) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].org == stored("orgc", org) && entries_[i].firm == stored("firmc", firm) && entries_[i].date == d)
            return int(i);
    return -1;
}

QString s_guest7::picked_org() const
{
    const QString c = forms::house_pickers::code_of(*i_org);
    return stored("orgc", c.isEmpty() ? forms::house_pickers::start_org() : c);
}

QString s_guest7::picked_firm() const
{
    const QString c = forms::house_pickers::code_of(*i_firm);
    return stored("firmc", c.isEmpty() ? forms::house_pickers::start_firm() : c);
}

// A box without a date value gives an empty date, which keeps the buttons for a new and a copied
// date disabled.
date s_guest7::picked_date() const
{
    const xbase::value v = i_pricedate->value();
    return v.is_date() ? v.as_date() : date();
}

void s_guest7::fill_houses(const QString& org, const QString& firm)
{
    // The former state is put back instead of being cleared, so a caller that had switched the
    // flag on stays guarded.
    const bool was = showing_;
    showing_ = true;
    const framework::house_key house(org, firm);
    forms::house_pickers::fill_organisations(form().nelv1, *i_org, house.org());
    d_org->setText(form().nelv1.code_descript(s("org"), xbase::value(house.org())).trimmed());
    forms::house_pickers::fill_houses(*i_firm, house.org(), house.firm());
    d_firm->setText(xbase::rtrim(engines::common::house_row::text(session(), house, "descript")));
    showing_ = was;
}

void s_guest7::pick_house(const QString& org, const QString& firm)
{
    fill_houses(org, firm);
    enable();
}

void s_guest7::pick_date(const date& d)
{
    i_pricedate->set_value(xbase::value(d));
    enable();
}

void s_guest7::show_heading()
{
    nelv& n = form().nelv1;
    if (host_ == host_kind::guest) {
        db::cursor* g = session().find(s("s_guest"));
        const bool on = g && !g->eof();
        d_guest->set_value(xbase::value(on ? g->text(s("guest")).trimmed().toUpper() : QString()));
        d_name2->set_value(xbase::value(on ? xbase::rtrim(g->text(s("name2"))) : QString()));
        d_name3->set_value(xbase::value(on ? xbase::rtrim(g->text(s("name3"))) : QString()));
        return;
    }
    db::cursor* c = session().find(s("c_code1"));
    const QString code = c && !c->eof() ? c->text(s("code")).trimmed() : QString();
    const QString list = host_ == host_kind::category ? s("guestcode") : s("ratecode");
    d_guest->set_value(xbase::value(code));
    d_name2->set_value(xbase::value(code.isEmpty() ? QString() : n.code_descript(list, xbase::value(code)).trimmed()));
    if (i_sdays) {
        // The letters are cut out of the control text by the same two numbers that set_sdays uses
        // to put them in; the two calls have to agree.
        const QString control = c && !c->eof() ? c->text(s("control")) : QString();
        i_sdays->set_value(xbase::value(engines::common::code_control::mid(control, 101, 106)));
    }
}

// Reads the owner's entries from the price records and selects one. During an edit a list for the
// same owner is kept, since a new entry may so far exist only in entries_. Outside an edit it is
// read afresh, and the selected house and date are looked up again, because an index may then mean
// another entry. If they are gone, the first entry is selected.
void s_guest7::build_list()
{
    const QString own = owner_house().key() + owner();
    QString keep_org, keep_firm;
    date keep_date;
    bool remember = false;
    if (!editing()) {
        if (cguest == own && selected_ >= 0) {
            keep_org = entries_[size_t(selected_)].org;
            keep_firm = entries_[size_t(selected_)].firm;
            keep_date = entries_[size_t(selected_)].date;
            remember = true;
        }
        cguest = QString(1, QChar(0xFFFF));  // no owner key: the list is stale
    }
    if (cguest == own) {
        enable();
        return;
    }
    entries_.clear();
    db::cursor& p = prices();
    {
        db::order_guard order(&p, s("lkey"));
        // The scan goes on as long as the callback returns true, so rows to be left out return
        // true as well.
        p.scan_key(owner_fields(), [&](db::cursor& row) {
            // on the rate-code editor a copied code shows its dates before it is saved
            if (host_ != host_kind::rate && row.is_added())
                return true;
            const QString org = row.text(s("orgc")), firm = row.text(s("firmc")), article = row.text(s("article"));
            const date d = row.day(s("pricedate"));
            // An entry has one record per article, and they collapse into one line here. The first
            // record met gives the entry its mode; a rate record found later still turns it into a
            // rate-code entry.
            const int at = find_entry(org, firm, d);
            if (at >= 0) {
                if (article == gp::rate_article(session())) {
                    entries_[size_t(at)].article = article;
                    entries_[size_t(at)].ratecode = row.text(s("ratecode"));
                }
                return true;
            }
            entries_.push_back({org, firm, d, row.text(s("guestpr")), row.text(s("ratecode")),
                                article == gp::rate_article(session()) ? article : stored("article", {}), true});
            return true;
        });
    }
    // This has to match the lkey order of the dates work table, since select_entry uses one index
    // for both.
    std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) {
        return std::tie(a.org, a.firm, a.date) < std::tie(b.org, b.firm, b.date);
    });
    cguest = own;
    selected_ = -1;
    int pick = entries_.empty() ? -1 : 0;
    if (remember)
        if (const int at = find_entry(keep_org, keep_firm, keep_date); at >= 0)
            pick = at;
    show_entries(pick);
}

void s_guest7::show_entries(int select)
{
    std::vector<std::vector<xbase::value>> rows;
    for (int i = 0; i < entries(); ++i) {
        const entry& e = entries_[size_t(i)];
        // The values go in by place and follow the work table's fields: citem, orderdate, org,
        // firm, guestpr, ratecode, article.
        rows.push_back({xbase::value(entry_text(i)), xbase::value(e.date), xbase::value(e.org), xbase::value(e.firm),
                        xbase::value(e.guestpr), xbase::value(e.ratecode), xbase::value(e.article)});
    }
    session().at(QString::fromLatin1(dates_alias)).refill(std::move(rows));
    // Clearing the list can report a changed current row; the flag keeps that from selecting an
    // entry while the list is half filled.
    showing_ = true;
    i_dates->clear();
    for (int i = 0; i < entries(); ++i)
        i_dates->addItem(entry_text(i));
    showing_ = false;
    select_entry(select);
}

// Makes entry i the current one for the whole page: house, date, dates row, pickers and grid. An
// index outside the list clears the selection and shows the start house with an empty date.
// by_code is false for the user's own choice, which then writes the entry's date into the box in
// any case.
void s_guest7::select_entry(int i, bool by_code)
{
    // The count goes down before it is tested. From 5, four selections by code see 4, 3, 2 and 1
    // and keep the picked date; the fifth sees 0 and writes the entry's own date.
    if (by_code)
        calendarcalled = std::max(0, calendarcalled - 1);
    const bool keep_date = by_code && editing() && calendarcalled > 0;
    db::cursor& dates = session().at(QString::fromLatin1(dates_alias));
    if (i >= 0 && i < entries()) {
        const entry& e = entries_[size_t(i)];
        selected_ = i;
        corg = e.org;
        cfirm = e.firm;
        dpricedate = e.date;
        fill_houses(e.org, e.firm);
        if (!keep_date)
            i_pricedate->set_value(xbase::value(e.date));
        dates.go_top();
        if (i > 0)
            dates.skip(i);
    } else {
        selected_ = -1;
        corg.clear();
        cfirm.clear();
        dpricedate = date();
        fill_houses(forms::house_pickers::start_org(), forms::house_pickers::start_firm());
        if (!keep_date)
            i_pricedate->set_value(xbase::value(date()));
        // One step past the last row leaves the work table without a current record, so the
        // pickers bound to it don't go on showing the entry selected before.
        dates.go_bottom();
        if (!dates.eof())
            dates.skip();
    }
    showing_ = true;
    i_dates->setCurrentRow(selected_);
    showing_ = false;
    // The refreshes come last, as they read what was set above: the pickers take the current dates
    // row, and the grid takes corg, cfirm and dpricedate.
    i_guestpr->refresh();
    i_ratecode->refresh();
    show_mode_group();
    i_grid1->refresh_grid();
    enable();
}

// An entry has either a mode or a rate code, so one group is shown and the other hidden. Label,
// box and description are found by their object names; a name that isn't there is passed over.
void s_guest7::show_mode_group()
{
    const bool rate = rate_entry();
    for (const char* n : {"guestpr", "i_guestpr", "d_guestpr"})
        if (QWidget* w = findChild<QWidget*>(s(n)))
            w->setVisible(!rate);
    for (const char* n : {"ratecode", "i_ratecode", "d_ratecode"})
        if (QWidget* w = findChild<QWidget*>(s(n)))
            w->setVisible(rate);
}

bool s_guest7::articles_with_prices(const QString& org, const QString& firm, const QString& article) const
{
    return gp::takes_guest_prices(session(), framework::house_key(org, firm), stored("article", article));
}

// Adds an entry for the picked house and date and selects it. Nothing happens outside an edit,
// with a disabled button, with a blank house or date, or if the entry exists already. An entry
// with article prices needs no record here: selecting it fills the grid, and inittable makes them.
bool s_guest7::new_date()
{
    const QString org = picked_org(), firm = picked_firm();
    const date d = picked_date();
    if (!may_edit() || static_cast<nelvcmdbutton*>(cmdNew)->disabled || org.trimmed().isEmpty() || firm.trimmed().isEmpty() ||
        d.empty() || find_entry(org, firm, d) >= 0)
        return false;
    bool rate = false;
    nelv& n = form().nelv1;
    // Declining the question makes this a rate-code entry. If the message text isn't found, the
    // question isn't put and the entry takes article prices.
    if (host_ == host_kind::guest && n.readlabel(s("FC"), s("msgbox91")))
        rate = !forms::messages::ask(n, s("msgbox91"), &form());
    const bool updates = form().updatesEnabled();
    form().setUpdatesEnabled(false);
    entry e{org, firm, d, stored("guestpr", i_guestpr->value().text()), stored("ratecode", {}), stored("article", {}), false};
    // inittable makes no record for a rate-code entry, so it is appended here. It has to be there
    // before show_entries, because fillgrid recognises such an entry by this record.
    if (rate) {
        db::cursor& p = prices();
        p.append();
        p.replace(s("org"), xbase::value(owner_house().org()));
        p.replace(s("firm"), xbase::value(owner_house().firm()));
        p.replace(s("guest"), xbase::value(owner()));
        p.replace(s("orgc"), xbase::value(org));
        p.replace(s("firmc"), xbase::value(firm));
        p.replace(s("article"), xbase::value(gp::rate_article(session())));
        p.replace(s("pricedate"), xbase::value(d));
        stamp_new(p);
        e.article = gp::rate_article(session());
        e.guestpr = stored("guestpr", {});
    }
    entries_.push_back(e);
    std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) {
        return std::tie(a.org, a.firm, a.date) < std::tie(b.org, b.firm, b.date);
    });
    // The sort may have moved the new entry, so its index is looked up again.
    show_entries(find_entry(org, firm, d));
    form().setUpdatesEnabled(updates);
    return true;
}

// Copies the records of the selected entry to the picked house and date, under the same conditions
// as new_date and with an entry selected. Articles that take no guest prices in the target house
// are left out, while a rate record is copied without that check.
bool s_guest7::copy_date()
{
    const QString org = picked_org(), firm = picked_firm();
    const date d = picked_date();
    if (!may_edit() || static_cast<nelvcmdbutton*>(cmdCpy)->disabled || selected_ < 0 || org.trimmed().isEmpty() ||
        firm.trimmed().isEmpty() || d.empty() ||
        find_entry(org, firm, d) >= 0)
        return false;
    const entry source = entries_[size_t(selected_)];
    db::cursor& p = prices();
    // The rows are collected first and appended after the scan. A copy into the same house falls
    // into the key range being scanned, so appending during the walk could make it meet its own
    // copies.
    std::vector<std::vector<std::pair<int, xbase::value>>> copies;
    QString ratecode;
    bool rate = false;
    {
        db::order_guard order(&p, s("lkey"));
        p.scan_key(entry_fields(source.org, source.firm), [&](db::cursor& from) {
            if (from.day(s("pricedate")) != source.date)
                return true;
            const QString article = from.text(s("article"));
            if (article == gp::rate_article(session())) {
                rate = true;
                ratecode = from.text(s("ratecode"));
            } else if (!articles_with_prices(org, firm, article)) {
                return true;
            }
            std::vector<std::pair<int, xbase::value>> row;
            // An auto-increment field is left out, so the copy doesn't take over its source's
            // number.
            for (int i = 0; i < from.field_count(); ++i)
                if (!from.def().field(i).autoinc)
                    row.emplace_back(i, from.get(i));
            copies.push_back(std::move(row));
            return true;
        });
    }
    for (const auto& row : copies) {
        p.append();
        for (const auto& [i, v] : row)
            p.replace(i, v);
        // These come after the copied fields and replace the source's house and date; the other
        // way round the copy would end up under the source's key.
        p.replace(s("orgc"), xbase::value(org));
        p.replace(s("firmc"), xbase::value(firm));
        p.replace(s("pricedate"), xbase::value(d));
        stamp_new(p);
    }
    entry e{org, firm, d, stored("guestpr", i_guestpr->value().text()), rate ? ratecode : stored("ratecode", {}),
            rate ? gp::rate_article(session()) : stored("article", {}), false};
    entries_.push_back(e);
    std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) {
        return std::tie(a.org, a.firm, a.date) < std::tie(b.org, b.firm, b.date);
    });
    show_entries(find_entry(org, firm, d));
    return true;
}

bool s_guest7::delete_date()
{
    if (!may_edit() || static_cast<nelvcmdbutton*>(cmdDel)->disabled || selected_ < 0)
        return false;
    const bool updates = form().updatesEnabled();
    form().setUpdatesEnabled(false);
    // A copy, since the element itself is erased below while its house and date are still in use.
    const entry gone = entries_[size_t(selected_)];
    db::cursor& p = prices();
    // The key range covers the house's records for all dates, so the date is compared row by row.
    db::mark_deleted_under(p, s("lkey"), entry_fields(gone.org, gone.firm),
                           [&](const db::cursor& row) { return row.day(s("pricedate")) == gone.date; });
    const int at = selected_;
    entries_.erase(entries_.begin() + at);
    // The entry that moves up into the gap is selected, or the new last one. With three entries,
    // deleting index 0 selects index 0 again, and deleting index 2 gives min(2, 1) = 1.
    show_entries(entries_.empty() ? -1 : std::min(at, entries() - 1));
    form().setUpdatesEnabled(updates);
    return true;
}

// Gives the selected entry another mode. The entry is changed first, because inittable and
// guestprupdate read the mode from it; missing records are made before the mode is written to
// them; and the grid is refilled last, as the mode can change both the list price and the result.
void s_guest7::set_mode(const QString& mode)
{
    if (selected_ < 0 || !may_edit())
        return;
    const QString m = stored("guestpr", mode.toUpper());
    if (m == entries_[size_t(selected_)].guestpr)
        return;
    entries_[size_t(selected_)].guestpr = m;
    i_grid1->inittable();
    i_grid1->guestprupdate();
    i_grid1->refresh_grid();
}

void s_guest7::set_ratecode(const QString& code)
{
    if (selected_ < 0 || !may_edit())
        return;
    entry& e = entries_[size_t(selected_)];
    e.ratecode = stored("ratecode", code);
    db::cursor& p = prices();
    db::order_guard order(&p, s("lkey"));
    // Only an entry with a rate record takes the code into the price table, and an equal code
    // isn't written again. An entry with article prices has no such record, so just the entry in
    // memory changes.
    if (p.seek_fields(with_row(entry_fields(e.org, e.firm), gp::rate_article(session()), e.date), db::seek_mode::exact) &&
        p.text(s("ratecode")) != e.ratecode)
        p.replace(s("ratecode"), xbase::value(e.ratecode));
}

void s_guest7::set_sdays(const QString& letters)
{
    db::cursor* c = session().find(s("c_code1"));
    if (host_ == host_kind::guest || !c || c->eof() || !editing())
        return;
    // Only the part for these letters is replaced in the control text. Comparing the whole text
    // first keeps an unchanged record from being marked as changed.
    const QString now = engines::common::code_control::with(c->text(s("control")), 101, 106, letters);
    if (now != c->text(s("control")))
        c->replace(s("control"), xbase::value(now));
}

// Shows the period that a date selection means, counted from today. The code has to be found
// first, since the period is read from its control text. If that gives no period, the two boxes
// keep their former dates.
void s_guest7::choose_datesel(const QString& code)
{
    nelv& n = form().nelv1;
    if (!d_summary1 || code.trimmed().isEmpty() || !n.code(s("datesel"), xbase::value(code)))
        return;
    if (d_datesel)
        d_datesel->setText(n.code_descript(s("datesel"), xbase::value(code)).trimmed());
    if (const auto period = gp::datesel(n.control(), os::clock::today())) {
        d_summary1->set_value(xbase::value(period->first));
        d_summary2->set_value(xbase::value(period->second));
    }
}

bool s_guest7::may_edit() const
{
    if (!editing())
        return false;
    // a guest's edit lock closes its prices too
    const auto* g = host_ == host_kind::guest ? dynamic_cast<const s_guest*>(&form()) : nullptr;
    // A host that isn't the guest form has no edit lock to ask, so being in an edit is enough
    // there.
    return !g || !g->edit_locked();
}

// Sets boxes and buttons by the edit state and the picked house and date. It runs after
// selections, picks and refreshes of the bar, and refills the grid only at the moment an edit
// begins.
void s_guest7::enable()
{
    const bool edit = may_edit();
    if (edit != was_editing_) {
        // an edit starts with the stored rows as read: the grid makes the entry's rows again
        was_editing_ = edit;
        if (edit && selected_ >= 0)
            i_grid1->refresh_grid();
    }
    // A house and date already in the list can't be added again. Picking those of an existing
    // entry disables the new and copy buttons, and changing to a date not yet listed enables them;
    // deleting doesn't depend on it.
    const bool free = find_entry(picked_org(), picked_firm(), picked_date()) < 0;
    for (QWidget* w : std::initializer_list<QWidget*>{i_pricedate, i_sdays, i_guestpr, i_ratecode})
        if (w)
            w->setEnabled(edit);
    // a button the text table disables for the user's level stays disabled
    const auto allowed = [](QPushButton* b) { return !static_cast<nelvcmdbutton*>(b)->disabled; };
    cmdNew->setEnabled(edit && !picked_date().empty() && free && allowed(cmdNew));
    cmdCpy->setEnabled(edit && !entries_.empty() && free && !picked_date().empty() && allowed(cmdCpy));
    cmdDel->setEnabled(edit && !entries_.empty() && allowed(cmdDel));
}

// The grid is started first, because refreshing the page selects an entry and fills the grid.
void s_guest7::start_page()
{
    i_grid1->start();
    refresh_page();
}

void s_guest7::refresh_page()
{
    show_heading();
    // Outside an edit build_list selects an entry again and so fills the grid, even when the owner
    // is the same. The test below therefore also asks for an edit, which avoids a second fill.
    const QString before = cguest;
    build_list();
    // a list kept while editing still shows the entry's rows as they now stand
    if (cguest == before && editing())
        i_grid1->refresh_grid();
}

// Hands the added, not yet saved price rows of one owner to another within the same house. Rows
// that are already saved stay with the old owner.
void move_price_rows(db::cursor& prices, const QString& org, const QString& firm, const QString& from, const QString& to)
{
    // The guest is part of the key being scanned, so changing it during the scan would move rows
    // about in the order and could make the walk miss some. The record numbers are noted first and
    // the rows changed afterwards.
    std::vector<long long> rows;
    db::order_guard order(&prices, QStringLiteral("lkey"));
    prices.scan_key({org, firm, from}, [&](db::cursor& row) {
        if (row.is_added())
            rows.push_back(row.recno());
        return true;
    });
    for (long long r : rows)
        if (prices.go_record(r))
            prices.replace(QStringLiteral("guest"), xbase::value(prices.padded(QStringLiteral("guest"), to)));
}

}  // namespace guests
