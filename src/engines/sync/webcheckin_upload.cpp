/*
 * Selects reservations or guests by configured conditions, writes them as XML and posts each
 * document to the connection's server. The jobs run in list order up to the first failure. For
 * reservations a joined read finds the matches, further reads by ident add paths, rooms, bills and
 * lines, then the document is written and the room bookings may be marked fixed. Rows are copies
 * that find their fields through the column map of their read, so that map has to live until the
 * document is finished. An empty document means nothing is sent.
 */
#include "engines/sync/webcheckin_upload.h"

#include <map>
#include <set>
#include <vector>

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamWriter>

#include "engines/common/house_row.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/net/endpoint_map.h"
#include "platform/net/http_client.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"

namespace engines::sync {

namespace {

using xbase::s;

// The columns of the tables a condition reads, one SELECT's worth: "table.field" and the bare
// field (the first table that has it) to the column's position.
class column_map {
public:
    // `tables`: (table name, alias in the SQL); `wanted`: the lower-case "table.field" names
    // read (every field when empty).
    column_map(db::session& ses, const std::vector<std::pair<QString, QString>>& tables, const std::set<QString>& wanted = {})
    {
        // Table order decides what a bare field name means: try_emplace keeps the first entry, so
        // with s_reser before s_reser_p a bare arrival is the reservation's. The qualified names
        // reach both columns.
        for (const auto& [table, alias] : tables) {
            const db::table_def* t = ses.inst().tables().find(table);
            auto& own = by_table_[table];
            const int base = int(columns_.size());
            for (int i = 0; t && i < t->field_count(); ++i) {
                const QString f = t->field(i).name.toLower();
                if (!wanted.empty() && !wanted.count(table + u'.' + f))
                    continue;
                const int at = int(columns_.size());
                columns_ << alias + u'.' + t->field(i).name;
                own[f] = at;
                index_.try_emplace(table + u'.' + f, at);
                index_.try_emplace(f, at);
            }
            // The columns of one table stand side by side in the list, so a start and a count
            // describe them: a table adding 12 columns after 5 others gets {5, 12}.
            span_[table] = {base, int(columns_.size()) - base};
        }
    }
    QString select() const { return columns_.join(u", "); }
    int of(const QString& name) const
    {
        // Upper and lower case are alike here. -1 tells the resolver that the name is no column,
        // which is no error.
        const auto it = index_.find(name.toLower());
        return it == index_.end() ? -1 : it->second;
    }
    // Here at() throws for a table or field that was not read, and the field is not lowered: a
    // name used by the writers must stand in lower case in the list of fields for its map.
    int of(const QString& table, const char* field) const { return by_table_.at(table).at(s(field)); }
    // Where a table's columns begin in the SELECT, and how many.
    std::pair<int, int> span(const QString& table) const { return span_.at(table); }

private:
    std::map<QString, std::pair<int, int>> span_;
    QStringList columns_;
    std::map<QString, int> index_;
    std::map<QString, std::map<QString, int>> by_table_;
};

// The fields a document writes, by table.
std::set<QString> document_fields(const char* table, std::initializer_list<const char*> fields)
{
    std::set<QString> out;
    for (const char* f : fields)
        out.insert(QString::fromLatin1(table) + u'.' + QString::fromLatin1(f));
    return out;
}

const std::set<QString>& head_fields()
{
    // Each field write_reservation takes from the head belongs here; one neither listed nor named
    // by a condition makes the lookup throw while the document is written.
    static const std::set<QString> f = document_fields(
        "s_reser", {"org", "firm", "ident", "reg", "match1", "match2", "arrival", "departure", "number", "pinadi", "guest_r", "email"});
    return f;
}
const std::set<QString>& guest_fields()
{
    // The same list serves the customer of a reservation and the guest document, both written by
    // write_guest. org and firm are written only for the latter.
    static const std::set<QString> f =
        document_fields("s_guest", {"org",   "firm",    "guest",   "salutation", "email", "lastname", "firstname",
                                    "name1", "name2",   "name3",   "street",     "zip",   "city",     "state",
                                    "nation1", "nation2", "country", "phone",      "phone2", "language", "birth"});
    return f;
}

// The names a condition may read: every word of its text as a table's field (qualified or
// bare), an over-approximation that leaves no field the condition needs out of the read.
void referenced(const QString& condition, db::session& ses, const std::vector<const char*>& tables, std::set<QString>& out)
{
    // Words inside quoted strings and function names match as well; they drop out below unless a
    // table has a field of that name.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?"));
    for (auto it = word.globalMatch(condition); it.hasNext();) {
        const QString w = it.next().captured(0).toLower();
        const qsizetype dot = w.indexOf(u'.');
        for (const char* table : tables) {
            const db::table_def* t = ses.inst().tables().find(QString::fromLatin1(table));
            // s_guest.city is taken for s_guest alone. A bare arrival is added for each listed
            // table that has the field, since which one the condition gets is settled by the table
            // order of the column_map.
            const QString field = dot < 0 ? w : w.mid(dot + 1);
            if (t && t->field_index(field) >= 0 && (dot < 0 || w.left(dot) == QLatin1String(table)))
                out.insert(QString::fromLatin1(table) + u'.' + field);
        }
    }
}

// A configured condition over the current row of a column_map's SELECT, in the evaluator's
// sandbox. An empty text or one that does not compile or run holds for no row.
class row_condition {
public:
    // The resolver holds this and a reference to cols, so the object must not be moved and the map
    // has to outlive it.
    row_condition(const QString& text, const column_map& cols, const xbase::settings& set) : eval_(set)
    {
        eval_.set_clock([] { return os::clock::now(); });
        eval_.add_resolver([this, &cols](const expr::name_ref& n) -> expr::binding_ptr {
            const int at = cols.of(n.parts.join(u'.'));
            if (at < 0)
                return nullptr;
            // The binding looks at current_ when it is read, not when it is made, so one compiled
            // program serves row after row. Outside met it gives an empty value.
            return expr::make_binding([this, at] { return current_ ? current_->value(at) : xbase::value(); });
        });
        if (text.trimmed().isEmpty())
            return;
        try {
            program_ = std::make_unique<expr::program>(expr::program::compile_expression(text.trimmed()));
        } catch (const std::exception&) {
            program_.reset();
        }
    }
    bool met(const db::session::cells& row)
    {
        if (!program_)
            return false;
        // The row belongs to the read callback, so the pointer is set for this run alone and
        // cleared on both ways out.
        current_ = &row;
        try {
            const xbase::value v = program_->run(eval_);
            current_ = nullptr;
            // A result that is not logical, such as a number or a text, counts as not met.
            return v.is_logical() && v.logical();
        } catch (const std::exception&) {
            current_ = nullptr;
            return false;
        }
    }

private:
    expr::context eval_;
    std::unique_ptr<expr::program> program_;
    const db::session::cells* current_ = nullptr;
};

// --- the texts of the documents ---------------------------------------------------------

QString date_time(const xbase::value& v)
{
    // The T form is built for both kinds: a plain date 2024-05-01 gives 2024-05-01T00:00:00. An
    // empty date and a value of another type give an empty text.
    if (v.is_datetime() && !v.as_datetime().empty())
        return v.as_datetime().to_qdatetime().toString(s("yyyy-MM-ddThh:mm:ss"));
    if (v.is_date() && !v.as_date().empty())
        return v.as_date().to_qdate().toString(s("yyyy-MM-dd")) + s("T00:00:00");
    return {};
}
QString date_only(const xbase::value& v) { return date_time(v).left(10); }
// The width of 20 only makes room; trimming takes the padding off, so 12.5 becomes 12.50.
QString amount(const xbase::decimal& d) { return xbase::str(d, 20, 2).trimmed(); }
QString rate(const xbase::decimal& d) { return xbase::str(d, 5, 2).trimmed(); }
QString whole(const xbase::decimal& d) { return QString::number(d.round(0).to_int()); }
// Keeps trailing blanks, so keys such as org and firm go out as they are stored. A value that is
// not text becomes empty.
QString stored(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
QString trimmed(const xbase::value& v) { return xbase::rtrim(stored(v)); }
xbase::decimal number(const xbase::value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }

// A row's values by field name.
struct values {
    // Points at the map rather than copying it, so the map must outlive the row; the data itself
    // is copied.
    const column_map* cols;
    QString table;
    int base = 0;  // the table's first column in the SELECT
    std::vector<xbase::value> v;
    // The lookup gives the position in the whole SELECT: with base 12 a field at position 14 is
    // v[2].
    const xbase::value& operator[](const char* field) const { return v[size_t(cols->of(table, field) - base)]; }
};

// The table's columns of the current row.
values copy_of(const column_map& cols, const QString& table, const db::session::cells& c)
{
    const auto [base, count] = cols.span(table);
    values out{&cols, table, base, {}};
    out.v.reserve(size_t(count));
    for (int i = base; i < base + count; ++i)
        out.v.push_back(c.value(i));
    return out;
}

// A list element: its count, then an element per item.
template <typename T, typename F>
void write_list(QXmlStreamWriter& w, const char* name, const std::vector<T>& items, F write_item)
{
    // An empty list still gets its element, with count 0.
    w.writeStartElement(s(name));
    w.writeAttribute(s("count"), QString::number(items.size()));
    for (const T& item : items)
        write_item(w, item);
    w.writeEndElement();
}

// The connection's house and the house of its guest file.
struct upload_house {
    QString org, firm, orgc, firmc;
};
upload_house house_of(run_context& run)
{
    db::cursor& conn = run.connection();
    upload_house h{conn.text(s("org")), conn.text(s("firm")), {}, {}};
    const framework::house_key house(h.org, h.firm);
    // The guest file may belong to another house: orgc and firmc are the keys for s_guest, org and
    // firm those for the reservations.
    h.orgc = engines::common::house_row::text(run.session(), house, "orgc");
    h.firmc = engines::common::house_row::text(run.session(), house, "firmc");
    return h;
}

// A document of one list; its count is the list's.
template <typename T, typename F>
void write_document(webcheckin_document& doc, const char* name, const std::vector<T>& items, F write_item)
{
    // The writer appends to doc.xml itself. Callers return before this step when no row was
    // chosen, because even an empty list would leave a text here and the upload would send it.
    QXmlStreamWriter w(&doc.xml);
    w.writeStartDocument();
    write_list(w, name, items, write_item);
    w.writeEndDocument();
    doc.count = int(items.size());
}

// The customer's children in the order the service reads them (the key fields first in the
// guest document); generic: no personal data, the reservation's e-mail.
void write_guest(QXmlStreamWriter& w, const values& g, bool generic, const QString& reservation_email, bool keys)
{
    w.writeStartElement(s("s_guest"));
    if (keys) {
        w.writeTextElement(s("org"), stored(g["org"]));
        w.writeTextElement(s("firm"), stored(g["firm"]));
    }
    // Both names and no name3 make a person, class I, and only lastname and firstname are filled.
    // With a name3, or one of the two names blank, it is class G and name1 to name3 are filled
    // instead.
    const bool person = !trimmed(g["lastname"]).isEmpty() && !trimmed(g["firstname"]).isEmpty() && trimmed(g["name3"]).isEmpty();
    // A generic customer keeps the elements but with empty texts, so the structure stays the same.
    const auto field = [&](const char* name, const QString& text) { w.writeTextElement(s(name), generic ? QString() : text); };
    field("guest", stored(g["guest"]));
    field("salutation", trimmed(g["salutation"]));
    // Bypasses the blanking: for a generic customer the reservation's address is the one filled
    // field besides the class.
    w.writeTextElement(s("email"), generic ? xbase::rtrim(reservation_email) : trimmed(g["email"]));
    w.writeTextElement(s("guestclass"), generic || person ? s("I") : s("G"));
    for (const char* n : {"lastname", "firstname"})
        field(n, person ? trimmed(g[n]) : QString());
    for (const char* n : {"name1", "name2", "name3"})
        field(n, person ? QString() : trimmed(g[n]));
    for (const char* n : {"street", "zip", "city", "state", "nation1", "nation2", "country", "phone", "phone2", "language"})
        field(n, trimmed(g[n]));
    field("birth", date_only(g["birth"]));
    w.writeEndElement();
}

// The idents of `wanted` in chunks of bound values, for reads by a list of reservations.
template <typename F>
void in_chunks(const std::vector<QString>& idents, F read)
{
    // One statement binds at most 400 idents and whatever the reader adds: 900 idents are read as
    // 400, 400 and 100. With no idents, read is not called.
    constexpr size_t chunk = 400;
    for (size_t at = 0; at < idents.size(); at += chunk) {
        const size_t n = std::min(chunk, idents.size() - at);
        QStringList marks;
        std::vector<xbase::value> params;
        for (size_t i = 0; i < n; ++i) {
            marks << s("?");
            params.emplace_back(idents[at + i]);
        }
        read(s("(") + marks.join(u',') + u')', params);
    }
}

// Filled by position in read_children, so the member order must match the initializer there; rtype
// and room_beds come from the room, the rest from the booking.
struct room_booking {
    QString room, rtypeused, info, sex, rtype;
    xbase::decimal beds, bfill, room_beds;
    bool fix = false;
};
struct stay_path {
    values row;
    std::vector<room_booking> rooms;
};
struct bill {
    values head;
    std::vector<values> lines;
};
// The flags are the outcome of the three configured conditions on the row by which the reservation
// was chosen; balance is summed up from the journal lines.
struct selected {
    values head, customer;
    bool agent = false, rooms = false, generic = false;
    std::vector<stay_path> paths;
    std::vector<bill> bills;
    xbase::decimal balance;
};

// Paths, room bookings, bills and lines of the selected reservations, each read by the list
// of their identities.
struct child_columns {
    // A map for each of the three tables, because each is read by its own statement. A field the
    // writers use must be in the list of its table.
    column_map path_cols, head_cols, line_cols;
    explicit child_columns(db::session& ses)
        : path_cols(ses, {{QStringLiteral("s_reser_p"), QStringLiteral("p")}},
                    document_fields("s_reser_p", {"ident", "position", "checkio", "arrival", "departure", "children1", "children2",
                                                  "children3", "children4", "children8", "children9", "boardtype"})),
          head_cols(ses, {{QStringLiteral("s_jhead"), QStringLiteral("h")}},
                    document_fields("s_jhead", {"ident", "jnumber", "jposno", "jinvno", "jinv_date", "currency", "amount",
                                                "jptype1", "jptype2", "jptype3", "jptype4", "jpamount1", "jpamount2", "jpamount3",
                                                "jpamount4", "jtax1", "jtax2", "jtax3", "jtax4", "jgross1", "jgross2", "jgross3",
                                                "jgross4", "jtext"})),
          line_cols(ses, {{QStringLiteral("s_journal"), QStringLiteral("j")}},
                    document_fields("s_journal", {"ident", "jnumber", "jtype", "jben_date", "article", "artd1", "jquantity",
                                                  "pricea", "currency", "jdiscount", "amount", "jtax", "vat", "account_j",
                                                  "eamount", "eround"}))
    {
    }
};

void read_children(db::session& ses, const QString& org, const QString& firm, std::vector<selected>& out,
                   const std::map<QString, size_t>& at, const child_columns& cc)
{
    const column_map &path_cols = cc.path_cols, &head_cols = cc.head_cols, &line_cols = cc.line_cols;
    std::vector<QString> idents;
    for (const auto& [ident, i] : at)
        idents.push_back(ident);
    const std::vector<xbase::value> house{xbase::value(org), xbase::value(firm)};
    const auto with = [&](std::vector<xbase::value> p) {
        p.insert(p.begin(), house.begin(), house.end());
        return p;
    };
    const QString prepaid = xbase::rtrim(engines::common::house_row::text(ses, framework::house_key(org, firm), "account_p")),
                  credit = xbase::rtrim(engines::common::house_row::text(ses, framework::house_key(org, firm), "account_c"));
    // The pointers lead into out, which does not grow while the children are read.
    const auto find = [&](const QString& ident) -> selected* {
        const auto it = at.find(ident);
        return it == at.end() ? nullptr : &out[it->second];
    };
    // Paths are read before their room bookings and bill heads before their lines, because each
    // later read attaches to what the earlier one stored.
    in_chunks(idents, [&](const QString& list, const std::vector<xbase::value>& p) {
        ses.read_cells(s("SELECT ") + path_cols.select() + s(" FROM s_reser_p p WHERE p.org = ? AND p.firm = ? AND p.ident IN ") +
                           list + s(" ORDER BY p.ident, p.position"),
                       with(p), [&](const db::session::cells& c) {
                           if (selected* r = find(c.text(path_cols.of(s("s_reser_p"), "ident"))))
                               r->paths.push_back({copy_of(path_cols, s("s_reser_p"), c), {}});
                           return true;
                       });
        // The outer join keeps a booking whose room has no s_room row; bed and rtype are then
        // empty.
        ses.read_cells(s("SELECT b.ident, b.position, b.room, b.rtypeused, b.beds, b.bfill, b.sex, b.info, b.fix, m.bed, m.rtype "
                         "FROM s_reser_hq b LEFT JOIN s_room m ON m.org = b.org AND m.firm = b.firm AND m.room = b.room "
                         "WHERE b.org = ? AND b.firm = ? AND b.ident IN ") +
                           list + s(" ORDER BY b.ident, b.position, b.room"),
                       with(p), [&](const db::session::cells& c) {
                           selected* r = find(c.text(0));
                           if (!r)
                               return true;
                           // Bookings and paths meet by position; a booking for a position without
                           // a path is dropped.
                           for (stay_path& sp : r->paths)
                               if (number(sp.row["position"]) == c.number(1))
                                   sp.rooms.push_back({c.text(2), c.text(3), c.text(7), c.text(6), c.text(10), c.number(4),
                                                       c.number(5), c.number(9), c.logical(8)});
                           return true;
                       });
        ses.read_cells(s("SELECT ") + head_cols.select() + s(" FROM s_jhead h WHERE h.org = ? AND h.firm = ? AND h.ident IN ") + list +
                           s(" ORDER BY h.ident, h.jnumber"),
                       with(p), [&](const db::session::cells& c) {
                           if (selected* r = find(c.text(head_cols.of(s("s_jhead"), "ident"))))
                               r->bills.push_back({copy_of(head_cols, s("s_jhead"), c), {}});
                           return true;
                       });
        ses.read_cells(s("SELECT ") + line_cols.select() + s(" FROM s_journal j WHERE j.org = ? AND j.firm = ? AND j.ident IN ") +
                           list + s(" ORDER BY j.ident, j.jnumber, j.jtype, j.jben_date, j.jbuilder, j.article"),
                       with(p), [&](const db::session::cells& c) {
                           selected* r = find(c.text(line_cols.of(s("s_journal"), "ident")));
                           if (!r)
                               return true;
                           values line = copy_of(line_cols, s("s_journal"), c);
                           const QString account = trimmed(line["account_j"]), type = stored(line["jtype"]);
                           // Lines on the house's account_p and account_c do not move the balance.
                           // Of the others, type P is subtracted and the rest added: a line of
                           // 100.00 and a P line of 30.00 leave 70.00.
                           if (account != prepaid && account != credit) {
                               const xbase::decimal v = number(line["eamount"]) + number(line["eround"]);
                               r->balance = type == u"P" ? r->balance - v : r->balance + v;
                           }
                           if (type == u"S")
                               return true;  // split rows count in the balance only
                           for (bill& b : r->bills)
                               if (number(b.head["jnumber"]) == number(line["jnumber"]))
                                   b.lines.push_back(std::move(line));
                           return true;
                       });
    });
}

void write_path(QXmlStreamWriter& w, const stay_path& p)
{
    w.writeStartElement(s("s_reser_p"));
    w.writeTextElement(s("position"), whole(number(p.row["position"])));
    // Exactly one character: an empty checkio goes out as a blank.
    w.writeTextElement(s("checkio"), stored(p.row["checkio"]).left(1).leftJustified(1, u' '));
    w.writeTextElement(s("arrival"), date_time(p.row["arrival"]));
    w.writeTextElement(s("departure"), date_time(p.row["departure"]));
    for (const char* n : {"children1", "children2", "children3", "children4", "children8", "children9"})
        w.writeTextElement(s(n), whole(number(p.row[n])));
    w.writeTextElement(s("boardtype"), trimmed(p.row["boardtype"]));
    write_list(w, "rooms", p.rooms, [](QXmlStreamWriter& w, const room_booking& r) {
        w.writeStartElement(s("room"));
        // A leading star is kept but what follows it gives way to the room's own rtype: "*A" in a
        // room of type "B" is sent as "*B".
        w.writeAttribute(s("rtypeused"), xbase::rtrim(r.rtypeused.startsWith(u'*') ? u'*' + r.rtype : r.rtypeused));
        w.writeAttribute(s("bed"), whole(r.room_beds));
        w.writeAttribute(s("booked"), xbase::str(r.beds, 20, 1).trimmed());
        w.writeAttribute(s("bfill"), xbase::str(r.bfill, 20, 1).trimmed());
        w.writeAttribute(s("gender"), r.sex);
        w.writeAttribute(s("info"), xbase::rtrim(r.info));
        w.writeAttribute(s("rtype"), xbase::rtrim(r.rtype));
        w.writeCharacters(r.room);
        w.writeEndElement();
    });
    w.writeEndElement();
}

void write_bill(QXmlStreamWriter& w, const bill& b)
{
    const values& h = b.head;
    w.writeStartElement(s("s_jhead"));
    w.writeTextElement(s("jnumber"), whole(number(h["jnumber"])));
    w.writeTextElement(s("jposno"), stored(h["jposno"]));
    w.writeTextElement(s("jinvno"), whole(number(h["jinvno"])));
    w.writeTextElement(s("jinv_date"), date_time(h["jinv_date"]));
    w.writeTextElement(s("currency"), stored(h["currency"]));
    w.writeTextElement(s("amount"), amount(number(h["amount"])));
    for (const char* n : {"jptype1", "jptype2", "jptype3", "jptype4"})
        w.writeTextElement(s(n), trimmed(h[n]));
    for (const char* n : {"jpamount1", "jpamount2", "jpamount3", "jpamount4"})
        w.writeTextElement(s(n), amount(number(h[n])));
    for (const char* n : {"jtax1", "jtax2", "jtax3", "jtax4"})
        w.writeTextElement(s(n), rate(number(h[n])));
    for (const char* n : {"jgross1", "jgross2", "jgross3", "jgross4"})
        w.writeTextElement(s(n), amount(number(h[n])));
    w.writeTextElement(s("jtext"), stored(h["jtext"]));
    // account_j, eamount and eround were read for the balance and are not sent.
    write_list(w, "invoicelines", b.lines, [](QXmlStreamWriter& w, const values& l) {
        w.writeStartElement(s("s_journal"));
        w.writeTextElement(s("jtype"), stored(l["jtype"]));
        w.writeTextElement(s("jben_date"), date_only(l["jben_date"]));
        w.writeTextElement(s("article"), trimmed(l["article"]));
        w.writeTextElement(s("artd1"), trimmed(l["artd1"]));
        w.writeTextElement(s("jquantity"), whole(number(l["jquantity"])));
        w.writeTextElement(s("pricea"), amount(number(l["pricea"])));
        w.writeTextElement(s("currency"), trimmed(l["currency"]));
        w.writeTextElement(s("jdiscount"), rate(number(l["jdiscount"])));
        w.writeTextElement(s("amount"), amount(number(l["amount"])));
        w.writeTextElement(s("jtax"), rate(number(l["jtax"])));
        w.writeTextElement(s("vat"), trimmed(l["vat"]));
        w.writeEndElement();
    });
    w.writeEndElement();
}

void write_reservation(QXmlStreamWriter& w, const selected& r)
{
    const values& h = r.head;
    w.writeStartElement(s("s_reser"));
    for (const char* n : {"org", "firm", "ident", "reg"})
        w.writeTextElement(s(n), stored(h[n]));
    w.writeTextElement(s("match1"), trimmed(h["match1"]));
    w.writeTextElement(s("match2"), trimmed(h["match2"]));
    w.writeTextElement(s("arrival"), date_time(h["arrival"]));
    w.writeTextElement(s("departure"), date_time(h["departure"]));
    w.writeTextElement(s("number"), whole(number(h["number"])));
    // Computed by read_children and not a stored field; its currency is the installation's, not
    // that of a bill.
    w.writeTextElement(s("balance"), amount(r.balance));
    w.writeTextElement(s("balancec"), framework::g().inst.g_currency);
    w.writeTextElement(s("agentcollect"), r.agent ? s("Y") : s("N"));
    w.writeTextElement(s("roomsdisable"), r.rooms ? s("Y") : s("N"));
    w.writeTextElement(s("pinadi"), trimmed(h["pinadi"]));
    w.writeTextElement(s("guest_r"), stored(h["guest_r"]).trimmed());
    // No key fields here, as org and firm stand at the head of the reservation already. The e-mail
    // is passed for the generic case.
    write_guest(w, r.customer, r.generic, stored(h["email"]), false);
    write_list(w, "paths", r.paths, write_path);
    write_list(w, "invoices", r.bills, write_bill);
    w.writeEndElement();
}

// The room bookings of the sent reservations not yet checked in, marked fixed one by one
// under their record lock; a booking another desk holds is passed over, one the store refuses
// is passed over with a warning.
void mark_fixed(run_context& run, const QString& org, const QString& firm, const std::vector<selected>& sent)
{
    db::session& ses = run.session();
    if (ses.find(s("wr_fix")))
        ses.close(s("wr_fix"));
    db::cursor& c = ses.open(s("s_reser_hq"), s("wr_fix"), db::buffering::table);
    c.set_order(s("lkey"));
    for (const selected& r : sent)
        for (const stay_path& p : r.paths) {
            if (!xbase::rtrim(stored(p.row["checkio"])).isEmpty())
                continue;
            for (const room_booking& b : p.rooms) {
                if (b.fix)
                    continue;
                // The seek values name the house, ident, position and room in the lkey order. A
                // booking deleted or moved since the read is not found and is skipped like a
                // locked one.
                if (!c.seek_fields({xbase::value(org), xbase::value(firm), p.row["ident"], p.row["position"], xbase::value(b.room)},
                                   db::seek_mode::exact) ||
                    !c.lock())
                    continue;
                c.replace(s("fix"), xbase::value(true));
                try {
                    // Saved singly, so one refused booking does not undo the others.
                    ses.save({&c});
                } catch (const db::error& e) {
                    // Without this the refused change would stay in the buffer and go along with
                    // the next booking's save.
                    c.revert_all();
                    // not a booking another desk holds: the run says what the store said
                    run.warning(s("Room booking ") + trimmed(p.row["ident"]) + u' ' + xbase::rtrim(b.room) +
                                s(" not marked fixed, the database refused it: ") + e.message());
                }
                c.unlock();
            }
        }
    ses.close(s("wr_fix"));
}

}  // namespace

webcheckin_settings webcheckin_settings::read(nelv& n, const QString& mail_type)
{
    const auto entry = [&](const char* field, bool own_code) -> QString {
        // An entry under the mail type wins even when its control is empty, which lets one mail
        // type switch off what the blank code sets for the rest.
        if (own_code && n.code(s(field), xbase::value(mail_type)))
            return n.control().trimmed();
        if (n.code(s(field), xbase::value(QString())))
            return n.control().trimmed();
        return {};
    };
    // .F. is the false literal of the condition language, so a missing entry turns the flag off
    // for each reservation.
    const auto condition = [](QString c) { return c.isEmpty() ? s(".F.") : c; };
    // Built by position, so the order must be that of the struct's members. webgeneric is looked
    // up under the blank code alone.
    return {condition(entry("webagent", true)), entry("webfields", true), condition(entry("webrooms", true)),
            entry("webtabsdis", true), condition(entry("webgeneric", false))};
}

webcheckin_document webcheckin_reservations(run_context& run, const QString& condition, const webcheckin_settings& set)
{
    webcheckin_document doc;
    // A missing condition selects nothing, not everything.
    if (condition.trimmed().isEmpty())
        return doc;
    db::session& ses = run.session();
    const auto [org, firm, orgc, firmc] = house_of(run);
    // only the fields the document writes and those the conditions may read
    std::set<QString> wanted = head_fields();
    wanted.insert(guest_fields().begin(), guest_fields().end());
    // All four conditions run on the same row, so the one SELECT has to carry the fields of each.
    for (const QString* c : {&condition, &set.agent, &set.rooms, &set.generic})
        referenced(*c, ses, {"s_reser", "s_reser_p", "s_reser_d", "s_guest"}, wanted);
    wanted.insert(s("s_reser_p.ident"));
    wanted.insert(s("s_reser_d.ident"));
    // Bare names in a condition go to the first of these tables that has the field: reservation,
    // path, day row, guest.
    const column_map cols(ses, {{s("s_reser"), s("r")}, {s("s_reser_p"), s("p")}, {s("s_reser_d"), s("d")}, {s("s_guest"), s("g")}},
                          wanted);
    row_condition select(condition, cols, ses.settings()), agent(set.agent, cols, ses.settings()),
        rooms(set.rooms, cols, ses.settings()), generic(set.generic, cols, ses.settings());
    const int ident_at = cols.of(s("s_reser"), "ident");

    // every path, day row and customer of the house's reservations, once, in reg order
    std::vector<selected> out;
    // Ident to index in out: serves both to take a reservation once and to attach its children
    // later.
    std::map<QString, size_t> at;
    // The inner joins pass over a reservation that lacks a path, a day row or its guest_g
    // customer. The question marks of the guest join stand before those of the WHERE, hence orgc
    // and firmc come first in the parameters.
    ses.read_cells(s("SELECT ") + cols.select() +
                       s(" FROM s_reser r INNER JOIN s_reser_p p ON p.org = r.org AND p.firm = r.firm AND p.ident = r.ident "
                         "INNER JOIN s_reser_d d ON d.org = p.org AND d.firm = p.firm AND d.ident = p.ident AND d.position = p.position "
                         "INNER JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = r.guest_g "
                         "WHERE r.org = ? AND r.firm = ? ORDER BY r.reg, r.ident, p.position, d.regdate"),
                   {xbase::value(orgc), xbase::value(firmc), xbase::value(org), xbase::value(firm)},
                   [&](const db::session::cells& c) {
                       const QString ident = c.text(ident_at);
                       // A reservation with 2 paths of 3 days each comes as 6 rows. It is taken at
                       // the first row that meets the condition; the later ones are skipped
                       // without testing.
                       if (at.count(ident) || !select.met(c))
                           return true;
                       at.emplace(ident, out.size());
                       selected row;
                       row.head = copy_of(cols, s("s_reser"), c);
                       row.customer = copy_of(cols, s("s_guest"), c);
                       // The flags are judged on this one row, so a condition on path or day
                       // fields sees the path and day that made the match.
                       row.agent = agent.met(c);
                       row.rooms = rooms.met(c);
                       row.generic = generic.met(c);
                       out.push_back(std::move(row));
                       return true;
                   });
    if (out.empty())
        return doc;
    const child_columns children(ses);  // the rows read keep their names until the document is written
    read_children(ses, org, firm, out, at, children);

    write_document(doc, "bookings", out, write_reservation);
    // A tabs text containing "keys" leaves the bookings unmarked. The marking needs the paths and
    // rooms read above.
    if (!set.tabs.contains(s("keys")))
        mark_fixed(run, org, firm, out);
    return doc;
}

webcheckin_document webcheckin_guests(run_context& run, const QString& condition)
{
    webcheckin_document doc;
    if (condition.trimmed().isEmpty())
        return doc;
    db::session& ses = run.session();
    const upload_house house = house_of(run);
    std::set<QString> wanted = guest_fields();
    referenced(condition, ses, {"s_guest"}, wanted);
    const column_map cols(ses, {{s("s_guest"), s("g")}}, wanted);
    row_condition select(condition, cols, ses.settings());
    std::vector<values> chosen;
    ses.read_cells(s("SELECT ") + cols.select() + s(" FROM s_guest g WHERE g.org = ? AND g.firm = ? ORDER BY g.guest"),
                   {xbase::value(house.orgc), xbase::value(house.firmc)},
                   [&](const db::session::cells& c) {
                       if (select.met(c))
                           chosen.push_back(copy_of(cols, s("s_guest"), c));
                       return true;
                   });
    if (chosen.empty())
        return doc;
    // The list is flat, so each guest carries org and firm itself; generic is off and the
    // reservation e-mail therefore unused.
    write_document(doc, "guests", chosen, [](QXmlStreamWriter& w, const values& g) { write_guest(w, g, false, {}, true); });
    return doc;
}

QString xmlentities(QString text)
{
    return text.replace(s("&lt;"), s("<"))
        .replace(s("&gt;"), s(">"))
        .replace(s("&amp;"), s("&"))
        .replace(s("&apos;"), s("'"))
        .replace(s("&quot;"), s("\""));
}

bool update_ruser(run_context& run, db::cursor& reser)
{
    // Without the lock nothing is changed, and the caller learns it by false.
    if (!reser.lock())
        return false;
    db::cursor& conn = run.connection();
    for (int k = 1; k <= 7; ++k) {
        const QString f = QStringLiteral("ruser%1").arg(k, 2, 10, QLatin1Char('0'));
        // Only blank fields are filled, so a value the reservation already has stays.
        if (reser.text(f).trimmed().isEmpty())
            reser.replace(f, xbase::value(conn.text(f)));
    }
    reser.unlock();
    return true;
}

namespace {

// mail_type and data_type hold at most one character each; condition is empty when no part of it
// was found.
struct job {
    QString mail_type, data_type, condition;
};

// The usable "webupload" entries in list order, each with its condition from "webupload2".
std::vector<job> jobs(nelv& n)
{
    // The list is read to its end first, because the search for conditions below moves the same
    // code cursor the listing walks on.
    std::vector<std::pair<QString, QString>> entries;
    for (bool on = n.code_list(s("SR"), s("webupload")); on; on = n.code_list(s("NR"), s("webupload"))) {
        const db::cursor& c = n.c_code();
        if (c.text(s("disable")) == u"Y" || n.control().left(1).trimmed().isEmpty())
            continue;
        entries.emplace_back(c.text(s("code")).left(1), n.control().left(1));
    }
    std::vector<job> out;
    for (const auto& [mail, type] : entries) {
        QString condition;
        for (int part = 1; part <= 3; ++part) {
            // Mail type A with data type R looks up "A R1", "A R2" and "A R3". A missing or
            // disabled part is left out and the others are still joined.
            if (!n.code(s("webupload2"), xbase::value(mail + u' ' + type + QString::number(part))) ||
                n.c_code().text(s("disable")) == u"Y")
                continue;
            // Parts 2 and 3 keep their leading blanks, since these may be all that separates their
            // first word from the part before.
            condition += part == 1 ? n.control().trimmed() : xbase::rtrim(n.control());
        }
        out.push_back({mail, type, condition});
    }
    return out;
}

// The children categories of the traveller registration ("scandoc").
QString children_categories(nelv& n)
{
    if (!n.code(s("scandoc"), xbase::value(QString())))
        return {};
    QStringList parts = n.control().split(u';');
    for (QString& p : parts)
        p.remove(u' ');
    // With up to three parts the second one is used, with more the seventh: "a;b;c" gives b, seven
    // parts give the last, and four to six give an empty text because index 6 is out of range.
    const int at = parts.size() > 3 ? 6 : 1;
    return at < parts.size() ? parts[at] : QString();
}

QByteArray form_field(const char* key, const QString& value)
{
    // Encodes the value only, so key must be plain. Base64 needs it too: its plus, slash and
    // equals signs have a meaning of their own in a form body.
    return QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
}

}  // namespace

// 1 when the list was worked through, even if nothing had to be sent; -1 at the first failed job,
// where the jobs before it stay sent and those after it are not tried.
int internet_one_upload_wr(run_context& run)
{
    nelv& n = run.config();
    db::cursor& c = run.connection();
    const QString id = c.text(s("id")).trimmed(), server = c.text(s("in_server")).trimmed();
    const bool tls = c.logical(s("in_secure"));
    const QString children = children_categories(n);
    for (const job& j : jobs(n)) {
        const webcheckin_settings set = webcheckin_settings::read(n, j.mail_type);
        const bool guests = j.data_type == u"G";
        if (!guests && j.data_type != u"R")
            continue;
        const webcheckin_document doc = guests ? webcheckin_guests(run, j.condition) : webcheckin_reservations(run, j.condition, set);
        // No matching rows, or no condition: the job passes without a request or a status line.
        if (doc.xml.isEmpty())
            continue;
        const QString key = j.mail_type + u' ' + j.data_type;
        QString sending = n.code_descript(s("in_status"), xbase::value(s("905"))).trimmed();
        if (sending.isEmpty())
            sending = s("Web check-in #1 ...");
        run.status(id + s(": ") + sending.replace(s("#1"), key));
        // guests' personal data and payment tokens: over TLS alone, but towards loopback (a
        // host the endpoint map of a test build sends there counts as such)
        if (!tls && !net::http_client::loopback(server) && !net::endpoint_map::find(server, 80)) {
            run.error(in_error::needs_tls, in_error::query_failed, id, server);
            return -1;
        }
        const std::optional<QString> password = connection_password(run);
        if (!password)
            return -1;
        // pfields joins the word children, the categories and the configured fields: categories
        // "ab" and fields "x,y" give "childrenab,x,y". The XML goes as Base64 under guests or
        // bookings.
        QByteArray body = form_field("user", c.text(s("in_user")).trimmed()) + '&' + form_field("passwd", *password) + '&' +
                          form_field("house", c.text(s("in_house")).trimmed()) + '&' +
                          form_field("pfields", s("children") + children + u',' + set.fields) + '&' +
                          form_field("tabsdisable", set.tabs) + '&' +
                          form_field(guests ? "guests" : "bookings", QString::fromLatin1(doc.xml.toBase64())) + '&' +
                          form_field("mailtype", j.mail_type);
        const bool sent = post_encoded(run, body, {s("in_path_wr"), {}, in_error::bad_answer, {}, in_error::query_failed}).has_value();
        // Overwrites the password and personal data in this buffer, before the test so that a
        // failed post is covered too.
        body.fill('\0');
        if (!sent)
            return -1;
        QString done = n.code_descript(s("in_status"), xbase::value(s("906"))).trimmed();
        if (done.isEmpty())
            done = s("#1 #2 sent.");
        run.status_line(u' ' + done.replace(s("#1"), QString::number(doc.count))
                                   .replace(s("#2"), guests ? s("guests(s)") : s("reservation(s)")),
                        1);
    }
    return 1;
}

}  // namespace engines::sync
