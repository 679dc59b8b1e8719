/*
 * Runs the checks' queries as plain SQLite statements, giving the program's own calls something to
 * be compared and timed against. Constructors prepare whatever needs only the base tables. The
 * reads by key or number refill a member and return a reference to it, so an answer lasts only
 * until the next such read on that object. Both builds create an index named raw_phone, so
 * drop_builds has to run between them, and through_index works only while one of them stands.
 */
#include "checks_floor.h"

namespace bench::guest2 {

// A blank term turns into '**', which matches any key, so an entry is narrowed only by the terms
// it fills: NAME4711 with two blank terms needs just that text somewhere in the key.
blacklist_floor::blacklist_floor(const QString& hqvar)
    : db_(hqvar),
      glob_(db_.prepare("SELECT blackident, descript, blackinfo FROM s_blacklist WHERE _del = 0 AND \"delete\" <> 'Y' "
                        "AND ?1 GLOB '*' || rtrim(search1) || '*' AND ?1 GLOB '*' || rtrim(search2) || '*' "
                        "AND ?1 GLOB '*' || rtrim(search3) || '*' ORDER BY pkey"))
{
}

const answer& blacklist_floor::hits(const QByteArray& key)
{
    hits_ = answer();
    db_.in_read_transaction(
        [&] { each_row(bind_all(glob_, key), [&](sqlite3_stmt* st) { hits_.row(bytes(st, 0), bytes(st, 1), bytes(st, 2)); }); });
    return hits_;
}

caller_floor::caller_floor(const QString& hqshared, const QByteArray& org, const QByteArray& firm)
    : db_(hqshared),
      phone_(db_.prepare("SELECT org, firm, guest FROM s_guest WHERE _del = 0 AND org = ?2 AND firm = ?3 AND "
                         "replace(replace(rtrim(phone), ' ', ''), '-', '') = ?1 ORDER BY org, firm, guest")),
      has_column_(db_.prepare("SELECT count(*) FROM pragma_table_info('s_guest') WHERE name = 'raw_k'")),
      org_(org),
      firm_(firm)
{
}

const answer& caller_floor::by_expression(const QByteArray& number)
{
    found_ = answer();
    db_.in_read_transaction([&] {
        each_row(bind_all(phone_, number, org_, firm_), [&](sqlite3_stmt* st) { found_.row(bytes(st, 0), bytes(st, 1), bytes(st, 2)); });
    });
    return found_;
}

const answer& caller_floor::by_tag(const QByteArray& key20, bool versions)
{
    // prepared on first use: the tag's key column exists once the code has built the tag
    if (!tagged_)
        tagged_ = db_.prepare("SELECT org, firm, guest FROM s_guest INDEXED BY s_guest__phone WHERE _del = 0 AND _k_phone_1 = ?1 "
                              "AND org = ?2 AND firm = ?3 ORDER BY _k_phone_1, org, firm, _recno");
    found_ = answer();
    db_.in_read_transaction([&] {
        each_row(bind_all(tagged_, key20, org_, firm_), [&](sqlite3_stmt* st) { found_.row(bytes(st, 0), bytes(st, 1), bytes(st, 2)); });
    });
    if (versions) {
        unsigned v = 0;
        if (sqlite3_file_control(db_.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK)
            qFatal("floor: no data version");
        // Zero means that no version is recorded yet, so the first checked call only stores one;
        // after that, a commit to the file between two checked calls ends the run.
        if (version_ != 0 && v != version_)
            qFatal("floor: the file changed between reads");
        version_ = v;
    }
    return found_;
}

// Twenty blanks are appended before the cut, so short numbers come out padded: '030 711-711'
// becomes '030711711' and 11 blanks.
void caller_floor::build_index()
{
    db_.exec("CREATE INDEX raw_phone ON s_guest (_del, substr(upper(trim(replace(replace(phone, ' ', ''), '-', ''))) "
             "|| '                    ', 1, 20), org, firm, _recno)");
}

// House codes are joined to the padded number, so one equality on raw_k selects both;
// through_index must join its parameters in the same order. Negative cache sizes count KiB, here
// 256 MiB and then 16 MiB.
void caller_floor::build_key_column()
{
    // with the schema update's cache, so that the rewritten table is not spilled either
    db_.exec("PRAGMA cache_size = -262144; BEGIN IMMEDIATE; ALTER TABLE s_guest ADD COLUMN raw_k TEXT NOT NULL DEFAULT ''; "
             "UPDATE s_guest SET raw_k = substr(upper(trim(replace(replace(phone, ' ', ''), '-', ''))) "
             "|| '                    ', 1, 20) || org || firm; "
             "CREATE INDEX raw_phone ON s_guest (_del, raw_k, _recno); COMMIT; PRAGMA cache_size = -16384");
}

void caller_floor::drop_builds()
{
    // The index goes first, as SQLite refuses to drop a column that an index still uses.
    db_.exec("DROP INDEX IF EXISTS raw_phone");
    long long column = 0;
    each_row(has_column_, [&](sqlite3_stmt* st) { column = integer(st, 0); });
    if (column != 0)
        db_.exec("ALTER TABLE s_guest DROP COLUMN raw_k");
}

answer caller_floor::through_index(const QByteArray& key20)
{
    long long column = 0;
    each_row(has_column_, [&](sqlite3_stmt* st) { column = integer(st, 0); });
    // The expression must match the one in build_index, or SQLite cannot use the index and INDEXED
    // BY makes the prepare fail.
    const QByteArray sql = column ? "SELECT org, firm, guest FROM s_guest INDEXED BY raw_phone WHERE _del = 0 AND raw_k = ?1 || ?2 || ?3 "
                                    "ORDER BY org, firm, guest"
                                  : "SELECT org, firm, guest FROM s_guest INDEXED BY raw_phone WHERE _del = 0 AND substr(upper(trim("
                                    "replace(replace(phone, ' ', ''), '-', ''))) || '                    ', 1, 20) = ?1 AND org = ?2 "
                                    "AND firm = ?3 ORDER BY org, firm, guest";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db_.handle()));
    answer a;
    each_row(bind_all(st, key20, org_, firm_), [&](sqlite3_stmt* r) { a.row(bytes(r, 0), bytes(r, 1), bytes(r, 2)); });
    sqlite3_finalize(st);
    return a;
}

}  // namespace bench::guest2
