/*
 * Copies stored rows from one installation into another in two phases. learn reads the source rows
 * into row patterns, and run writes them out, so learn has to come first. Walk-ins are grouped by
 * ident and committed group by group, while articles and prices go in together. import_rows then
 * reads the written tables back as lines, so that two installations can be compared.
 */
#include "walkin_floor.h"

#include <map>

namespace bench {

namespace {

// The position in this list is the table number kept in walkins and tables. Its order is also the
// order in which a walk-in's rows are inserted, the guest first.
const char* const walkin_tables[] = {"s_guest", "s_reser", "s_reser_d", "s_reser_hq", "s_reser_bo", "s_reser_p"};
// Shared by the read of the source's counter, the check in the target and the raise, so all three
// select by the same key.
const QByteArray guest_counter = "field = 'guest     ' AND pool = '      ' AND form = '          '";

// The name of `table` on the joint connection of the floor's files.
QByteArray joint_name(const char* table) { return QByteArray(table) == "s_guest" ? "hqshared.s_guest" : QByteArray(table); }

}  // namespace

struct walkin_floor::impl {
    raw_files from, to;
    row_pattern tables[std::size(walkin_tables)];
    // each walk-in's rows (table, row) by its ident, in the order the import made them
    std::map<QByteArray, std::vector<std::pair<size_t, size_t>>> walkins;
    sqlite3_stmt* link = nullptr;
    sqlite3_stmt* counter = nullptr;
    QByteArray counter_user, counter_stamp;

    impl(const installation_files& a, const installation_files& b) : from(a), to(b) {}
};

walkin_floor::walkin_floor(const installation_files& from, const installation_files& to) : d_(std::make_unique<impl>(from, to)) {}
walkin_floor::~walkin_floor() = default;

void walkin_floor::learn()
{
    raw_writer& a = d_->from["hqvar"];
    // Guest rows are matched to a walk-in through the reservation that names the guest. If several
    // reservations name one guest, the last one read decides the ident.
    std::map<QByteArray, QByteArray> guest_of;   // guest -> ident
    each_row(a.prepare("SELECT guest_r, ident FROM s_reser WHERE _del = 0"), [&](sqlite3_stmt* st) { guest_of[bytes(st, 0)] = bytes(st, 1); });
    raw_writer& joint = d_->to.joint();
    for (size_t t = 0; t < std::size(walkin_tables); ++t) {
        const QByteArray table = walkin_tables[t];
        raw_writer& src = d_->from[table == "s_guest" ? "hqshared" : "hqvar"];
        sqlite3_stmt* all = src.prepare("SELECT * FROM " + table + " WHERE _del = 0 ORDER BY _recno");
        d_->tables[t].learn(joint, joint_name(walkin_tables[t]).constData(), all);
        for (size_t r = 0; r < d_->tables[t].rows(); ++r) {
            // A guest that no live reservation names gets the empty ident from operator[], so such
            // rows gather in one group under that key.
            const QByteArray ident = table == "s_guest" ? guest_of[d_->tables[t].value(r, "guest")] : d_->tables[t].value(r, "ident");
            d_->walkins[ident].emplace_back(t, r);
        }
    }
    each_row(a.prepare("SELECT user, wdate FROM c_number WHERE _del = 0 AND " + guest_counter), [&](sqlite3_stmt* st) {
        d_->counter_user = bytes(st, 0);
        d_->counter_stamp = bytes(st, 1);
    });
    // the floor's counter row stands where the import's stood before its first raise
    raw_writer& b = d_->to["hqvar"];
    long long rows = 0;
    raw_connection::read_all(b.prepare("SELECT 1 FROM c_number WHERE _del = 0 AND " + guest_counter), rows);
    // The raise in run is an UPDATE, which would change nothing if the counter row were absent.
    if (rows == 0)
        b.exec("INSERT INTO c_number (field) VALUES ('guest     ')");
    d_->link = joint.prepare("UPDATE s_pos SET invno = ?, _ver = _ver + 1 WHERE _recno = (SELECT min(_recno) FROM s_pos WHERE _del = 0)");
    d_->counter = joint.prepare("UPDATE c_number SET nnumber = nnumber + 1, user = ?, wdate = ?, _ver = _ver + 1 WHERE _del = 0 AND "
                                + guest_counter);
}

void walkin_floor::run()
{
    // Counts walk-ins from 1. Since link keeps updating the same s_pos row, three walk-ins write
    // 1, 2 and 3 there and leave 3.
    long long doc = 0;
    const auto as_stored = [](const QByteArray&, sqlite3_stmt*, int) { return false; };
    // The map yields the walk-ins in byte order of their idents, not in the order they were
    // imported; only the rows inside a walk-in keep theirs.
    for (const auto& walkin : d_->walkins) {
        const auto& rows = walkin.second;
        d_->to.write({"hqvar", "hqshared"}, [&] {
            for (const auto& [t, r] : rows)
                d_->tables[t].insert(r, as_stored);
            bench::run(bind_all(d_->link, ++doc));
            bench::run(bind_all(d_->counter, d_->counter_user, d_->counter_stamp.toLongLong()));
        });
    }
}

struct article_floor::impl {
    raw_files from, to;
    row_pattern articles, prices;
    impl(const installation_files& a, const installation_files& b) : from(a), to(b) {}
};

article_floor::article_floor(const installation_files& from, const installation_files& to) : d_(std::make_unique<impl>(from, to)) {}
article_floor::~article_floor() = default;

void article_floor::learn()
{
    raw_writer& a = d_->from["hqvar"];
    raw_writer& b = d_->to["hqvar"];
    d_->articles.learn(b, "s_article", a.prepare("SELECT * FROM s_article WHERE _del = 0 ORDER BY _recno"));
    d_->prices.learn(b, "s_pricelist", a.prepare("SELECT * FROM s_pricelist WHERE _del = 0 ORDER BY _recno"));
}

void article_floor::run()
{
    const auto as_stored = [](const QByteArray&, sqlite3_stmt*, int) { return false; };
    d_->to["hqvar"].in_write_transaction([&] {
        d_->articles.insert_all(as_stored);
        d_->prices.insert_all(as_stored);
    });
}

// Opens the installation's files afresh and appends the tables in a fixed order, so equal contents
// give equal lines in equal places.
answer import_rows(const installation_files& of, bool walkins)
{
    raw_files files(of);
    answer a;
    const auto add = [&](const QByteArray& file, const QByteArray& table) {
        const answer rows = table_rows(files[file], table);
        for (const QByteArray& l : rows.lines())
            a.line(l);
    };
    if (walkins) {
        for (const char* t : walkin_tables)
            add(QByteArray(t) == "s_guest" ? "hqshared" : "hqvar", t);
        add("hqvar", "s_pos");
        add("hqvar", "c_number");
    } else {
        add("hqvar", "s_article");
        add("hqvar", "s_pricelist");
    }
    return a;
}

}  // namespace bench
