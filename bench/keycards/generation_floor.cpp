/*
 * Repeats one group's card generation with plain SQLite statements on three database files. The
 * constructor prepares every statement once, and all later calls share them together with the
 * group's key. Cards kept by learn serve as the pattern for generate, and cards then lists what is
 * stored. Call learn before generate: with no pattern rows, generate draws no numbers and inserts
 * nothing, yet still marks the open cards deleted.
 */
#include "generation_floor.h"

namespace bench {

struct generation_floor::impl {
    // Must stay the first member: members initialise in declaration order, and the statements
    // below are prepared from it.
    raw_files files;
    QByteArray org, firm, ident;
    sqlite3_stmt* house;
    sqlite3_stmt* reservation;
    sqlite3_stmt* guest;
    sqlite3_stmt* zones;
    sqlite3_stmt* paths;
    sqlite3_stmt* bookings;
    // Increments and returns the new value in one statement, so a counter at 41 yields 42.
    sqlite3_stmt* draw;
    sqlite3_stmt* drop_open;
    // Numbers are right-aligned text, so at equal width text order is numeric order: ' 9' sorts
    // before '10'.
    sqlite3_stmt* group_cards;
    row_pattern made;

    impl(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& o, const QByteArray& f,
         const QByteArray& i)
        : files({{"hqvar", hqvar}, {"hqfix", hqfix}, {"hqshared", hqshared}}), org(o), firm(f), ident(i),
          house(files["hqvar"].prepare("SELECT hqinfo, checkouth, checkoutm, orgc, firmc FROM s_firm WHERE _del = 0 AND org = ? AND firm = ?")),
          reservation(files["hqvar"].prepare("SELECT guest_g FROM s_reser WHERE _del = 0 AND org = ? AND firm = ? AND ident = ?")),
          guest(files["hqshared"].prepare("SELECT guestcode FROM s_guest WHERE _del = 0 AND org = ? AND firm = ? AND guest = ?")),
          zones(files["hqfix"].prepare("SELECT field, code, control, \"delete\" FROM c_code WHERE _del = 0 AND pool = '      ' "
                                       "AND form = '          ' AND field LIKE 'zone%'")),
          paths(files["hqvar"].prepare("SELECT position, arrival, departure, boardtype FROM s_reser_p WHERE _del = 0 AND org = ? "
                                       "AND firm = ? AND ident = ?")),
          bookings(files["hqvar"].prepare("SELECT position, room, beds, b1, b2, b3, b4, b5, b6, info, sex FROM s_reser_hq "
                                          "WHERE _del = 0 AND org = ? AND firm = ? AND ident = ?")),
          draw(files["hqvar"].prepare("UPDATE c_counter SET id_count = id_count + 1 WHERE _del = 0 AND id = 's_card              ' "
                                      "RETURNING id_count")),
          drop_open(files["hqvar"].prepare("UPDATE s_card SET _del = 1 WHERE _del = 0 AND org = ? AND firm = ? AND ident = ? AND issued = 0")),
          group_cards(files["hqvar"].prepare("SELECT * FROM s_card WHERE _del = 0 AND org = ? AND firm = ? AND ident = ? ORDER BY counter"))
    {
    }
};

generation_floor::generation_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org,
                                   const QByteArray& firm, const QByteArray& ident)
    : d_(std::make_unique<impl>(hqvar, hqfix, hqshared, org, firm, ident))
{
}
// Defined here because unique_ptr needs the complete impl to delete it.
generation_floor::~generation_floor() = default;

void generation_floor::learn()
{
    d_->made.learn(d_->files["hqvar"], "s_card", bind_all(d_->group_cards, d_->org, d_->firm, d_->ident));
}

long long generation_floor::generate()
{
    long long sum = 0, rows = 0;
    const auto read = [&](sqlite3_stmt* st) { sum += raw_connection::read_all(st, rows); };
    QByteArray guest_no;
    d_->files.read([&] {
        read(bind_all(d_->house, d_->org, d_->firm));
        // Has to run before the guest look-up, which binds guest_no; without a reservation row
        // that stays empty.
        each_row(bind_all(d_->reservation, d_->org, d_->firm, d_->ident), [&](sqlite3_stmt* st) { guest_no = bytes(st, 0); });
        read(bind_all(d_->guest, d_->org, d_->firm, guest_no));
        read(d_->zones);
        read(bind_all(d_->paths, d_->org, d_->firm, d_->ident));
        read(bind_all(d_->bookings, d_->org, d_->firm, d_->ident));
    });
    // a number per card, each draw committed on its own
    std::vector<long long> numbers;
    // numbers[k] belongs to pattern row k, so each draw must return exactly one row. Committed
    // numbers stay used even if the card transaction below fails.
    for (size_t k = 0; k < d_->made.rows(); ++k)
        d_->files["hqvar"].in_write_transaction([&] { each_row(d_->draw, [&](sqlite3_stmt* st) { numbers.push_back(integer(st, 0)); }); });
    d_->files["hqvar"].in_write_transaction([&] {
        // Runs before the inserts, since a new card with issued = 0 would match this update too.
        run(bind_all(d_->drop_open, d_->org, d_->firm, d_->ident));
        for (size_t k = 0; k < d_->made.rows(); ++k)
            d_->made.insert(k, [&](const QByteArray& name, sqlite3_stmt* st, int i) {
                if (name != "counter")
                    return false;
                // the card number as the code stores it: its digits, right-aligned in the field
                const QByteArray was = d_->made.value(k, "counter");
                // With an 8-byte field, 1234 becomes four spaces and 1234; a longer number is not
                // cut.
                bind(st, i, QByteArray::number(numbers[k]).rightJustified(was.size(), ' '));
                return true;
            });
    });
    return sum + rows;
}

answer generation_floor::cards()
{
    answer a;
    each_row(bind_all(d_->group_cards, d_->org, d_->firm, d_->ident), [&](sqlite3_stmt* st) {
        // Both columns change with each generation, so they are left out to keep the answers
        // comparable.
        a.line(row_text(st, {"_recno", "counter"}));
    });
    return a;
}

}  // namespace bench
