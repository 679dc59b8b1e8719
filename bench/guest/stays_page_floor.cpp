/*
 * Fills and paints two plain Qt tables for one guest, the past stays and the active reservations
 * and inquiries, straight from SQLite. The constructor attaches the two further files and prepares
 * the statements once, and refresh() then reuses them for whichever guest it is given. A refresh
 * brings the cached code texts up to date, builds the rows of both lists as finished strings,
 * hands them to the models and paints the views. view_rows() reads a table back as text through
 * its model, so that what is shown can be compared.
 */
#include "stays_page_floor.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QDate>
#include <QHeaderView>
#include <QTableView>

namespace bench::guests {

namespace {

// Leading blanks stay, since in a role code such as "  Y" the position of the letter carries the
// meaning.
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

// The rows of a page as a plain table view shows them: each cell a text.
class text_model : public QAbstractTableModel {
public:
    explicit text_model(QStringList headers) : headers_(std::move(headers)) {}
    void fill(std::vector<std::vector<QString>> rows)
    {
        // The reset brackets the swap of the rows, so an attached view drops its old indexes and
        // asks for the row count anew.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headers_.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // The lookup is unchecked: a row must bring at least as many cells as there are headers,
        // at most 15 for the history and 5 for the active list.
        return role == Qt::DisplayRole ? QVariant(rows_[size_t(i.row())][size_t(i.column())]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(headers_.value(section)) : QVariant(section + 1);
    }

private:
    QStringList headers_;
    std::vector<std::vector<QString>> rows_;
};

// A row of the active list before it is sorted: its day (a Julian day, 0 none) and what
// it is sorted and merged by beside its cells.
struct active_line {
    long long day = 0;
    QString house_reg;
    bool reservation = false;
    std::vector<QString> cells;
};

}  // namespace

// The first line holds the headers and the rows follow in model order, cells joined by "|". A view
// without a model gives an empty answer.
answer view_rows(const QAbstractItemView& view)
{
    answer a;
    const QAbstractItemModel* m = view.model();
    if (!m)
        return a;
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    a.line(cells.join(u'|').toUtf8());
    for (int r = 0; r < m->rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c), Qt::DisplayRole).toString();
        a.line(cells.join(u'|').toUtf8());
    }
    return a;
}

struct stays_page_floor::impl {
    stays_look look;
    raw_db db;
    sqlite3_stmt* stays = nullptr;
    sqlite3_stmt* active = nullptr;
    sqlite3_stmt* codes = nullptr;
    sqlite3_stmt* fix_version = nullptr;
    // the codes' texts by list and code (both right-trimmed), read at this data version
    std::map<std::pair<QString, QString>, QString> texts;
    long long texts_version = -1;
    // Declared before the views, so the views are destroyed first and never outlive their models.
    text_model history_model, active_model;
    QTableView history_view, active_view;
    QString blank_date;

    impl(const QString& shared, const QString& var, const QString& fix, const stays_look& l)
        : look(l), db(shared), history_model(l.history_headers), active_model(l.active_headers)
    {
        // Both files must be attached before the statements are prepared, because their SQL names
        // tables in hqvar and hqfix.
        db.attach("hqvar", var);
        db.attach("hqfix", fix);
        // The house's deletion test stands in the join, not in WHERE, so a stay whose house has no
        // live row is kept and shows the house's codes in place of its name.
        stays = db.prepare(
            "SELECT st.stayyear, st.staymonth, st.staytype, st.reg, st.arrival, st.departure, st.number, st.total, st.regcode, "
            "st.bvalue, st.boardtype, st.infoh, COALESCE(h.descript, st.orgc || st.firmc), st.ruser05h, st.room "
            "FROM s_guest_st st LEFT JOIN hqvar.s_firm h ON h._del = 0 AND h.org = st.orgc AND h.firm = st.firmc "
            "WHERE st._del = 0 AND st.org = ?1 AND st.firm = ?2 AND st.guest = ?3 "
            "ORDER BY st.orgc, st.firmc, st.ident, st.position, st.type, st._recno");
        // the houses of the guest file, in each the reservations by role, then the inquiries
        QByteArray sql;
        // The part number, 0 to 2 for the roles and 3 for inquiries, sorts the rows within a house
        // and later tells active_rows() which kind a row is. A guest with two roles in one
        // reservation gets two rows here, as UNION ALL drops none.
        int part = 0;
        for (const char* role : {"guest_g", "guest_r", "guest_i"})
            sql += "SELECT h.org, h.firm, h.descript, " + QByteArray::number(part++)
                   + ", r._recno, r.arrival, r.reg, r.regcode, r.guest_r, r.guest_g, r.guest_i "
                     "FROM hqvar.s_firm h JOIN hqvar.s_reser r ON r._del = 0 AND r.org = h.org AND r.firm = h.firm AND r."
                   + QByteArray(role) + " = ?3 WHERE h._del = 0 AND h.orgc = ?1 AND h.firmc = ?2 UNION ALL ";
        // The inquiry branch must match the others column by column: catcode takes the place of
        // regcode, and empty strings stand for the three guests. The closing ORDER BY applies to
        // the whole union and keeps the rows of a house together.
        sql += "SELECT h.org, h.firm, h.descript, 3, q._recno, q.inquiry, q.reg, q.catcode, '', '', '' FROM hqvar.s_firm h "
               "JOIN hqvar.s_inquiry q ON q._del = 0 AND q.org = h.org AND q.firm = h.firm AND q.guest = ?3 "
               "WHERE h._del = 0 AND h.orgc = ?1 AND h.firmc = ?2 ORDER BY 1, 2, 4, 5";
        active = db.prepare(sql);
        // the shared lists (blank pool and form): the first live code of a list and code,
        // its text in the language
        codes = db.prepare(
            "SELECT c.field, c.code, d.descript FROM hqfix.c_code c LEFT JOIN hqfix.c_code_d d ON d._del = 0 "
            "AND d.pool = c.pool AND d.form = c.form AND d.field = c.field AND d.code = c.code AND d.language = ?1 "
            "WHERE c._del = 0 AND c.pool = '      ' AND c.form = '          ' AND c.\"delete\" <> 'Y' "
            "AND c.field IN ('regcode   ', 'catcode   ', 'boardtype ', 'staytype  ') ORDER BY c._recno, d._recno");
        // SQLite changes this number when another connection commits to the file, so an unchanged
        // value spares reading the codes again.
        fix_version = db.prepare("PRAGMA hqfix.data_version");
        // A format of dd.MM.yyyy gives "  .  .    ": the separators stay and the letters become
        // blanks.
        for (const QChar ch : look.date_format)
            blank_date += ch.isLetter() ? u' ' : ch;
        for (QTableView* v : {&history_view, &active_view}) {
            v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            v->resize(880, 250);
        }
        history_view.setModel(&history_model);
        active_view.setModel(&active_model);
    }

    // The codes' texts read anew when the configuration changed since they were read.
    void keep_texts()
    {
        long long version = 0;
        each_row(fix_version, [&](sqlite3_stmt* st) { version = integer(st, 0); });
        if (version == texts_version)
            return;
        texts.clear();
        each_row(bind_all(codes, look.language), [&](sqlite3_stmt* st) {
            const auto key = std::make_pair(rtrim(text(st, 0)), rtrim(text(st, 1)));
            // The first row of a key wins, which rests on the query's record order. A code without
            // a text is stored with an empty one, so a later duplicate cannot supply it.
            if (!texts.count(key))
                texts.emplace(key, sqlite3_column_type(st, 2) == SQLITE_NULL ? QString() : text(st, 2).trimmed());
        });
        texts_version = version;
    }

    QString code_text(const char* list, const QString& code) const
    {
        const auto it = texts.find({QString::fromLatin1(list), rtrim(code)});
        return it == texts.end() ? QString() : it->second;
    }
    // A blank type gives an empty cell, and a code without a text shows itself, trimmed.
    QString role_text(const QString& staytype) const
    {
        if (staytype.trimmed().isEmpty())
            return {};
        const QString t = code_text("staytype", staytype);
        return t.isEmpty() ? staytype.trimmed() : t;
    }
    QString date_text(long long day) const
    {
        return day == 0 ? blank_date : QDate::fromJulianDay(day).toString(look.date_format);
    }
    // Rounded to whole units (a half away from zero), grouped in thousands, blank when zero.
    QString value_text(long long hundredths) const
    {
        // Worked on the absolute value so both signs round alike: 49 gives 0 and a blank cell, 50
        // gives 1, -150 gives -2.
        const long long whole = (hundredths < 0 ? -1 : 1) * ((std::llabs(hundredths) + 50) / 100);
        if (whole == 0)
            return {};
        const QString digits = QString::number(std::llabs(whole));
        // More than ten digits show as ten asterisks, without sign or separators.
        if (digits.size() > 10)
            return QString(10, u'*');
        QString out;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A separator goes in where the digits left are a multiple of three: 12346 gets one
            // before index 2, with three digits left. The test on i keeps it from leading the
            // number.
            if (i > 0 && (digits.size() - i) % 3 == 0)
                out += look.separator;
            out += digits[i];
        }
        return whole < 0 ? u'-' + out : out;
    }

    std::vector<std::vector<QString>> history_rows(const shown_guest& g) const
    {
        std::vector<std::vector<QString>> rows;
        each_row(bind_all(stays, g.org, g.firm, g.guest), [&](sqlite3_stmt* st) {
            const QString reg = text(st, 3), infoh = text(st, 11);
            // With a registration number, the type is the text of its regcode, else of the same
            // code among the catcodes. Without one, it is the guest code and the first line of
            // infoh: "AB" and "Wine\r\nRed" give "AB-Wine".
            const QString type = !reg.trimmed().isEmpty()
                                     ? [&] {
                                           const QString t = code_text("regcode", text(st, 8));
                                           return t.isEmpty() ? code_text("catcode", text(st, 8)) : t;
                                       }()
                                     : g.guestcode.trimmed() + u'-' + infoh.section(u'\n', 0, 0).remove(u'\r');
            rows.push_back({rtrim(text(st, 0)), rtrim(text(st, 1)), role_text(text(st, 2)), rtrim(reg), date_text(integer(st, 4)),
                            date_text(integer(st, 5)), QString::number(integer(st, 6)), QString::number(integer(st, 7)),
                            rtrim(type), value_text(integer(st, 9)), code_text("boardtype", text(st, 10)),
                            infoh.trimmed().isEmpty() ? QString() : QStringLiteral("MEMO"), rtrim(text(st, 12)),
                            rtrim(text(st, 13)), rtrim(text(st, 14))});
        });
        return rows;
    }

    std::vector<std::vector<QString>> active_rows(const shown_guest& g) const
    {
        std::vector<active_line> lines;
        // This mark empties the active list alone; history_rows() does not look at it.
        if (rtrim(g.user10) != QStringLiteral("*nohistory")) {
            const QString guest = QString::fromUtf8(g.guest).trimmed();
            QString house;
            size_t first = 0;   // the first line of the house
            each_row(bind_all(active, g.org, g.firm, g.guest), [&](sqlite3_stmt* st) {
                const QString org = text(st, 0), firm = text(st, 1);
                // Relies on the query delivering a house's rows in one run, so the search for an
                // equal reservation can start at `first`.
                if (org + firm != house) {
                    house = org + firm;
                    first = lines.size();
                }
                const bool reservation = integer(st, 3) < 3;
                const QString reg = text(st, 6);
                // One place each for guest_r, guest_g and guest_i, in that order: a guest who is
                // the first and the third gives "Y Y". An inquiry leaves all three blank and so
                // shows no role.
                QString roles(3, u' ');
                for (int i = 0; i < 3; ++i)
                    if (reservation && text(st, 8 + i).trimmed() == guest)
                        roles[i] = u'Y';
                if (reservation) {
                    // A reservation already listed for this house under the same number is not
                    // added again; its line takes the roles of the later row and keeps its other
                    // cells.
                    const auto same = std::find_if(lines.begin() + qsizetype(first), lines.end(), [&](const active_line& l) {
                        return l.reservation && l.house_reg == house + reg;
                    });
                    if (same != lines.end()) {
                        same->cells[1] = role_text(roles);
                        return;
                    }
                }
                active_line l;
                // A reservation's arrival counts seconds and is divided down to a day, 172800
                // giving 2, while an inquiry's date already is a day.
                l.day = reservation ? integer(st, 5) / 86400 : integer(st, 5);
                l.house_reg = house + reg;
                l.reservation = reservation;
                l.cells = {date_text(l.day), role_text(roles), rtrim(reg),
                           code_text(reservation ? "regcode" : "catcode", text(st, 7)), rtrim(text(st, 2))};
                lines.push_back(std::move(l));
            });
        }
        // Latest day first, so lines without a day sink to the end. On a tie of day and number the
        // stable sort keeps the query's order, a reservation before an inquiry.
        std::stable_sort(lines.begin(), lines.end(), [](const active_line& a, const active_line& b) {
            return a.day != b.day ? a.day > b.day : a.house_reg < b.house_reg;
        });
        std::vector<std::vector<QString>> rows;
        for (active_line& l : lines)
            rows.push_back(std::move(l.cells));
        return rows;
    }
};

stays_page_floor::stays_page_floor(const QString& shared, const QString& var, const QString& fix, const stays_look& look)
    : d_(std::make_unique<impl>(shared, var, fix, look))
{
}

// Defined here because the unique_ptr needs the complete impl to delete it.
stays_page_floor::~stays_page_floor() = default;

void stays_page_floor::refresh(const shown_guest& g)
{
    impl& d = *d_;
    std::vector<std::vector<QString>> history, active;
    // A blank guest number reads nothing, and both tables are then filled with no rows, which
    // clears the guest shown before.
    if (!g.guest.trimmed().isEmpty()) {
        d.db.in_read_transaction([&] {
            // Must run before the two row builders, which look their texts up in the map it fills.
            d.keep_texts();
            history = d.history_rows(g);
            active = d.active_rows(g);
        });
    }
    d.history_model.fill(std::move(history));
    d.active_model.fill(std::move(active));
    for (QTableView* v : {&d.history_view, &d.active_view}) {
        v->show();
        // show() alone leaves painting to the event loop; grab() renders the viewport at once, so
        // the painting is done when refresh() returns.
        v->viewport()->grab();
    }
}

// Both views belong to the floor, so the references hold only as long as it lives.
QAbstractItemView& stays_page_floor::history() const { return d_->history_view; }
QAbstractItemView& stays_page_floor::active() const { return d_->active_view; }

}  // namespace bench::guests
