// Tests of the table layer: key order and seeks, buffering, saves, transactions across
// databases, record locks between processes, unique keys, triggers, work cursors,
// schema updates and SQL queries.
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include "db_fixture.h"
#include "platform/db/store_settings.h"
#include "platform/db/buffer_mark.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/key_range.h"
#include "platform/db/key_rows.h"
#include "platform/db/row_reader.h"
#include "platform/db/session.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/prepared.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/xbase/convert.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

using namespace db_test;

namespace {
// Rows of a work table of the w_list layout (organisation and firm 001), one a room.
std::vector<std::vector<value>> list_rows(std::initializer_list<const char*> rooms)
{
    std::vector<std::vector<value>> out;
    for (const char* r : rooms)
        out.push_back({value(QStringLiteral("001")), value(QStringLiteral("001")), value(QString::fromLatin1(r))});
    return out;
}

// Whether the cursor's save is refused as a conflict with a row another desk changed.
bool save_conflicts(cursor& c)
{
    try {
        c.save();
    } catch (const error& e) {
        return e.code() == errc::conflict;
    }
    return false;
}
}  // namespace

class test_db : public QObject {
    Q_OBJECT
private slots:
    void declarations_parse();
    void row_removed_elsewhere_is_told();
    void declaration_errors_data();
    void declaration_errors();
    void stored_values_conform_data();
    void stored_values_conform();
    void text_blanks_of_every_width();
    void tag_order_and_seeks_data();
    void tag_order_and_seeks();
    void sentinel_finds_last_of_house();
    void text_order_by_code_page();
    void value_tag_and_empty_dates();
    void order_without_records();
    void installation_tags();
    void stored_key_of_a_row();
    void tag_added_between_transactions();
    void tag_added_to_a_table_without_pkey();
    void key_rows_read_one_run();
    void walk_scope_reads_the_scope_at_once();
    void deleted_records_hidden();
    void own_changes_seen_in_every_order();
    void navigation_over_many_rows();
    void walk_over_changed_rows();
    void ranges_of_changed_rows();
    void walks_meet_moved_rows_data();
    void walks_meet_moved_rows();
    void runs_of_equal_keys();
    void texts_of_a_walk_kept();
    void texts_compared_in_place();
    void row_reader_reads_what_single_reads_read();
    void seek_range_walks_as_seek_does();
    void keys_by_their_fields();
    void records_under_as_the_walk_meets_them();
    void walk_under_a_key_reads_nothing_past_it();
    void rows_marked_deleted_in_their_walk();
    void walks_over_groups_of_leading_keys();
    void scopes_with_equal_leading_values();
    void query_walks_through_null_keys();
    void projection_follows_reads();
    void projection_of_callers_taking_turns();
    void fields_read_on_demand_record_after_record();
    void rows_changed_under_a_projection();
    void many_partial_rows_checked_at_one_save();
    void walks_changing_every_row_learn_their_fields();
    void rows_reached_by_record_keep_their_counter_data();
    void rows_reached_by_record_keep_their_counter();
    void buffer_copied_and_put_back();
    void buffer_marked_and_put_back();
    void revert_row_and_all();
    void pending_rows_in_order_through_reverts();
    void append_with_fields();
    void append_each_of_values();
    void row_and_no_buffering_data();
    void row_and_no_buffering();
    void update_conflict_and_forced_save();
    void failed_save_keeps_buffer();
    void transaction_rollback_restores_buffers();
    void rollback_after_a_save_of_the_current_row();
    void walk_saving_its_rows_data();
    void walk_saving_its_rows();
    void walk_saving_its_rows_beside_another_desk();
    void failed_save_inside_transaction();
    void read_transaction_holds_one_state();
    void failed_read_leaves_the_cursor_where_it_stood();
    void work_rows_written_inside_a_read_transaction();
    void reads_by_number_held_in_a_turn();
    void kept_windows_across_read_transactions();
    void kept_windows_beyond_what_the_memo_holds();
    void steps_back_from_a_seek_and_on_again();
    void statements_found_by_their_text();
    void read_transaction_of_one_database();
    void read_transaction_and_a_commit_waiting_for_it();
    void a_save_locks_the_files_it_writes_data();
    void a_save_locks_the_files_it_writes();
    void a_file_written_unnamed_after_a_read();
    void two_writers_at_once();
    void a_transaction_naming_its_writes_leaves_the_other_files();
    void seeks_in_a_read_transaction();
    void reads_covered_by_kept_windows();
    void range_read_again_from_its_window();
    void trigger_refusal_rolls_back_whole_save();
    void triggers_see_old_and_new();
    void before_commit_rule_sees_the_transaction();
    void fields_by_name();
    void replace_only_where_changed();
    void names_read_from_changing_characters();
    void layout_serials_never_shared();
    void unique_key_reported();
    void unique_key_between_processes();
    void record_lock_between_processes();
    void killed_save_leaves_both_databases_unchanged();
    void killed_commits_stay_atomic();
    void work_cursors_private_to_session();
    void work_cursor_refill();
    void work_cursor_refill_changed();
    void work_cursor_refill_one_write();
    void work_cursor_page_after_fill();
    void work_cursor_filled_again();
    void work_cursor_remade();
    void schema_update_keeps_rows();
    void many_new_rows_after_schema_update();
    void schema_update_text_to_number();
    void schema_update_datetime_to_date();
    void schema_update_text_to_logical();
    void computed_key_and_filter();
    void relations_follow_parent();
    void locate_and_scan();
    void swap_db_moves_tables_keeps_work();
    void table_of_a_file_beside_the_session();
    void seed_rows();
    void sql_queries_data();
    void sql_queries();
    void read_rows_statement_reused();
    void read_rows_translation_serves_other_values();
    void read_rows_cells_kept_whole();
    void read_cells_as_read_rows();
    void kept_rows_follow_changes();
    void kept_rows_by_text_not_by_its_address();
    void kept_rows_follow_every_file_they_read();
    void sql_errors_data();
    void sql_errors();
    void sql_statements();
    void sql_statements_with_literals_data();
    void sql_statements_with_literals();
};

void test_db::declarations_parse()
{
    table_def t = table_def::parse(QStringLiteral("# days\ntable s_x\npkey\nfield org C 3\nfield beds N 5 1\nfield d D\n"
                                                  "tag lkey unique = org+DTOC(d,1)\ntag no = org FOR .F.\n"
                                                  "tag wide = org COVER *\n"),
                                   QStringLiteral("hqvar"));
    QCOMPARE(t.name(), QStringLiteral("s_x"));
    QCOMPARE(t.field_count(), 4);
    QVERIFY(t.has_pkey());
    QCOMPARE(t.field(2).decimals, 1);
    QVERIFY(t.tag("LKEY")->unique);
    QCOMPARE(t.tag("lkey")->key, QStringLiteral("org+DTOC(d,1)"));
    QCOMPARE(t.tag("no")->filter, QStringLiteral(".F."));
    QCOMPARE(t.tag("no")->key, QStringLiteral("org"));
    QCOMPARE(t.tag("wide")->cover, QStringList{QStringLiteral("*")});
}

void test_db::declaration_errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no table") << "field a C 1" << "no table line";
    QTest::newRow("bad type") << "table t\nfield a X 1" << "line 2: unknown field type X";
    QTest::newRow("text without width") << "table t\nfield a C" << "line 2: field a: C takes a width";
    QTest::newRow("twice") << "table t\nfield a C 1\nfield a C 2" << "line 3: field a declared twice";
    QTest::newRow("tag syntax") << "table t\nfield a C 1\ntag x a" << "line 3: tag";
    QTest::newRow("unknown line") << "table t\ncolumn a" << "line 2: unknown line";
    QTest::newRow("decimals") << "table t\nfield n N 3 2" << "line 2: field n: invalid width";
}

void test_db::declaration_errors()
{
    QFETCH(QString, text);
    QFETCH(QString, cause);
    try {
        table_def::parse(text, QStringLiteral("hqvar"), QStringLiteral("t.tbl"));
        QFAIL("accepted");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::schema);
        QVERIFY2(e.cause().startsWith(cause), qPrintable(e.cause()));
        QCOMPARE(e.table(), QStringLiteral("t.tbl"));
    }
}

void test_db::stored_values_conform_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("text padded") << "descript" << "Bed" << "Bed                 ";
    QTest::newRow("text cut") << "code" << "ABCDEFGHIJKL" << "ABCDEFGHIJ";
    QTest::newRow("round half up") << "price" << "2.345" << "2.35";
    QTest::newRow("round half away from zero") << "price" << "-2.345" << "-2.35";
    QTest::newRow("exact") << "price" << "99999.99" << "99999.99";
    QTest::newRow("overflow") << "price" << "100000" << "error";
    // already at the field's decimals: kept as it is, the width checked all the same
    QTest::newRow("overflow at the decimals") << "price" << "100000.00" << "error";
    QTest::newRow("negative exact") << "price" << "-9999.99" << "-9999.99";
    QTest::newRow("negative overflow, the sign takes a place") << "price" << "-10000.00" << "error";
    QTest::newRow("text of the width") << "code" << "ABCDEFGHIJ" << "ABCDEFGHIJ";
    QTest::newRow("characters of the code page") << "descript" << QString::fromUtf8("M\u00fcller \u20ac 5") << QString::fromUtf8("M\u00fcller \u20ac 5          ");
    // a character outside the Basic Multilingual Plane: one character, one place, one "?"
    QTest::newRow("emoji padded") << "descript" << QString::fromUtf8("Bed\xF0\x9F\x98\x80") << "Bed?                ";
    QTest::newRow("emoji cut") << "code" << QString::fromUtf8("Ann\xF0\x9F\x98\x80" "123456789") << "Ann?123456";
    QTest::newRow("emoji in a text of the width") << "code" << QString::fromUtf8("Ann\xF0\x9F\x98\x80" "12345") << "Ann?12345 ";
    // no NUL: the server's texts cannot hold one, and both stores keep the same text
    QTest::newRow("NUL dropped") << "descript" << QStringLiteral("Ann%1Lee").arg(QChar(u'\0')) << "AnnLee              ";
    QTest::newRow("NUL in a text of the width") << "code" << QStringLiteral("%1ABCDEFGHIJ").arg(QChar(u'\0')) << "ABCDEFGHIJ";
}

void test_db::stored_values_conform()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("X"));
    try {
        if (field == u"price")
            c.replace(field, value(*decimal::parse(input)));
        else
            c.replace(field, input);
        c.save();
    } catch (const error& e) {
        QCOMPARE(stored, QStringLiteral("error"));
        QCOMPARE(e.code(), errc::value);
        return;
    }
    QVERIFY(stored != u"error");
    cursor& other = s->open("t_code", "again");
    QVERIFY(other.go_top());
    value v = other.get(field);
    QCOMPARE(v.is_text() ? v.text() : v.number().to_qstring(), stored);
}

// A C field's blank is its width of spaces, ended as any text is, at every width (the
// widest a field takes and beyond), and a change of one blank leaves the others blank.
void test_db::text_blanks_of_every_width()
{
    for (int width : {0, 1, 2, 10, 253, 254, 255, 300}) {
        const value v = db::field_def::text(QStringLiteral("t"), width).blank();
        QVERIFY(v.type() == xbase::kind::text);
        QCOMPARE(v.text(), QString(width, u' '));
        QVERIFY(!v.text().isNull());
        QCOMPARE(v.text().constData()[width], QChar(u'\0'));
    }
    value changed = db::field_def::text(QStringLiteral("t"), 5).blank();
    QString t = changed.text();
    t[0] = u'X';
    t.append(u'Y');
    QCOMPARE(t, QStringLiteral("X    Y"));
    QCOMPARE(db::field_def::text(QStringLiteral("t"), 5).blank().text(), QStringLiteral("     "));
    QCOMPARE(changed.text(), QStringLiteral("     "));
}

void test_db::tag_order_and_seeks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("lands");  // ident of the record the cursor stands on, "eof"
    // Rows (regdate order): 001001 20240301 G1 ... A 1; 001001 20240301 G2 B 1;
    // 001001 20240302 G1 C 1; 001001 20240302 G1 C 2; 001002 (empty date) D 1; 002001 20240101 E 1
    QTest::newRow("whole house") << "001001" << false << true << "A";
    QTest::newRow("date prefix") << "00100120240302" << false << true << "C1";
    QTest::newRow("partial date") << "0010012024030" << false << true << "A";
    QTest::newRow("partial firm") << "0010" << false << true << "A";
    QTest::newRow("nearest following") << "00100120240301G3" << false << false << "C1";
    QTest::newRow("nearest next house") << "001001203" << false << false << "D";
    QTest::newRow("empty date first") << "001002        " << false << true << "D";
    QTest::newRow("past the end") << "003" << false << false << "eof";
    QTest::newRow("full key") << "00100120240302G1        1C                  2" << false << true << "C2";
    QTest::newRow("exact refuses prefix") << "001001" << true << false << "A";
    QTest::newRow("exact with trailing blanks") << "00100120240302G1        1C                  2   " << true << true << "C2";
    QTest::newRow("number part") << "00100120240302G1        1C                  1" << false << true << "C1";
    QTest::newRow("empty key") << "" << false << true << "A";
}

void test_db::tag_order_and_seeks()
{
    QFETCH(QString, key);
    QFETCH(bool, exact);
    QFETCH(bool, found);
    QFETCH(QString, lands);
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "002", "001", ymd(2024, 1, 1), "G1", "1", "E", 1);
    add_day(c, "001", "001", ymd(2024, 3, 2), "G1", "1", "C", 2);
    add_day(c, "001", "001", ymd(2024, 3, 1), "G2", "1", "B", 1);
    add_day(c, "001", "002", date(), "G1", "1", "D", 1);
    add_day(c, "001", "001", ymd(2024, 3, 2), "G1", "1", "C", 1);
    add_day(c, "001", "001", ymd(2024, 3, 1), "G1", "1", "A", 1);
    // Both as pending rows and as stored rows.
    for (int round = 0; round < 2; ++round) {
        c.set_order("regdate");
        QCOMPARE(keys_in_order(c), QStringLiteral("A,B,C,C,D,E"));
        QCOMPARE(c.seek(key, exact ? seek_mode::exact : seek_mode::prefix), found);
        QCOMPARE(c.found(), found);
        if (lands == u"eof") {
            QVERIFY(c.eof());
        } else {
            QVERIFY(!c.eof());
            QString got = xbase::rtrim(c.get("ident").text());
            if (got == u"C")
                got += QString::number(c.get("position").number().to_int());
            QCOMPARE(got, lands);
        }
        c.save();
        c.set_order({});
    }
}

void test_db::sentinel_finds_last_of_house()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 3, 1), "G", "1", "A", 1);
    add_day(c, "001", "001", ymd(2024, 3, 9), "G", "1", "Z", 1);
    add_day(c, "001", "002", ymd(2020, 1, 1), "G", "1", "N", 1);
    c.save();
    c.append();  // a pending row of the same house, with a key above the others
    c.replace("org", QStringLiteral("001"));
    c.replace("firm", QStringLiteral("001"));
    c.replace("regdate", ymd(2024, 3, 10));
    c.replace("ident", QStringLiteral("P"));
    c.set_order("regdate");
    const QString high = QString(xbase::chr(255));
    QVERIFY(!c.seek(QStringLiteral("001001") + high));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("N"));
    c.skip(-1);
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("P"));
    QVERIFY(!c.seek(QStringLiteral("001002") + high));
    QVERIFY(c.eof());
    c.skip(-1);
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("N"));
}

void test_db::text_order_by_code_page()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    // windows-1252 codes: "€" 0x80, "Ž" 0x8e, "é" 0xe9, "ÿ" 0xff; Unicode orders them otherwise.
    const QStringList idents{QStringLiteral("é"), QStringLiteral("Ž"), QStringLiteral("z"), QStringLiteral("€"),
                             QStringLiteral("ÿ")};
    for (const QString& i : idents)
        add_day(c, "001", "001", ymd(2024, 1, 1), "G", "1", i, 1);
    c.save();
    c.set_order("lkey");
    QCOMPARE(keys_in_order(c), QStringLiteral("z,€,Ž,é,ÿ"));
    QVERIFY(!c.seek(QStringLiteral("001001") + QString(xbase::chr(255)) + QString(xbase::chr(255))));
    QVERIFY(c.eof());
    QVERIFY(c.seek(QStringLiteral("001001Ž")));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("Ž"));
    // A character outside the page is stored as the page stores it.
    c.go_top();
    c.replace("ident", QStringLiteral("Ω"));
    c.save();
    c.go_top();
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("?"));
}

void test_db::value_tag_and_empty_dates()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 5, 1), "G", "1", "M", 1);
    add_day(c, "001", "001", date(), "G", "1", "E", 1);
    add_day(c, "001", "001", ymd(1999, 12, 31), "G", "1", "O", 1);
    c.save();
    c.set_order("day");
    QCOMPARE(keys_in_order(c), QStringLiteral("E,O,M"));
    QVERIFY(c.seek(value(ymd(1999, 12, 31))));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("O"));
    QVERIFY(!c.seek(value(ymd(2000, 1, 1))));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("M"));
    QCOMPARE(c.key_value(), value(ymd(2024, 5, 1)));
    QVERIFY(c.seek(value(date())));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("E"));
    c.set_order("regdate");
    QVERIFY(c.seek(QStringLiteral("001001        ")));
    QCOMPARE(c.key_value().text().left(14), QStringLiteral("001001        "));
    QCOMPARE(c.key_expression(), QStringLiteral("org+firm+DTOC(regdate,1)+guest_r+quota+ident+STR(position,3,0)"));
}

// The key a row stores, read without evaluating its key: a stored row's is its key columns
// as read (a row written beside the layer keeps its old key there: test_caller_id), a row
// changed in the cursor gives its new one, eof none.
void test_db::stored_key_of_a_row()
{
    fixture f;
    f.inst->add_tag("t_guest", db_test::added_tag("short", "org+firm+UPPER(LEFT(name, 4))"));
    auto s = f.open();
    cursor& w = s->open("t_guest");
    for (const char* n : {"Miller", "Adams"}) {
        w.append();
        w.replace("org", value(QStringLiteral("001")));
        w.replace("firm", value(QStringLiteral("001")));
        w.replace("guest", value(QString::fromLatin1(n).left(1)));
        w.replace("name", value(QString::fromLatin1(n)));
        w.save();
    }
    cursor& c = s->open("t_guest", "keys");
    QVERIFY(c.stored_key().isEmpty());  // no order
    c.set_order("short");
    QVERIFY(c.seek(QStringLiteral("001001MILL")));
    QCOMPARE(c.stored_key(), QStringLiteral("001001MILL"));
    c.replace("name", value(QStringLiteral("Young")));
    QCOMPARE(c.stored_key(), QStringLiteral("001001YOUN"));
    QVERIFY(c.seek(QStringLiteral("001001ADAM")));
    QCOMPARE(c.stored_key(), c.key_value().text());
    c.go_bottom();
    c.skip();
    QVERIFY(c.eof());
    QVERIFY(c.stored_key().isEmpty());
}

// A save keeps the tags added since its cursor opened (the rows before it given their keys):
// one transaction's later saves take what its first save read, the next transaction reads
// them again (the tag's commit on another connection moved the file's data version).
void test_db::tag_added_between_transactions()
{
    fixture f;
    auto s = f.open();
    cursor& w = s->open("t_guest");
    const auto add_two = [&](const char* a, const char* b) {
        transaction_guard tx(*s);
        for (const char* n : {a, b}) {
            w.append();
            w.replace("org", value(QStringLiteral("001")));
            w.replace("firm", value(QStringLiteral("001")));
            w.replace("guest", value(QString::fromLatin1(n).left(1)));
            w.replace("name", value(QString::fromLatin1(n)));
            w.save();
        }
        tx.commit();
    };
    // keys of the rows there before the tag with the characters an array of texts quotes
    add_two("A\"d,ams", "B\\{aker");
    f.inst->add_tag("t_guest", db_test::added_tag("short", "org+firm+UPPER(LEFT(name, 4))"));
    // and a filter computed for them (a column of numbers)
    f.inst->add_tag("t_guest", db_test::added_tag("first_a", "org+firm+guest", "LEFT(name, 1) = 'A'"));
    add_two("Miller", "Nolan");
    cursor& c = s->open("t_guest", "keys");
    c.set_order("short");
    for (const char* k : {"001001A\"D,", "001001B\\{A", "001001MILL", "001001NOLA"})
        QVERIFY2(c.seek(QString::fromLatin1(k)), k);
    c.set_order("first_a");
    QStringList passing;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
        passing << c.text("name").trimmed();
    QCOMPARE(passing, QStringList{QStringLiteral("A\"d,ams")});
}

// The same on a table without a pkey, whose save reads the next record number first (on the
// server together with whether the database holds the catalogue of added tags): a save made
// while the installation adds no tag, then saves after the first tag was added elsewhere,
// alone and in a transaction of two.
void test_db::tag_added_to_a_table_without_pkey()
{
    fixture f;
    auto s = f.open();
    cursor& w = s->open("t_code");
    const auto add = [&](const char* code, const char* descript) {
        w.append();
        w.replace("code", value(QString::fromLatin1(code)));
        w.replace("descript", value(QString::fromLatin1(descript)));
        w.save();
    };
    add("C1", "Alpha");
    f.inst->add_tag("t_code", db_test::added_tag("short", "UPPER(LEFT(descript, 3))"));
    add("C2", "Beta");
    {
        transaction_guard tx(*s);
        add("C3", "Gamma");
        add("C4", "Delta");
        tx.commit();
    }
    cursor& c = s->open("t_code", "keys");
    c.set_order("short");
    for (const char* k : {"ALP", "BET", "GAM", "DEL"})
        QVERIFY2(c.seek(QString::fromLatin1(k)), k);
}

// A walk begun by db::walk_scope meets the rows go_top's walk meets, in a scope of whole
// columns, one that ends inside a column, one larger than the largest window and without a
// scope; the rows of a scope the window holds are read in one statement.
void test_db::walk_scope_reads_the_scope_at_once()
{
    fixture f;
    auto s = f.open();
    {
        cursor& w = s->open("t_guest");
        for (int i = 1; i <= 703; ++i) {
            w.append();
            w.replace("org", value(QStringLiteral("001")));
            w.replace("firm", value(i > 700 ? QStringLiteral("002") : QStringLiteral("001")));
            w.replace("guest", value(QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'))));
        }
        w.save();
    }
    cursor& c = s->open("t_guest", "walk");
    c.set_order("lkey");
    const auto walk = [&](bool by_scope) {
        QStringList out;
        for (bool on = by_scope ? walk_scope(c) : c.go_top(); on && !c.eof(); on = c.skip(1))
            out << c.text("guest").trimmed();
        return out;
    };
    for (const auto& [scope, rows] : std::vector<std::pair<QString, qsizetype>>{
             {QStringLiteral("001001"), 700}, {QStringLiteral("001001G00"), 99}, {QStringLiteral("001001G07"), 1}, {QString(), 703}}) {
        c.set_scope(scope, scope);
        const long long before = s->counts().statements;
        const QStringList walked = walk(true);
        const long long statements = s->counts().statements - before;
        QCOMPARE(walked.size(), rows);
        QCOMPARE(walked, walk(false));
        if (scope == QLatin1String("001001G00") && before > 0)
            QCOMPARE(statements, 1LL);
    }
}

// The rows of one key read from the order's index (db::read_key_rows): a key giving whole
// key columns reads its run in the order's order, deleted rows and the filter's left out,
// within the scope; a key ending inside a column, or a cursor with pending rows, is left
// to a seek (-1); the cursor does not move; two lists of fields on one cursor each get
// their own columns; the record number read beside the fields is the row's own.
void test_db::key_rows_read_one_run()
{
    fixture f;
    auto s = f.open();
    {
        cursor& w = s->open("t_guest");
        struct g {
            const char *org, *guest, *name;
            int visits;
        };
        for (const g& r : {g{"001", "G1", "Ann", 3}, g{"002", "G2", "ann", 0}, g{"001", "G3", "Bob", 5}, g{"001", "G4", "Ann", 1},
                           g{"001", "G5", "Ann", 9}, g{"001", "G6", "Anna", 4}})
        {
            w.append();
            w.replace("org", value(QString::fromLatin1(r.org)));
            w.replace("firm", value(QStringLiteral("001")));
            w.replace("guest", value(QString::fromLatin1(r.guest)));
            w.replace("name", value(QString::fromLatin1(r.name)));
            w.replace("visits", value(decimal(r.visits)));
        }
        w.save();
        w.set_order("lkey");
        QVERIFY(w.seek(QStringLiteral("001001G5")));
        w.mark_deleted();
        w.save();
    }
    cursor& c = s->open("t_guest", "lookups");
    const int f_guest = c.field_index("guest"), f_name = c.field_index("name"), f_org = c.field_index("org");
    // The guests read, or "-1" where a seek serves the key.
    const auto read = [&](const QString& key) {
        QStringList out;
        const long long n = read_key_rows(c, key, {f_guest, f_org}, [&](const std::vector<value>& r) {
            out << r[0].text().trimmed() + u'@' + r[1].text();
            return true;
        });
        if (n < 0)
            return QStringList{QStringLiteral("-1")};
        return n == out.size() ? out : QStringList{QStringLiteral("count %1").arg(n)};
    };
    const QString ann = QStringLiteral("ANN").leftJustified(20);
    struct case_ {
        const char* order;
        QString key;
        QStringList want;
    };
    const std::vector<case_> cases{
        {"name", ann, {QStringLiteral("G1@001"), QStringLiteral("G2@002"), QStringLiteral("G4@001")}},
        {"name", QStringLiteral("ANN"), {QStringLiteral("-1")}},  // inside the column: ANNA would begin with it
        {"name", QStringLiteral("CAROL").leftJustified(20), {}},
        {"lkey", QStringLiteral("001001"), {QStringLiteral("G1@001"), QStringLiteral("G3@001"), QStringLiteral("G4@001"),
                                            QStringLiteral("G6@001")}},
        {"lkey", QStringLiteral("00100"), {QStringLiteral("-1")}},
        {"lkey", QStringLiteral("001001") + QStringLiteral("G3").leftJustified(10), {QStringLiteral("G3@001")}},
        {"lkey", QStringLiteral("001001G3"), {QStringLiteral("-1")}},
        {"regular", QStringLiteral("001001"), {QStringLiteral("G1@001"), QStringLiteral("G3@001"), QStringLiteral("G6@001")}},
    };
    for (const case_& t : cases) {
        c.set_order(QString::fromLatin1(t.order));
        c.go_top();
        const long long at = c.recno();
        QCOMPARE(read(t.key), t.want);
        QCOMPARE(c.recno(), at);
    }
    // Another list of fields on the same cursor and order, and a stop after the first row.
    c.set_order("name");
    QStringList names;
    QCOMPARE(read_key_rows(c, ann, {f_name}, [&](const std::vector<value>& r) {
                 names << r[0].text().trimmed();
                 return false;
             }),
             1LL);
    QCOMPARE(names, QStringList{QStringLiteral("Ann")});
    QCOMPARE(read(ann).size(), 3);
    // The record numbers beside the fields: the rows' own, as the cursor stands on them.
    QStringList numbered;
    QCOMPARE(read_key_rows(c, ann, {f_guest, record_number}, [&](const std::vector<value>& r) {
                 numbered << r[0].text().trimmed() + u'#' + QString::number(r[1].number().to_int());
                 return true;
             }),
             3LL);
    QStringList walked;
    c.set_order("lkey");
    for (const char* g : {"001001G1", "002001G2", "001001G4"}) {
        QVERIFY(c.seek(QString::fromLatin1(g)));
        walked << c.text("guest").trimmed() + u'#' + QString::number(c.recno());
    }
    QCOMPARE(numbered, walked);
    // Within the scope of the order.
    c.set_order("lkey");
    c.set_scope(QStringLiteral("001001G2"), QStringLiteral("001001G4"));
    QCOMPARE(read(QStringLiteral("001001")), (QStringList{QStringLiteral("G3@001"), QStringLiteral("G4@001")}));
    c.set_scope(QString(), QString());
    // A pending row is the seek's to see.
    QVERIFY(c.seek(QStringLiteral("001001G1")));
    c.replace("name", value(QStringLiteral("Carol")));
    QCOMPARE(read(QStringLiteral("001001")), QStringList{QStringLiteral("-1")});
    c.revert_row();
    QCOMPARE(read(QStringLiteral("001001")).size(), 4);
}

// Tags an installation adds: refused on a declared name or an unreadable key; built in place
// over the rows there; kept by a cursor opened before the build, by another installation
// object's session and over a start; removed with their index.
void test_db::installation_tags()
{
    fixture f;
    auto s = f.open();
    cursor& w = s->open("t_guest");
    const auto add = [&](const char* guest, const char* name, int visits) {
        w.append();
        w.replace("org", value(QStringLiteral("001")));
        w.replace("firm", value(QStringLiteral("001")));
        w.replace("guest", value(QString::fromLatin1(guest)));
        w.replace("name", value(QString::fromLatin1(name)));
        w.replace("visits", value(*decimal::parse(QString::number(visits))));
        w.save();
    };
    add("1", "Miller", 3);
    add("2", "Adams", 0);
    add("3", "Baker", 1);
    for (const tag_def& bad :
         {db_test::added_tag("lkey", "guest"), db_test::added_tag("bad", "name +"), db_test::added_tag("bad name", "name")})
        QVERIFY_THROWS_EXCEPTION(db::error, f.inst->add_tag("t_guest", bad));
    QVERIFY_THROWS_EXCEPTION(db::error, f.inst->add_tag("t_none", db_test::added_tag("x", "name")));
    QVERIFY(f.inst->added_tags("t_guest").empty());
    // a session of another program notices each change at its next question, once
    const auto watcher_inst = std::make_shared<installation>(f.inst->root(), f.inst->schema_ptr());
    session watcher(watcher_inst);
    QVERIFY(watcher.added_tags_moved("t_guest"));
    QVERIFY(!watcher.added_tags_moved("t_guest"));
    // one that asks after its reads: a commit of rows alone (another program's or its own)
    // moves no tag, a tag built or removed by another program is told once
    session late(watcher_inst);
    const auto late_read = [&] {
        late.read_rows(QStringLiteral("SELECT guest FROM t_guest"), {}, [](const std::vector<value>&) { return true; });
    };
    late_read();
    QVERIFY(late.added_tags_moved_after_read("t_guest"));
    QVERIFY(!late.added_tags_moved_after_read("t_guest"));
    add("6", "Nobody", 0);
    late_read();
    QVERIFY(!late.added_tags_moved_after_read("t_guest"));
    late.execute(QStringLiteral("UPDATE t_guest SET visits = 0 WHERE guest = '6'"), {});
    late_read();
    QVERIFY(!late.added_tags_moved_after_read("t_guest"));

    f.inst->add_tag("t_guest", db_test::added_tag("Short", "org+firm+UPPER(LEFT(name, 4))", "visits > 0"));
    late_read();
    QVERIFY(late.added_tags_moved_after_read("t_guest"));
    QVERIFY(!late.added_tags_moved_after_read("t_guest"));
    QVERIFY(late.open("t_guest", "known").def().tag("short"));
    late.close("known");
    QVERIFY(watcher.added_tags_moved("t_guest"));
    QVERIFY(!watcher.added_tags_moved("t_guest"));
    QVERIFY(watcher.added_tags_moved("t_code"));  // the first question of a table
    QVERIFY(!watcher.added_tags_moved("t_code"));
    QVERIFY(watcher.open("t_guest", "after").def().tag("short"));
    QCOMPARE(f.inst->added_tags("t_guest").size(), size_t(1));
    QCOMPARE(f.inst->added_tags("t_guest")[0].name, QStringLiteral("short"));
    // the cursor opened before the build writes the tag's columns
    add("4", "Anna", 1);
    w.set_order("lkey");
    QVERIFY(w.seek(QStringLiteral("001001") + xbase::padr(QStringLiteral("3"), 10)));
    w.replace("name", value(QStringLiteral("Zeta")));
    w.save();

    const auto order_of = [](session& in) {
        cursor& c = in.open("t_guest", "walk");
        c.set_order("short");
        QStringList out;
        for (c.go_top(); !c.eof(); c.skip())
            out << c.get_text(c.field_index("guest")).trimmed();
        const bool found = c.seek(QStringLiteral("001001ANNA"));
        in.close("walk");
        return out << (found ? QStringLiteral("found") : QStringLiteral("-"));
    };
    const auto other = std::make_shared<installation>(f.inst->root(), f.inst->schema_ptr());
    session b(other);
    QCOMPARE(order_of(b), (QStringList{"4", "1", "3", "found"}));  // ANNA, MILL, ZETA; Adams filtered out
    // a start keeps the tag and rebuilds nothing
    const update_report start = installation(f.inst->root(), f.inst->schema_ptr()).create_or_update();
    QVERIFY(start.dropped_tags.isEmpty() && start.rebuilt_tags.isEmpty());
    // another program's write
    {
        cursor& c = b.open("t_guest", "edit");
        c.set_order("lkey");
        QVERIFY(c.seek(QStringLiteral("001001") + xbase::padr(QStringLiteral("2"), 10)));
        c.replace("visits", value(*decimal::parse(QStringLiteral("5"))));
        c.save();
        b.close("edit");
    }
    QCOMPARE(order_of(*s), (QStringList{"2", "4", "1", "3", "found"}));

    QVERIFY(f.inst->remove_tag("t_guest", "short"));
    QVERIFY(!f.inst->remove_tag("t_guest", "short"));
    QVERIFY(watcher.added_tags_moved("t_guest"));
    late_read();
    QVERIFY(late.added_tags_moved_after_read("t_guest"));
    QVERIFY(f.inst->added_tags("t_guest").empty());
    add("5", "Clark", 1);  // the cursor that knew the tag writes on without it
    session c(other);
    QVERIFY(!c.open("t_guest", "fresh").def().tag("short"));
}

void test_db::order_without_records()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 5, 1), "G", "1", "M", 1);
    c.set_order("no");
    QVERIFY(!c.go_top());
    QVERIFY(c.eof() && c.bof());
    QVERIFY(!c.seek(QStringLiteral("001001")));
    QCOMPARE(c.count(), 0LL);
    c.save();
    QVERIFY(!c.go_bottom());
    QCOMPARE(c.filter_expression(), QStringLiteral(".F."));
    c.set_order({});
    QCOMPARE(c.count(), 1LL);
}

void test_db::deleted_records_hidden()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    add_day(c, "001", "001", ymd(2024, 5, 2), "G", "1", "B", 1);
    add_day(c, "001", "001", ymd(2024, 5, 3), "G", "1", "C", 1);
    c.save();
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("001001B")));
    c.mark_deleted();
    QCOMPARE(c.state(), row_state::deleted);
    // Pending: this cursor no longer lists it, another alias still does.
    QCOMPARE(keys_in_order(c), QStringLiteral("A,C"));
    cursor& other = s->open("t_day", "other");
    QCOMPARE(keys_in_order(other), QStringLiteral("A,B,C"));
    c.save();
    QCOMPARE(keys_in_order(other), QStringLiteral("A,C"));
    other.set_order("lkey");
    QVERIFY(!other.seek(QStringLiteral("001001B")));
    QCOMPARE(other.get("ident").text().trimmed(), QStringLiteral("C"));
    QCOMPARE(other.count(), 2LL);
    QCOMPARE(other.reccount(), 3LL);  // deleted records still count as records
    other.set_show_deleted(true);
    QCOMPARE(keys_in_order(other), QStringLiteral("A,B,C"));
    // Recall brings it back.
    QVERIFY(other.seek(QStringLiteral("001001B")));
    QVERIFY(other.is_deleted());
    other.recall();
    other.save();
    QCOMPARE(keys_in_order(c), QStringLiteral("A,B,C"));
}

void test_db::own_changes_seen_in_every_order()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    add_day(c, "001", "001", ymd(2024, 5, 2), "G", "1", "B", 1);
    add_day(c, "001", "001", ymd(2024, 5, 3), "G", "1", "C", 1);
    c.save();
    cursor& other = s->open("t_day", "other");
    c.set_order("regdate");
    // A changed key moves the row in this cursor's order only.
    QVERIFY(c.seek(QStringLiteral("00100120240501")));
    c.replace("regdate", ymd(2024, 5, 4));
    QCOMPARE(c.state(), row_state::changed);
    add_day(c, "001", "001", ymd(2024, 5, 2), "A", "1", "N", 1);  // new, before B
    QCOMPARE(keys_in_order(c), QStringLiteral("N,B,C,A"));
    c.set_order("lkey");
    QCOMPARE(keys_in_order(c), QStringLiteral("A,B,C,N"));
    c.set_order({});
    QCOMPARE(keys_in_order(c), QStringLiteral("A,B,C,N"));
    QCOMPARE(c.reccount(), 4LL);
    QVERIFY(c.go_bottom());
    QVERIFY(c.is_added());
    QVERIFY(c.recno() < 0);
    other.set_order("regdate");
    QCOMPARE(keys_in_order(other), QStringLiteral("A,B,C"));
    QVERIFY(!other.seek(QStringLiteral("00100120240504")));
    // Backwards the same merge.
    c.set_order("regdate");
    QStringList back;
    for (c.go_bottom(); !c.bof(); c.skip(-1))
        back << c.get("ident").text().trimmed();
    QCOMPARE(back.join(u','), QStringLiteral("A,C,B,N"));
    QVERIFY(c.seek(QStringLiteral("00100120240502A")));
    QCOMPARE(c.get("ident").text().trimmed(), QStringLiteral("N"));
    QCOMPARE(c.old_value(c.field_index("ident")), value());
    c.save();
    QCOMPARE(keys_in_order(other), QStringLiteral("N,B,C,A"));
    QVERIFY(!c.has_pending());
}

void test_db::navigation_over_many_rows()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i % 300), QStringLiteral("G%1").arg(i % 7), "1",
                QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')), 1);
    c.save();
    // Every tenth row changes its date; the walk in order sees each row once, in order.
    c.set_order("regdate");
    int changed = 0;
    for (c.go_top(); !c.eof(); c.skip())
        ;
    c.set_order({});
    for (c.go_top(); !c.eof(); c.skip(10)) {
        c.replace("regdate", c.get_date(c.field_index("regdate")).add_days(17));
        ++changed;
    }
    c.set_order("regdate");
    int count = 0;
    QString last;
    QSet<QString> seen;
    for (c.go_top(); !c.eof(); c.skip()) {
        QString k = c.key_value().text();
        QVERIFY2(last.isEmpty() || xbase::text_compare(last, k) <= 0, qPrintable(last + " > " + k));
        last = k;
        seen.insert(c.get("ident").text());
        ++count;
    }
    QCOMPARE(count, n);
    QCOMPARE(seen.size(), n);
    // Backwards too.
    count = 0;
    for (c.go_bottom(); !c.bof(); c.skip(-1))
        ++count;
    QCOMPARE(count, n);
    QCOMPARE(int(c.pending_rows().size()), changed);
    QVERIFY(c.go_top());
    c.skip(n - 1);
    QVERIFY(!c.eof());
    c.skip(1);
    QVERIFY(c.eof());
    QCOMPARE(c.recno(), c.reccount() + 1);
    c.skip(-2);
    QVERIFY(!c.eof());
    // Changing a field of every row during a walk visits each row once.
    int visited = 0;
    for (c.go_top(); !c.eof(); c.skip()) {
        c.replace("beds", value(decimal(2 + visited % 7)));
        ++visited;
    }
    QCOMPARE(visited, n);
    QCOMPARE(int(c.pending_rows().size()), n);
    c.save();
    QCOMPARE(c.count(), (long long)n);
}

// A walk over a run of changed rows goes from changed row to changed row, the stored rows
// behind them read once: the stored row after the run, a row saved meanwhile by another
// cursor, a change taken back, are still met where they belong.
void test_db::walk_over_changed_rows()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 60; ++i)
        add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i), "G", "1", QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0')), 1);
    c.save();
    c.set_order("regdate");
    auto ident = [&] { return c.get("ident").text().trimmed(); };
    auto walk = [&] {
        QStringList ids;
        for (c.go_top(); !c.eof(); c.skip())
            ids << ident();
        return ids;
    };
    // The first 40 changed: the stored rows after them follow.
    c.go_top();
    for (int i = 0; i < 40; ++i, c.skip())
        c.replace("beds", value(decimal(2)));
    QStringList all = walk();
    QCOMPARE(all.size(), 60);
    QCOMPARE(all.at(39), QStringLiteral("R039"));
    QCOMPARE(all.at(40), QStringLiteral("R040"));
    QCOMPARE(all.last(), QStringLiteral("R059"));
    // Half-way, on a changed row, another cursor saves a row amid the changed ones.
    cursor& other = s->open("t_day", "other");
    c.go_top();
    c.skip(20);
    QCOMPARE(c.state(), row_state::changed);
    add_day(other, "001", "001", ymd(2024, 1, 31), "G", "1", "MID", 1);
    other.save();
    QStringList rest;
    for (; !c.eof(); c.skip())
        rest << ident();
    QCOMPARE(rest.size(), 41);
    QCOMPARE(rest.first(), QStringLiteral("R020"));
    QVERIFY(rest.contains(QStringLiteral("MID")));
    // All changed: after the first step no stored row is left; one saved meanwhile is met.
    for (c.go_top(); !c.eof(); c.skip())
        c.replace("beds", value(decimal(3)));
    QCOMPARE(walk().size(), 61);
    c.go_top();
    c.skip(30);
    add_day(other, "001", "001", ymd(2024, 12, 31), "G", "1", "LAST", 1);
    other.save();
    rest.clear();
    for (; !c.eof(); c.skip())
        rest << ident();
    QCOMPARE(rest.size(), 32);
    QCOMPARE(rest.last(), QStringLiteral("LAST"));
    // A change taken back: its row is a stored one between changed ones again.
    QVERIFY(c.seek(QStringLiteral("00100120240111")));
    QCOMPARE(ident(), QStringLiteral("R010"));
    c.revert_row();
    QCOMPARE(c.state(), row_state::stored);
    all = walk();
    QCOMPARE(all.size(), 62);
    QCOMPARE(all.at(10), QStringLiteral("R010"));
    QCOMPARE(all.at(11), QStringLiteral("R011"));
    QCOMPARE(int(c.pending_rows().size()), 60);
    // Backwards the same rows.
    int back = 0;
    for (c.go_bottom(); !c.bof(); c.skip(-1))
        ++back;
    QCOMPARE(back, 62);
}

// The ranges of an order walked one after the other (db::seek_range) when every row of
// them is changed: each range's walk meets its own rows in order, then the first row of
// the next range; a stored row among or after them (saved by another cursor, a change
// taken back) is met where it belongs, also when the walk changes rows as it goes.
void test_db::ranges_of_changed_rows()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const QStringList groups{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    for (const QString& g : groups)
        for (int i = 0; i < 30; ++i)
            add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i), "G", "1", g, 1 + i % 3);
    c.save();
    c.set_order("lkey");
    const int f_ident = c.field_index("ident"), f_beds = c.field_index("beds");
    const int f_pos = c.field_index("position"), f_date = c.field_index("regdate");
    for (c.go_top(); !c.eof(); c.skip())
        c.replace(f_beds, value(decimal(2)));
    // A row as position and day: the order's own order within a range.
    auto place = [&] { return QStringLiteral("%1:%2").arg(c.get_number(f_pos).to_int()).arg(c.get_date(f_date) - ymd(2024, 1, 1), 3, 10, QChar(u'0')); };
    cursor& other = s->open("t_day", "other");
    // Each range's rows, and the ident of the row the walk comes to after them.
    auto walk = [&](const QString& g, bool change) {
        QStringList rows;
        if (!seek_range(c, QStringLiteral("001001") + g))
            return rows;
        for (; !c.eof() && c.get_text(f_ident).trimmed() == g; c.skip()) {
            rows << place();
            if (change)
                c.replace(f_beds, value(decimal(3)));
        }
        rows << (c.eof() ? QStringLiteral("eof") : c.get_text(f_ident).trimmed());
        return rows;
    };
    auto check = [&](const char* what, int extra_b, bool change) {
        for (const QString& g : groups) {
            const QStringList rows = walk(g, change);
            QVERIFY2(rows.size() == 31 + (g == u"B" ? extra_b : 0), what);
            QStringList sorted = rows.mid(0, rows.size() - 1);
            std::sort(sorted.begin(), sorted.end());
            QVERIFY2(sorted == rows.mid(0, rows.size() - 1), what);
            QCOMPARE(rows.last(), g == u"D" ? QStringLiteral("eof") : groups.at(groups.indexOf(g) + 1));
        }
    };
    check("every row changed", 0, false);
    check("every row changed again as the walk goes", 0, true);
    // Another cursor saves a row amid B and one after D.
    add_day(other, "001", "001", ymd(2024, 1, 15), "G", "1", "B", 9);
    add_day(other, "001", "001", ymd(2024, 1, 1), "G", "1", "E", 1);
    other.save();
    {
        const QStringList b = walk(QStringLiteral("B"), false);
        QCOMPARE(b.size(), 32);
        QVERIFY(b.contains(QStringLiteral("9:014")));
        const QStringList d = walk(QStringLiteral("D"), false);
        QCOMPARE(d.last(), QStringLiteral("E"));
    }
    // A change taken back in C: a stored row between changed ones.
    QVERIFY(seek_range(c, QStringLiteral("001001C")));
    c.skip(10);
    const QString taken_back = place();
    c.revert_row();
    const QStringList rows = walk(QStringLiteral("C"), false);
    QCOMPARE(rows.size(), 31);
    QCOMPARE(rows.at(10), taken_back);
    QCOMPARE(rows.last(), QStringLiteral("D"));
    QCOMPARE(int(c.pending_rows().size()), 119);
}

void test_db::projection_follows_reads()
{
    // Range reads take what the last walk read; a field read beyond that is right at once.
    // In a tag order and in record-number order alike.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const int n = 1500;
    for (int i = 0; i < n; ++i)
        add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i % 50), "G", "1", QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')), 1,
                i % 2 ? "2.5" : "1");
    c.save();
    const int f_date = c.field_index("regdate"), f_beds = c.field_index("beds"), f_ident = c.field_index("ident");
    const decimal odd = decimal::from_raw(25, 1), even = decimal(1);
    auto beds_right = [&](cursor& x) {
        const bool o = x.get_text(f_ident).mid(1, 5).toInt() % 2;
        return x.get_number(f_beds) == (o ? odd : even);
    };
    auto date_walk = [&] {
        int k = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k)
            (void)c.get_date(f_date);
        return k;
    };
    // The records the cases stand on, found in the tag order.
    c.set_order("regdate");
    QVERIFY(c.seek(QStringLiteral("00100120240110")));
    const long long to_change = c.recno();
    c.skip(3);
    const long long to_delete[] = {c.recno(), (c.skip(5), c.recno())};
    int live = n;
    int round = 0;
    for (const char* order : {"regdate", ""}) {
        c.set_order(QString::fromLatin1(order));
        QCOMPARE(date_walk(), live);
        // The next walk leaves beds out; read from row 700 on, every value is the stored one.
        int k = 0, wrong = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k)
            if (k >= 700 && !beds_right(c))
                ++wrong;
        QCOMPARE(k, live);
        QCOMPARE(wrong, 0);
        // Pending rows are merged into a walk that leaves beds out, with their own values
        // (a field stays taken for a few walks after the last that read it).
        for (int w = 0; w < 10; ++w)
            QCOMPARE(date_walk(), live);
        QVERIFY(c.go_record(to_change));
        const QString changed = c.get_text(f_ident);
        c.replace("beds", value(decimal(7)));
        add_day(c, "001", "001", ymd(2024, 1, 5), "A", "1", "NEW", 1, "9");
        QCOMPARE(date_walk(), live + 1);
        k = wrong = 0;
        int seen = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k) {
            const QString id = c.get_text(f_ident).trimmed();
            if (id == u"NEW" || c.get_text(f_ident) == changed) {
                ++seen;
                if (!(c.get_number(f_beds) == decimal(id == u"NEW" ? 9 : 7)))
                    ++wrong;
            } else if (!beds_right(c)) {
                ++wrong;
            }
        }
        QCOMPARE(k, live + 1);
        QCOMPARE(seen, 2);
        QCOMPARE(wrong, 0);
        c.revert_all();
        // The current row deleted by another session before its left-out field is read.
        for (int w = 0; w < 10; ++w)
            QCOMPARE(date_walk(), live);
        // A walk to the row, so that it stands in a window read under the projection.
        const long long rn = to_delete[round++];
        for (c.go_top(); !c.eof() && c.recno() != rn; c.skip())
            (void)c.get_date(f_date);
        QCOMPARE(c.recno(), rn);
        {
            auto s2 = fx.open();
            cursor& o = s2->open("t_day");
            QVERIFY(o.go_record(rn));
            o.mark_deleted();
            o.save();
        }
        QVERIFY(beds_right(c));
        QCOMPARE(c.recno(), rn);
        k = 1;
        while (c.skip() && !c.eof())
            ++k;
        QVERIFY(k > 1 && k < live);
        --live;
    }
}

void test_db::rows_changed_under_a_projection()
{
    // Walks whose reads leave fields out change a field of every row they meet: each row
    // keeps its other fields as stored (read when asked for, left as they are by the save),
    // its images are the store's, and of the fields the walk showed, one that another user
    // saved since is a conflict at the save; one it did not show is not overwritten.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const int n = 300;
    auto guest_of = [](int i) { return QStringLiteral("G%1").arg(i % 7); };
    auto day_of = [](int i) { return ymd(2024, 1, 1).add_days(i % 30); };
    for (int i = 0; i < n; ++i)
        add_day(c, "001", "001", day_of(i), guest_of(i), "1", QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')), 1);
    c.save();
    c.set_order("lkey");
    const int f_beds = c.field_index("beds"), f_guest = c.field_index("guest_r"), f_date = c.field_index("regdate");
    const int f_ident = c.field_index("ident");
    auto beds_walks = [&] {
        for (int w = 0; w < 10; ++w) {
            int k = 0;
            for (c.go_top(); !c.eof(); c.skip(), ++k)
                (void)c.get_number(f_beds);
            QCOMPARE(k, n);
        }
    };
    // Beds of the k-th row become k + 2, the walk reading beds alone.
    auto change_walk = [&] {
        int k = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k)
            c.replace(f_beds, value(c.get_number(f_beds) + decimal(k + 1)));
        QCOMPARE(k, n);
        QCOMPARE(int(c.pending_rows().size()), n);
    };
    auto index_of = [](const QString& ident) { return ident.mid(1, 5).toInt(); };
    beds_walks();
    change_walk();
    // The images of the availability counts: every field, as stored and as changed.
    const auto images = c.pending_images();
    QCOMPARE(int(images.size()), n);
    for (const pending_image& im : images) {
        const int i = index_of(im.stored[size_t(f_ident)].text());
        QCOMPARE(im.state, row_state::changed);
        QCOMPARE(im.stored[size_t(f_beds)].number(), decimal(1));
        QCOMPARE(im.stored[size_t(f_guest)].text().trimmed(), guest_of(i));
        QCOMPARE(im.current[size_t(f_guest)].text().trimmed(), guest_of(i));
        QCOMPARE(im.current[size_t(f_date)].as_date(), day_of(i));
    }
    c.revert_all();
    beds_walks();
    change_walk();
    // The fields the walk left out, read on the changed rows.
    int k = 0;
    for (c.go_top(); !c.eof(); c.skip(), ++k) {
        const int i = index_of(c.get_text(f_ident));
        QCOMPARE(c.get_number(f_beds), decimal(2 + k));
        QCOMPARE(c.get_text(f_guest).trimmed(), guest_of(i));
        QCOMPARE(c.get_date(f_date), day_of(i));
        QVERIFY(c.field_changed(f_beds));
        QVERIFY(!c.field_changed(f_guest));
        QCOMPARE(c.old_value(f_beds).number(), decimal(1));
    }
    c.save();
    cursor& check = s->open("t_day", "check");
    check.set_order("lkey");
    k = 0;
    for (check.go_top(); !check.eof(); check.skip(), ++k) {
        QCOMPARE(check.get_number(f_beds), decimal(2 + k));
        QCOMPARE(check.get_text(f_guest).trimmed(), guest_of(index_of(check.get_text(f_ident))));
    }
    QCOMPARE(k, n);
    // Another user saves between the walk's read and the change: a field the walk did not
    // show stays theirs; one it showed is a conflict.
    auto s2 = fx.open();
    cursor& o = s2->open("t_day");
    beds_walks();
    QVERIFY(c.go_top());
    QVERIFY(c.skip());
    const long long second = c.recno();
    QVERIFY(o.go_record(second));
    o.replace("guest_r", QStringLiteral("OTHER"));
    o.save();
    c.replace(f_beds, value(decimal(50)));
    c.save();
    QVERIFY(check.go_record(second));
    check.refresh_row();
    QCOMPARE(check.get_text(f_guest).trimmed(), QStringLiteral("OTHER"));
    QCOMPARE(check.get_number(f_beds), decimal(50));
    beds_walks();
    QVERIFY(c.go_top());
    const long long first = c.recno();
    QVERIFY(o.go_record(first));
    o.replace("beds", value(decimal(60)));
    o.save();
    c.replace(f_beds, value(decimal(70)));
    QVERIFY_THROWS_EXCEPTION(error, c.save());
    QVERIFY(check.go_record(first));
    check.refresh_row();
    QCOMPARE(check.get_number(f_beds), decimal(60));
}

// A save of many rows a walk changed under a projection reads their stored rows a group at
// a time: each row still gets its own stored fields and counter, and a row that another user
// changed in a field the walk showed, or deleted, since the walk fails the whole save, in
// whichever group it falls.
void test_db::many_partial_rows_checked_at_one_save()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const int n = 150;
    for (int i = 0; i < n; ++i)
        add_day(c, "001", "001", ymd(2024, 3, 1).add_days(i % 20), QStringLiteral("G%1").arg(i), "1",
                QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')), 1);
    c.save();
    c.set_order("lkey");
    const int f_beds = c.field_index("beds"), f_guest = c.field_index("guest_r");
    std::vector<long long> recnos;
    for (c.go_top(); !c.eof(); c.skip())
        recnos.push_back(c.recno());
    QCOMPARE(int(recnos.size()), n);
    // Walks that read beds alone, then one that adds k + 1 to the beds of the k-th row.
    auto change_walk = [&](int add) {
        for (int w = 0; w < 10; ++w)
            for (c.go_top(); !c.eof(); c.skip())
                (void)c.get_number(f_beds);
        int k = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k)
            c.replace(f_beds, value(c.get_number(f_beds) + decimal(add)));
        QCOMPARE(k, n);
    };
    auto s2 = fx.open();
    cursor& o = s2->open("t_day", "other");
    auto other_sets = [&](long long recno, const char* field, const value& v) {
        QVERIFY(o.go_record(recno));
        o.replace(field, v);
        o.save();
    };
    cursor& check = s->open("t_day", "check");
    auto beds_of = [&](long long recno) {
        check.go_record(recno);
        check.refresh_row();
        return check.get_number(f_beds);
    };
    // Fields the walk did not show, changed elsewhere in the first, second and last group.
    change_walk(1);
    for (int i : {3, 70, 149})
        other_sets(recnos[size_t(i)], "guest_r", value(QStringLiteral("OTHER%1").arg(i)));
    c.save();
    QVERIFY(c.pending_rows().empty());
    for (int i = 0; i < n; ++i) {
        QCOMPARE(beds_of(recnos[size_t(i)]), decimal(2));
        const QString guest = i == 3 || i == 70 || i == 149 ? QStringLiteral("OTHER%1").arg(i) : QStringLiteral("G%1").arg(i);
        QCOMPARE(check.get_text(f_guest).trimmed(), guest);
    }
    // A shown field changed elsewhere in the second group, a row deleted elsewhere in the
    // last: each fails the save, and none of the walk's rows is written.
    for (int round = 0; round < 2; ++round) {
        change_walk(10);
        const long long hit = recnos[size_t(round == 0 ? 100 : 140)];
        if (round == 0) {
            other_sets(hit, "beds", value(decimal(60)));
        } else {
            QVERIFY(o.go_record(hit));
            o.mark_deleted();
            o.save();
        }
        QVERIFY2(save_conflicts(c), "the save took a row changed elsewhere");
        QCOMPARE(beds_of(recnos[0]), decimal(2));
        QCOMPARE(beds_of(recnos[size_t(n - 1)]), decimal(2));
        c.revert_all();
        QCOMPARE(beds_of(recnos[100]), decimal(60));
    }
}

// Walks under a key that change every row they meet, asking most of a row's fields after
// its first change (from the buffer): the next walks' range reads take those fields, so that
// no row is read again on its own, walk after walk (also past the walks a field stays taken
// without a read); the values are the walks', and a field another user saved after the
// walk's read is a conflict at the save.
void test_db::walks_changing_every_row_learn_their_fields()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const QString idents[] = {"A", "B", "C", "D"};
    const int days = 15;
    for (const QString& id : idents)
        for (int k = 0; k < days; ++k)
            add_day(c, "001", "001", ymd(2024, 5, 1).add_days(k), QStringLiteral("G%1").arg(k), "1", id, 1, "2");
    c.save();
    c.set_order("lkey");
    const int f_date = c.field_index("regdate"), f_guest = c.field_index("guest_r"), f_quota = c.field_index("quota");
    const int f_beds = c.field_index("beds");
    // Walks that read the date alone: the range reads leave the other fields out.
    for (int w = 0; w < 10; ++w)
        for (const QString& id : idents)
            c.scan_key({"001", "001", id}, [&](cursor& row) { return !row.get_date(f_date).empty(); });
    // The guest changed first, then the quota and the beds asked and changed; `during` runs
    // at the first row of the walk under `during_id`, after its range read.
    auto pass = [&](const QString& guest, const std::function<void()>& during = {}, const QString& during_id = {}) {
        long long changed = 0;
        for (const QString& id : idents) {
            bool first = true;
            changed += c.scan_key({"001", "001", id}, [&](cursor& row) {
                if (first && during && id == during_id)
                    during();
                first = false;
                row.replace_changed(f_guest, guest);
                row.replace_changed(f_quota, QStringLiteral("Q"));
                row.replace_changed(f_beds, value(row.get_number(f_beds) + decimal(1)));
                return true;
            });
        }
        QCOMPARE(changed, 4LL * days);
        QCOMPARE(int(c.pending_rows().size()), 4 * days);
    };
    // Six passes of four walks: after the first, one statement a walk at most.
    for (int round = 0; round < 6; ++round) {
        const long long before = s->counts().statements;
        pass(QStringLiteral("N%1").arg(round));
        const long long statements = s->counts().statements - before;
        if (round > 0)
            QVERIFY2(statements <= 4, qPrintable(QStringLiteral("pass %1: %2 statements").arg(round).arg(statements)));
        if (round < 5)
            c.revert_all();
    }
    c.save();
    cursor& check = s->open("t_day", "check");
    check.set_order("lkey");
    int k = 0;
    for (check.go_top(); !check.eof(); check.skip(), ++k) {
        QCOMPARE(check.get_text(f_guest).trimmed(), QStringLiteral("N5"));
        QCOMPARE(check.get_text(f_quota), QStringLiteral("Q"));
        QCOMPARE(check.get_number(f_beds), decimal(3));
    }
    QCOMPARE(k, 4 * days);
    // Another user changes the beds of a row of the third walk after its range read: the
    // walk's change of them is a conflict at the save, and none of the walks' rows is written.
    QVERIFY(check.seek_fields({"001", "001", "C"}));
    check.skip(4);
    const long long hit = check.recno();
    auto s2 = fx.open();
    cursor& o = s2->open("t_day", "other");
    pass(QStringLiteral("LATE"), [&] {
        QVERIFY(o.go_record(hit));
        o.replace("beds", value(decimal(60)));
        o.save();
    }, QStringLiteral("C"));
    QVERIFY2(save_conflicts(c), "the save took a row changed elsewhere");
    c.revert_all();
    k = 0;
    for (check.go_top(); !check.eof(); check.skip(), ++k) {
        check.refresh_row();
        QCOMPARE(check.get_text(f_guest).trimmed(), QStringLiteral("N5"));
        QCOMPARE(check.get_number(f_beds), decimal(check.recno() == hit ? 60 : 3));
    }
    QCOMPARE(k, 4 * days);
}

// Rows reached by their record and changed, whose reads left out a memo: the save keeps
// the memo as stored, and, as for a row read whole, any change another user saved since
// the read (of a field the cursor showed, of the memo, the row deleted) fails the save.
void test_db::rows_reached_by_record_keep_their_counter_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::newRow("nothing") << QString();
    QTest::newRow("the memo") << QStringLiteral("note");
    QTest::newRow("a shown field") << QStringLiteral("visits");
    QTest::newRow("deleted") << QStringLiteral("deleted");
}

void test_db::rows_reached_by_record_keep_their_counter()
{
    QFETCH(QString, elsewhere);
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_guest");
    const int n = 80;  // the save completes its rows in more than one group
    for (int i = 0; i < n; ++i) {
        c.append();
        c.replace("org", value(QStringLiteral("001")));
        c.replace("firm", value(QStringLiteral("001")));
        c.replace("guest", value(QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0'))));
        c.replace("name", value(QStringLiteral("Name %1").arg(i)));
        c.replace("visits", value(decimal(i)));
        c.replace("note", value(QStringLiteral("note of %1").arg(i)));
    }
    c.save();
    c.set_order("lkey");
    std::vector<long long> recnos;
    for (c.go_top(); !c.eof(); c.skip())
        recnos.push_back(c.recno());
    QCOMPARE(int(recnos.size()), n);
    const int f_visits = c.field_index("visits"), f_note = c.field_index("note");
    const long long hit = recnos[50];
    auto s2 = fx.open();
    cursor& o = s2->open("t_guest", "other");
    for (int i = 0; i < n; ++i) {
        QVERIFY(c.go_record(recnos[size_t(i)]));
        c.replace(f_visits, value(c.get_number(f_visits) + decimal(100)));
        if (recnos[size_t(i)] == hit && !elsewhere.isEmpty()) {
            QVERIFY(o.go_record(hit));
            if (elsewhere == QLatin1String("deleted"))
                o.mark_deleted();
            else if (elsewhere == QLatin1String("note"))
                o.replace("note", value(QStringLiteral("theirs")));
            else
                o.replace("visits", value(decimal(7)));
            o.save();
        }
    }
    // the memo of a changed row, asked before the save, is the stored one
    QVERIFY(c.go_record(recnos[3]));
    QCOMPARE(c.get(f_note).text(), QStringLiteral("note of 3"));
    cursor& check = s->open("t_guest", "check");
    const auto visits_of = [&](long long recno) {
        check.go_record(recno);
        check.refresh_row();
        return check.get_number(f_visits);
    };
    if (elsewhere.isEmpty()) {
        c.save();
        for (int i = 0; i < n; ++i) {
            QCOMPARE(visits_of(recnos[size_t(i)]), decimal(100 + i));
            QCOMPARE(check.get(f_note).text(), QStringLiteral("note of %1").arg(i));
        }
        return;
    }
    QVERIFY2(save_conflicts(c), "the save took a row changed elsewhere");
    c.revert_all();
    QCOMPARE(visits_of(recnos[0]), decimal(0));
    QCOMPARE(visits_of(recnos[size_t(n - 1)]), decimal(n - 1));
    if (elsewhere == QLatin1String("note")) {
        QCOMPARE(visits_of(hit), decimal(50));
        QCOMPARE(check.get(f_note).text(), QStringLiteral("theirs"));
    }
}

// A row another session removed is told apart from any other failure: a move to it by
// number finds it marked deleted, a number that is no row (removed by the reorganisation)
// is errc::not_found; what a caller may pass over as "removed meanwhile", and nothing else.
void test_db::row_removed_elsewhere_is_told()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 2, 1), "G", "1", "GONE", 1);
    add_day(c, "001", "001", ymd(2024, 2, 2), "G", "1", "STAYS", 1);
    c.save();
    c.set_order("lkey");
    QVERIFY(c.go_top());
    const long long gone = c.recno();
    QVERIFY(c.skip());
    const long long stays = c.recno();
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");
        QVERIFY(o.go_record(gone));
        o.mark_deleted();
        o.save();
    }
    c.refresh();
    QVERIFY(c.go_record(gone) && c.is_deleted());
    QVERIFY(c.go_record(stays) && !c.is_deleted());
    const error e = [&] {
        try {
            c.go_record(stays + 1000);
        } catch (const error& x) {
            return x;
        }
        return error(errc::usage, {}, {}, QStringLiteral("no error"));
    }();
    QCOMPARE(e.code(), errc::not_found);
}

void test_db::buffer_copied_and_put_back()
{
    // The buffer as copied comes back whole: changed, appended and deleted rows with their
    // images and numbers, the rows changed or appended since gone, the place kept.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 40; ++i)
        add_day(c, "001", "001", ymd(2024, 2, 1).add_days(i), "G", "1", QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')), 1);
    c.save();
    c.set_order("lkey");
    const int f_beds = c.field_index("beds");
    for (int w = 0; w < 10; ++w)
        for (c.go_top(); !c.eof(); c.skip())
            (void)c.get_number(f_beds);
    QVERIFY(c.go_top());
    const long long changed = c.recno();
    c.replace(f_beds, value(decimal(5)));  // a row changed under the projection
    QVERIFY(c.skip(3));
    const long long deleted = c.recno();
    c.mark_deleted();
    add_day(c, "001", "001", ymd(2024, 3, 1), "G", "1", "NEW", 1, "4");
    const long long added = c.recno();
    const buffer_copy copy = c.copy_buffer();
    const auto before = c.pending_images();
    QVERIFY(c.go_record(changed));
    c.replace(f_beds, value(decimal(6)));
    QVERIFY(c.go_record(added));
    c.replace(f_beds, value(decimal(8)));
    QVERIFY(c.go_record(deleted));
    c.recall();
    add_day(c, "001", "001", ymd(2024, 3, 2), "G", "1", "LATER", 1);
    QVERIFY(c.go_top());
    QVERIFY(c.skip(5));
    c.replace(f_beds, value(decimal(9)));
    c.put_back(copy);
    const auto after = c.pending_images();
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].recno, before[i].recno);
        QCOMPARE(after[i].state, before[i].state);
        QVERIFY(after[i].current == before[i].current);
        QVERIFY(after[i].stored == before[i].stored);
    }
    QCOMPARE(c.recno(), added);
    QVERIFY(c.go_record(changed));
    QCOMPARE(c.get_number(f_beds), decimal(5));
    QVERIFY(c.go_record(added));
    QCOMPARE(c.get_number(f_beds), decimal(4));
    c.save();
    cursor& check = s->open("t_day", "check");
    QCOMPARE(check.count(), 40LL);  // one added, one deleted
    QVERIFY(check.go_record(changed));
    QCOMPARE(check.get_number(f_beds), decimal(5));
}

void test_db::buffer_marked_and_put_back()
{
    // A mark copies nothing until the buffer changes: put back, an unchanged buffer stays as
    // it is (and where it stands); a changed one comes back as at the mark, also under a
    // mark made later; a buffer empty at the mark is emptied and its appended rows'
    // numbering goes on.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 10; ++i)
        add_day(c, "001", "001", ymd(2024, 2, 1).add_days(i), "G", "1", QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')), 1);
    c.save();
    c.set_order("lkey");
    const int f_beds = c.field_index("beds");
    const auto images = [&] {
        std::vector<std::pair<long long, std::vector<value>>> out;
        for (const pending_image& im : c.pending_images())
            out.emplace_back(im.recno, im.current);
        return out;
    };

    QVERIFY(c.go_top());
    const long long first = c.recno();
    const buffer_mark empty = mark_buffer(c);
    c.replace(f_beds, value(decimal(5)));
    add_day(c, "001", "001", ymd(2024, 3, 1), "G", "1", "NEW", 1);
    const long long dropped = c.recno();
    put_back(c, empty);
    QVERIFY(!c.has_pending());
    add_day(c, "001", "001", ymd(2024, 3, 2), "G", "1", "NEXT", 1);
    QVERIFY(c.recno() != dropped);

    QVERIFY(c.go_record(first));
    c.replace(f_beds, value(decimal(6)));
    const auto at_outer = images();
    const buffer_mark outer = mark_buffer(c);
    QVERIFY(c.skip(2));
    const long long moved_to = c.recno();
    const buffer_mark untouched = mark_buffer(c);
    put_back(c, untouched);
    QCOMPARE(c.recno(), moved_to);
    QVERIFY(images() == at_outer);

    c.replace(f_beds, value(decimal(7)));
    const auto at_inner = images();
    const buffer_mark inner = mark_buffer(c);
    QVERIFY(c.go_record(first));
    c.replace(f_beds, value(decimal(8)));
    c.mark_deleted();
    add_day(c, "001", "001", ymd(2024, 3, 3), "G", "1", "LATER", 1);
    put_back(c, inner);
    QVERIFY(images() == at_inner);
    put_back(c, outer);
    QVERIFY(images() == at_outer);
    QVERIFY(c.go_record(first));
    QCOMPARE(c.get_number(f_beds), decimal(6));
    QVERIFY(!c.is_deleted());
}

void test_db::fields_read_on_demand_record_after_record()
{
    // The order `day` reads two fields; the others are read on demand, a record at a time.
    // Walking it, every record gives its own texts (some equal to the record's before, some
    // not, of other lengths), and a value taken from the record before keeps its text.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const QStringList guests{"G1", "G1", "GUEST2", "G3", "G3", "GUEST22222"};
    for (int i = 0; i < int(guests.size()); ++i)
        add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i), guests[i], "1", QStringLiteral("R%1").arg(i * 37), i);
    c.save();
    c.set_order("day");
    const int f_guest = c.field_index("guest_r"), f_ident = c.field_index("ident"), f_org = c.field_index("org");
    value kept_guest, kept_ident;
    int k = 0;
    for (c.go_top(); !c.eof(); c.skip(), ++k) {
        if (k > 0) {
            QCOMPARE(xbase::rtrim(kept_guest.text()), guests[k - 1]);
            QCOMPARE(xbase::rtrim(kept_ident.text()), QStringLiteral("R%1").arg((k - 1) * 37));
        }
        QCOMPARE(xbase::rtrim(c.get(f_guest).text()), guests[k]);
        QCOMPARE(xbase::rtrim(c.get(f_ident).text()), QStringLiteral("R%1").arg(k * 37));
        QCOMPARE(c.get(f_org).text(), QStringLiteral("001"));
        kept_guest = c.get(f_guest);
        kept_ident = c.get(f_ident);
    }
    QCOMPARE(k, int(guests.size()));
}

void test_db::projection_of_callers_taking_turns()
{
    // Two walks over one cursor take turns, each reading a field of its own, and another
    // session changes rows between them: every value read is the stored one, whether the
    // walk's reads took the field or it was read on demand.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const int n = 600;
    for (int i = 0; i < n; ++i)
        add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i % 40), "G", "1", QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')), 1,
                QString::number(i % 7).toLatin1().constData());
    c.save();
    c.set_order("regdate");
    const int f_date = c.field_index("regdate"), f_beds = c.field_index("beds"), f_ident = c.field_index("ident");
    std::map<QString, decimal> beds;
    for (int i = 0; i < n; ++i)
        beds[QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0'))] = decimal(i % 7);
    auto s2 = fx.open();
    cursor& o = s2->open("t_day");
    for (int round = 0; round < 12; ++round) {
        int k = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++k)
            (void)c.get_date(f_date);
        QCOMPARE(k, n);
        // another desk changes a row's beds between the walks
        const QString id = QStringLiteral("R%1").arg(round * 37 % n, 5, 10, QChar(u'0'));
        QVERIFY(o.go_top());
        while (!o.eof() && o.get_text(f_ident).trimmed() != id)
            o.skip();
        QVERIFY(!o.eof());
        beds[id] = decimal(100 + round);
        o.replace("beds", value(beds[id]));
        o.save();
        int wrong = 0;
        k = 0;
        // every third round the second walk stops half way, and the first walk goes on
        for (c.go_top(); !c.eof() && !(round % 3 == 2 && k == n / 2); c.skip(), ++k)
            if (!(c.get_number(f_beds) == beds[c.get_text(f_ident).trimmed()]))
                ++wrong;
        QCOMPARE(wrong, 0);
    }
}

void test_db::runs_of_equal_keys()
{
    // More rows of one key than a read takes at once, with pending rows among them.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 1500; ++i)
        add_day(c, "001", "001", ymd(2024, 1, i % 3 == 0 ? 2 : 1), "G", "1", QStringLiteral("I%1").arg(i), 1);
    c.save();
    c.set_order("day");
    QVERIFY(c.seek(value(ymd(2024, 1, 1))));
    c.skip(700);
    const long long moved = c.recno();
    c.replace("regdate", ymd(2024, 1, 2));
    int forward = 0;
    long long last = 0;
    date last_day;
    for (c.go_top(); !c.eof(); c.skip()) {
        date d = c.get_date(c.field_index("regdate"));
        QVERIFY(d >= last_day);
        if (d != last_day)
            last = 0;
        QVERIFY2(c.recno() > last, "equal keys in record order");
        last = c.recno();
        last_day = d;
        ++forward;
    }
    QCOMPARE(forward, 1500);
    int backward = 0;
    for (c.go_bottom(); !c.bof(); c.skip(-1))
        ++backward;
    QCOMPARE(backward, 1500);
    QVERIFY(c.seek(value(ymd(2024, 1, 2))));
    QCOMPARE(c.count([](const cursor& x) { return x.get_date(x.field_index("regdate")) == ymd(2024, 1, 2); }), 501LL);
    // Within a scope of each key the walks keep to its run, both ways.
    for (const auto& [day, rows] : {std::pair{ymd(2024, 1, 1), 999}, std::pair{ymd(2024, 1, 2), 501}}) {
        c.set_scope(value(day), value(day));
        int n = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++n)
            QCOMPARE(c.get_date(c.field_index("regdate")), day);
        QCOMPARE(n, rows);
        n = 0;
        for (c.go_bottom(); !c.bof(); c.skip(-1), ++n)
            QCOMPARE(c.get_date(c.field_index("regdate")), day);
        QCOMPARE(n, rows);
    }
    c.clear_scopes();
    c.go_record(moved);
    QCOMPARE(c.state(), row_state::changed);
}

// The texts a walk hands out share their characters with the cursor's later reads:
// each stays as it was read while the walk goes on, when it is written into, when another
// session changes the rows and the cursor reads them again, and after the cursor closes.
void test_db::texts_of_a_walk_kept()
{
    fixture fx;
    auto s = fx.open();
    auto ident_of = [](int i, int round) {
        // Every ninth ident outside ASCII; longer than a short text at every 50th.
        QString t = QStringLiteral("%1").arg(i + 50000 * round, 5, 10, QChar(u'0')) + (i % 9 == 4 ? QString::fromUtf8("Üé") : QStringLiteral("R"));
        return i % 50 == 0 ? t.leftJustified(17, u'x') : t;
    };
    const int n = 1400;  // windows of several reads, several blocks of texts
    {
        cursor& c = s->open("t_day");
        for (int i = 0; i < n; ++i)
            add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i / 100), QStringLiteral("G%1").arg(i / 7, 4, 10, QChar(u'0')), "1", ident_of(i, 0), 1);
        c.save();
        s->close("t_day");
    }
    cursor& c = s->open("t_day");
    c.set_order("regdate");
    const int f_ident = c.field_index("ident"), f_guest = c.field_index("guest_r");
    auto walk = [&](QStringList& idents, QStringList& guests) {
        for (c.go_top(); !c.eof(); c.skip()) {
            idents << c.get_text(f_ident);
            guests << c.get(f_guest).text();
            if (idents.size() % 5 == 0)
                idents.back() += u'+';  // written into while its characters are shared
        }
    };
    auto expected = [&](int round, int size) {
        QStringList idents, guests;
        for (int i = 0; i < size; ++i) {
            idents << ident_of(i, round).leftJustified(17) + ((i + 1) % 5 == 0 ? QStringLiteral("+") : QString());
            guests << QStringLiteral("G%1").arg(i / 7, 4, 10, QChar(u'0')).leftJustified(10);
        }
        return std::pair{idents, guests};
    };
    QStringList idents, guests;
    walk(idents, guests);
    const auto [first_idents, first_guests] = expected(0, n);
    QCOMPARE(idents, first_idents);
    QCOMPARE(guests, first_guests);

    // Another session gives every row a new ident; the walk after a refresh reads them.
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");  // in record order: the rows as they were added
        int i = 0;
        for (o.go_top(); !o.eof(); o.skip(), ++i)
            o.replace("ident", ident_of(i, 1));
        o.save();
    }
    c.refresh();
    QStringList again, guests_again;
    walk(again, guests_again);
    QCOMPARE(again, expected(1, n).first);
    QCOMPARE(idents, first_idents);
    s->close("t_day");
    QCOMPARE(idents, first_idents);
    QCOMPARE(guests, first_guests);
}

void test_db::texts_compared_in_place()
{
    fixture fx;
    auto s = fx.open();
    {
        cursor& c = s->open("t_day");
        for (int i = 0; i < 40; ++i)
            add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i), "G", "1",
                    i == 5 ? QString::fromUtf8("Üé5") : i == 6 ? QString() : QStringLiteral("A%1").arg(i), 1);
        c.save();
        s->close("t_day");
    }
    cursor& c = s->open("t_day");
    c.set_order("regdate");
    const int f_ident = c.field_index("ident"), f_date = c.field_index("regdate");
    auto at = [&](int day) { return c.seek(QStringLiteral("001001") + xbase::dtos(ymd(2024, 1, 1).add_days(day))); };
    struct step {
        int day;
        QString text;
        bool blanks_dropped, equal;
    };
    const QString pad = QString(15, u' ');
    const std::vector<step> steps = {
        {3, QStringLiteral("A3") + pad, false, true},  // as stored, padded
        {3, QStringLiteral("A3"), false, false},
        {3, QStringLiteral("A3"), true, true},
        {3, QStringLiteral("A3  "), true, true},
        {3, QStringLiteral("A4"), true, false},
        {3, QStringLiteral("A3") + pad + u'x', false, false},  // longer than the field
        {3, QStringLiteral("a3"), true, false},
        {5, QString::fromUtf8("Üé5"), true, true},  // outside ASCII: through the code page
        {5, QStringLiteral("Ue5"), true, false},
        {5, QString::fromUtf8("Üé5") + QString(14, u' '), false, true},
        {6, QString(), true, true},  // a blank field
        {6, QString(), false, false},
        {6, QString(17, u' '), false, true},
    };
    for (const step& st : steps) {
        QVERIFY(at(st.day));
        QVERIFY2(c.text_equals(f_ident, st.text, st.blanks_dropped) == st.equal, qPrintable(st.text));
        QCOMPARE(c.text_equals(f_ident, st.text, st.blanks_dropped),
                 (st.blanks_dropped ? xbase::rtrim(c.get_text(f_ident)) == xbase::rtrim(st.text) : c.get_text(f_ident) == st.text));
    }
    QVERIFY_THROWS_EXCEPTION(db::error, c.text_equals(f_date, u"x"));

    // A walk that reads the dates only leaves the idents out of the next walk's windows:
    // compared there, each row's own ident.
    for (c.go_top(); !c.eof(); c.skip())
        (void)c.get_date(f_date);
    int day = 0, wrong = 0;
    for (c.go_top(); !c.eof(); c.skip(), ++day)
        if (day != 5 && day != 6 && !c.text_equals(f_ident, QStringLiteral("A%1").arg(day), true))
            ++wrong;
    QCOMPARE(day, 40);
    QCOMPARE(wrong, 0);

    // The buffer's text of a changed row, then another desk's saved text after a refresh.
    QVERIFY(at(3));
    c.replace("ident", QStringLiteral("B3"));
    QVERIFY(c.text_equals(f_ident, u"B3", true));
    QVERIFY(!c.text_equals(f_ident, u"A3", true));
    c.revert_all();
    QVERIFY(at(3));
    QVERIFY(c.text_equals(f_ident, u"A3", true));
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");
        o.set_order("regdate");
        QVERIFY(o.seek(QStringLiteral("001001") + xbase::dtos(ymd(2024, 1, 4))));
        o.replace("ident", QStringLiteral("C3"));
        o.save();
    }
    c.refresh();
    QVERIFY(at(3));
    QVERIFY(c.text_equals(f_ident, u"C3", true));
    QVERIFY(!c.text_equals(f_ident, u"A3", true));
}

// A reader of several fields gives each row's values as the cursor holds them: after a
// walk that narrowed the windows to one field, in an order whose reads leave a field out
// (read on demand), on pending rows (changed, appended, deleted), after another desk's
// saved change, and refuses eof and a read of another kind.
void test_db::row_reader_reads_what_single_reads_read()
{
    fixture fx;
    auto s = fx.open();
    struct row {
        QString guest;
        date day;
        decimal beds;
        int position;
    };
    std::map<QString, row> expected;  // by ident
    {
        cursor& c = s->open("t_day");
        for (int i = 0; i < 30; ++i) {
            const QString ident = QStringLiteral("I%1").arg(i, 2, 10, QChar(u'0'));
            const row r{QStringLiteral("G%1").arg(i % 7), ymd(2024, 3, 1).add_days(i % 9), decimal(i % 5), i % 4};
            add_day(c, "001", i < 12 ? "001" : "002", r.day, r.guest, "1", ident, r.position,
                    QByteArray::number(i % 5).constData());
            expected[ident] = r;
        }
        c.save();
        s->close("t_day");
    }
    cursor& c = s->open("t_day");
    const int f_ident = c.field_index("ident"), f_guest = c.field_index("guest_r"), f_day = c.field_index("regdate"),
              f_beds = c.field_index("beds"), f_pos = c.field_index("position");
    row_reader r(c, {f_ident, f_guest, f_day, f_beds, f_pos});
    // Every visible row, read by the reader, against the rows expected: the rows walked,
    // and -1 when one was not as expected.
    auto walk = [&](const QString& order) {
        c.set_order(order);
        int rows = 0, wrong = 0;
        for (c.go_top(); !c.eof(); c.skip(), ++rows) {
            r.read();
            const QString ident = xbase::rtrim(r.text(0));
            const auto it = expected.find(ident);
            if (it == expected.end()) {
                ++wrong;
                continue;
            }
            const row& e = it->second;
            const bool same = r.text_equals(1, e.guest, true) && xbase::rtrim(r.text(1)) == e.guest && r.date(2) == e.day
                              && r.number(3) == e.beds && r.number(4) == decimal(e.position)
                              && r.value(3) == c.get(f_beds) && r.text(0) == c.get_text(f_ident);
            if (!same)
                qWarning("%s: %s %s %s", qPrintable(ident), qPrintable(r.text(1)), qPrintable(xbase::dtos(r.date(2))),
                         qPrintable(r.number(3).to_qstring()));
            wrong += !same;
        }
        return wrong ? -1 : rows;
    };
    c.set_order("lkey");
    for (c.go_top(); !c.eof(); c.skip())
        (void)c.get_date(f_day);  // the next walk's windows take the key and the date alone
    QCOMPARE(walk("lkey"), 30);
    QCOMPARE(walk("day"), 30);  // the identity and the guest are not in that order's reads

    // Pending rows: a changed one, an appended one, a deleted one.
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("001001I03")));
    c.replace("beds", value(decimal(9)));
    c.replace("guest_r", QStringLiteral("CHANGED"));
    expected["I03"].beds = decimal(9);
    expected["I03"].guest = QStringLiteral("CHANGED");
    add_day(c, "001", "001", ymd(2024, 3, 20), "NEW", "1", "I99", 2, "4");
    expected["I99"] = {QStringLiteral("NEW"), ymd(2024, 3, 20), decimal(4), 2};
    QVERIFY(c.seek(QStringLiteral("001002I20")));
    c.mark_deleted();
    expected.erase("I20");
    QCOMPARE(walk("lkey"), 30);
    QCOMPARE(walk("day"), 30);
    c.revert_all();
    expected["I03"].beds = decimal(3);
    expected["I03"].guest = QStringLiteral("G3");
    expected.erase("I99");
    expected["I20"] = {QStringLiteral("G6"), ymd(2024, 3, 1).add_days(2), decimal(0), 0};

    // Another desk's saved change, once the cursor reads its rows again.
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");
        o.set_order("lkey");
        QVERIFY(o.seek(QStringLiteral("001002I25")));
        o.replace("beds", value(decimal(7)));
        o.replace("guest_r", QStringLiteral("OTHER"));
        o.save();
    }
    expected["I25"].beds = decimal(7);
    expected["I25"].guest = QStringLiteral("OTHER");
    c.refresh();
    QCOMPARE(walk("lkey"), 30);
    QCOMPARE(walk("day"), 30);

    c.go_bottom();
    c.skip();
    QVERIFY(c.eof());
    QVERIFY_THROWS_EXCEPTION(db::error, r.read());
    c.go_top();
    r.read();
    QVERIFY_THROWS_EXCEPTION(db::error, r.number(0));
    QVERIFY_THROWS_EXCEPTION(db::error, r.date(3));
    QVERIFY_THROWS_EXCEPTION(db::error, r.text(2));
    QVERIFY_THROWS_EXCEPTION(db::error, row_reader(c, {c.field_count()}));
}

// A seek for a walk through a key range finds and walks what a plain seek does: ranges of
// one row, a few, more than the largest read and none, keys that end inside a column, pending
// rows in and around the ranges, another desk's row saved into one, and the walk on past a
// range's end to the last row.
// A key sought by its fields: the text of the tag's key from the fields' values, padded and
// cut to the declared widths, prefixes of fewer fields, the walk under a prefix over stored
// and pending rows alike, and the misuses refused.
void test_db::keys_by_their_fields()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 6; ++i)
        add_day(c, "001", i < 4 ? "002" : "003", ymd(2024, 1, 1).add_days(i), "G", "1", i < 3 ? "ABC" : "ABD", i);
    c.save();
    add_day(c, "001", "002", ymd(2024, 2, 1), "G", "1", "ABC", 9);  // pending, not saved
    c.set_order("lkey");

    QCOMPARE(c.key_of({"001", "002", "ABC", 5, ymd(2024, 1, 6)}),
             QStringLiteral("001002") + QStringLiteral("ABC").leftJustified(17) + QStringLiteral("  5") + QStringLiteral("20240106"));
    QCOMPARE(c.key_of({"001", "002"}), QStringLiteral("001002"));
    QCOMPARE(c.key_of({"0012", "2"}), QStringLiteral("0012  "));  // cut and padded to the widths
    QCOMPARE(c.key_of({"001", "002", ymd(2024, 1, 1)}, "regdate"), QStringLiteral("00100220240101"));
    QCOMPARE(c.key_of({}), QString());

    QVERIFY(c.seek_fields({"001", "002", "ABC", 2}));
    QCOMPARE(c.get("position").number(), decimal(2));
    QVERIFY(!c.seek_fields({"001", "002", "ABC", 7}));
    QVERIFY(c.seek_fields({"001", "003"}));
    QCOMPARE(xbase::rtrim(c.get("ident").text()), QStringLiteral("ABD"));

    QStringList seen;
    const long long n = c.scan_key({"001", "002", "ABC"}, [&](cursor& row) {
        seen << row.get("position").number().to_qstring();
        return true;
    });
    QCOMPARE(n, 4LL);
    QCOMPARE(seen.join(u','), QStringLiteral("0,1,2,9"));
    QCOMPARE(c.records_under({"001", "003"}).size(), size_t(2));
    QCOMPARE(c.records_under({"002"}).size(), size_t(0));
    // A range without rows is one read, and leaves the cursor at the end; a range that holds
    // only a pending row is walked through it.
    {
        const long long before = s->counts().statements;
        QCOMPARE(c.scan_key({"001", "002", "ABX"}, [](cursor&) { return true; }), 0LL);
        QVERIFY(c.eof());
        QVERIFY(s->counts().statements - before <= 1);
        add_day(c, "001", "002", ymd(2024, 2, 2), "G", "1", "ABX", 8);
        QCOMPARE(c.scan_key({"001", "002", "ABX"}, [](cursor& row) { return row.get("position").number() == decimal(8); }), 1LL);
        QVERIFY(c.seek_fields({"001", "002", "ABX"}));
        c.revert_row();
        QCOMPARE(c.scan_key({"001", "002", "ABX"}, [](cursor&) { return true; }), 0LL);
        QVERIFY(c.eof());
    }
    // The walk stops where its body says so, on that row.
    QCOMPARE(c.scan_key({"001", "002"}, [](cursor& row) { return row.get("position").number() < decimal(1); }), 2LL);
    QCOMPARE(c.get("position").number(), decimal(1));
    // Rows the walk changes outside the key stay in it, stored and pending alike.
    QCOMPARE(c.scan_key({"001", "002", "ABC"}, [](cursor& row) {
        row.replace("beds", decimal(7));
        return true;
    }), 4LL);
    int changed = 0;
    c.scan_key({"001", "002", "ABC"}, [&](cursor& row) {
        changed += row.get("beds").number() == decimal(7);
        return true;
    });
    QCOMPARE(changed, 4);
    // A row whose key the buffer changed is walked under its new key, not its stored one, and
    // a row the walk moves out of its range is visited once.
    QVERIFY(c.seek_fields({"001", "002", "ABC", 1}));
    c.replace("ident", "ABE");
    QCOMPARE(c.records_under({"001", "002", "ABC"}).size(), size_t(3));
    QCOMPARE(c.records_under({"001", "002", "ABE"}).size(), size_t(1));
    QCOMPARE(c.scan_key({"001", "002", "ABE"}, [](cursor& row) {
        row.replace("ident", "ABF");
        return true;
    }), 1LL);
    QCOMPARE(c.records_under({"001", "002", "ABE"}).size(), size_t(0));
    QCOMPARE(c.records_under({"001", "002", "ABF"}).size(), size_t(1));
    QVERIFY(c.seek_fields({"001", "002", "ABF"}));
    c.revert_row();
    QCOMPARE(c.records_under({"001", "002", "ABC"}).size(), size_t(4));

    // A prefix that ends inside a field: the walk under the key text.
    QCOMPARE(c.scan_under(c.key_of({"001", "002"}) + "AB", [](cursor&) { return true; }), 5LL);
    QCOMPARE(c.scan_under(c.key_of({"001", "002"}) + "ABD", [](cursor&) { return true; }), 1LL);
    QCOMPARE(c.scan_under(c.key_of({"001", "002"}) + "ABE", [](cursor&) { return true; }), 0LL);

    // The fields a key is built from, by name.
    QCOMPARE(c.key_field_names(), (QStringList{"org", "firm", "ident", "position", "regdate"}));
    QCOMPARE(c.key_field_names("regdate"), (QStringList{"org", "firm", "regdate", "guest_r", "quota", "ident", "position"}));
    QCOMPARE(c.key_field_names("day"), QStringList{"regdate"});

    // A row sought by all its key's fields; where none holds them, a new row with them set.
    QVERIFY(c.seek_or_append({"001", "002", "ABC", 2, ymd(2024, 1, 3)}));
    QCOMPARE(c.get("guest_r").text().trimmed(), QStringLiteral("G"));
    QVERIFY(!c.seek_or_append({"001", "002", "ABE", 4, ymd(2024, 3, 1)}));
    QCOMPARE(c.stored_key(), c.key_of({"001", "002", "ABE", 4, ymd(2024, 3, 1)}));
    QVERIFY(c.get("guest_r").text().trimmed().isEmpty());
    QVERIFY(c.seek_or_append({"001", "002", "ABE", 4, ymd(2024, 3, 1)}));  // the pending row
    c.revert_row();

    auto refused = [&](const std::function<void()>& f, const char* what) {
        try {
            f();
            QFAIL(what);
        } catch (const error& e) {
            QVERIFY2(e.code() == errc::usage, what);
        }
    };
    refused([&] { c.key_of({"001", "002", 17}); }, "a number for a text part");
    refused([&] { c.key_of({"001", "002", "ABC", "5"}); }, "a text for a number part");
    refused([&] { c.key_of({"001", "002", "ABC", 5, ymd(2024, 1, 6), "x"}); }, "more values than the key names");
    refused([&] { c.seek_or_append({"001", "002", "ABC"}); }, "a new row without its whole key");
    refused([&] { c.key_of({"001"}, "day"); }, "a key that is one date");
    c.set_order("day");
    QVERIFY(c.seek_fields({ymd(2024, 1, 3)}));
    QCOMPARE(c.get("position").number(), decimal(2));
    c.set_order({});
    refused([&] { c.key_of({"001"}); }, "a key without an order");

    // A typed text in its field's stored form, by the declared width.
    QCOMPARE(c.padded("guest_r", "42"), QStringLiteral("42        "));
    QCOMPARE(c.padded("guest_r", "12345678901"), QStringLiteral("1234567890"));
    QCOMPARE(c.right_aligned("guest_r", " 42 "), QStringLiteral("        42"));
    QCOMPARE(c.right_aligned("guest_r", "12345678901"), QStringLiteral("1234567890"));
    try {
        (void)c.right_aligned("nosuch", "1");
        QFAIL("an unknown field");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::not_found);
    }

    // The same from the schema, where no cursor of the table is open.
    QCOMPARE(s->padded("t_day", "guest_r", "12345678901"), c.padded("guest_r", "12345678901"));
    QCOMPARE(s->right_aligned("T_DAY", "guest_r", " 42 "), c.right_aligned("guest_r", " 42 "));
    QCOMPARE(s->width_of("t_day", "guest_r"), 10);
    for (const auto& [table, field] : {std::pair{"nosuch", "guest_r"}, std::pair{"t_day", "nosuch"}}) {
        try {
            (void)s->padded(table, field, "1");
            QFAIL("an unknown table or field");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::not_found);
        }
    }
}

// The walk under a key (scan_key) meets the rows of the key in the order's order, as a walk
// of the whole table meets them: stored rows, pending rows inside the range, after its last
// stored row and beyond it, a row changed in place and one moved out of the range, a prefix of
// fewer fields. A range read whole is one read, not the row after it, and the walk leaves the
// cursor outside the range.
void test_db::walk_under_a_key_reads_nothing_past_it()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 8; ++i)
        add_day(c, "001", i < 6 ? "002" : "003", ymd(2024, 1, 1).add_days(i), "G", "1", i < 4 ? "ABC" : "ABD", i);
    c.save();
    c.set_order("lkey");
    const auto walk = [&](const std::vector<value>& fields, bool within) {
        std::vector<long long> out;
        const auto body = [&](cursor& row) {
            out.push_back(row.recno());
            return true;
        };
        if (within) {
            c.scan_key(fields, body);
        } else {
            const QString key = c.key_of(fields);
            for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
                if (c.stored_key().startsWith(key))
                    body(c);
        }
        return out;
    };
    const auto same = [&](const char* when) {
        for (const std::vector<value>& fields : std::vector<std::vector<value>>{
                 {"001", "002", "ABC"}, {"001", "002", "ABD"}, {"001", "002"}, {"001", "003"}, {"001", "002", "ABX"}, {"002"}}) {
            const std::vector<long long> by_key = walk(fields, false);
            c.go_top();
            const std::vector<long long> within = walk(fields, true);
            const QString what = QString::fromLatin1(when) + u' ' + c.key_of(fields);
            QVERIFY2(within == by_key, qPrintable(what));
            QVERIFY2(c.eof() || !c.stored_key().startsWith(c.key_of(fields)), qPrintable(what));
        }
    };
    same("stored rows");
    {
        c.go_top();
        const long long before = s->counts().statements;
        QCOMPARE(walk({"001", "002", "ABC"}, true).size(), size_t(4));
        QVERIFY(c.eof());
        if (!test_store::on_server())
            QVERIFY2(s->counts().statements - before <= 1, qPrintable(QString::number(s->counts().statements - before)));
    }
    add_day(c, "001", "002", ymd(2024, 2, 1), "G", "1", "ABC", 9);   // after the range's stored rows
    add_day(c, "001", "002", ymd(2024, 2, 2), "G", "1", "ABC", 2);   // among them
    add_day(c, "001", "002", ymd(2024, 2, 3), "G", "1", "ABD", 20);  // after the next range's
    add_day(c, "001", "004", ymd(2024, 2, 4), "G", "1", "ABA", 1);   // beyond every range
    same("pending rows added");
    QVERIFY(c.seek_fields({"001", "002", "ABC", 1}));
    c.replace("beds", decimal(7));
    QVERIFY(c.seek_fields({"001", "002", "ABD", 5}));
    c.replace("ident", "ABE");
    same("rows changed in place and out of the range");
    c.save();
    same("saved");
}

// The rows under a key marked deleted as the walk passes them: the walk's few reads and no
// read a row, the order and record put back, a row changed in the buffer and a new row under
// the key marked too, and the save writing every mark with the rows' whole stored images
// (the hooks' old rows), the rows beside the key left alone.
// The record numbers under a key are those the walk over the key meets, read from the index
// alone or by the walk: stored rows, rows deleted since, rows of another key, pending rows
// added, moved into the range, out of it and marked deleted, a row condition and a scope;
// the cursor at the end afterwards.
void test_db::records_under_as_the_walk_meets_them()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    for (int i = 0; i < 8; ++i)
        add_day(c, "001", i < 6 ? "002" : "003", ymd(2024, 1, 1).add_days(i), i % 2 ? "G" : "H", "1", i < 4 ? "ABC" : "ABD", 8 - i);
    c.save();
    c.set_order("lkey");
    const auto walked = [&](const std::vector<value>& fields) {
        std::vector<long long> out;
        c.scan_key(fields, [&](cursor& row) {
            out.push_back(row.recno());
            return true;
        });
        return out;
    };
    const auto same = [&](const char* when) {
        for (const std::vector<value>& fields : std::vector<std::vector<value>>{
                 {"001"}, {"001", "002"}, {"001", "002", "ABC"}, {"001", "002", "ABD"}, {"001", "003"}, {"002"}}) {
            const std::vector<long long> walk = walked(fields);
            c.go_top();
            QVERIFY2(c.records_under(fields) == walk, when);
            QVERIFY2(c.eof() && !c.bof() && !c.found(), when);
        }
    };
    same("stored rows");
    // one stored read of the numbers (the statements counted on the files)
    {
        const long long before = s->counts().statements;
        QCOMPARE(c.records_under({"001", "002", "ABC"}), (std::vector<long long>{4, 3, 2, 1}));
        if (!test_store::on_server())
            QCOMPARE(s->counts().statements - before, 1LL);
    }
    // A walk whose first read takes its range whole is that one read: it ends at the end, the
    // row after the range (another firm's) not read for it; from there the cursor steps back
    // onto the table's last row, as from any end.
    {
        const long long before = s->counts().statements;
        QCOMPARE(walked({"001", "002", "ABD"}), (std::vector<long long>{6, 5}));
        if (!test_store::on_server()) {
            QCOMPARE(s->counts().statements - before, 1LL);
            QVERIFY(c.eof() && !c.found());
            QVERIFY(c.skip(-1));
            QCOMPARE(c.recno(), 7LL);
        }
    }
    QVERIFY(c.go_record(2));
    c.mark_deleted();
    c.save();
    same("a row deleted and saved");
    c.set_show_deleted(true);
    same("deleted rows shown");
    c.set_show_deleted(false);

    add_day(c, "001", "002", ymd(2024, 2, 1), "G", "1", "ABC", 5);  // added, between stored rows
    QVERIFY(c.go_record(3));
    c.replace("ident", "ABD");  // moved into the next range
    QVERIFY(c.go_record(7));
    c.replace("firm", "002");  // moved in from another firm
    QVERIFY(c.go_record(5));
    c.mark_deleted();
    same("pending rows");
    QCOMPARE(c.records_under({"001", "002", "ABC"}).size(), size_t(3));
    c.save();
    same("the pending rows saved");

    c.set_condition({{"guest_r", value("G")}});
    same("a row condition");
    c.clear_condition();
    c.set_scope(c.key_of({"001", "002", "ABD"}));
    same("a scope");
}

void test_db::rows_marked_deleted_in_their_walk()
{
    fixture fx;
    int removed = 0, as_stored = 0;
    auto triggers = std::make_shared<trigger_set>();
    triggers->add("t_day", trigger_kind::remove, [&](const trigger_event& e) {
        ++removed;
        as_stored += e.old_row->get("beds").number() == decimal(2) && e.old_row->text("guest_r").trimmed() == u"G";
        return true;
    });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    cursor& c = s->open("t_day");
    constexpr int under = 150;  // more than one statement's group of rows to complete
    for (int i = 0; i < under; ++i)
        add_day(c, "001", "002", ymd(2024, 1, 1).add_days(i), "G", "1", "ABC", i, "2");
    add_day(c, "001", "002", ymd(2024, 1, 1), "H", "1", "ABD", 0);
    c.save();
    c.set_order("lkey");
    QVERIFY(c.seek_fields({"001", "002", "ABC", 7}));
    c.replace("beds", decimal(5));
    add_day(c, "001", "002", ymd(2025, 1, 1), "G", "1", "ABC", 200);

    c.set_order("regdate");
    QVERIFY(c.seek_fields({"001", "002", ymd(2024, 1, 1), "H"}));
    const long long stood = c.recno();
    const unsigned long long before = detail::access::of(c).row_reads;
    mark_deleted_under(c, "lkey", {"001", "002", "ABC"});
    QVERIFY2(detail::access::of(c).row_reads - before < 8, "a read for every row marked");
    QCOMPARE(c.order(), QStringLiteral("regdate"));
    QCOMPARE(c.recno(), stood);
    QCOMPARE(c.visible_count(), 1LL);
    c.go_top();
    QCOMPARE(c.get("guest_r").text().trimmed(), QStringLiteral("H"));
    QCOMPARE(c.skip(), false);

    c.save();
    QCOMPARE(removed, under);
    QCOMPARE(as_stored, under);
    auto check = fx.open();
    cursor& theirs = check->open("t_day");
    QCOMPARE(theirs.visible_count(), 1LL);
    theirs.set_show_deleted(true);
    QCOMPARE(theirs.visible_count(), qlonglong(under + 1));
}

void test_db::seek_range_walks_as_seek_does()
{
    fixture fx;
    auto s = fx.open();
    const std::vector<int> sizes{1, 3, 0, 700, 2, 5};
    auto firm_of = [](int g) { return QStringLiteral("%1").arg(g + 1, 3, 10, QChar(u'0')); };
    {
        cursor& c = s->open("t_day");
        int k = 0;
        for (int g = 0; g < int(sizes.size()); ++g)
            for (int i = 0; i < sizes[size_t(g)]; ++i, ++k)
                add_day(c, "001", firm_of(g), ymd(2024, 1, 1).add_days(i % 40), "G", "1",
                        QStringLiteral("I%1").arg(i / 40, 3, 10, QChar(u'0')), i % 40);
        c.save();
        s->close("t_day");
    }
    cursor& c = s->open("t_day");
    c.set_order("lkey");
    const int f_org = c.field_index("org"), f_firm = c.field_index("firm"), f_ident = c.field_index("ident"),
              f_pos = c.field_index("position"), f_beds = c.field_index("beds");
    auto here = [&] {
        return c.get_text(f_firm) + c.get_text(f_ident) + c.get_number(f_pos).to_qstring() + u'/' + c.get_number(f_beds).to_qstring();
    };
    // From the seek: whether it found the key, the rows of the range, then every row after.
    auto walk = [&](const QString& key, bool range) {
        const bool found = range ? seek_range(c, key) : c.seek(key);
        QStringList in, after;
        for (; !c.eof() && (c.get_text(f_org) + c.get_text(f_firm) + c.get_text(f_ident)).startsWith(key); c.skip())
            in << here();
        for (; !c.eof(); c.skip())
            after << here();
        return std::make_tuple(found, in, after);
    };
    const QStringList keys{QStringLiteral("001001"), QStringLiteral("001002"), QStringLiteral("001003"), QStringLiteral("001004"),
                           QStringLiteral("001005"), QStringLiteral("001006"), QStringLiteral("001007"),
                           QStringLiteral("00100"),  // inside the firm's column
                           QStringLiteral("001004") + QStringLiteral("I005").leftJustified(17), QStringLiteral("001004I005")};
    auto compare_all = [&](const char* when) {
        for (const QString& k : keys) {
            const auto plain = walk(k, false);
            const auto ranged = walk(k, true);
            QVERIFY2(std::get<0>(plain) == std::get<0>(ranged), qPrintable(QStringLiteral("%1 %2").arg(when, k)));
            QVERIFY2(std::get<1>(plain) == std::get<1>(ranged), qPrintable(QStringLiteral("%1 %2").arg(when, k)));
            QVERIFY2(std::get<2>(plain) == std::get<2>(ranged), qPrintable(QStringLiteral("%1 %2").arg(when, k)));
        }
    };
    compare_all("stored");
    QCOMPARE(std::get<1>(walk(QStringLiteral("001004"), true)).size(), 700);
    QVERIFY(!std::get<0>(walk(QStringLiteral("001003"), true)));
    QCOMPARE(std::get<2>(walk(QStringLiteral("001003"), true)).size(), 707);

    // Pending rows: appended into a range and into the empty one, a row whose key moves to
    // another range, one deleted, one changed in place.
    add_day(c, "001", "002", ymd(2024, 2, 1), "P", "1", "A00", 1);
    add_day(c, "001", "003", ymd(2024, 2, 1), "P", "1", "A00", 1);
    QVERIFY(c.seek(QStringLiteral("001004I002")));
    c.replace("firm", QStringLiteral("006"));
    QVERIFY(c.seek(QStringLiteral("001004I010")));
    c.mark_deleted();
    QVERIFY(c.seek(QStringLiteral("001005")));
    c.replace("beds", value(decimal(8)));
    compare_all("pending");
    c.revert_all();

    // Another desk saves a row into a range the cursor read before.
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");
        add_day(o, "001", "004", ymd(2024, 2, 1), "O", "1", "I005", 99);
        o.save();
    }
    compare_all("saved by another desk");
    QCOMPARE(std::get<1>(walk(QStringLiteral("001004"), true)).size(), 701);
}

// Walks over a buffer whose pending rows stand in for runs of stored rows, with rows whose
// key moved (before the first row, amid a run, past the last stored row), rows appended and
// deleted, and stored rows left alone between them: forward, backward, from a seek and
// range by range, each walk meets what a walk over the same rows saved meets.
void test_db::walks_meet_moved_rows_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("every row changed in place but every seventh") << 0;
    QTest::newRow("keys moved forward past stored runs") << 1;
    QTest::newRow("keys moved backward, one past every stored row") << 2;
    QTest::newRow("appended and deleted among changed rows") << 3;
}

void test_db::walks_meet_moved_rows()
{
    QFETCH(int, kind);
    fixture fx;
    auto s = fx.open();
    const QStringList groups{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    {
        cursor& c = s->open("t_day");
        for (const QString& g : groups)
            for (int i = 1; i <= 25; ++i)
                add_day(c, "001", "001", ymd(2024, 1, 1).add_days(i % 3), "G", "1", g, i);
        c.save();
        s->close("t_day");
    }
    cursor* c = &s->open("t_day");
    c->set_order("lkey");
    const int f_ident = c->field_index("ident"), f_pos = c->field_index("position"), f_beds = c->field_index("beds");
    auto here = [&] {
        return c->get_text(f_ident).trimmed() + u'/' + c->get_number(f_pos).to_qstring() + u'/' + c->get_number(f_beds).to_qstring();
    };
    std::vector<std::tuple<long long, QString, int>> rows;
    for (c->go_top(); !c->eof(); c->skip())
        rows.emplace_back(c->recno(), c->get_text(f_ident).trimmed(), c->get_number(f_pos).to_int());
    int n = 0;
    for (const auto& [recno, g, pos] : rows) {
        QVERIFY(c->go_record(recno));
        switch (kind) {
        case 0:
            if (n++ % 7)
                c->replace(f_beds, value(decimal(2)));
            break;
        case 1:
            if (pos % 5 == 1)
                c->replace(f_pos, value(decimal(pos + 13)));  // past the next stored rows of its group
            else if (pos % 5 != 3)
                c->replace(f_beds, value(decimal(3)));
            if (g == u"B" && pos == 2) {
                c->replace("ident", QStringLiteral("C"));  // into the next group, after its rows
                c->replace(f_pos, value(decimal(40)));
            }
            break;
        case 2:
            if (pos % 4 == 0)
                c->replace(f_pos, value(decimal(pos + 30)));  // after its group's stored rows
            else if (pos > 20)
                c->replace(f_pos, value(decimal(pos - 20)));  // among its group's first rows
            if (g == u"A" && pos == 7)
                c->replace("ident", QStringLiteral("Z"));  // after every stored row
            if (g == u"D" && pos == 9)
                c->replace("ident", QStringLiteral("0"));  // before every stored row
            break;
        default:
            if (pos % 6 == 0)
                c->mark_deleted();
            else if (pos % 3)
                c->replace(f_beds, value(decimal(4)));
            break;
        }
    }
    if (kind == 3)
        for (const QString& g : groups)
            for (int i : {0, 9, 26})
                add_day(*c, "001", "001", ymd(2024, 1, 5), "N", "1", g, i, "5");
    auto forward = [&] {
        QStringList out;
        for (c->go_top(); !c->eof(); c->skip())
            out << here();
        return out;
    };
    auto backward = [&] {
        QStringList out;
        for (c->go_bottom(); !c->bof() && !c->eof(); c->skip(-1))
            out.prepend(here());
        return out;
    };
    // From a seek into group B, every row after it.
    auto from_seek = [&] {
        QStringList out;
        for (c->seek(QStringLiteral("001001B")); !c->eof(); c->skip())
            out << here();
        return out;
    };
    // Group by group, as a reservation's paths are walked, and the row that ends each walk.
    auto ranges = [&] {
        QStringList out;
        for (const QString& g : groups) {
            seek_range(*c, QStringLiteral("001001") + g);
            for (; !c->eof() && c->get_text(f_ident).trimmed() == g; c->skip())
                out << here();
            out << (c->eof() ? QStringLiteral("eof") : QStringLiteral("then ") + here());
        }
        return out;
    };
    const QStringList buffered = forward(), back = backward(), sought = from_seek(), ranged = ranges();
    bool stored_met = false;
    for (c->go_top(); !c->eof(); c->skip())
        stored_met = stored_met || c->state() == row_state::stored;
    QVERIFY(stored_met);
    c->save();
    QVERIFY(!c->has_pending());
    s->close("t_day");
    c = &s->open("t_day");
    c->set_order("lkey");
    QCOMPARE(buffered, forward());
    QCOMPARE(back, buffered);
    QCOMPARE(sought, from_seek());
    QCOMPARE(ranged, ranges());
    QCOMPARE(buffered.size(), kind == 3 ? 96 : 100);
}

// A scope whose ends share leading values keeps to the rows it kept to before: ends equal in
// some leading columns (text and day columns, ending inside a column), in none, in all (a
// day's tag), open on one side, a prefix end with a prefix condition beside it, a query's NULL
// cells; walked both ways, from walk_scope, from a seek inside it, counted, and set again in
// the same shape with other equal columns.
void test_db::scopes_with_equal_leading_values()
{
    fixture fx;
    auto s = fx.open();
    struct row {
        QString firm, guest, quota, ident;
        date day;
    };
    std::vector<row> rows;
    {
        cursor& c = s->open("t_day");
        int k = 0;
        for (const char* firm : {"001", "002", "003"})
            for (int d = 1; d <= 3; ++d)
                for (const char* guest : {"G0", "G1", "G12", "H1"})
                    for (const char* quota : {"1", "2"}) {
                        const row r{QString::fromLatin1(firm), QString::fromLatin1(guest), QString::fromLatin1(quota),
                                    QStringLiteral("I%1").arg(++k, 4, 10, QChar(u'0')), ymd(2024, 1, d)};
                        add_day(c, "001", r.firm, r.day, r.guest, r.quota, r.ident, 1);
                        rows.push_back(r);
                    }
        c.save();
    }
    const auto key_of = [](const row& r) {
        return QStringLiteral("001") + r.firm + xbase::dtos(r.day) + r.guest.leftJustified(10) + r.quota + r.ident.leftJustified(17);
    };
    const QString d1 = xbase::dtos(ymd(2024, 1, 1)), d2 = xbase::dtos(ymd(2024, 1, 2));
    struct case_ {
        const char* what;
        QString low, high;      // key texts of the regdate order; empty: open
        date day_low, day_high;  // or days of the day order (then the texts are empty)
        const char* guest_prefix;
    };
    const date none;
    const std::vector<case_> cases{
        {"house equal", QStringLiteral("001002"), QStringLiteral("001002"), none, none, ""},
        // the same shape of ends as the one before, none of their columns equal
        {"no equal column", QStringLiteral("000001"), QStringLiteral("001001"), none, none, ""},
        {"house, firm and day equal", QStringLiteral("001002") + d2, QStringLiteral("001002") + d2, none, none, ""},
        {"equal up to inside the guest", QStringLiteral("001002") + d1 + u'G', QStringLiteral("001002") + d1 + QStringLiteral("G1"), none,
         none, ""},
        {"equal to the guest whole", QStringLiteral("001003") + d1 + QStringLiteral("G1").leftJustified(10),
         QStringLiteral("001003") + d1 + QStringLiteral("G1").leftJustified(10), none, none, ""},
        {"firms apart", QStringLiteral("001001") + d2, QStringLiteral("001003") + d1, none, none, ""},
        {"low end only", QStringLiteral("001002") + d2, QString(), none, none, ""},
        {"high end only", QString(), QStringLiteral("001002") + d1, none, none, ""},
        {"prefix end and prefix condition", QStringLiteral("001002"), QStringLiteral("001002"), none, none, "G1"},
        {"a day whole", {}, {}, ymd(2024, 1, 2), ymd(2024, 1, 2), ""},
        {"days apart", {}, {}, ymd(2024, 1, 2), ymd(2024, 1, 3), ""},
        {"a day, low only", {}, {}, ymd(2024, 1, 3), none, ""},
    };
    cursor& c = s->open("t_day", "scoped");
    for (const case_& t : cases) {
        const bool by_day = t.low.isEmpty() && t.high.isEmpty();
        c.set_order(by_day ? "day" : "regdate");
        if (by_day)
            c.set_scope(t.day_low.empty() ? value::null() : value(t.day_low), t.day_high.empty() ? value::null() : value(t.day_high));
        else
            c.set_scope(t.low, t.high);
        c.set_prefix_condition("guest_r", QString::fromLatin1(t.guest_prefix));
        // What the scope holds, by the keys' texts (the day order: by the day, then the ident).
        std::vector<const row*> want;
        for (const row& r : rows) {
            const QString k = key_of(r);
            const bool in = by_day ? r.day >= t.day_low && (t.day_high.empty() || r.day <= t.day_high)
                                   : k >= t.low && (t.high.isEmpty() || k.left(t.high.size()) <= t.high);
            if (in && r.guest.startsWith(QString::fromLatin1(t.guest_prefix)))
                want.push_back(&r);
        }
        std::stable_sort(want.begin(), want.end(), [&](const row* a, const row* b) {
            return by_day ? a->day < b->day : key_of(*a) < key_of(*b);
        });
        QStringList expected;
        for (const row* r : want)
            expected << r->ident;
        QVERIFY2(!expected.isEmpty(), t.what);
        const auto here = [&] { return c.text("ident").trimmed(); };
        QStringList forward, backward, walked;
        for (c.go_top(); !c.eof(); c.skip())
            forward << here();
        for (c.go_bottom(); !c.bof(); c.skip(-1))
            backward.prepend(here());
        for (bool on = walk_scope(c); on && !c.eof(); on = c.skip(1))
            walked << here();
        QCOMPARE(forward, expected);
        QCOMPARE(backward, expected);
        QCOMPARE(walked, expected);
        QCOMPARE(c.count(), (long long)expected.size());
        if (expected.size() > 2) {
            // From a seek inside the scope (its third row), on both ways.
            const row& third = *want[2];
            QVERIFY2(by_day ? c.seek(value(third.day)) : c.seek(key_of(third)), t.what);
            if (!by_day) {
                QCOMPARE(here(), expected[2]);
                QStringList on;
                for (; !c.eof(); c.skip())
                    on << here();
                QCOMPARE(on, expected.mid(2));
                QVERIFY(c.seek(key_of(third)));
                QStringList back;
                for (; !c.bof(); c.skip(-1))
                    back.prepend(here());
                QCOMPARE(back, expected.mid(0, 3));
            }
        }
    }
    c.set_prefix_condition("guest_r", QString());
    c.clear_scopes();
    c.set_order("regdate");
    QCOMPARE(c.count(), (long long)rows.size());

    // A query's cells may be NULL: here the guest of a day whose guest is not on file. A NULL
    // in an equal column or after the equal ones meets neither end, as it met neither row value.
    {
        cursor& g = s->open("t_guest");
        for (const char* guest : {"G1", "G12"}) {
            g.append();
            g.replace("org", value(QStringLiteral("001")));
            g.replace("firm", value(QStringLiteral("001")));
            g.replace("guest", value(QString::fromLatin1(guest)));
        }
        g.save();
    }
    cursor& q = s->query("q", "SELECT d.org, d.firm, g.guest, d.ident FROM t_day d LEFT JOIN t_guest g ON g.guest = d.guest_r");
    q.add_tag(added_tag("by_guest", "org+guest+firm+ident"));
    q.add_tag(added_tag("by_firm", "org+firm+guest+ident"));
    const QString g1 = QStringLiteral("G1").leftJustified(10);
    for (const auto& [tag, low, high] : std::vector<std::tuple<const char*, QString, QString>>{
             {"by_guest", QStringLiteral("001") + g1 + QStringLiteral("002"), QStringLiteral("001") + g1 + QStringLiteral("002")},
             {"by_firm", QStringLiteral("001002G1"), QStringLiteral("001002G1")}}) {
        q.set_order(QString::fromLatin1(tag));
        q.set_scope(low, high);
        std::vector<std::pair<QString, QString>> in;  // the key, the ident
        for (const row& r : rows) {
            const bool on_file = r.guest == QLatin1String("G1") || r.guest == QLatin1String("G12");
            const QString k = QByteArray(tag) == "by_guest" ? QStringLiteral("001") + r.guest.leftJustified(10) + r.firm
                                                             : QStringLiteral("001") + r.firm + r.guest.leftJustified(10);
            if (on_file && k.startsWith(low))
                in.emplace_back(k + r.ident, r.ident);
        }
        std::sort(in.begin(), in.end());
        QStringList expected;
        for (const auto& [k, ident] : in)
            expected << ident;
        QStringList met;
        for (q.go_top(); !q.eof(); q.skip())
            met << q.text("ident").trimmed();
        QStringList back;
        for (q.go_bottom(); !q.bof(); q.skip(-1))
            back.prepend(q.text("ident").trimmed());
        QVERIFY2(!expected.isEmpty(), tag);
        QCOMPARE(met, expected);
        QCOMPARE(back, expected);
        QCOMPARE(q.count(), (long long)expected.size());
    }
}

// A query's key cells from an outer join are NULL in a run longer than a window (the guests
// not on file): every walk meets the whole ordered result, the NULLs where each store's index
// places them (first on the files, last on the server). Walked both ways, in a scope of the
// run's firm and without one, from seeks before and after the run, counted.
void test_db::query_walks_through_null_keys()
{
    fixture fx;
    auto s = fx.open();
    const bool nulls_last = !fx.server_db.isEmpty();
    struct row {
        QString firm, ident;
        bool on_file;
    };
    std::vector<row> rows;
    {
        cursor& c = s->open("t_day");
        int k = 0;
        const auto add = [&](const char* firm, bool on_file) {
            const row r{QString::fromLatin1(firm), QStringLiteral("I%1").arg(++k, 4, 10, QChar(u'0')), on_file};
            add_day(c, "001", r.firm, ymd(2024, 1, 1), on_file ? QStringLiteral("G1") : QStringLiteral("N%1").arg(k), "1",
                    r.ident, 1);
            rows.push_back(r);
        };
        for (int i = 0; i < 3; ++i)
            add("001", i != 1);
        for (int i = 0; i < 70; ++i)
            add("002", i % 20 == 7);
        for (int i = 0; i < 3; ++i)
            add("003", i == 1);
        c.save();
        cursor& g = s->open("t_guest");
        g.append();
        g.replace("org", value(QStringLiteral("001")));
        g.replace("firm", value(QStringLiteral("001")));
        g.replace("guest", value(QStringLiteral("G1")));
        g.save();
    }
    cursor& q = s->query("q", "SELECT d.org, d.firm, g.guest, d.ident FROM t_day d LEFT JOIN t_guest g ON g.guest = d.guest_r");
    q.add_tag(added_tag("by_firm", "org+firm+guest+ident"));
    q.set_order("by_firm");
    const auto here = [&] { return q.text("ident").trimmed(); };
    for (const QString& firm : {QString(), QStringLiteral("002")}) {
        if (firm.isEmpty())
            q.clear_scopes();
        else
            q.set_scope(QStringLiteral("001") + firm, QStringLiteral("001") + firm);
        std::vector<const row*> want;
        for (const row& r : rows)
            if (firm.isEmpty() || r.firm == firm)
                want.push_back(&r);
        std::stable_sort(want.begin(), want.end(), [&](const row* a, const row* b) {
            if (a->firm != b->firm)
                return a->firm < b->firm;
            return a->on_file != b->on_file && a->on_file == nulls_last;
        });
        QStringList expected, firm_002;
        for (const row* r : want) {
            expected << r->ident;
            if (r->firm == QLatin1String("002"))
                firm_002 << r->ident;
        }
        QStringList forward, backward;
        for (q.go_top(); !q.eof(); q.skip())
            forward << here();
        for (q.go_bottom(); !q.bof(); q.skip(-1))
            backward.prepend(here());
        QCOMPARE(forward, expected);
        QCOMPARE(backward, expected);
        QCOMPARE(q.count(), (long long)expected.size());
        // Seeks into the run's firm: at its first row, and at its guests on file (after the
        // run on the files, before it on the server), walked on both ways.
        const qsizetype first = expected.indexOf(firm_002.first());
        QVERIFY(q.seek(QStringLiteral("001002")));
        QCOMPARE(here(), firm_002.first());
        QStringList on;
        for (; !q.eof(); q.skip())
            on << here();
        QCOMPARE(on, expected.mid(first));
        const qsizetype g1 = expected.indexOf(nulls_last ? firm_002.first() : firm_002[firm_002.size() - 4]);
        QVERIFY(q.seek(QStringLiteral("001002G1")));
        QCOMPARE(here(), expected[g1]);
        QStringList back;
        for (; !q.bof(); q.skip(-1))
            back.prepend(here());
        QCOMPARE(back, expected.mid(0, g1 + 1));
        QVERIFY(q.seek(QStringLiteral("001002G1")));
        on.clear();
        for (; !q.eof(); q.skip())
            on << here();
        QCOMPARE(on, expected.mid(g1));
    }
}

// A walk's reads keep to the rows of the key's leading columns (house and firm here) where
// the rows read before shared them, and so do not read those cells: groups of one row, of
// a read's worth and of more than the largest read, walked both ways, from a seek, within
// key-range scopes over some groups and over one, and on past rows another desk stores and
// deletes ahead of the walk while it goes.
void test_db::walks_over_groups_of_leading_keys()
{
    fixture fx;
    auto s = fx.open();
    const std::vector<int> sizes{1, 2, 8, 10, 42, 3, 170, 700, 1, 520, 5};
    auto firm_of = [](int g) { return QStringLiteral("%1").arg(g + 1, 3, 10, QChar(u'0')); };
    auto ident_of = [](int k) { return QStringLiteral("I%1").arg(k, 5, 10, QChar(u'0')); };
    auto line = [](const QString& org, const QString& firm, date day, const QString& guest, const QString& ident) {
        return org + firm + xbase::dtos(day) + guest.leftJustified(10) + ident.leftJustified(17);
    };
    QStringList stored;
    {
        cursor& c = s->open("t_day");
        int k = 0;
        for (int g = 0; g < int(sizes.size()); ++g)
            for (int i = 0; i < sizes[size_t(g)]; ++i, ++k) {
                const date day = ymd(2024, 1, 1).add_days(i / 60);
                const QString guest = QStringLiteral("G%1").arg(i % 4);
                add_day(c, "001", firm_of(g), day, guest, "1", ident_of(k), 1);
                stored << line("001", firm_of(g), day, guest, ident_of(k));
            }
        c.save();
        s->close("t_day");
    }
    stored.sort();
    cursor& c = s->open("t_day");
    c.set_order("regdate");
    const int f_org = c.field_index("org"), f_firm = c.field_index("firm"), f_day = c.field_index("regdate"),
              f_guest = c.field_index("guest_r"), f_ident = c.field_index("ident");
    auto here = [&] { return line(c.get_text(f_org), c.get_text(f_firm), c.get_date(f_day), c.get_text(f_guest), c.get_text(f_ident)); };
    auto forward = [&](bool from_top) {
        QStringList out;
        if (from_top)
            c.go_top();
        for (; !c.eof(); c.skip())
            out << here();
        return out;
    };
    auto backward = [&] {
        QStringList out;
        for (c.go_bottom(); !c.bof(); c.skip(-1))
            out.prepend(here());
        return out;
    };
    auto within = [](const QStringList& rows, const QString& low, const QString& high) {
        QStringList out;
        for (const QString& r : rows)
            if (r >= low && r.left(high.size()) <= high)
                out << r;
        return out;
    };
    QCOMPARE(forward(true), stored);
    QCOMPARE(backward(), stored);
    QVERIFY(c.seek(QStringLiteral("001008") + xbase::dtos(ymd(2024, 1, 4))));
    QCOMPARE(forward(false), within(stored, QStringLiteral("001008") + xbase::dtos(ymd(2024, 1, 4)), QStringLiteral("999")));
    for (auto [low, high] : {std::pair{"001004", "001008"}, std::pair{"001008", "001008"}, std::pair{"001008", "00100820240103"},
                              std::pair{"001010", "001011"}}) {
        c.set_scope(QString::fromLatin1(low), QString::fromLatin1(high));
        const QStringList in_scope = within(stored, QString::fromLatin1(low), QString::fromLatin1(high));
        QCOMPARE(forward(true), in_scope);
        QCOMPARE(backward(), in_scope);
    }
    c.clear_scopes();

    // Another desk stores rows behind the walk and far ahead of it (beyond any read the
    // walk has made) and deletes one there, while the walk stands in the largest group.
    QStringList walked;
    for (c.go_top(); walked.size() < 536; c.skip())
        walked << here();
    const QString stop = walked.back();  // the walk stands on the row after it
    QVERIFY(stop.startsWith(QStringLiteral("001008")));
    const QStringList before_write = stored;
    {
        auto other = fx.open();
        cursor& o = other->open("t_day");
        QStringList added;
        for (int i = 0; i < 30; ++i) {
            const int g = i % 3 == 0 ? 1 : (i % 3 == 1 ? 9 : 10);
            const date day = ymd(2024, 2, 1).add_days(i);
            add_day(o, "001", firm_of(g), day, "G9", "1", ident_of(90000 + i), 1);
            stored << line("001", firm_of(g), day, "G9", ident_of(90000 + i));
        }
        o.save();
        o.set_order("regdate");
        QVERIFY(o.seek(QStringLiteral("001011")));
        stored.removeOne(line(o.get_text(f_org), o.get_text(f_firm), o.get_date(f_day), o.get_text(f_guest), o.get_text(f_ident)));
        o.mark_deleted();
        o.save();
    }
    stored.sort();
    walked << forward(false);
    QStringList expected = before_write.mid(0, before_write.indexOf(stop) + 1);
    for (const QString& r : stored)
        if (r > stop)
            expected << r;
    QCOMPARE(walked, expected);
    QCOMPARE(forward(true), stored);
    QCOMPARE(backward(), stored);
}

void test_db::revert_row_and_all()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("descript", QStringLiteral("first"));
    c.save();
    c.go_top();
    c.replace("descript", QStringLiteral("changed"));
    QCOMPARE(c.old_value(1).text().trimmed(), QStringLiteral("first"));
    QCOMPARE(c.get(1).text().trimmed(), QStringLiteral("changed"));
    QCOMPARE(c.stored_value(1).text().trimmed(), QStringLiteral("first"));
    QVERIFY(c.field_changed(1));
    c.revert_row();
    QCOMPARE(c.get(1).text().trimmed(), QStringLiteral("first"));
    QVERIFY(!c.has_pending());
    c.append();
    c.replace("code", QStringLiteral("B"));
    c.go_top();
    c.replace("descript", QStringLiteral("again"));
    QCOMPARE(int(c.pending_rows().size()), 2);
    c.revert_all();
    QVERIFY(!c.has_pending());
    QCOMPARE(c.get(1).text().trimmed(), QStringLiteral("first"));
    QCOMPARE(c.count(), 1LL);
}

// The pending rows' order is kept from seek to seek while rows are taken back one at a time
// (an added row reverted, a changed key put back, a row read again) and changed between:
// every walk and seek meets the rows as a cursor that has just read them all meets them.
void test_db::pending_rows_in_order_through_reverts()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    const auto code = [](int i) { return QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')); };
    for (int i = 1; i <= 20; ++i) {
        c.append();
        c.replace("code", code(i));
        c.replace("descript", QStringLiteral("stored"));
    }
    c.save();
    const auto add = [&](const QString& k) {
        c.append();
        c.replace("code", k);
        c.replace("descript", QStringLiteral("new"));
    };
    const auto on = [&](const QString& k) { return c.seek(k, seek_mode::exact); };
    const auto walk = [&] {
        QStringList rows;
        for (c.go_top(); !c.eof(); c.skip())
            rows << c.text("code").trimmed() + u':' + c.text("descript").trimmed();
        QStringList back;
        for (c.go_bottom(); !c.bof(); c.skip(-1))
            back.prepend(c.text("code").trimmed() + u':' + c.text("descript").trimmed());
        return rows == back ? rows : QStringList{QStringLiteral("backwards:")} + back;
    };
    // What a fresh cursor of the same rows walks: the stored ones with the buffer's changes.
    QMap<QString, QString> expected;
    for (int i = 1; i <= 20; ++i)
        expected[code(i)] = QStringLiteral("stored");
    const auto rows = [&] {
        QStringList out;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            out << it.key() + u':' + it.value();
        return out;
    };
    for (const char* k : {"C05A", "C10A", "C15A", "C00A"}) {
        add(QString::fromLatin1(k));
        expected[QString::fromLatin1(k)] = QStringLiteral("new");
    }
    QVERIFY(on(code(3)));
    c.replace("code", QStringLiteral("C17X"));   // a key moved
    expected.remove(code(3));
    expected[QStringLiteral("C17X")] = QStringLiteral("stored");
    QVERIFY(on(code(8)));
    c.replace("descript", QStringLiteral("changed"));
    expected[code(8)] = QStringLiteral("changed");
    QCOMPARE(walk(), rows());

    QVERIFY(on(QStringLiteral("C10A")));  // an added row taken back
    c.revert_row();
    expected.remove(QStringLiteral("C10A"));
    QVERIFY(!on(QStringLiteral("C10A")));
    QCOMPARE(c.text("code").trimmed(), code(11));
    QCOMPARE(walk(), rows());

    QVERIFY(on(QStringLiteral("C17X")));  // the moved key put back: the stored row in its place
    c.revert_row();
    expected.remove(QStringLiteral("C17X"));
    expected[code(3)] = QStringLiteral("stored");
    QVERIFY(on(code(3)));
    QVERIFY(!on(QStringLiteral("C17X")));
    QCOMPARE(walk(), rows());

    QVERIFY(on(code(8)));  // a changed row read again
    c.refresh_row();
    expected[code(8)] = QStringLiteral("stored");
    QCOMPARE(walk(), rows());

    // Changes after the reverts land in the kept order: a key moved to the front, a row
    // added, the first added row taken back while the cursor stands elsewhere.
    QVERIFY(on(code(12)));
    c.replace("code", QStringLiteral("A12"));
    expected.remove(code(12));
    expected[QStringLiteral("A12")] = QStringLiteral("stored");
    add(QStringLiteral("C10B"));
    expected[QStringLiteral("C10B")] = QStringLiteral("new");
    QVERIFY(on(QStringLiteral("C00A")));
    c.revert_row();
    expected.remove(QStringLiteral("C00A"));
    QVERIFY(c.seek(QStringLiteral("A")));
    QCOMPARE(c.text("code").trimmed(), QStringLiteral("A12"));
    QCOMPARE(walk(), rows());
    c.save();
    cursor& fresh = s->open("t_code", "fresh");
    fresh.set_order("lkey");
    QStringList saved;
    for (fresh.go_top(); !fresh.eof(); fresh.skip())
        saved << fresh.text("code").trimmed() + u':' + fresh.text("descript").trimmed();
    QCOMPARE(saved, rows());
}

// t_code in its key order with the codes B and D stored.
static cursor& codes_b_and_d(db::session& s)
{
    cursor& c = s.open("t_code");
    c.set_order("lkey");
    for (const char* code : {"B", "D"}) {
        c.append();
        c.replace("code", QString::fromLatin1(code));
    }
    c.save();
    return c;
}

// A row appended with its fields is the row append() and a replace() per field make: values
// conformed, placed in the order among stored and other new rows, heard of field by field; a
// value of the wrong kind makes no row.
void test_db::append_with_fields()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = codes_b_and_d(*s);
    const int code = c.field_index("code"), descript = c.field_index("descript"), price = c.field_index("price");
    QStringList heard;
    const int id = c.listen([&](const cursor_event& e) {
        heard << QStringLiteral("%1:%2").arg(int(e.kind)).arg(e.kind == event_kind::field_replaced ? e.field : -1);
    });
    c.append({{code, value(QStringLiteral("C"))}, {descript, value(QStringLiteral("third"))}, {price, value(*decimal::parse(QStringLiteral("1.234")))}});
    c.unlisten(id);
    QCOMPARE(heard, (QStringList{QStringLiteral("%1:-1").arg(int(event_kind::moved)), QStringLiteral("%1:-1").arg(int(event_kind::row_state)),
                                 QStringLiteral("%1:%2").arg(int(event_kind::field_replaced)).arg(code),
                                 QStringLiteral("%1:%2").arg(int(event_kind::field_replaced)).arg(descript),
                                 QStringLiteral("%1:%2").arg(int(event_kind::field_replaced)).arg(price)}));
    QVERIFY(c.is_added());
    QCOMPARE(c.get(descript).text(), QStringLiteral("third").leftJustified(20));
    QCOMPARE(c.get(price).number(), *decimal::parse(QStringLiteral("1.23")));
    c.append();
    c.replace(code, QStringLiteral("A"));
    QVERIFY_THROWS_EXCEPTION(db::error, c.append({{code, value(QStringLiteral("E"))}, {price, value(QStringLiteral("x"))}}));
    QCOMPARE(c.get(code).text().trimmed(), QStringLiteral("A"));  // still on the row before
    const auto walk = [&] {
        QStringList codes;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
            codes << c.get(code).text().trimmed() + u'/' + c.get(price).number().to_qstring();
        return codes.join(u' ');
    };
    QCOMPARE(walk(), QStringLiteral("A/0.00 B/0.00 C/1.23 D/0.00"));
    c.save();
    cursor& other = s->open("t_code", "again");
    other.set_order("lkey");
    QVERIFY(other.seek(QStringLiteral("C")));
    QCOMPARE(other.get(descript).text().trimmed(), QStringLiteral("third"));
    QCOMPARE(walk(), QStringLiteral("A/0.00 B/0.00 C/1.23 D/0.00"));
}

// Rows that differ in one field appended at once are the rows append() of each would make:
// placed in the order among stored and earlier new rows, each heard of as its own append, the
// last one current; one value of the wrong kind makes none of them.
void test_db::append_each_of_values()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = codes_b_and_d(*s);
    const int code = c.field_index("code"), descript = c.field_index("descript"), price = c.field_index("price");
    c.append({{code, value(QStringLiteral("A"))}});
    int moves = 0, replaced = 0;
    const int id = c.listen([&](const cursor_event& e) {
        moves += e.kind == event_kind::moved;
        replaced += e.kind == event_kind::field_replaced;
    });
    c.append_each({{descript, value(QStringLiteral("night"))}, {price, value(*decimal::parse(QStringLiteral("2.345")))}}, code,
                  {value(QStringLiteral("E")), value(QStringLiteral("C")), value(QStringLiteral("BB"))});
    c.unlisten(id);
    QCOMPARE(moves, 3);
    QCOMPARE(replaced, 9);
    QVERIFY(c.is_added());
    QCOMPARE(c.get(code).text().trimmed(), QStringLiteral("BB"));  // the last one made
    const auto walk = [&] {
        QStringList codes;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
            codes << c.get(code).text().trimmed() + u'/' + c.get(descript).text().trimmed() + u'/' + c.get(price).number().to_qstring();
        return codes.join(u' ');
    };
    const QString all = QStringLiteral("A//0.00 B//0.00 BB/night/2.35 C/night/2.35 D//0.00 E/night/2.35");
    QCOMPARE(walk(), all);
    // a value of the wrong kind among them: no row at all, the cursor where it was
    QVERIFY(c.go_top());
    QVERIFY_THROWS_EXCEPTION(db::error, c.append_each({{descript, value(QStringLiteral("x"))}}, code,
                                                      {value(QStringLiteral("F")), value(decimal(1))}));
    QCOMPARE(c.get(code).text().trimmed(), QStringLiteral("A"));
    QCOMPARE(walk(), all);
    c.append_each({{descript, value(QStringLiteral("none"))}}, code, {});
    QCOMPARE(walk(), all);
    c.save();
    cursor& other = s->open("t_code", "again");
    other.set_order("lkey");
    QVERIFY(other.seek(QStringLiteral("C")));
    QCOMPARE(other.get(descript).text().trimmed(), QStringLiteral("night"));
    QCOMPARE(other.get(price).number(), *decimal::parse(QStringLiteral("2.35")));
}

void test_db::row_and_no_buffering_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored_after_replace");  // rows another alias sees
    QTest::addColumn<int>("stored_after_move");
    QTest::newRow("table") << int(buffering::table) << 1 << 1;
    QTest::newRow("row") << int(buffering::row) << 1 << 2;
    QTest::newRow("none") << int(buffering::none) << 2 << 2;
}

void test_db::row_and_no_buffering()
{
    QFETCH(int, mode);
    QFETCH(int, stored_after_replace);
    QFETCH(int, stored_after_move);
    fixture fx;
    auto s = fx.open();
    {
        cursor& c = s->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("A"));
        c.save();
        s->close("t_code");
    }
    cursor& c = s->open("t_code", "t_code", buffering(mode));
    cursor& other = s->open("t_code", "other");
    QVERIFY(c.go_top());
    c.append();
    c.replace("code", QStringLiteral("B"));
    QCOMPARE(other.count(), (long long)stored_after_replace);
    c.go_top();
    QCOMPARE(other.count(), (long long)stored_after_move);
}

void test_db::update_conflict_and_forced_save()
{
    fixture fx;
    auto s1 = fx.open();
    auto s2 = fx.open();
    cursor& a = s1->open("t_code");
    a.append();
    a.replace("code", QStringLiteral("A"));
    a.replace("descript", QStringLiteral("one"));
    a.save();
    cursor& b = s2->open("t_code");
    QVERIFY(a.go_top());
    QVERIFY(b.go_top());
    a.replace("descript", QStringLiteral("from a"));
    b.replace("descript", QStringLiteral("from b"));
    a.save();
    try {
        b.save();
        QFAIL("conflict not reported");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::conflict);
        QCOMPARE(e.table(), QStringLiteral("t_code"));
        QCOMPARE(e.key(), QStringLiteral("A"));
    }
    QVERIFY(b.has_pending());
    QCOMPARE(b.get("descript").text().trimmed(), QStringLiteral("from b"));
    QCOMPARE(b.stored_value(1).text().trimmed(), QStringLiteral("from a"));
    b.save(true);
    cursor& check = s1->open("t_code", "check");
    QVERIFY(check.go_top());
    QCOMPARE(check.get("descript").text().trimmed(), QStringLiteral("from b"));
    // A row read before another user's save and changed after it: the save checks the
    // version the values were read at, so the other user's change is never overwritten.
    QVERIFY(a.go_top());
    cursor& b2 = s2->open("t_code", "b2");
    QVERIFY(b2.go_top());
    b2.replace("descript", QStringLiteral("third"));
    b2.save();
    a.replace("price", value(decimal(7)));
    QCOMPARE(a.get("descript").text().trimmed(), QStringLiteral("from b"));
    QVERIFY_THROWS_EXCEPTION(error, a.save());
    // Read again, the change applies to the row as stored and writes only its field.
    a.refresh_row();
    QCOMPARE(a.get("descript").text().trimmed(), QStringLiteral("third"));
    a.replace("price", value(decimal(7)));
    a.save();
    check.refresh_row();
    QCOMPARE(check.get("descript").text().trimmed(), QStringLiteral("third"));
    QCOMPARE(check.get("price").number(), decimal(7));
}

void test_db::failed_save_keeps_buffer()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.save();
    c.append();
    c.replace("code", QStringLiteral("B"));
    c.append();
    c.replace("code", QStringLiteral("A"));  // refused: the key exists
    try {
        c.save();
        QFAIL("duplicate accepted");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::unique);
    }
    QCOMPARE(int(c.pending_rows().size()), 2);
    cursor& other = s->open("t_code", "other");
    QCOMPARE(other.count(), 1LL);  // B was not written either
    c.replace("code", QStringLiteral("C"));
    c.save();
    QCOMPARE(keys_in_order(other, "code"), QStringLiteral("A,B,C"));
}

void test_db::transaction_rollback_restores_buffers()
{
    fixture fx;
    auto s = fx.open();
    cursor& codes = s->open("t_code");
    cursor& guests = s->open("t_guest");
    codes.append();
    codes.replace("code", QStringLiteral("A"));
    guests.append();
    guests.replace("guest", QStringLiteral("G1"));
    s->begin();
    codes.save();
    guests.save();
    QVERIFY(!codes.has_pending());
    s->rollback();
    QVERIFY(codes.has_pending());
    QVERIFY(guests.has_pending());
    auto other = fx.open();
    QCOMPARE(other->open("t_code").count(), 0LL);
    s->save({&codes, &guests});
    QCOMPARE(other->at("t_code").count(), 1LL);
    QCOMPARE(other->open("t_guest").count(), 1LL);
    QVERIFY(guests.go_top());
    QCOMPARE(guests.get("pkey"), value::integer(1));
}

// A save of the current row alone inside a transaction ends that row and leaves the others
// pending; a rollback puts back the buffer as it was at the save, whatever was changed since.
void test_db::rollback_after_a_save_of_the_current_row()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order(QStringLiteral("lkey"));
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("descript", QStringLiteral("a"));
    c.save();
    c.replace("descript", QStringLiteral("a2"));   // a stored row changed
    for (const char* k : {"B", "C"}) {
        c.append();
        c.replace("code", QString::fromLatin1(k));
        c.replace("descript", QString::fromLatin1(k).toLower());
    }
    s->begin();
    c.save_row();                                  // C alone
    QCOMPARE(int(c.pending_rows().size()), 2);
    QVERIFY(c.seek(QStringLiteral("B")));
    c.replace("descript", QStringLiteral("b2"));   // after the save: not in its copy
    s->rollback();
    QCOMPARE(int(c.pending_rows().size()), 3);
    QCOMPARE(keys_in_order(c, "code"), QStringLiteral("A,B,C"));
    QCOMPARE(keys_in_order(c, "descript"), QStringLiteral("a2,b,c"));
    s->save({&c});
    auto other = fx.open();
    cursor& o = other->open("t_code");
    o.set_order(QStringLiteral("lkey"));
    QCOMPARE(keys_in_order(o, "descript"), QStringLiteral("a2,b,c"));
}

void test_db::walk_saving_its_rows_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("change");
    QTest::newRow("a field outside the key") << "lkey" << "visits";
    QTest::newRow("every other row") << "lkey" << "visits, every other";
    QTest::newRow("the key, the row moving on") << "name" << "name";
    QTest::newRow("out of the order's filter") << "regular" << "drop out";
    QTest::newRow("marked deleted") << "lkey" << "deleted";
    QTest::newRow("record-number order") << "" << "visits";
}

// A walk that saves each row it passes (save_row, then skip) meets the same rows and leaves
// the same rows stored inside a transaction, where the saved row is read back with the row
// after it, as on its own, where each save commits and reads its row back alone; inside,
// the steps after the saves read nothing of their own.
void test_db::walk_saving_its_rows()
{
    QFETCH(QString, order);
    QFETCH(QString, change);
    const auto walk = [&](bool in_transaction, unsigned long long& reads) {
        fixture fx;
        auto s = fx.open();
        cursor& c = s->open("t_guest");
        const char* names[] = {"Kiss", "adam", "Zoe", "berg", "Mai", "Cole", "nash", "Dora", "Ott", "eve", "Lind", "Fay"};
        for (int i = 0; i < 12; ++i)
            add_guest(c, QStringLiteral("G%1").arg(i, 2, 10, QChar(u'0')), QString::fromLatin1(names[i]), 3 + i % 3);
        c.save();
        c.set_order(order);
        QStringList log;
        std::optional<transaction_guard> g;
        if (in_transaction)
            g.emplace(*s);
        const unsigned long long before = detail::access::of(c).row_reads;
        int k = 0;
        for (c.go_top(); !c.eof() && k < 30; c.skip(), ++k) {
            log << QStringLiteral("%1 %2 %3").arg(c.recno()).arg(xbase::rtrim(c.text("name"))).arg(c.number("visits").to_int());
            if (change.endsWith(u"every other") && k % 2)
                continue;
            if (change.startsWith(u"visits"))
                c.replace("visits", value(c.number("visits") + decimal(10)));
            else if (change == u"name")
                c.replace("name", u'~' + c.text("name"));
            else if (change == u"drop out")
                c.replace("visits", value(decimal(k % 2)));
            else
                c.mark_deleted();
            c.save_row();
            log << QStringLiteral("saved, on %1").arg(c.eof() ? 0 : c.recno());
        }
        reads = detail::access::of(c).row_reads - before;
        if (g)
            g->commit();
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        o.set_show_deleted(true);
        for (o.go_top(); !o.eof(); o.skip())
            log << QStringLiteral("stored %1 %2 %3 %4").arg(o.recno()).arg(xbase::rtrim(o.text("name"))).arg(o.number("visits").to_int()).arg(o.is_deleted());
        return log.join(u'\n');
    };
    unsigned long long alone = 0, inside = 0;
    const QString expected = walk(false, alone);
    QCOMPARE(walk(true, inside), expected);
    // a row the order no longer lists is read back alone, as on its own
    if (change == u"visits")
        QVERIFY2(inside < alone, qPrintable(QStringLiteral("%1 reads inside, %2 alone").arg(inside).arg(alone)));
    else if (!change.endsWith(u"every other"))
        QVERIFY2(inside <= alone, qPrintable(QStringLiteral("%1 reads inside, %2 alone").arg(inside).arg(alone)));
}

// A walk saving the rows it passes in a transaction while another desk changes the row after
// the one just saved: the other desk's write waits for the walk's transaction (here it gives
// up as busy), and the walk saves that row without a conflict; what it stored is the walk's.
void test_db::walk_saving_its_rows_beside_another_desk()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_guest");
    for (int i = 0; i < 3; ++i)
        add_guest(c, QStringLiteral("G%1").arg(i), QStringLiteral("N%1").arg(i), 3);
    c.save();
    c.set_order(QStringLiteral("lkey"));
    session_options quick;
    quick.busy_timeout_ms = 200;
    auto other = fx.open(quick);
    cursor& o = other->open("t_guest");
    o.set_order(QStringLiteral("lkey"));
    {
        transaction_guard g(*s);
        QVERIFY(c.go_top());
        c.replace("visits", value(decimal(7)));
        c.save_row();
        QVERIFY(o.seek(QStringLiteral("001001G1"), seek_mode::exact));
        o.replace("note", QStringLiteral("theirs"));
        try {
            o.save();
            QFAIL("the other desk wrote during the walk's transaction");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::busy);
        }
        QVERIFY(c.skip());
        QCOMPARE(xbase::rtrim(c.text("guest")), QStringLiteral("G1"));
        c.replace("visits", value(decimal(8)));
        c.save_row();
        g.commit();
    }
    o.revert_all();
    auto third = fx.open();
    cursor& t = third->open("t_guest");
    t.set_order(QStringLiteral("lkey"));
    QStringList stored;
    for (t.go_top(); !t.eof(); t.skip())
        stored << xbase::rtrim(t.text("guest")) + u':' + QString::number(t.number("visits").to_int()) + u':' + t.text("note");
    QCOMPARE(stored.join(u','), QStringLiteral("G0:7:,G1:8:,G2:3:"));
}

// Inside a transaction a cursor's save that fails takes back its own rows only: what was
// saved before it stays in the transaction and is committed, its buffer is kept whole, and
// saved again once the clash is gone.
void test_db::failed_save_inside_transaction()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    cursor& taken = other->open("t_code");
    taken.append();
    taken.replace("code", QStringLiteral("B"));
    taken.save();
    cursor& codes = s->open("t_code");
    cursor& guests = s->open("t_guest");
    guests.append();
    guests.replace("guest", QStringLiteral("G1"));
    codes.append();
    codes.replace("code", QStringLiteral("A"));
    codes.append();
    codes.replace("code", QStringLiteral("B"));   // the other session's key
    s->begin();
    guests.save();
    try {
        codes.save();
        QFAIL("a key stored twice");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::unique);
    }
    QCOMPARE(s->transaction_level(), 1);
    QCOMPARE(codes.pending_rows().size(), size_t(2));
    codes.go_bottom();
    codes.replace("code", QStringLiteral("C"));
    codes.save();
    s->commit();
    QCOMPARE(other->open("t_guest").count(), 1LL);
    taken.set_order(QStringLiteral("lkey"));
    QCOMPARE(keys_in_order(taken, "code"), QStringLiteral("A,B,C"));
}

// On the files a read transaction takes over the windows an earlier one kept while nothing
// was committed to the file since: the same seeks run no statement. Another desk's commit,
// this session's own save, and a rollback of a write of its own each drop them, and the
// next seek reads the rows as they stand. (On the server every read transaction reads anew.)
void test_db::kept_windows_across_read_transactions()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    for (const char* k : {"A", "B", "C", "D"}) {
        c.append();
        c.replace("code", QString::fromLatin1(k));
        c.replace("descript", QStringLiteral("first"));
    }
    c.save();
    cursor& theirs = other->open("t_code");
    theirs.set_order("lkey");
    const auto reads = [&] { return detail::access::of(c).row_reads; };
    // The descriptions of B and D as one read transaction seeks them, and its statements.
    const auto look = [&] {
        const read_transaction reading(*s);
        const unsigned long long n = reads();
        QStringList seen;
        for (const char* k : {"B", "D"})
            seen << (c.seek(QString::fromLatin1(k), seek_mode::exact) ? c.text("descript").trimmed() : QStringLiteral("-"));
        return std::pair{seen.join(u','), reads() - n};
    };
    const auto change = [](cursor& x, const char* k, const char* text) {
        QVERIFY(x.seek(QString::fromLatin1(k), seek_mode::exact));
        x.replace("descript", QString::fromLatin1(text));
        x.save();
    };
    QCOMPARE(look().first, QStringLiteral("first,first"));
    const auto [seen, statements] = look();
    QCOMPARE(seen, QStringLiteral("first,first"));
    if (test_store::on_server())
        QVERIFY(statements > 0);
    else
        QCOMPARE(statements, 0ULL);

    change(theirs, "D", "theirs");
    QCOMPARE(look().first, QStringLiteral("first,theirs"));
    change(c, "B", "mine");
    QCOMPARE(look().first, QStringLiteral("mine,theirs"));
    QCOMPARE(look().first, QStringLiteral("mine,theirs"));
    // a write of this session rolled back: the rows as they stood before it
    s->begin();
    change(c, "D", "rolled back");
    QCOMPARE(look().first, QStringLiteral("mine,rolled back"));
    s->rollback();
    c.revert_all();
    QCOMPARE(look().first, QStringLiteral("mine,theirs"));
    // another desk's row added between two kept ones is met by the next seek
    theirs.append();
    theirs.replace("code", QStringLiteral("BB"));
    theirs.save();
    {
        const read_transaction reading(*s);
        QVERIFY(c.seek(QStringLiteral("B"), seek_mode::exact));
        c.skip();
        QCOMPARE(c.text("code").trimmed(), QStringLiteral("BB"));
    }
}

// More seeks than the memo keeps, in no order of their keys: every seek finds the row a
// statement finds; the windows kept last answer again, in another order, with no statement,
// and so do the rows after their bounds; the oldest windows gave way and are read again.
void test_db::kept_windows_beyond_what_the_memo_holds()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    const auto code = [](int i) { return QStringLiteral("K%1").arg(i, 3, 10, QChar(u'0')); };
    for (int i = 0; i < 400; ++i) {
        c.append();
        c.replace("code", code(i));
        c.replace("descript", QStringLiteral("row %1").arg(i));
    }
    c.save();
    const auto reads = [&] { return detail::access::of(c).row_reads; };
    // Seeks of the given rows (each ten from the last, so that no window covers another's
    // bound); the statements they ran.
    const auto seek_all = [&](const std::vector<int>& rows) {
        const unsigned long long n = reads();
        for (int i : rows) {
            if (!c.seek(code(i), seek_mode::exact))
                return ~0ULL;
            if (c.text("descript").trimmed() != QStringLiteral("row %1").arg(i))
                return ~0ULL - 1;
        }
        return reads() - n;
    };
    const int most = int(cursor::impl::kept_seeks_most);
    std::vector<int> sought;
    for (int i = 0; i < most + 8; ++i)
        sought.push_back(((i * 7) % (most + 8)) * 10);  // a stride through the keys
    const read_transaction reading(*s);
    QCOMPARE(seek_all(sought), static_cast<unsigned long long>(sought.size()));
    std::vector<int> last(sought.end() - most, sought.end());
    std::reverse(last.begin(), last.end());
    std::rotate(last.begin(), last.begin() + 5, last.end());
    QCOMPARE(seek_all(last), 0ULL);
    std::vector<int> after;
    for (int i : last)
        after.push_back(i + 1);
    QCOMPARE(seek_all(after), 0ULL);
    // a key between two kept rows: the first row after it, from the window below it
    QVERIFY(!c.seek(code(last[3]) + u'5', seek_mode::exact));
    QCOMPARE(c.text("code").trimmed(), code(last[3] + 1));
    const std::vector<int> first(sought.begin(), sought.begin() + 8);
    QCOMPARE(seek_all(first), static_cast<unsigned long long>(first.size()));
}

// A step back past a seek's first row reads the rows before it and keeps the seek's rows
// after them: the bar's checks of a record's neighbours (next, back, back again, on again)
// read once beyond the seek. The rows met are those of the order as it stands: another
// desk's row added before the record after the seek is met by the step back, a walk back to
// the top and on to the end meets every row once; the rows a step back reads after a seek
// outside a read transaction are that transaction's, which the next one keeps (both stores).
void test_db::steps_back_from_a_seek_and_on_again()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    for (int i = 0; i < 20; ++i) {
        c.append();
        c.replace("code", QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')));
    }
    c.save();
    const auto reads = [&] { return detail::access::of(c).row_reads; };
    const auto code = [&] { return c.eof() ? QStringLiteral("eof") : c.bof() ? QStringLiteral("bof") : c.text("code").trimmed(); };
    // From the record sought: the codes met by next, back, back again and on again, and the
    // statements of the seek and the steps.
    struct checks {
        const char* key;
        const char* met;
    };
    for (const checks& k : {checks{"C05", "C06,C05,C04,C05"}, checks{"C00", "C01,C00,bof,-"}, checks{"C19", "eof,C19,C18,C19"}}) {
        const unsigned long long n = reads();
        QVERIFY(c.seek(QString::fromLatin1(k.key), seek_mode::exact));
        QStringList met;
        for (int step : {1, -1, -1, 1}) {
            if (c.bof()) {
                met << QStringLiteral("-");
                continue;
            }
            c.skip(step);
            met << code();
        }
        QCOMPARE(met.join(u','), QString::fromLatin1(k.met));
        QCOMPARE(reads() - n, 2ULL);
    }

    // another desk's row before the record, added after the seek, is met by the step back
    QVERIFY(c.seek(QStringLiteral("C10"), seek_mode::exact));
    cursor& theirs = other->open("t_code");
    theirs.append();
    theirs.replace("code", QStringLiteral("C09A"));
    theirs.save();
    QStringList met;
    for (int step : {-1, 1, 1}) {
        c.skip(step);
        met << code();
    }
    QCOMPARE(met.join(u','), QStringLiteral("C09A,C10,C11"));

    // back from the record to the top, then on to the end: every row once, in order
    QVERIFY(c.seek(QStringLiteral("C10"), seek_mode::exact));
    QStringList back, on;
    for (c.skip(-1); !c.bof(); c.skip(-1))
        back.prepend(code());
    for (c.go_top(); !c.eof(); c.skip())
        on << code();
    QCOMPARE(back.join(u','), on.mid(0, 11).join(u','));
    QCOMPARE(on.size(), 21);
    QCOMPARE(on.at(10), QStringLiteral("C09A"));
    QCOMPARE(on.at(11), QStringLiteral("C10"));
    QCOMPARE(on.last(), QStringLiteral("C19"));

    // a seek outside a read transaction, the steps back inside one: the rows read there are
    // that transaction's, and the next one, nothing committed since, moves among them
    // by their numbers without a read (the guest form's next guest after the bar's checks);
    // on the server a table without a change count is read anew in each read transaction
    QVERIFY(c.seek(QStringLiteral("C15"), seek_mode::exact));
    long long c13 = 0;
    {
        const read_transaction reading(*s);
        c.skip(-1);
        c.skip(-1);
        c13 = c.recno();
        QCOMPARE(code(), QStringLiteral("C13"));
    }
    {
        const read_transaction reading(*s);
        const unsigned long long n = reads();
        QVERIFY(c.go_record(c13 + 1));
        QVERIFY(c.go_record(c13));
        QCOMPARE(code(), QStringLiteral("C13"));
        if (!test_store::on_server())
            QCOMPARE(reads() - n, 0ULL);
    }
}

// Reads by record number one after the other in a turn of the event loop share one read
// transaction on the files, which a write, the turn's end and its age end; outside a running
// loop each read stands alone. Another desk that commits while such a walk goes on gets in
// within its busy wait, and every read after its commit meets its row (both stores).
void test_db::reads_by_number_held_in_a_turn()
{
    fixture fx;
    const bool files = !test_store::on_server();
    auto s = fx.open();
    cursor& c = s->open("t_code");
    for (int i = 0; i < 20; ++i) {
        c.append();
        c.replace("code", QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')));
        c.replace("descript", QStringLiteral("first"));
    }
    c.save();
    std::vector<long long> recnos;
    for (c.go_top(); !c.eof(); c.skip())
        recnos.push_back(c.recno());
    const auto in_a_turn = [](const std::function<void()>& work) {
        QEventLoop turn;
        QTimer::singleShot(0, &turn, [&] {
            work();
            turn.quit();
        });
        turn.exec();
    };

    unsigned long long held = 0, after_write = 0;
    in_a_turn([&] {
        for (long long r : recnos)
            c.go_record(r);
        held = read_transaction_number(*s);
        c.go_record(recnos[3]);
        c.replace("descript", QStringLiteral("mine"));
        c.save();
        after_write = read_transaction_number(*s);
    });
    QCOMPARE(held != 0, files);
    if (files)
        QVERIFY(after_write != held);
    QCoreApplication::processEvents();  // the next turn
    QCOMPARE(read_transaction_number(*s), 0ULL);
    for (long long r : recnos)
        c.go_record(r);
    QCOMPARE(read_transaction_number(*s), 0ULL);

    // Another session of the same thread (another form) saving while the walk holds the file:
    // its commit waits for a lock this thread holds, so the hold is let go for it, rather
    // than the save failing once its wait is over.
    {
        auto form = fx.open();
        form->set_busy_timeout(500);
        cursor& its = form->open("t_code");
        QString refused;
        in_a_turn([&] {
            for (long long r : recnos)
                c.go_record(r);
            try {
                its.go_record(recnos[5]);
                its.replace("descript", QStringLiteral("form"));
                its.save();
            } catch (const std::exception& e) {
                refused = QString::fromUtf8(e.what());
            }
            c.go_record(recnos[5]);
            QCOMPARE(c.text("descript").trimmed(), QStringLiteral("form"));
        });
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    auto other = fx.open();
    other->set_busy_timeout(3000);
    cursor& theirs = other->open("t_code");
    const long long target = recnos[11];
    std::atomic<bool> walking{false}, committed{false};
    QString failed;
    std::thread desk([&] {
        while (!walking)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        try {
            theirs.go_record(target);
            theirs.replace("descript", QStringLiteral("theirs"));
            theirs.save();
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
        committed = true;
    });
    int stale = 0, met = 0;
    in_a_turn([&] {
        walking = true;
        QElapsedTimer t;
        t.start();
        for (int passes_after = 0; passes_after < 3 && t.elapsed() < 10000;) {
            const bool after = committed;
            for (long long r : recnos) {
                c.go_record(r);
                if (after && r == target)
                    (c.text("descript").trimmed() == u"theirs" ? met : stale) += 1;
            }
            passes_after += after;
        }
    });
    desk.join();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(stale, 0);
    QCOMPARE(met, 3);
}

namespace {
// Two desks of one installation, each with a cursor of t_code; the other desk waits briefly.
struct two_desks {
    fixture fx;
    decltype(fx.open()) s = fx.open();
    decltype(fx.open()) other = fx.open();
    cursor& mine = s->open("t_code");
    cursor& theirs = other->open("t_code");
    two_desks() { other->set_busy_timeout(50); }

    // The other desk's save of a new code while this desk holds a read transaction that has
    // counted `seen` codes: on the files it cannot commit meanwhile; the server lets it
    // commit, and the call still reads the state of its start.
    void their_save_held_off(const char* code, long long seen)
    {
        theirs.append();
        theirs.replace("code", QString::fromLatin1(code));
        if (test_store::on_server()) {
            theirs.save();
            QCOMPARE(mine.count(), seen);
            return;
        }
        try {
            theirs.save();
            QFAIL("committed under a read transaction");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::busy);
        }
    }
};
}  // namespace

// A step whose read meets a database another program holds past the busy wait fails and
// leaves the cursor in the rows it stood in: once the database is free the walk goes on from
// its row, no row passed over (both stores).
void test_db::failed_read_leaves_the_cursor_where_it_stood()
{
    fixture fx;
    {
        auto writer = fx.open();
        cursor& w = writer->open("t_code");
        for (int i = 0; i < 40; ++i) {
            w.append();
            w.replace("code", QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')));
            w.save();
        }
    }
    session_options o;
    o.busy_timeout_ms = 200;
    auto s = fx.open(o);
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    c.go_top();
    // on to the last row of the cursor's first read: the next step reads
    const cursor::impl& d = detail::access::of(c);
    while (d.w + 1 < d.win.rows)
        c.skip(1);
    const QString stood = c.text("code").trimmed();
    QVERIFY(stood < QStringLiteral("C39"));

    // another program holds t_code's database, here and in the undo below
    std::unique_ptr<store> other;
    const auto hold = [&] {
        if (test_store::on_server()) {
            other = std::make_unique<pg_store>(store_settings::read(fx.dir.path()));
            other->exec("SET search_path TO hqfix; BEGIN; LOCK TABLE t_code IN ACCESS EXCLUSIVE MODE");
        } else {
            other = std::make_unique<sqlite_store>(*fx.inst, QDir(fx.dir.path()).filePath(QStringLiteral("other.db")));
            other->open_database(QStringLiteral("hqfix"));
            other->exec("BEGIN EXCLUSIVE");
        }
    };
    const auto busy = [](const std::function<void()>& step) {
        try {
            step();
            return false;
        } catch (const error& e) {
            return e.code() == errc::busy;
        }
    };
    hold();
    QVERIFY(busy([&] { c.skip(1); }));
    QCOMPARE(c.text("code").trimmed(), stood);
    other->exec("ROLLBACK");

    QStringList rest;
    for (c.skip(1); !c.eof(); c.skip(1))
        rest << c.text("code").trimmed();
    const int next = stood.mid(1).toInt() + 1;
    QCOMPARE(rest.size(), 40 - next);
    QCOMPARE(rest.first(), QStringLiteral("C%1").arg(next, 2, 10, QChar(u'0')));
    QCOMPARE(rest.last(), QStringLiteral("C39"));

    // An undo whose read of the stored row fails leaves the cursor at the end, its change
    // given up and no pointer to it; once the database is free the row reads as stored.
    QVERIFY(c.go_top());
    c.replace("descript", QStringLiteral("mine"));
    hold();
    QVERIFY(busy([&] { c.revert_all(); }));
    QVERIFY(c.eof());
    QVERIFY(!c.has_pending());
    other->exec("ROLLBACK");
    QVERIFY(c.go_top());
    QCOMPARE(c.text("code").trimmed(), QStringLiteral("C00"));
    QCOMPARE(c.text("descript").trimmed(), QString());
}

void test_db::read_transaction_holds_one_state()
{
    two_desks desks;
    auto& s = desks.s;
    cursor& mine = desks.mine;
    cursor& theirs = desks.theirs;
    theirs.set_order("lkey");
    {
        const read_transaction reading(*s);
        QCOMPARE(mine.count(), 0LL);
        desks.their_save_held_off("B", 0);
        // A save of the call's own ends the read transaction and writes.
        mine.append();
        mine.replace("code", QStringLiteral("A"));
        mine.save();
        const read_transaction nested(*s);
        QCOMPARE(mine.count(), test_store::on_server() ? 2LL : 1LL);
    }
    theirs.save();
    QCOMPARE(mine.count(), 2LL);
    // Inside a transaction the guard does nothing; the transaction commits as before.
    s->begin();
    {
        const read_transaction reading(*s);
        mine.append();
        mine.replace("code", QStringLiteral("C"));
        mine.save();
    }
    s->commit();
    QCOMPARE(theirs.count(), 3LL);
}

// A work cursor's save and fill inside a read transaction write in it: the call's reads go
// on in the same transaction (another desk's commit still held off on the files, the
// snapshot kept on the server) and no file is locked for writing; the rows stand at once and
// after the call. A save refused there leaves its buffer and the rows before it. Inside a
// transaction a rollback takes the work rows back, as before.
void test_db::work_rows_written_inside_a_read_transaction()
{
    two_desks desks;
    auto& s = desks.s;
    cursor& mine = desks.mine;
    cursor& w = s->create_work("w_one", "w_list", {}, {tag_def{QStringLiteral("one"), QStringLiteral("room"), {}, true, {}}});
    w.set_buffering(buffering::table);
    w.set_order(QStringLiteral("one"));
    const auto add = [&](const char* room) {
        w.append();
        w.replace("org", QStringLiteral("001"));
        w.replace("firm", QStringLiteral("001"));
        w.replace("room", QString::fromLatin1(room));
    };
    const auto rows = list_rows;
    const auto stored = [&] {
        QStringList out;
        s->read_rows(QStringLiteral("SELECT room FROM w_one ORDER BY room"), {}, [&](const std::vector<value>& r) {
            out << xbase::rtrim(r[0].text());
            return true;
        });
        return out.join(u',');
    };
    {
        const read_transaction reading(*s);
        QCOMPARE(mine.count(), 0LL);
        const unsigned long long number = read_transaction_number(*s);
        QVERIFY(number != 0);
        add("A");
        add("B");
        w.save();
        QVERIFY(!w.has_pending());
        QCOMPARE(stored(), QStringLiteral("A,B"));
        QCOMPARE(read_transaction_number(*s), number);
        // another desk may begin a write: no file is locked for it
        desks.other->begin();
        desks.other->rollback();
        desks.their_save_held_off("X", 0);
        w.refill(rows({"D", "C"}));
        QCOMPARE(stored(), QStringLiteral("C,D"));
        QVERIFY(w.seek(QStringLiteral("C")));
        w.replace("beds", value(decimal(2)));
        add("E");
        add("D");   // the key exists: nothing of this save is stored
        try {
            w.save();
            QFAIL("a repeated key saved");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::unique);
        }
        QCOMPARE(int(w.pending_rows().size()), 3);
        QCOMPARE(stored(), QStringLiteral("C,D"));
        QCOMPARE(xbase::rtrim(w.get("room").text()), QStringLiteral("D"));
        w.replace("room", QStringLiteral("G"));
        w.save();
        QCOMPARE(stored(), QStringLiteral("C,D,E,G"));
        QVERIFY_THROWS_EXCEPTION(db::error, w.refill(rows({"F", "F"})));
        QCOMPARE(stored(), QStringLiteral("C,D,E,G"));
        QCOMPARE(read_transaction_number(*s), number);
        QCOMPARE(mine.count(), 0LL);
    }
    QCOMPARE(read_transaction_number(*s), 0ULL);
    QCOMPARE(stored(), QStringLiteral("C,D,E,G"));
    QVERIFY(w.seek(QStringLiteral("C")));
    QCOMPARE(w.get("beds").number(), decimal(2));
    if (!test_store::on_server())
        desks.theirs.save();
    QCOMPARE(mine.count(), 1LL);
    s->begin();
    add("H");
    w.save();
    QCOMPARE(stored(), QStringLiteral("C,D,E,G,H"));
    s->rollback();
    QVERIFY(w.has_pending());
    QCOMPARE(stored(), QStringLiteral("C,D,E,G"));
}

// A read transaction of one database: nothing is locked before its first read, which locks
// that file for the call (another desk's commit into it waits); the other files stay free
// for a commit; a read of another database's table inside it is logged.
void test_db::read_transaction_of_one_database()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    other->set_busy_timeout(50);
    cursor& days = s->open("t_day");
    cursor& codes = s->open("t_code");
    cursor& their_days = other->open("t_day");
    cursor& their_codes = other->open("t_code");
    {
        const read_transaction reading(*s, QStringLiteral("hqvar"));
        their_codes.append();
        their_codes.replace("code", QStringLiteral("A"));
        their_codes.save();  // no file is held before the first read
        QCOMPARE(days.count(), 0LL);
        their_codes.append();
        their_codes.replace("code", QStringLiteral("B"));
        their_codes.save();  // the code file is not the call's
        add_day(their_days, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
        if (test_store::on_server()) {
            their_days.save();
            QCOMPARE(days.count(), 0LL);  // the state of the call's start
        } else {
            try {
                their_days.save();
                QFAIL("committed into the file of a read transaction");
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::busy);
            }
            QCOMPARE(days.count(), 0LL);
        }
    }
    if (!test_store::on_server())
        their_days.save();
    QCOMPARE(days.count(), 1LL);
    {
        if (!test_store::on_server())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("hqfix was read in a read transaction of hqvar alone")));
        const read_transaction reading(*s, QStringLiteral("hqvar"));
        QCOMPARE(days.count(), 1LL);
        QCOMPARE(codes.count(), 2LL);
    }
    // An empty name is the read transaction of every file.
    {
        const read_transaction reading(*s, QString());
        QCOMPARE(codes.count(), 2LL);
        QCOMPARE(days.count(), 1LL);
    }
    // Two databases named: the earlier file in the order of attachment is held from the
    // start, the later one from its first read; a third one read is a fault.
    cursor& guests = s->open("t_guest");
    cursor& their_guests = other->open("t_guest");
    {
        const read_transaction reading(*s, QStringLiteral("hqshared,hqvar"));
        their_codes.append();
        their_codes.replace("code", QStringLiteral("C"));
        their_codes.save();  // hqfix is not the call's
        their_guests.append();
        their_guests.replace("name", QStringLiteral("Lee"));
        their_guests.save();  // the last file is not held before its first read
        add_day(their_days, "001", "001", ymd(2024, 5, 2), "G", "1", "A", 1);
        if (test_store::on_server()) {
            their_days.save();  // before the call's first read, which takes the state
        } else {
            try {
                their_days.save();
                QFAIL("committed into a file the read transaction holds from its start");
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::busy);
            }
        }
        QCOMPARE(guests.count(), 1LL);
        QCOMPARE(days.count(), test_store::on_server() ? 2LL : 1LL);
    }
    if (!test_store::on_server())
        their_days.save();
    {
        if (!test_store::on_server())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("hqfix was read in a read transaction of hqvar,hqshared alone")));
        const read_transaction reading(*s, QStringLiteral("hqvar,hqshared"));
        QCOMPARE(days.count(), 2LL);
        QCOMPARE(guests.count(), 1LL);
        QCOMPARE(codes.count(), 3LL);
    }
}

// Seeks of the same keys again and again in one read transaction (callers taking turns on a
// cursor): each gives the row as stored and buffered, whichever fields a caller reads,
// through the session's own changes and saves and another desk's commit.
void test_db::seeks_in_a_read_transaction()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    cursor& c = s->open("t_code");
    for (const char* code : {"A", "B", "C", "D"}) {
        c.append();
        c.replace("code", QString::fromLatin1(code));
        c.replace("descript", QStringLiteral("first ") + QString::fromLatin1(code));
        c.replace("price", value(decimal(int(code[0]))));
    }
    c.save();
    c.set_order("lkey");
    cursor& theirs = other->open("t_code");
    theirs.set_order("lkey");
    theirs.set_order("lkey");
    auto seek = [&](const char* code) { return c.seek(QString::fromLatin1(code), seek_mode::exact); };
    auto text = [&](const char* f) { return c.get(QString::fromLatin1(f)).text().trimmed(); };
    {
        const read_transaction reading(*s);
        // callers taking turns, each reading a field of its own
        for (int round = 0; round < 12; ++round) {
            QVERIFY(seek("B"));
            QCOMPARE(c.get("price").number().to_int(), 66LL);
            QVERIFY(seek("C"));
            QCOMPARE(text("descript"), QStringLiteral("first C"));
            QVERIFY(!seek("BB"));
            QCOMPARE(text("code"), QStringLiteral("C"));  // the next key
            QVERIFY(seek("A"));
            if (round % 4 == 3)
                QCOMPARE(text("descript"), QStringLiteral("first A"));
            QVERIFY(c.skip());
            QCOMPARE(text("code"), QStringLiteral("B"));
            QVERIFY(!seek("E"));
            QVERIFY(c.eof());
        }
        // the buffer: a change, a row marked deleted, an appended row
        QVERIFY(seek("B"));
        c.replace("descript", QStringLiteral("changed B"));
        QVERIFY(seek("C"));
        c.mark_deleted();
        c.append();
        c.replace("code", QStringLiteral("BB"));
        QVERIFY(seek("B"));
        QCOMPARE(text("descript"), QStringLiteral("changed B"));
        QVERIFY(seek("BB"));
        QVERIFY(!seek("C"));
        QCOMPARE(text("code"), QStringLiteral("D"));
        c.revert_all();
        QVERIFY(seek("C"));
        QVERIFY(seek("B"));
        QCOMPARE(text("descript"), QStringLiteral("first B"));
        // another desk changes a row: on the files it cannot commit while the call reads; the
        // server lets it, and the call reads the state of its start
        QVERIFY(theirs.seek(QStringLiteral("B"), seek_mode::exact));
        theirs.replace("descript", QStringLiteral("theirs B"));
        bool committed = true;
        other->set_busy_timeout(50);
        try {
            theirs.save();
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::busy);
            committed = false;
        }
        QCOMPARE(committed, test_store::on_server());
        QVERIFY(seek("B"));
        QCOMPARE(text("descript"), QStringLiteral("first B"));
        // a save of the call's own ends the read transaction: its row is read as saved
        QVERIFY(seek("A"));
        c.replace("descript", QStringLiteral("saved A"));
        c.save();
        const read_transaction again(*s);
        QVERIFY(seek("A"));
        QCOMPARE(text("descript"), QStringLiteral("saved A"));
        QVERIFY(seek("B"));
        QCOMPARE(text("descript"), test_store::on_server() ? QStringLiteral("theirs B") : QStringLiteral("first B"));
        QVERIFY(seek("D"));
        QVERIFY(seek("A"));
        QCOMPARE(text("descript"), QStringLiteral("saved A"));
        QCOMPARE(c.get("price").number().to_int(), 65LL);
    }
    if (theirs.has_pending())
        theirs.save();
    // the next read transaction sees the other desk's commit
    const read_transaction next(*s);
    QVERIFY(seek("B"));
    QCOMPARE(text("descript"), QStringLiteral("theirs B"));
    QVERIFY(seek("A"));
    QVERIFY(seek("B"));
    QCOMPARE(text("descript"), QStringLiteral("theirs B"));
}

// A call holding a read transaction that has read one file, and another desk's commit of
// both files waiting for it: the commit has taken the file the call has not read yet. The
// call's read of that file must not wait for the commit that waits for the call (on the files
// the two would hold each other until one gave up); the commit, tried again once the call has
// ended, writes both files.
void test_db::read_transaction_and_a_commit_waiting_for_it()
{
    fixture fx;
    {
        auto s = fx.open();
        cursor& d = s->open("t_day");
        add_day(d, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1, "1");
        cursor& c = s->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("A"));
        s->save({&d, &c});
    }
    auto reader = fx.open();
    auto writer = fx.open();
    reader->set_busy_timeout(100);
    writer->set_busy_timeout(100);
    cursor& days = reader->open("t_day");
    cursor& codes = reader->open("t_code");   // hqfix: before hqvar in every session
    cursor& their_days = writer->open("t_day");
    cursor& their_codes = writer->open("t_code");
    bool committed = false;
    {
        const read_transaction reading(*reader);
        QVERIFY(days.go_top());
        QCOMPARE(days.get("beds").number().to_int(), 1LL);
        writer->begin();
        QVERIFY(their_days.go_top());
        their_days.replace("beds", value(decimal(2)));
        their_days.save();
        their_codes.append();
        their_codes.replace("code", QStringLiteral("B"));
        their_codes.save();
        try {
            writer->commit();
            committed = true;
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::busy);
        }
        // The server lets the writer commit; on the files the reader holds it off.
        QCOMPARE(committed, test_store::on_server());
        // The call reads the state of its start, in both files.
        QCOMPARE(codes.count(), 1LL);
        QVERIFY(days.go_top());
        QCOMPARE(days.get("beds").number().to_int(), 1LL);
    }
    if (!committed)
        writer->commit();
    QCOMPARE(writer->transaction_level(), 0);
    QCOMPARE(codes.count(), 2LL);
    days.refresh();
    QVERIFY(days.go_top());
    QCOMPARE(days.get("beds").number().to_int(), 2LL);
}

// A save takes the write lock of the files it writes, and only of those: while it is open,
// another desk saves into the other file but is held off the one being written (so does a
// transaction that names the tables it writes). A transaction begun without naming its files
// holds every file. On the server the writer's
// turn is the database's: the other desk waits for both.
void test_db::a_save_locks_the_files_it_writes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("server");
    QTest::newRow("session save") << QStringLiteral("session") << QStringLiteral("code saved, day busy")
                                  << QStringLiteral("code busy, day busy");
    QTest::newRow("cursor save") << QStringLiteral("cursor") << QStringLiteral("code saved, day busy")
                                 << QStringLiteral("code busy, day busy");
    QTest::newRow("begin, then save") << QStringLiteral("begin") << QStringLiteral("code busy, day busy")
                                      << QStringLiteral("code busy, day busy");
    QTest::newRow("guard naming the table written") << QStringLiteral("guard") << QStringLiteral("code saved, day busy")
                                                    << QStringLiteral("code busy, day busy");
}

void test_db::a_save_locks_the_files_it_writes()
{
    QFETCH(QString, how);
    QFETCH(QString, files);
    QFETCH(QString, server);
    fixture fx;
    auto other = fx.open();
    other->set_busy_timeout(50);
    cursor& their_codes = other->open("t_code");
    cursor& their_days = other->open("t_day");
    QStringList met;
    auto triggers = std::make_shared<trigger_set>();
    triggers->add("t_day", trigger_kind::insert, [&](const trigger_event&) {
        // The other desk, while the save is open.
        const auto attempt = [&](cursor& c, const QString& what) {
            try {
                c.save();
                met << what + QStringLiteral(" saved");
            } catch (const error& e) {
                met << what + (e.code() == errc::busy ? QStringLiteral(" busy") : QStringLiteral(" failed: ") + e.message());
                c.revert_all();
            }
        };
        their_codes.append();
        their_codes.replace("code", QStringLiteral("B"));
        attempt(their_codes, QStringLiteral("code"));
        add_day(their_days, "001", "001", ymd(2024, 5, 2), "H", "1", "B", 1);
        attempt(their_days, QStringLiteral("day"));
        return true;
    });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    cursor& days = s->open("t_day");
    cursor& codes = s->open("t_code");   // open, unchanged: not written, not locked
    add_day(days, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    if (how == u"session") {
        s->save({&codes, &days});
    } else if (how == u"cursor") {
        days.save();
    } else if (how == u"guard") {
        transaction_guard tx(*s, QStringLiteral("t_day"), {QStringLiteral("T_DAY")});
        days.save();
        tx.commit();
    } else {
        s->begin();
        days.save();
        s->commit();
    }
    QCOMPARE(met.join(QStringLiteral(", ")), test_store::on_server() ? server : files);
    auto check = fx.open();
    QCOMPARE(check->open("t_day").count(), 1LL);
    QCOMPARE(check->open("t_code").count(), met.first() == u"code saved" ? 1LL : 0LL);
}

// Another desk's save of the first code's description, held open inside its transaction (by
// its row hook) until `release` is set.
struct held_code_save {
    std::atomic<bool> holding{false}, release{false}, ended{false};
    QString failed;
    std::unique_ptr<session> s;
    std::thread t;
    explicit held_code_save(fixture& fx)
    {
        auto triggers = std::make_shared<trigger_set>();
        triggers->add("t_code", trigger_kind::update, [this](const trigger_event&) {
            holding = true;
            for (int i = 0; i < 30000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
        session_options o;
        o.triggers = triggers;
        o.busy_timeout_ms = 30000;
        s = fx.open(o);
        cursor& c = s->open("t_code");
        t = std::thread([this, &c] {
            try {
                c.go_top();
                c.replace("descript", QStringLiteral("theirs"));
                c.save();
            } catch (const std::exception& e) {
                failed = QString::fromUtf8(e.what());
            }
            ended = true;
        });
        while (!holding && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void finish()
    {
        release = true;
        if (t.joinable())
            t.join();
    }
    ~held_code_save() { finish(); }
};

static void store_code(fixture& fx, const char* code)
{
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QString::fromLatin1(code));
    c.save();
}

static QString first_code_text(fixture& fx)
{
    auto check = fx.open();
    cursor& c = check->open("t_code");
    c.go_top();
    return c.get("descript").text().trimmed();
}

// A save that names one file, whose row hook reads another file and then writes it while
// another desk writes there: on the files the lock cannot be waited for (the other desk's
// commit would wait for this read), so the save fails at once as busy, without a wait, and
// stores nothing; the other desk's save goes through. Once the other desk is done the same
// save takes the lock late and stores both rows.
void test_db::a_file_written_unnamed_after_a_read()
{
    fixture fx;
    store_code(fx, "A");
    auto triggers = std::make_shared<trigger_set>();
    triggers->add("t_day", trigger_kind::insert, [](const trigger_event& ev) {
        long long n = 0;
        ev.s.read_rows(QStringLiteral("SELECT count(*) FROM t_code"), {}, [&](const std::vector<value>& r) {
            n = r[0].number().to_int();
            return true;
        });
        ev.s.execute(QStringLiteral("UPDATE t_code SET descript = ?"), {value(QStringLiteral("mine %1").arg(n))});
        return true;
    });
    int waits = 0;
    session_options o;
    o.triggers = triggers;
    o.busy_timeout_ms = 30000;
    o.on_wait = [&](const wait_state& w) {
        ++waits;
        return w.waited_ms < 300;   // the server's turn is waited for, and given up
    };
    auto s = fx.open(o);
    cursor& days = s->open("t_day");
    add_day(days, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    {
        held_code_save other(fx);
        QVERIFY(other.holding);
        const QRegularExpression late(QStringLiteral("t_code is written in a transaction that read its file"));
        if (!test_store::on_server())
            QTest::ignoreMessage(QtWarningMsg, late);
        try {
            s->save({&days});
            QFAIL("saved into a file another desk writes");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::busy);
        }
        // On the files refused without a wait; the server's turn was waited for.
        QCOMPARE(waits > 0, test_store::on_server());
        QCOMPARE(s->transaction_level(), 0);
        other.finish();
        QVERIFY2(other.failed.isEmpty(), qPrintable(other.failed));
    }
    QCOMPARE(fx.open()->open("t_day").count(), 0LL);
    QCOMPARE(first_code_text(fx), QStringLiteral("theirs"));
    QCOMPARE(days.pending_rows().size(), size_t(1));
    if (!test_store::on_server())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("t_code is written in a transaction")));
    s->save({&days});
    QCOMPARE(fx.open()->open("t_day").count(), 1LL);
    QCOMPARE(first_code_text(fx), QStringLiteral("mine 1"));
}

// Two writers at once: a save names the day file, and its row hook writes the code file that
// another desk is writing, without reading it first. The save waits for the other desk's
// commit, then writes; both desks' rows are stored.
void test_db::two_writers_at_once()
{
    fixture fx;
    store_code(fx, "A");
    auto triggers = std::make_shared<trigger_set>();
    triggers->add("t_day", trigger_kind::insert, [](const trigger_event& ev) {
        cursor& c = ev.s.at("codes");
        c.append();
        c.replace("code", QStringLiteral("B"));
        c.save();
        return true;
    });
    std::atomic<bool> waited{false};
    session_options o;
    o.triggers = triggers;
    o.busy_timeout_ms = 30000;
    o.on_wait = [&](const wait_state&) {
        waited = true;
        return true;
    };
    auto s = fx.open(o);
    cursor& days = s->open("t_day");
    s->open("t_code", "codes");
    add_day(days, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    held_code_save other(fx);
    QVERIFY(other.holding);
    // The other desk lets go once this save waits for it.
    std::thread release([&] {
        for (int i = 0; i < 30000 && !waited; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        other.release = true;
    });
    s->save({&days});
    release.join();
    other.finish();
    QVERIFY(waited);
    QVERIFY2(other.failed.isEmpty(), qPrintable(other.failed));
    QCOMPARE(first_code_text(fx), QStringLiteral("theirs"));
    auto check = fx.open();
    QCOMPARE(check->open("t_code").count(), 2LL);
    QCOMPARE(check->open("t_day").count(), 1LL);
}

// A transaction begun for the cursors it will save locks their files alone: begun while
// another desk writes the code file, it neither waits nor fails, and its rows are stored
// (the server has one writer's turn, waited for until the other desk is done). Rows the
// commit does not write to a file named stay out of it: the code file is the other desk's.
void test_db::a_transaction_naming_its_writes_leaves_the_other_files()
{
    fixture fx;
    store_code(fx, "A");
    std::atomic<bool> waited{false};
    session_options o;
    o.busy_timeout_ms = 30000;
    o.on_wait = [&](const wait_state&) {
        waited = true;
        return true;
    };
    auto s = fx.open(o);
    cursor& days = s->open("t_day");
    s->open("t_code", "codes");   // its file attached, as a desk's session has it
    held_code_save other(fx);
    QVERIFY(other.holding);
    std::thread release([&] {
        for (int i = 0; i < 30000 && !waited; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        other.release = true;
    });
    {
        transaction_guard tx(*s, {&days}, QStringLiteral("t_day"));
        QCOMPARE(bool(waited), test_store::on_server());
        add_day(days, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
        s->save({&days});
        tx.commit();
    }
    QCOMPARE(bool(waited), test_store::on_server());
    waited = true;
    release.join();
    other.finish();
    QVERIFY2(other.failed.isEmpty(), qPrintable(other.failed));
    auto check = fx.open();
    QCOMPARE(check->open("t_day").count(), 1LL);
    QCOMPARE(first_code_text(fx), QStringLiteral("theirs"));
}

// A read transaction's kept windows answer the seeks, walks and moves to a record whose rows
// they already hold. Each read gives what a fresh statement gives: the same table of reads
// run again outside the read transaction (every one a statement) lands on the same rows, also
// with rows of the buffer (a key changed, a row marked deleted, one appended) and with the
// deleted rows shown; a read of rows no window holds still runs its statement.
void test_db::reads_covered_by_kept_windows()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const char* idents[] = {"R1", "R2", "R4", "R5"};
    for (const char* id : idents)
        for (int pos = 1; pos <= 3; ++pos)
            for (int day = 1; day <= 2; ++day)
                add_day(c, "001", "001", ymd(2024, 5, day), "G", "1", QString::fromLatin1(id), pos);
    c.save();
    c.set_order("lkey");
    // Mark a stored row deleted on the files, beside the buffer: a window never holds it.
    QVERIFY(c.seek(QStringLiteral("001001R5") + QString(15, u' ') + QStringLiteral("  2"), seek_mode::prefix));
    c.mark_deleted();
    c.save();
    const QString house = QStringLiteral("001001");
    auto key = [&](const char* id, int pos = 0, int day = 0) {
        QString k = house + xbase::padr(QString::fromLatin1(id), 17);
        if (pos)
            k += QStringLiteral("%1").arg(pos, 3);
        if (day)
            k += QStringLiteral("202405%1").arg(day, 2, 10, QChar(u'0'));
        return k;
    };
    auto here = [&](cursor& x) {
        if (x.eof())
            return QStringLiteral("eof");
        return xbase::rtrim(x.get("ident").text()) + u'/' + QString::number(x.get("position").number().to_int()) + u'/'
               + QString::number(x.day(QStringLiteral("regdate")).day()) + u'#' + QString::number(x.recno())
               + (x.is_deleted() ? QStringLiteral("d") : QString());
    };
    // A seek, the rows a walk meets after it (forward or backward), and a move back to the row
    // the seek found.
    struct read {
        QString key;
        bool exact;
        int steps;
    };
    const std::vector<read> reads{
        {key("R2"), false, 8},        // a range read whole, and past its end
        {key("R2", 2), false, 2},     // within it
        {key("R2", 3, 2), true, 1},   // its last row
        {key("R2", 2, 1), true, -2},  // back from within it
        {key("R3"), false, 1},        // between two ranges: lands on R4's first row
        {key("R2", 9), false, 0},     // past the range: the next one's first row
        {key("R1", 3), false, 3},     // a range no read took yet
        {key("R1", 1), false, 1},     // below what that read took
        {key("R5"), false, 8},        // the last range, to the end
        {key("R9"), false, 0},        // past the end
        {key("R5", 2, 1), true, 0},   // the deleted row: not found
        {key("R4", 1), false, 14},    // a walk on through rows read before
    };
    auto run = [&](cursor& x) {
        QStringList log;
        for (const read& r : reads) {
            const bool found = x.seek(r.key, r.exact ? seek_mode::exact : seek_mode::prefix);
            QString line = (found ? QStringLiteral("found ") : QStringLiteral("not ")) + here(x);
            const long long at = x.eof() ? 0 : x.recno();
            for (int i = 0; i < std::abs(r.steps) && !x.eof() && !x.bof(); ++i) {
                x.skip(r.steps < 0 ? -1 : 1);
                line += u' ' + (x.bof() ? QStringLiteral("bof") : here(x));
            }
            if (at) {
                x.go_record(at);
                line += QStringLiteral(" back ") + here(x);
            }
            log << line;
        }
        return log.join(u'\n');
    };
    auto reads_run = [&] { return detail::access::of(c).row_reads; };
    const QString fresh = run(c);
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            // the buffer: a key changed into another range, a row marked deleted, one appended
            QVERIFY(c.seek(key("R2", 2, 2), seek_mode::exact));
            c.replace("ident", QStringLiteral("R1"));
            QVERIFY(c.seek(key("R4", 1, 1), seek_mode::exact));
            c.mark_deleted();
            add_day(c, "001", "001", ymd(2024, 5, 3), "G", "1", QStringLiteral("R2"), 3);
        }
        if (round == 2)
            c.set_show_deleted(true);
        unsigned long long n = reads_run();
        const QString outside = run(c);
        const unsigned long long statements = reads_run() - n;
        if (round == 0)
            QCOMPARE(outside, fresh);
        {
            const read_transaction reading(*s);
            QCOMPARE(run(c), outside);
            // and again in the same transaction, from what the first run kept
            n = reads_run();
            QCOMPARE(run(c), outside);
            // with the deleted rows shown nothing is kept
            if (round < 2)
                QVERIFY2(reads_run() - n < statements / 2, qPrintable(QStringLiteral("%1 of %2").arg(reads_run() - n).arg(statements)));
            else
                QCOMPARE(reads_run() - n, statements);
        }
    }
    c.set_show_deleted(false);
    c.revert_all();

    // Which reads run a statement: in one read transaction, a seek into the rows a range read
    // took runs none, nor a move back to one of them; a seek past what any read took runs one.
    const read_transaction reading(*s);
    QVERIFY(db::seek_range(c, key("R2")));
    for (int i = 0; i < 6; ++i)
        c.skip();
    QCOMPARE(here(c), QStringLiteral("R4/1/1#13"));
    unsigned long long n = reads_run();
    QVERIFY(c.seek(key("R2", 2, 2), seek_mode::exact));
    QCOMPARE(here(c), QStringLiteral("R2/2/2#10"));
    QVERIFY(c.seek(key("R2", 3)));
    c.go_record(7);
    QCOMPARE(here(c), QStringLiteral("R2/1/1#7"));
    QVERIFY(!c.seek(key("R3")));
    QCOMPARE(here(c), QStringLiteral("R4/1/1#13"));
    QCOMPARE(reads_run(), n);
    // R5's rows, which the read transactions of the rounds read with nothing committed to
    // the file since, neither on the files
    QVERIFY(c.seek(key("R5", 3)));
    QCOMPARE(here(c), QStringLiteral("R5/3/1#23"));
    QCOMPARE(reads_run(), test_store::on_server() ? n + 1 : n);
    // the session's own write ends the read transaction and what it kept
    c.replace("beds", value(decimal(4)));
    c.save();
    const read_transaction again(*s);
    n = reads_run();
    QVERIFY(c.seek(key("R2", 2, 2), seek_mode::exact));
    QCOMPARE(reads_run(), n + 1);
    QVERIFY(c.seek(key("R5", 3)));
    QCOMPARE(c.get("beds").number().to_int(), 4LL);
}

// A range read whole and read again in the same read transaction is answered from the
// cursor's window, which a kept window (of at most a few dozen rows) does not hold: no
// statement, and the rows a fresh read gives, the buffer's merged in.
void test_db::range_read_again_from_its_window()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    const struct {
        const char* ident;
        int positions;
    } ranges[] = {{"R1", 5}, {"R2", 30}, {"R4", 4}, {"R7", 310}};
    for (const auto& r : ranges)
        for (int pos = 1; pos <= r.positions; ++pos)
            for (int day = 1; day <= 2; ++day)
                add_day(c, "001", "001", ymd(2024, 5, day), "G", "1", QString::fromLatin1(r.ident), pos);
    c.save();
    c.set_order("lkey");
    auto key = [](const char* id) { return QStringLiteral("001001") + xbase::padr(QString::fromLatin1(id), 17); };
    auto walk = [&](cursor& x, const char* id) {
        QStringList met;
        x.scan_under(key(id), [&](cursor& y) {
            met << xbase::rtrim(y.get("ident").text()) + u'/' + QString::number(y.get("position").number().to_int()) + u'/'
                       + QString::number(y.day(QStringLiteral("regdate")).day()) + u'#' + QString::number(y.recno()) + u'/'
                       + QString::number(y.get("beds").number().to_int());
            return true;
        });
        return met;
    };
    // The rows as another session reads them, each range on its own.
    auto other = fx.open();
    cursor& o = other->open("t_day");
    o.set_order("lkey");
    auto fresh = [&](const char* id) { return walk(o, id); };
    auto reads_run = [&] { return detail::access::of(c).row_reads; };

    const QStringList r2 = fresh("R2");
    QCOMPARE(r2.size(), 60);
    {
        const read_transaction reading(*s);
        QCOMPARE(walk(c, "R2"), r2);
        QCOMPARE(walk(c, "R2"), r2);
        unsigned long long n = reads_run();
        QCOMPARE(walk(c, "R2"), r2);
        QCOMPARE(reads_run(), n);
        // a seek of the range lands on its first row from the window too
        QVERIFY(db::seek_range(c, key("R2")));
        QCOMPARE(c.recno(), r2.front().section(u'#', 1).section(u'/', 0, 0).toLongLong());
        QCOMPARE(reads_run(), n);
        QCOMPARE(walk(c, "R2"), r2);
        QCOMPARE(reads_run(), n);

        // another range read in between takes the window's place: the range is read again
        QCOMPARE(walk(c, "R1"), fresh("R1"));
        QCOMPARE(walk(c, "R2"), r2);
        // as after a change of the order and back
        c.set_order("regdate");
        c.set_order("lkey");
        QCOMPARE(walk(c, "R2"), r2);
        n = reads_run();
        QCOMPARE(walk(c, "R2"), r2);
        QCOMPARE(reads_run(), n);

        // a row of the range changed in the buffer: merged in as read, no statement
        QVERIFY(c.seek(key("R2") + QStringLiteral("  3"), seek_mode::prefix));
        const long long moved = c.recno();
        c.replace("ident", QStringLiteral("R4"));
        QVERIFY(db::seek_range(c, key("R2")));
        QStringList without = r2;
        without.removeIf([&](const QString& m) { return m.contains(QStringLiteral("#%1/").arg(moved)); });
        QCOMPARE(without.size(), 59);
        n = reads_run();
        QCOMPARE(walk(c, "R2"), without);
        QCOMPARE(reads_run(), n);
        c.revert_all();
        QCOMPARE(walk(c, "R2"), r2);

        // saved, the session's own write: the range is read again and meets the change
        QVERIFY(c.seek(key("R2") + QStringLiteral("  4"), seek_mode::prefix));
        c.replace("beds", value(decimal(7)));
        c.save();
    }
    {
        const read_transaction reading(*s);
        const QStringList changed = fresh("R2");
        QVERIFY(changed != r2);
        const unsigned long long n = reads_run();
        QCOMPARE(walk(c, "R2"), changed);
        QCOMPARE(reads_run(), n + 1);
        QCOMPARE(walk(c, "R2"), changed);
        QCOMPARE(reads_run(), n + 1);
    }
    {
        // A range larger than a window of the files (620 rows) is read again each time there.
        const read_transaction reading(*s);
        const QStringList r7 = fresh("R7");
        QCOMPARE(r7.size(), 620);
        QCOMPARE(walk(c, "R7"), r7);
        QCOMPARE(walk(c, "R7"), r7);
        const unsigned long long n = reads_run();
        QCOMPARE(walk(c, "R7"), r7);
        if (test_store::on_server())
            QCOMPARE(reads_run(), n);  // the server's windows hold it
        else
            QVERIFY(reads_run() > n);
        QCOMPARE(walk(c, "R2"), fresh("R2"));
    }
}

void test_db::trigger_refusal_rolls_back_whole_save()
{
    fixture fx;
    auto triggers = std::make_shared<trigger_set>();
    triggers->add("t_guest", trigger_kind::insert, [](const trigger_event& ev) {
        if (ev.new_row->get("pkey").number().is_zero() || ev.new_row->recno() <= 0)
            return false;  // the hook sees the number the row gets
        return ev.new_row->get("name").text().trimmed() != u"refused";
    });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    cursor& codes = s->open("t_code");
    cursor& guests = s->open("t_guest");
    codes.append();
    codes.replace("code", QStringLiteral("A"));
    guests.append();
    guests.replace("guest", QStringLiteral("G1"));
    guests.replace("name", QStringLiteral("refused"));
    try {
        s->save({&codes, &guests});
        QFAIL("refusal ignored");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::refused);
        QCOMPARE(e.table(), QStringLiteral("t_guest"));
        QVERIFY(e.key().contains(u"G1"));
    }
    auto other = fx.open();
    QCOMPARE(other->open("t_code").count(), 0LL);
    QVERIFY(codes.has_pending());
    guests.replace("name", QStringLiteral("fine"));
    s->save({&codes, &guests});
    QCOMPARE(other->at("t_code").count(), 1LL);
}

void test_db::triggers_see_old_and_new()
{
    fixture fx;
    auto triggers = std::make_shared<trigger_set>();
    QStringList log;
    for (trigger_kind k : {trigger_kind::insert, trigger_kind::update, trigger_kind::remove})
        triggers->add("t_code", k, [&log](const trigger_event& ev) {
            QString o = ev.old_row ? ev.old_row->get("descript").text().trimmed() : QStringLiteral("-");
            QString n = ev.new_row ? ev.new_row->get("descript").text().trimmed() : QStringLiteral("-");
            log << QStringLiteral("%1:%2>%3").arg(int(ev.kind)).arg(o, n);
            // The audit row goes into the same transaction.
            cursor& audit = ev.s.find("audit") ? ev.s.at("audit") : ev.s.open("t_guest", "audit");
            audit.append();
            audit.replace("guest", QString::number(log.size()));
            audit.replace("name", n);
            audit.save();
            return true;
        });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("descript", QStringLiteral("one"));
    c.save();
    c.replace("descript", QStringLiteral("two"));
    c.save();
    c.mark_deleted();
    c.save();
    QCOMPARE(log.join(u' '), QStringLiteral("0:->one 1:one>two 2:two>-"));
    QCOMPARE(s->at("audit").count(), 3LL);
}

// A rule before the commit sees every row the transaction wrote to its tables (saves and
// SQL alike), once, after the last of them is written; rows of a level rolled back are not
// among them; its refusal stores nothing and leaves the buffers as they were.
void test_db::before_commit_rule_sees_the_transaction()
{
    fixture fx;
    auto triggers = std::make_shared<trigger_set>();
    QStringList seen;
    long long stored_at_rule = -1;
    bool refuse = false;
    triggers->add_before_commit(QStringLiteral("codes"), {QStringLiteral("T_CODE")}, [&](const commit_event& ev) {
        QStringList rows;
        for (const written_row& w : ev.rows) {
            QCOMPARE(w.table, QStringLiteral("t_code"));
            rows << QStringLiteral("%1:%2>%3")
                        .arg(int(w.kind))
                        .arg(w.old_row ? w.old_row->get("code").text().trimmed() : QStringLiteral("-"),
                             w.new_row ? w.new_row->get("descript").text().trimmed() : QStringLiteral("-"));
        }
        seen << rows.join(u' ');
        ev.s.read_rows(QStringLiteral("SELECT count(*) FROM t_code"), {}, [&](const std::vector<xbase::value>& r) {
            stored_at_rule = r[0].number().to_int();
            return false;
        });
        if (refuse)
            throw error(errc::conflict, QStringLiteral("t_code"), {}, QStringLiteral("refused before the commit"));
    });
    QVERIFY(triggers->has_rule(QStringLiteral("codes")));
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    cursor& codes = s->open("t_code");
    cursor& guests = s->open("t_guest");
    for (const char* c : {"A", "B"}) {
        codes.append();
        codes.replace("code", QString::fromLatin1(c));
        codes.replace("descript", QStringLiteral("new ") + QString::fromLatin1(c));
    }
    guests.append();
    guests.replace("guest", QStringLiteral("G1"));
    s->save({&codes, &guests});
    QCOMPARE(seen, QStringList{QStringLiteral("0:->new A 0:->new B")});
    QCOMPARE(stored_at_rule, 2LL);

    // A transaction that writes none of its tables does not call it.
    guests.replace("name", QStringLiteral("other"));
    guests.save();
    QCOMPARE(seen.size(), 1);

    // SQL of any caller meets it; a level rolled back is forgotten.
    seen.clear();
    s->begin();
    s->execute(QStringLiteral("UPDATE t_code SET descript = ? WHERE code = ?"), {QStringLiteral("sql"), QStringLiteral("A")});
    s->begin();
    s->execute(QStringLiteral("DELETE FROM t_code WHERE code = ?"), {QStringLiteral("B")});
    s->rollback();
    QVERIFY(seen.isEmpty());
    s->commit();
    QCOMPARE(seen, QStringList{QStringLiteral("1:A>sql")});

    // A refusal: nothing stored, the buffer kept, the transaction rolled back by the save.
    seen.clear();
    refuse = true;
    codes.append();
    codes.replace("code", QStringLiteral("C"));
    try {
        s->save({&codes});
        QFAIL("refusal ignored");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::conflict);
        QCOMPARE(e.cause(), QStringLiteral("refused before the commit"));
    }
    QCOMPARE(s->transaction_level(), 0);
    QVERIFY(codes.has_pending());
    auto other = fx.open();
    QCOMPARE(other->open("t_code").count(), 2LL);
    refuse = false;
    codes.save();
    QCOMPARE(other->at("t_code").count(), 3LL);
    QCOMPARE(seen.size(), 2);
}

// Reads by name: each kind as asked, another kind as the blank of the kind asked, and an
// unknown name refused naming table and field, also through a second alias of the table.
// The reads at a field's position answer as those by name, on a stored and on a changed row.
void test_db::fields_by_name()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("price", value(decimal::from_raw(1250, 2)));
    c.replace("valid", value(true));
    c.replace("since", value(xbase::datetime::from_parts(ymd(2024, 5, 1), 14)));
    c.save();
    cursor& again = s->open("t_code", "codes2");
    again.go_top();
    for (cursor* x : {&c, &again}) {
        QCOMPARE(x->text("code"), QStringLiteral("A         "));
        QCOMPARE(x->number("price"), decimal::from_raw(1250, 2));
        QVERIFY(x->logical("valid"));
        QCOMPARE(x->day("since"), ymd(2024, 5, 1));
        QCOMPARE(x->stamp("since"), xbase::datetime::from_parts(ymd(2024, 5, 1), 14));
        QCOMPARE(x->text("price"), QString());
        QCOMPARE(x->number("code"), decimal());
        QCOMPARE(x->index_of("CODE"), x->field_index("code"));
        const auto by_position = [](const cursor& r) {
            const int code = r.index_of("code"), price = r.index_of("price"), valid = r.index_of("valid");
            QCOMPARE(r.text(code), r.text("code"));
            QCOMPARE(r.number(price), r.number("price"));
            QCOMPARE(r.logical(valid), r.logical("valid"));
            QCOMPARE(r.text(price), QString());
            QCOMPARE(r.number(code), decimal());
            QVERIFY(!r.logical(code));
            try {
                r.number(r.field_count());
                QFAIL("a position past the fields read");
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::not_found);
            }
        };
        by_position(*x);
        x->replace("price", value(decimal::from_raw(275, 2)));
        x->replace("valid", value(false));
        QCOMPARE(x->number(x->index_of("price")), decimal::from_raw(275, 2));
        by_position(*x);
        x->revert_row();
        for (const char* name : {"nofield", "cod"}) {
            try {
                x->text(QString::fromLatin1(name));
                QFAIL("unknown field read");
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::not_found);
                QCOMPARE(e.table(), QStringLiteral("t_code"));
                QCOMPARE(e.cause(), QStringLiteral("no field %1 in table t_code").arg(QString::fromLatin1(name)));
            }
        }
    }
}

// A write where it changes the field alone: a number equal to the field's, the same text, or
// a value equal once conformed (padded, rounded) leaves a stored row stored and tells no
// listener; another value is written as replace writes it, on a stored and on a changed row;
// a value of the wrong kind is refused as replace refuses it.
void test_db::replace_only_where_changed()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_buffering(buffering::table);
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("price", value(decimal::from_raw(1250, 2)));
    c.save();
    int heard = 0;
    c.listen([&](const cursor_event& e) { heard += e.kind == event_kind::field_replaced; });
    const int code = c.index_of("code"), price = c.index_of("price"), descript = c.index_of("descript");
    const struct {
        const char* name;
        int field;
        value v;
        bool writes;
    } cases[] = {
        {"the number with fewer decimals", price, value(decimal::from_raw(125, 1)), false},
        {"a number rounding to it", price, value(decimal::from_raw(12501, 3)), false},
        {"the text without its blanks", code, value(QStringLiteral("A")), false},
        {"the text as stored", code, value(QStringLiteral("A         ")), false},
        {"another number", price, value(decimal::from_raw(13, 0)), true},
        {"another text", code, value(QStringLiteral("B")), true},
    };
    for (const bool changed_before : {false, true})
        for (const auto& k : cases) {
            c.revert_all();
            c.go_top();
            if (changed_before)
                c.replace(descript, QStringLiteral("x"));
            heard = 0;
            const row_state before = c.state();
            QVERIFY2(c.replace_changed(k.field, k.v) == k.writes, k.name);
            QVERIFY2(heard == (k.writes ? 1 : 0), k.name);
            QVERIFY2(c.state() == (k.writes ? row_state::changed : before), k.name);
            QVERIFY2(c.get(k.field) == c.def().field(k.field).conform(k.writes ? k.v : c.old_value(k.field), c.alias()), k.name);
        }
    c.revert_all();
    c.go_top();
    for (const bool changed_before : {false, true}) {
        if (changed_before)
            c.replace(descript, QStringLiteral("x"));
        try {
            c.replace_changed(price, QStringLiteral("12.50"));
            QFAIL("a text written into a number");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::value);
        }
    }
}

// Lookups by name are kept per thread by the characters' address: a name whose characters
// change in place (raw data over a writable buffer) must be found afresh each time.
void test_db::names_read_from_changing_characters()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    s->open("t_code", "codex");
    s->open("t_code", "codey");
    char16_t buf[] = u"price";
    const QString name = QString::fromRawData(reinterpret_cast<const QChar*>(buf), 5);
    const struct {
        const char16_t* text;
        const char* field;
    } fields[] = {{u"price", "price"}, {u"valid", "valid"}, {u"since", "since"}, {u"PRICE", "price"}};
    for (int round = 0; round < 2; ++round)
        for (const auto& f : fields) {
            std::copy(f.text, f.text + 5, buf);
            QCOMPARE(c.index_of(name), c.field_index(QString::fromLatin1(f.field)));
        }
    const QString alias = QString::fromRawData(reinterpret_cast<const QChar*>(buf), 5);
    for (const char16_t* a : {u"codex", u"codey", u"codez", u"codex"}) {
        std::copy(a, a + 5, buf);
        cursor* found = s->find(alias);
        if (a[4] == u'z')
            QVERIFY(found == nullptr);
        else
            QVERIFY(found != nullptr && found->alias() == QString::fromUtf16(a, 5));
    }
}

// A layout's serial names it alone: copies, layouts with fields added, and a layout made
// where another was each draw their own, while the layouts compare as before.
void test_db::layout_serials_never_shared()
{
    table_def a(QStringLiteral("t"), QStringLiteral("hqvar"));
    a.add_field(field_def{QStringLiteral("code"), xbase::kind::text, 3});
    const table_def b = a;
    QVERIFY(a.serial() != b.serial());
    QVERIFY(a == b);
    const std::uint64_t before = a.serial();
    a.add_field(field_def{QStringLiteral("name"), xbase::kind::text, 10});
    QVERIFY(a.serial() != before && a.serial() != b.serial());
    alignas(table_def) unsigned char room[sizeof(table_def)];
    auto* first = new (room) table_def(b);
    const std::uint64_t was = first->serial();
    first->~table_def();
    auto* second = new (room) table_def(b);
    QVERIFY(second->serial() != was);
    second->~table_def();
}

void test_db::unique_key_reported()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_day");
    add_day(c, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1);
    c.save();
    add_day(c, "001", "001", ymd(2024, 5, 1), "H", "0", "A", 1);
    try {
        c.save();
        QFAIL("duplicate stored");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::unique);
        QCOMPARE(e.table(), QStringLiteral("t_day"));
        QVERIFY2(e.key().startsWith(QStringLiteral("001001A")), qPrintable(e.key()));
    }
    // A deleted record's key is free again.
    c.revert_all();
    c.go_top();
    c.mark_deleted();
    c.save();
    add_day(c, "001", "001", ymd(2024, 5, 1), "H", "0", "A", 1);
    c.save();
    QCOMPARE(c.count(), 1LL);
}

void test_db::unique_key_between_processes()
{
    fixture fx;
    child a({QStringLiteral("add-guest"), fx.dir.path(), QStringLiteral("K1")});
    QCOMPARE(a.line(), QStringLiteral("saved"));
    child b({QStringLiteral("add-guest"), fx.dir.path(), QStringLiteral("K1")});
    QCOMPARE(b.line(), QStringLiteral("unique t_guest 001001K1"));
    auto s = fx.open();
    QCOMPARE(s->open("t_guest").count(), 1LL);
}

void test_db::record_lock_between_processes()
{
    fixture fx;
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("A"));
        c.append();
        c.replace("code", QStringLiteral("B"));
        c.save();
    }
    child holder({QStringLiteral("hold-lock"), fx.dir.path(), QStringLiteral("1")});
    QCOMPARE(holder.line(), QStringLiteral("locked"));
    session_options o;
    o.lock_timeout_ms = 400;
    auto s = fx.open(o);
    cursor& c = s->open("t_code");
    QVERIFY(c.go_top());
    QElapsedTimer t;
    t.start();
    QVERIFY(!c.lock());
    QVERIFY(t.elapsed() >= 380);  // waited for the retry time
    // Another record, and several at once.
    QVERIFY(c.lock(2));
    // A second session of this process does not get a lock the first one holds.
    auto s2 = fx.open(o);
    QVERIFY(!s2->open("t_code").lock(2));
    holder.kill();
    QVERIFY(c.lock());
    QVERIFY(c.is_locked());
    c.unlock_all();
    QVERIFY(s2->at("t_code").lock(2));
}

void test_db::killed_save_leaves_both_databases_unchanged()
{
    fixture fx;
    {
        auto s = fx.open();
        cursor& d = s->open("t_day");
        add_day(d, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1, "1");
        cursor& g = s->open("t_guest");
        g.append();
        g.replace("guest", QStringLiteral("G"));
        g.replace("visits", value(decimal(1)));
        s->save({&d, &g});
    }
    child writer({QStringLiteral("save-and-wait"), fx.dir.path()});
    QCOMPARE(writer.line(), QStringLiteral("written"));
    writer.kill();
    auto s = fx.open();
    cursor& d = s->open("t_day");
    cursor& g = s->open("t_guest");
    QVERIFY(d.go_top() && g.go_top());
    QCOMPARE(d.get("beds").number().to_qstring(), QStringLiteral("1.0"));
    QCOMPARE(g.get("visits").number().to_int(), 1LL);
    // The store is usable for writing again.
    d.replace("beds", value(decimal(2)));
    d.save();
}

void test_db::killed_commits_stay_atomic()
{
    fixture fx;
    {
        auto s = fx.open();
        cursor& d = s->open("t_day");
        add_day(d, "001", "001", ymd(2024, 5, 1), "G", "1", "A", 1, "0");
        cursor& g = s->open("t_guest");
        g.append();
        g.replace("guest", QStringLiteral("G"));
        s->save({&d, &g});
    }
    // A writer commits the same count into both databases in a loop and is killed at
    // an arbitrary moment, several times: both always hold the same count.
    for (int round = 0; round < 6; ++round) {
        child writer({QStringLiteral("count-loop"), fx.dir.path()});
        QCOMPARE(writer.line(), QStringLiteral("running"));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * round));
        writer.kill();
        auto s = fx.open();
        cursor& d = s->open("t_day");
        cursor& g = s->open("t_guest");
        QVERIFY(d.go_top() && g.go_top());
        QCOMPARE(d.get("beds").number().truncate(0).to_int(), g.get("visits").number().to_int());
    }
}

void test_db::work_cursors_private_to_session()
{
    fixture fx;
    auto s1 = fx.open();
    auto s2 = fx.open();
    cursor& w1 = s1->create_work("w_list", "w_list");
    cursor& w2 = s2->create_work("w_list", "w_list", {field_def::text("extra", 4)});
    w1.append();
    w1.replace("room", QStringLiteral("101"));
    w1.save();
    QCOMPARE(w1.count(), 1LL);
    QCOMPARE(w2.count(), 0LL);
    QCOMPARE(w2.field_index("extra"), 4);
    QCOMPARE(w1.field_index("extra"), -1);
    w2.add_tag(tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}});
    w2.set_order("byroom");
    w2.append();
    w2.replace("room", QStringLiteral("9"));
    w2.append();
    w2.replace("room", QStringLiteral("1"));
    QCOMPARE(keys_in_order(w2, "room"), QStringLiteral("1,9"));
    // A work cursor from a layout given in code; recreating the alias replaces it.
    table_def layout(QStringLiteral("w_mine"), {});
    layout.add_field(field_def::number("n", 3));
    layout.add_tag("n", "n");
    cursor& m = s1->create_work("w_list", layout);
    QCOMPARE(m.field_count(), 1);
    QCOMPARE(m.count(), 0LL);
}

// A work cursor filled in one piece: the rows before go for good, the buffer with them;
// the tags order the new rows; a fill that breaks a unique tag leaves the rows before.
// A work cursor made afresh for an output: the earlier one of the alias goes whole (rows,
// layout, order, listeners), where create_work on an open alias refills that cursor in place.
void test_db::work_cursor_remade()
{
    fixture fx;
    auto s = fx.open();
    const table_def first = table_def::parse(QStringLiteral("table w_out\nfield room C 4\nfield beds N 3 0\ntag room = room\n"),
                                             QStringLiteral("temp"));
    cursor& w = s->remake_work("w_out", first);  // nothing open under the alias yet
    w.append();
    w.replace("room", QStringLiteral("old"));
    w.save();
    w.set_order("room");
    int heard = 0;
    w.listen([&](const cursor_event&) { ++heard; });

    cursor& kept = s->create_work("w_out", first);  // in place: the listener stays
    QCOMPARE(&kept, &w);
    QVERIFY(heard > 0);
    QCOMPARE(kept.count(), 0LL);

    const table_def second = table_def::parse(QStringLiteral("table w_out\nfield code C 2\n"), QStringLiteral("temp"));
    cursor& c = s->remake_work("w_out", second);
    heard = 0;  // the earlier cursor may hear its own close
    QCOMPARE(c.count(), 0LL);
    QVERIFY(c.field_index("room") < 0);
    QVERIFY(c.field_index("code") >= 0);
    QVERIFY(c.order().isEmpty());
    c.append();
    c.replace("code", QStringLiteral("AB"));
    c.save();
    QCOMPARE(heard, 0);  // the earlier cursor's listener went with it
    long long n = 0;
    s->read_rows("SELECT code FROM w_out", {}, [&](const std::vector<value>& r) { return n += r[0].text() == u"AB", true; });
    QCOMPARE(n, 1LL);
    QCOMPARE(s->aliases().count(QStringLiteral("w_out")), 1);

    // From a template table, with fields of its own.
    cursor& t = s->remake_work("w_out", "w_list", {field_def::text("extra", 4)});
    QVERIFY(t.field_index("extra") >= 0 && t.field_index("room") >= 0);
    QCOMPARE(t.count(), 0LL);
}

void test_db::work_cursor_refill()
{
    fixture fx;
    auto s = fx.open();
    cursor& w = s->create_work("w_list", "w_list", {}, {tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}}});
    w.append();
    w.replace("room", QStringLiteral("old"));
    w.save();
    w.append();
    w.replace("room", QStringLiteral("pend"));
    w.set_order("byroom");
    const auto rows = list_rows;
    w.refill(rows({"3", "1", "2"}));
    QVERIFY(!w.has_pending());
    QCOMPARE(xbase::rtrim(w.get("room").text()), QStringLiteral("1"));  // at the top of its order
    QCOMPARE(w.get("beds").number(), decimal(0));                       // fields not given are blank
    QCOMPARE(keys_in_order(w, "room"), QStringLiteral("1,2,3"));
    long long n = 0;
    s->read_rows("SELECT room FROM w_list", {}, [&](const std::vector<value>&) { return ++n, true; });
    QCOMPARE(n, 3LL);
    s->set_show_deleted(true);
    w.refill(rows({"9", "8"}));
    QCOMPARE(w.count(), 2LL);  // nothing of the fill before, not even deleted rows
    QVERIFY(w.seek(QStringLiteral("8")));
    w.replace("beds", value(decimal(2)));
    w.save();
    QCOMPARE(w.get("beds").number(), decimal(2));
    s->set_show_deleted(false);
    // A fill over nearly the same rows (written in place, row by row where they differ): a
    // row whose key moved is found at its new place and not at its old one, a row deleted
    // and saved comes back as the fill gives it, a saved change is undone, rows past the
    // fill's last go.
    w.refill(rows({"4", "5", "6", "7"}));
    QVERIFY(w.seek(QStringLiteral("6")));
    w.mark_deleted();
    QVERIFY(w.seek(QStringLiteral("4")));
    w.replace("beds", value(decimal(3)));
    w.save();
    w.refill(rows({"4", "0", "6"}));
    QCOMPARE(w.count(), 3LL);
    QCOMPARE(keys_in_order(w, "room"), QStringLiteral("0,4,6"));
    QVERIFY(!w.seek(QStringLiteral("5")));
    QVERIFY(w.seek(QStringLiteral("4")));
    QCOMPARE(w.get("beds").number(), decimal(0));
    n = 0;
    s->read_rows("SELECT room FROM w_list", {}, [&](const std::vector<value>&) { return ++n, true; });
    QCOMPARE(n, 3LL);
    // What the fill compares with is what is stored, not what the cursor wrote: a row
    // changed by a statement of the session is set back, rows appended after the fill go.
    s->execute(QStringLiteral("UPDATE w_list SET beds = 7"));
    w.append();
    w.replace("room", QStringLiteral("8"));
    w.save();
    w.refill(rows({"4", "0", "6"}));
    QCOMPARE(w.count(), 3LL);
    QCOMPARE(keys_in_order(w, "room"), QStringLiteral("0,4,6"));
    n = 0;
    s->read_rows("SELECT beds FROM w_list", {}, [&](const std::vector<value>& r) { return n += !r[0].number().is_zero(), true; });
    QCOMPARE(n, 0LL);

    cursor& u = s->create_work("w_uniq", "w_list", {}, {tag_def{QStringLiteral("one"), QStringLiteral("room"), {}, true, {}}});
    u.refill(rows({"1", "2"}));
    QVERIFY_THROWS_EXCEPTION(db::error, u.refill(rows({"5", "5"})));
    QCOMPARE(keys_in_order(u, "room"), QStringLiteral("1,2"));
    QVERIFY_THROWS_EXCEPTION(db::error, s->open("t_code").refill(rows({"1"})));

    // Values are stored as a replace stores them, those stored as given and those that need
    // conforming mixed, repeated from the row before or not: texts padded or cut, numbers
    // rounded to the decimals, a short row blank at its end; a number beyond the width or
    // a value of the wrong kind refuses the fill.
    {
        cursor& c = s->create_work("w_conf", "w_list", {}, {});
        auto dec = [](const char* t) { return value(*decimal::parse(std::string_view(t))); };
        const struct {
            value room, beds;
            const char *stored_room, *stored_beds;
        } cases[] = {
            {value(QStringLiteral("ab")), value(decimal(2)), "ab   ", "2.0"},
            {value(QStringLiteral("ab   ")), dec("2.0"), "ab   ", "2.0"},
            {value(QStringLiteral("ab   ")), dec("2.25"), "ab   ", "2.3"},
            {value(QStringLiteral("abcdefg")), dec("2.3"), "abcde", "2.3"},
            {value(QStringLiteral("abcde")), dec("-9.94"), "abcde", "-9.9"},
            {value(QStringLiteral("c")), dec("99.9"), "c    ", "99.9"},
            {value(QStringLiteral("c")), value(), "c    ", "0.0"},  // no value for beds
        };
        std::vector<std::vector<value>> in;
        for (const auto& k : cases) {
            in.push_back({value(QStringLiteral("001")), value(QStringLiteral("001")), k.room});
            if (!k.beds.is_null())
                in.back().push_back(k.beds);
        }
        c.refill(in);
        c.set_order(QString());
        c.go_top();
        for (const auto& k : cases) {
            QVERIFY(!c.eof());
            QCOMPARE(c.get("room").text(), QString::fromLatin1(k.stored_room));
            QCOMPARE(c.get("beds").number().to_qstring(), QString::fromLatin1(k.stored_beds));
            c.skip();
        }
        QVERIFY(c.eof());
        for (const value& wrong : {value(decimal(100)), dec("-10"), value(QStringLiteral("1"))}) {
            std::vector<std::vector<value>> bad = in;
            bad.back().push_back(wrong);
            QVERIFY_THROWS_EXCEPTION(db::error, c.refill(bad));
            QCOMPARE(c.count(), (long long)std::size(cases));  // the fill before stands
        }
    }

    // A large fill builds its tags after the rows: the same order, the same refusal.
    std::vector<std::vector<value>> many;
    for (int i = 2999; i >= 0; --i)
        many.push_back({value(QStringLiteral("001")), value(QStringLiteral("001")), value(QString::number(i).rightJustified(4, u'0'))});
    u.set_order("one");
    u.refill(many);
    QCOMPARE(u.count(), 3000LL);
    u.go_top();
    QCOMPARE(xbase::rtrim(u.get("room").text()), QStringLiteral("0000"));
    u.go_bottom();
    QCOMPARE(xbase::rtrim(u.get("room").text()), QStringLiteral("2999"));
    many.push_back(many.front());
    QVERIFY_THROWS_EXCEPTION(db::error, u.refill(many));
    QCOMPARE(u.count(), 3000LL);
    QVERIFY(u.seek(QStringLiteral("1500")));
}

// A fill that writes one row (or takes away only the rows past its end) writes it alone,
// outside any level: the rows stand and no transaction is left open; inside a session's
// transaction it is part of it and goes with its rollback.
void test_db::work_cursor_refill_one_write()
{
    fixture fx;
    auto s = fx.open();
    cursor& w = s->create_work("w_list", "w_list", {}, {tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}}});
    w.set_order("byroom");
    const auto rows_of = [](const char* rooms) {
        std::vector<std::vector<value>> out;
        for (const QString& r : QString::fromLatin1(rooms).split(u','))
            out.push_back({value(QStringLiteral("001")), value(QStringLiteral("001")), value(r)});
        return out;
    };
    const auto stored = [&] {
        QStringList out;
        s->read_rows("SELECT room FROM w_list ORDER BY _recno", {}, [&](const std::vector<value>& r) {
            out << xbase::rtrim(r[0].text());
            return true;
        });
        return out.join(u',') + u'|' + keys_in_order(w, "room");
    };
    w.refill(rows_of("c,a,b"));
    const struct {
        const char *what, *given, *stored;
    } cases[] = {
        {"one row differs", "c,x,b", "c,x,b|b,c,x"},
        {"one row added", "c,x,b,a", "c,x,b,a|a,b,c,x"},
        {"the rows past the fill go", "c,x", "c,x|c,x"},
        {"as they stand", "c,x", "c,x|c,x"},
        {"two rows differ", "d,e", "d,e|d,e"},
    };
    for (const auto& c : cases) {
        w.refill(rows_of(c.given));
        QCOMPARE(s->transaction_level(), 0);
        QVERIFY2(stored() == QString::fromLatin1(c.stored), c.what);
        // nothing left open: a transaction begins and commits after it
        s->begin();
        s->commit();
    }
    // inside a transaction the one write is the transaction's
    s->begin();
    w.refill(rows_of("d,y"));
    QCOMPARE(stored(), QStringLiteral("d,y|d,y"));
    s->rollback();
    QCOMPARE(stored(), QStringLiteral("d,e|d,e"));
    w.refill(rows_of("z,e"));
    QCOMPARE(stored(), QStringLiteral("z,e|e,z"));
    // and inside a read transaction it runs in it, which goes on
    {
        const db::read_transaction reading(*s);
        w.refill(rows_of("z,f"));
        QCOMPARE(stored(), QStringLiteral("z,f|f,z"));
    }
    QCOMPARE(stored(), QStringLiteral("z,f|f,z"));
}

// A fill given as the last one but for the rows named: the table holds the new rows, the
// buffer goes, and the fill is refused (nothing done) where the table no longer holds the
// fill it names.
void test_db::work_cursor_refill_changed()
{
    fixture fx;
    auto s = fx.open();
    cursor& w = s->create_work("w_list", "w_list", {}, {tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}}});
    w.set_buffering(db::buffering::table);
    auto row = [](const char* room, int beds) {
        return std::vector<value>{value(QStringLiteral("001")), value(QStringLiteral("001")), value(QString::fromLatin1(room)),
                                  value(decimal(beds))};
    };
    // The rows in record order, then the room order of the tag.
    auto stored = [&] {
        QStringList out;
        w.set_order(QString());
        for (w.go_top(); !w.eof(); w.skip())
            out << xbase::rtrim(w.get("room").text()) + u':' + w.get("beds").number().to_qstring();
        w.set_order("byroom");
        return out.join(u',') + u'|' + keys_in_order(w, "room");
    };
    using changes = std::vector<std::pair<size_t, std::vector<value>>>;
    w.refill({row("a", 1), row("b", 2), row("c", 3)});
    const long long first = w.fill_number();
    QVERIFY(first != 0);
    w.go_top();
    w.replace("beds", value(decimal(9)));   // pending: goes with the fill
    QVERIFY(w.refill_changed(first, 3, changes{{1, row("b", 5)}}));
    QVERIFY(!w.has_pending());
    QVERIFY(w.fill_number() != first);
    QCOMPARE(stored(), QStringLiteral("a:1.0,b:5.0,c:3.0|a,b,c"));
    // longer (a row not given is blank), then shorter, then the same again
    QVERIFY(w.refill_changed(w.fill_number(), 5, changes{{3, row("d", 4)}, {0, row("a", 1)}}));
    QCOMPARE(stored(), QStringLiteral("a:1.0,b:5.0,c:3.0,d:4.0,:0.0|,a,b,c,d"));
    QVERIFY(w.refill_changed(w.fill_number(), 2, changes{{0, row("e", 6)}}));
    QCOMPARE(stored(), QStringLiteral("e:6.0,b:5.0|b,e"));
    QVERIFY(w.refill_changed(w.fill_number(), 2, {}));
    QCOMPARE(stored(), QStringLiteral("e:6.0,b:5.0|b,e"));

    // A row that differs in some cells is written in those: each tag, a computed one among
    // them, follows the cells its key reads and keeps the rows whose keys stand.
    cursor& k = s->create_work("w_keys", "w_list", {},
                               {tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}},
                                tag_def{QStringLiteral("bybeds"), QStringLiteral("IIF(beds>0,'1','0')+room"), {}, false, {}}});
    k.set_buffering(db::buffering::table);
    const auto in_orders = [&] {
        QStringList rows;
        k.set_order(QString());
        for (k.go_top(); !k.eof(); k.skip())
            rows << xbase::rtrim(k.get("room").text()) + u':' + k.get("beds").number().to_qstring();
        k.set_order("bybeds");
        const QString by_beds = keys_in_order(k, "room");
        k.set_order("byroom");
        return rows.join(u',') + u'|' + keys_in_order(k, "room") + u'|' + by_beds;
    };
    k.refill({row("a", 1), row("b", 0), row("c", 3)});
    const struct {
        const char* what;
        changes given;
        const char* rows;
    } cells_written[] = {
        {"beds alone, the computed key stands", changes{{0, row("a", 2)}}, "a:2.0,b:0.0,c:3.0|a,b,c|b,a,c"},
        {"beds alone, the computed key moves", changes{{2, row("c", 0)}}, "a:2.0,b:0.0,c:0.0|a,b,c|b,c,a"},
        {"the room alone", changes{{1, row("d", 0)}}, "a:2.0,d:0.0,c:0.0|a,c,d|c,d,a"},
        {"both", changes{{0, row("e", 0)}, {2, row("f", 4)}}, "e:0.0,d:0.0,f:4.0|d,e,f|d,e,f"},
        {"as they stand", changes{{0, row("e", 0)}}, "e:0.0,d:0.0,f:4.0|d,e,f|d,e,f"},
    };
    for (const auto& c : cells_written) {
        QVERIFY2(k.refill_changed(k.fill_number(), 3, c.given), c.what);
        QCOMPARE(in_orders(), QString::fromLatin1(c.rows));
    }
    // a row changed and saved where the cells were written, then a full fill over it
    k.set_order(QString());
    k.go_top();
    k.replace("beds", value(decimal(5)));
    k.save();
    QCOMPARE(in_orders(), QStringLiteral("e:5.0,d:0.0,f:4.0|d,e,f|d,e,f"));
    k.refill({row("e", 0), row("d", 0), row("f", 4)});
    QCOMPARE(in_orders(), QStringLiteral("e:0.0,d:0.0,f:4.0|d,e,f|d,e,f"));

    // Refused: a fill that is not the last, a row saved, a statement's write of the table;
    // a full fill after each is named again.
    const struct {
        const char* what;
        std::function<long long()> after;
    } refused[] = {
        {"not the last fill", [&] { return w.fill_number() - 1; }},
        {"no fill", [&] { return 0LL; }},
        {"a row saved",
         [&] {
             w.go_top();
             w.replace("beds", value(decimal(8)));
             w.save();
             return w.fill_number();
         }},
        {"a statement's write",
         [&] {
             s->execute(QStringLiteral("UPDATE w_list SET beds = 7"));
             return w.fill_number();
         }},
    };
    // holds_fill tells the same: the table no longer holds that fill as given.
    for (const auto& r : refused) {
        w.refill({row("a", 1), row("b", 2)});
        QVERIFY(w.holds_fill(w.fill_number()));
        const long long fill = r.after();
        QVERIFY2(!w.holds_fill(fill), r.what);
        const QString before = stored();
        QVERIFY2(!w.refill_changed(fill, 2, changes{{0, row("x", 1)}}), r.what);
        QCOMPARE(stored(), before);
    }
    // a change pending in the buffer is no fill as given; dropped, the fill stands again
    w.refill({row("a", 1), row("b", 2)});
    w.go_top();
    w.replace("beds", value(decimal(9)));
    QVERIFY(!w.holds_fill(w.fill_number()));
    w.revert_all();
    QVERIFY(w.holds_fill(w.fill_number()));
    cursor& u = s->create_work("w_uniq", "w_list", {}, {tag_def{QStringLiteral("one"), QStringLiteral("room"), {}, true, {}}});
    u.refill({row("a", 1)});
    QVERIFY(!u.holds_fill(u.fill_number()));
    QVERIFY(!u.refill_changed(u.fill_number(), 1, changes{{0, row("x", 1)}}));
    u.set_order("one");
    QCOMPARE(keys_in_order(u, "room"), QStringLiteral("a"));
}

// A page from the top of a work cursor just filled (a list shown over it) gives the fill's
// rows from the window the fill's move to the top read, without a statement; wherever the
// table or the order may show other rows since, the page is read as they stand.
void test_db::work_cursor_page_after_fill()
{
    fixture fx;
    auto s = fx.open();
    cursor& w = s->create_work("w_list", "w_list", {}, {tag_def{QStringLiteral("byroom"), QStringLiteral("room"), {}, false, {}}});
    w.set_buffering(db::buffering::table);
    auto row = [](const QString& room, int beds) {
        return std::vector<value>{value(QStringLiteral("001")), value(QStringLiteral("001")), value(room), value(decimal(beds))};
    };
    const int room = w.field_index("room"), beds = w.field_index("beds");
    const auto page = [&](int n) {
        QStringList out;
        for (const row_view& v : w.read_page({}, n, false, false))
            out << xbase::rtrim(v.values[size_t(room)].text()) + u':' + v.values[size_t(beds)].number().to_qstring();
        return out.join(u',');
    };
    const auto served = [&](int n, const QString& rows) {
        const long long before = s->counts().statements;
        QCOMPARE(page(n), rows);
        if (before > 0)
            QCOMPARE(s->counts().statements, before);
    };
    const std::vector<std::vector<value>> three{row("b", 2), row("a", 1), row("c", 3)};
    w.refill(three);
    served(257, QStringLiteral("b:2.0,a:1.0,c:3.0"));
    served(2, QStringLiteral("b:2.0,a:1.0"));
    w.skip(2);   // a move within the window changes no row
    served(257, QStringLiteral("b:2.0,a:1.0,c:3.0"));
    w.refill({});
    served(257, QString());

    const struct {
        const char* what;
        std::function<void()> after;
        const char* rows;
    } read_anew[] = {
        {"a statement's write", [&] { s->execute(QStringLiteral("UPDATE w_list SET beds = 7")); }, "b:7.0,a:7.0,c:7.0"},
        {"a row saved",
         [&] {
             w.go_top();
             w.replace("beds", value(decimal(8)));
             w.save();
         },
         "b:8.0,a:1.0,c:3.0"},
        {"a change pending",
         [&] {
             w.go_top();
             w.skip(1);
             w.replace("beds", value(decimal(9)));
         },
         "b:2.0,a:9.0,c:3.0"},
        {"another order", [&] { w.set_order("byroom"); }, "a:1.0,b:2.0,c:3.0"},
        {"a fill rolled back",
         [&] {
             s->begin();
             w.refill({row("x", 5)});
             s->rollback();
         },
         "b:2.0,a:1.0,c:3.0"},
    };
    for (const auto& r : read_anew) {
        w.set_order(QString());
        w.revert_all();
        w.refill(three);
        r.after();
        QVERIFY2(page(257) == QString::fromLatin1(r.rows), r.what);
    }
    w.revert_all();
    w.set_order(QString());

    // A longer fill: its top window is a few rows, the page read as the rows stand.
    std::vector<std::vector<value>> many;
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        many.push_back(row(QString::number(i), i % 7));
        expected << QString::number(i) + u':' + QString::number(i % 7) + QStringLiteral(".0");
    }
    w.refill(many);
    QCOMPARE(page(300), expected.join(u','));
    w.refill(std::vector<std::vector<value>>(many.begin(), many.begin() + 20));
    served(257, expected.mid(0, 20).join(u','));
}

// A work cursor an engine fills again and again from stored rows: each fill's rows are what
// it holds and what is stored, whether the fill has more or fewer rows than the one before,
// repeats it, follows another desk's commit, or comes after the alias was made again in place
// with another layout (the statements of the table before must not be used for the new one).
void test_db::work_cursor_filled_again()
{
    fixture fx;
    auto s = fx.open();
    auto other = fx.open();
    cursor& theirs = other->open("t_code");
    theirs.set_order("lkey");
    auto add = [&](const char* code, int price) {
        theirs.append();
        theirs.replace("code", QString::fromLatin1(code));
        theirs.replace("price", value(decimal(price)));
        theirs.save();
    };
    cursor& w = s->create_work("w_list", "w_list");
    // The codes as the other desk committed them, from `least` on in price.
    auto fill = [&](int least) {
        std::vector<std::vector<value>> rows;
        s->read_rows(QStringLiteral("SELECT code, price FROM t_code WHERE price >= ") + QString::number(least) +
                         QStringLiteral(" ORDER BY code"),
                     {}, [&](const std::vector<value>& r) {
                         rows.push_back({value(QStringLiteral("001")), value(QStringLiteral("001")), r[0], r[1]});
                         return true;
                     });
        w.refill(std::move(rows));
    };
    // The rows through the cursor in record order, and the stored rows counted apart.
    auto held = [&] {
        QStringList out;
        w.set_order(QString());
        for (w.go_top(); !w.eof(); w.skip())
            out << xbase::rtrim(w.get("room").text()) + u':' + w.get("beds").number().to_qstring();
        long long stored = 0;
        s->read_rows("SELECT room FROM w_list", {}, [&](const std::vector<value>&) { return ++stored, true; });
        if (stored != out.size())
            out << QStringLiteral("stored %1").arg(stored);
        return out.join(u',');
    };

    add("A", 1);
    add("B", 2);
    fill(0);
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0"));
    add("C", 3);  // more rows
    fill(0);
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0,C:3.0"));
    fill(0);  // the same rows again: nothing to write, the cursor at the top all the same
    QCOMPARE(xbase::rtrim(w.get("room").text()), QStringLiteral("A"));
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0,C:3.0"));
    QVERIFY(w.go_record(2));
    w.replace("beds", value(decimal(9)));
    w.save();
    fill(0);  // a row saved in between is set back
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0,C:3.0"));
    w.append();
    w.replace("room", QStringLiteral("D"));
    w.replace("beds", value(decimal(4)));
    w.save();
    QVERIFY(w.go_record(1));
    w.replace("beds", value(decimal(8)));
    w.save();
    fill(0);  // one it added goes, one it changed is set back
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0,C:3.0"));
    s->execute(QStringLiteral("UPDATE w_list SET beds = 7 WHERE room = 'C'"));
    fill(0);  // and so is one the session's SQL changed
    QCOMPARE(held(), QStringLiteral("A:1.0,B:2.0,C:3.0"));
    QVERIFY(theirs.seek(QStringLiteral("A")));
    theirs.replace("price", value(decimal(5)));
    theirs.save();
    fill(3);  // fewer rows, one of them changed by the other desk
    QCOMPARE(held(), QStringLiteral("A:5.0,C:3.0"));
    // A fill rolled back with its transaction is not taken for what is stored: the same fill
    // again writes its rows.
    s->begin();
    fill(0);
    s->rollback();
    QCOMPARE(held(), QStringLiteral("A:5.0,C:3.0"));
    fill(0);
    QCOMPARE(held(), QStringLiteral("A:5.0,B:2.0,C:3.0"));
    fill(3);
    QCOMPARE(held(), QStringLiteral("A:5.0,C:3.0"));
    // A fill refused leaves the rows before and the cursor on the row it stood on.
    QVERIFY(w.go_record(2));
    QVERIFY_THROWS_EXCEPTION(db::error, w.refill({{value(QStringLiteral("001")), value(QStringLiteral("001")),
                                                    value(QStringLiteral("Z")), value(decimal(100000))}}));
    QCOMPARE(xbase::rtrim(w.get("room").text()), QStringLiteral("C"));
    QCOMPARE(held(), QStringLiteral("A:5.0,C:3.0"));
    fill(100);
    QCOMPARE(held(), QString());
    fill(0);
    QCOMPARE(held(), QStringLiteral("A:5.0,B:2.0,C:3.0"));
    // Made again in place with the same layout: the same fill writes its rows into the new table.
    QCOMPARE(&s->create_work("w_list", "w_list"), &w);
    QCOMPARE(held(), QString());
    fill(0);
    QCOMPARE(held(), QStringLiteral("A:5.0,B:2.0,C:3.0"));
    // Fills that each give one row anew after the cursor saved another in place: the rows
    // given as before keep what the fill before stored of them, fill after fill.
    const char* codes[] = {"B", "C", "A"};
    const char* after[] = {"A:5.0,B:10.0,C:3.0", "A:5.0,B:10.0,C:11.0", "A:12.0,B:10.0,C:11.0"};
    for (int round = 0; round < 3; ++round) {
        QVERIFY(theirs.seek(QString::fromLatin1(codes[round])));
        theirs.replace("price", value(decimal(10 + round)));
        theirs.save();
        QVERIFY(w.go_record(round + 1));
        w.replace("beds", value(decimal(9)));
        w.save();
        fill(0);
        QCOMPARE(held(), QString::fromLatin1(after[round]));
    }

    // Made again in place with another layout, then filled as before.
    const table_def other_layout =
        table_def::parse(QStringLiteral("table w_list\nfield room C 2\nfield beds N 3 0\nfield note C 4\n"), QStringLiteral("temp"));
    cursor& again = s->create_work("w_list", other_layout);
    QCOMPARE(&again, &w);
    for (int n : {2, 1, 3}) {
        std::vector<std::vector<value>> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back({value(QString::number(n)), value(decimal(i)), value(QStringLiteral("x"))});
        w.refill(rows);
        QStringList want;
        for (int i = 0; i < n; ++i)
            want << QStringLiteral("%1:%2").arg(n).arg(i);
        QCOMPARE(xbase::rtrim(w.get("note").text()), QStringLiteral("x"));
        QCOMPARE(held(), want.join(u','));
    }
}

namespace {
// The test declarations with t_code changed: a field, a tag, a wider text and one more decimal.
schema t_code_changed()
{
    schema changed = *test_schema();
    table_def t = changed.at("t_code");
    table_def t2(t.name(), t.database());
    for (field_def f : t.fields()) {
        if (f.name == u"descript")
            f.width = 30;
        if (f.name == u"price")
            f.decimals = 3;
        t2.add_field(f);
    }
    t2.add_field(field_def::text("extra", 5));
    for (const tag_def& tg : t.tags())
        t2.add_tag(tg);
    t2.add_tag("bydesc", "descript+code");
    changed.add(t2);
    return changed;
}
}  // namespace

void test_db::schema_update_keeps_rows()
{
    fixture fx;
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        for (QString code : {"B", "A", "C"}) {
            c.append();
            c.replace("code", code);
            c.replace("price", value(*decimal::parse(std::string_view("1.25"))));
        }
        c.save();
    }
    auto inst = std::make_shared<installation>(fx.dir.path(), std::make_shared<schema>(t_code_changed()));
    update_report r = inst->create_or_update();
    QVERIFY(r.added_fields.contains(u"hqfix.t_code.extra"));
    QVERIFY(r.rebuilt_tags.contains(u"hqfix.t_code.bydesc"));
    QVERIFY(!r.rebuilt_tags.contains(u"hqfix.t_code.lkey"));
    session s(inst);
    cursor& c = s.open("t_code");
    QCOMPARE(c.count(), 3LL);
    c.set_order("bydesc");
    QCOMPARE(keys_in_order(c, "code"), QStringLiteral("A,B,C"));
    QVERIFY(c.go_top());
    QCOMPARE(c.get("extra").text(), QStringLiteral("     "));
    QCOMPARE(c.get("descript").text().size(), 30);
    QCOMPARE(c.get("price").number().to_qstring(), QStringLiteral("1.250"));
    // Running it again changes nothing.
    QVERIFY(!inst->create_or_update().changed());
    s.close("t_code");

    // Back to the first declaration: the tag it lacks is dropped, and only that one; the
    // rows stay in the orders that are left.
    const update_report back = installation(fx.dir.path(), fx.inst->schema_ptr()).create_or_update();
    QCOMPARE(back.dropped_tags, QStringList{QStringLiteral("hqfix.t_code.bydesc")});
    QVERIFY(!back.rebuilt_tags.contains(u"hqfix.t_code.bydesc"));
    session after(fx.inst);
    cursor& again = after.open("t_code");
    QVERIFY(!again.def().tag("bydesc"));
    again.set_order("lkey");
    QCOMPARE(keys_in_order(again, "code"), QStringLiteral("A,B,C"));
    QVERIFY(!installation(fx.dir.path(), fx.inst->schema_ptr()).create_or_update().changed());
}

// A save of many new rows names in its inserts only the fields it must: a field the rows
// leave blank whose column's default is no longer its blank (a text widened since the table
// was made keeps its narrower default) is written all the same, and a field only one row
// sets is written in that row.
void test_db::many_new_rows_after_schema_update()
{
    fixture fx;
    auto inst = std::make_shared<installation>(fx.dir.path(), std::make_shared<schema>(t_code_changed()));
    inst->create_or_update();
    const xbase::datetime when = xbase::datetime::from_parts(ymd(2026, 5, 4), 10, 30);
    for (int round = 0; round < 2; ++round) {
        session s(inst);
        cursor& c = s.open("t_code");
        for (int i = 0; i < 40; ++i) {
            c.append();
            c.replace("code", QStringLiteral("R%1-%2").arg(round).arg(i, 2, 10, QChar(u'0')));
            if (i == 17)
                c.replace("price", value(*decimal::parse(std::string_view("3.5"))));
            if (round == 1 && i == 3)
                c.replace("since", when);
        }
        if (round == 0) {
            c.save();
        } else {
            s.save({&c});
        }
    }
    session s(inst);
    cursor& c = s.open("t_code");
    QCOMPARE(c.count(), 80LL);
    int n = 0;
    for (bool more = c.go_top(); more; more = c.skip()) {
        const QString code = c.get("code").text().trimmed();
        QCOMPARE(c.get("descript").text(), QString(30, u' '));
        QCOMPARE(c.get("extra").text(), QString(5, u' '));
        QCOMPARE(c.get("price").number().to_qstring(), code.endsWith(u"-17") ? QStringLiteral("3.500") : QStringLiteral("0.000"));
        QCOMPARE(c.get("since"), code == u"R1-03" ? value(when) : value(xbase::datetime()));
        QVERIFY(!c.get("valid").logical());
        ++n;
    }
    QCOMPARE(n, 80);
    // The widened text's tag finds the rows under their full-width blank.
    c.set_order("bydesc");
    QVERIFY(c.seek(QString(30, u' ') + QStringLiteral("R0-05")));
}

// A text field that becomes a number keeps what its rows held, read as VAL reads it.
void test_db::schema_update_text_to_number()
{
    auto with = [](field_def guests, field_def rate) {
        schema s = *test_schema();
        const table_def& t = s.at("t_code");
        table_def t2(t.name(), t.database());
        for (const field_def& f : t.fields())
            t2.add_field(f);
        t2.add_field(guests);
        t2.add_field(rate);
        for (const tag_def& tg : t.tags())
            t2.add_tag(tg);
        s.add(t2);
        return std::make_shared<schema>(s);
    };
    fixture fx(with(field_def::text("guests", 3), field_def::text("rate", 6)));
    const QList<std::array<QString, 3>> rows{{"A", "12", "1.25"}, {"B", " 7", "-0.5"}, {"C", "abc", ""}, {"D", "3x", "2.005"}};
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        for (const auto& r : rows) {
            c.append();
            c.replace("code", r[0]);
            c.replace("guests", r[1]);
            c.replace("rate", r[2]);
        }
        c.save();
    }
    auto inst = std::make_shared<installation>(fx.dir.path(),
                                               with(field_def::number("guests", 3), field_def::number("rate", 6, 2)));
    inst->create_or_update();
    session s(inst);
    cursor& c = s.open("t_code");
    QCOMPARE(c.count(), 4LL);
    QStringList got;
    for (bool ok = c.go_top(); ok; ok = c.skip())
        got << c.get("guests").number().to_qstring() + u'/' + c.get("rate").number().to_qstring();
    QCOMPARE(got, (QStringList{"12/1.25", "7/-0.50", "0/0.00", "3/2.01"}));
    // A number stored after the change is a number again.
    c.append();
    c.replace("code", QStringLiteral("E"));
    c.replace("guests", value(decimal(42)));
    c.save();
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("E")));
    QCOMPARE(c.get("guests").number().to_qstring(), QStringLiteral("42"));
    QVERIFY(!inst->create_or_update().changed());
}

// A date-time field that becomes a date keeps each row's day, an empty one stays empty; and
// back, a date becomes the start of its day.
void test_db::schema_update_datetime_to_date()
{
    auto with = [](field_def when) {
        schema s = *test_schema();
        const table_def& t = s.at("t_code");
        table_def t2(t.name(), t.database());
        for (const field_def& f : t.fields())
            t2.add_field(f);
        t2.add_field(when);
        for (const tag_def& tg : t.tags())
            t2.add_tag(tg);
        s.add(t2);
        return std::make_shared<schema>(s);
    };
    fixture fx(with(field_def::datetime("regdate")));
    const xbase::date day = xbase::date::from_qdate(QDate(2030, 6, 10));
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("A"));
        c.replace("regdate", value(xbase::datetime::from_parts(day, 23, 59, 59)));
        c.append();
        c.replace("code", QStringLiteral("B"));
        c.replace("regdate", value(xbase::datetime()));
        c.save();
    }
    const auto read = [&](const std::shared_ptr<schema>& sc) {
        auto inst = std::make_shared<installation>(fx.dir.path(), sc);
        inst->create_or_update();
        session s(inst);
        cursor& c = s.open("t_code");
        QStringList got;
        for (bool ok = c.go_top(); ok; ok = c.skip())
            got << xbase::to_text(c.get("regdate")).trimmed();
        return got;
    };
    const auto shown = [](const value& v) { return xbase::to_text(v).trimmed(); };
    QCOMPARE(read(with(field_def::date("regdate"))), (QStringList{shown(value(day)), shown(value(xbase::date()))}));
    QCOMPARE(read(with(field_def::datetime("regdate"))),
             (QStringList{shown(value(xbase::datetime::from_parts(day))), shown(value(xbase::datetime()))}));
}

// A text field that becomes a logical one keeps what its rows meant: blank, "N", "F", ".F."
// and "0" are false, any other mark true; the stored files stay readable on both stores.
void test_db::schema_update_text_to_logical()
{
    auto with = [](field_def lock) {
        schema s = *test_schema();
        const table_def& t = s.at("t_code");
        table_def t2(t.name(), t.database());
        for (const field_def& f : t.fields())
            t2.add_field(f);
        t2.add_field(lock);
        for (const tag_def& tg : t.tags())
            t2.add_tag(tg);
        s.add(t2);
        return std::make_shared<schema>(s);
    };
    fixture fx(with(field_def::text("lock", 3)));
    const QList<std::pair<QString, QString>> rows{{"A", "Y"}, {"B", ""}, {"C", "N"}, {"D", "f"},
                                                  {"E", ".F."}, {"F", "0"}, {"G", "X"}, {"H", " t"}};
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        for (const auto& [code, lock] : rows) {
            c.append();
            c.replace("code", code);
            c.replace("lock", lock);
        }
        c.save();
    }
    auto inst = std::make_shared<installation>(fx.dir.path(), with(field_def::logical("lock")));
    inst->create_or_update();
    session s(inst);
    cursor& c = s.open("t_code");
    QStringList got;
    for (bool ok = c.go_top(); ok; ok = c.skip())
        got << c.get("code").text().trimmed() + (c.get("lock").logical() ? u'+' : u'-');
    QCOMPARE(got, (QStringList{"A+", "B-", "C-", "D-", "E-", "F-", "G+", "H+"}));
    c.append();
    c.replace("code", QStringLiteral("I"));
    c.replace("lock", value(true));
    c.save();
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("I")));
    QVERIFY(c.get("lock").logical());
    QVERIFY(!inst->create_or_update().changed());
}

void test_db::computed_key_and_filter()
{
    fixture fx;
    auto s = fx.open();
    cursor& g = s->open("t_guest");
    const QStringList names{QStringLiteral("bauer"), QStringLiteral("Adler"), QStringLiteral("cesar"),
                            QString::fromUtf8("straße")};
    int visits = 1;
    for (const QString& n : names) {
        g.append();
        g.replace("guest", n.left(3));
        g.replace("name", n);
        g.replace("visits", value(decimal(visits++ * 2)));
    }
    for (int round = 0; round < 2; ++round) {
        g.set_order("name");
        QCOMPARE(keys_in_order(g, "name"), QString::fromUtf8("Adler,bauer,cesar,straße"));
        QVERIFY(g.seek(QStringLiteral("BA")));
        QCOMPARE(g.get("name").text().trimmed(), QStringLiteral("bauer"));
        // UPPER keeps "ß" in its place, so the key keeps the name's width
        QVERIFY(g.seek(QString::fromUtf8("STRAßE")));
        QCOMPARE(g.get("name").text().trimmed(), QString::fromUtf8("straße"));
        g.set_order("regular");
        QCOMPARE(keys_in_order(g, "name"), QString::fromUtf8("Adler,cesar,straße"));
        g.save();
    }
    // Saved changes of stored rows, read by another session: a change of a field no computed
    // part reads leaves the computed keys and filters right, one of a field they read moves
    // the row (an update writes only the computed columns whose fields changed).
    struct change {
        const char* guest;
        const char* field;
        value to;
        const char* by_name;
        const char* regular;
    };
    const change changes[] = {
        {"bau", "guest", value(QStringLiteral("bax")), "Adler,bauer,cesar,straße", "Adler,cesar,straße"},
        {"Adl", "note", value(QStringLiteral("a note")), "Adler,bauer,cesar,straße", "Adler,cesar,straße"},
        {"ces", "name", value(QStringLiteral("aaron")), "aaron,Adler,bauer,straße", "Adler,aaron,straße"},
        {"bax", "visits", value(decimal(9)), "aaron,Adler,bauer,straße", "Adler,bauer,aaron,straße"},
        {"Adl", "visits", value(decimal(0)), "aaron,Adler,bauer,straße", "bauer,aaron,straße"},
    };
    // the names in both orders as another session reads them
    const auto seen_elsewhere = [&](const char* by_name, const char* regular) {
        auto other = fx.open();
        cursor& r = other->open("t_guest");
        r.set_order("name");
        QCOMPARE(keys_in_order(r, "name"), QString::fromUtf8(by_name));
        r.set_order("regular");
        QCOMPARE(keys_in_order(r, "name"), QString::fromUtf8(regular));
    };
    for (const change& ch : changes) {
        g.set_order("lkey");
        QVERIFY2(g.seek(xbase::padr(QString(), 6) + xbase::padr(QString::fromLatin1(ch.guest), 10)), ch.guest);
        g.replace(QString::fromLatin1(ch.field), ch.to);
        g.save();
        seen_elsewhere(ch.by_name, ch.regular);
    }
    // The same through set updates: a field no computed part or filter reads (the rows are
    // not read one by one then), the filter's field, the computed key's field.
    struct set_change {
        const char* sql;
        value to;
        const char* guest;
        const char* by_name;
        const char* regular;
    };
    const set_change set_changes[] = {
        {"UPDATE t_guest SET guest = ? WHERE guest = ?", value(QStringLiteral("aaa")), "str", "aaron,Adler,bauer,straße",
         "straße,bauer,aaron"},
        {"UPDATE t_guest SET visits = ? WHERE guest = ?", value(decimal(5)), "Adl", "aaron,Adler,bauer,straße",
         "Adler,straße,bauer,aaron"},
        {"UPDATE t_guest SET name = ? WHERE guest = ?", value(QStringLiteral("zora")), "bax", "aaron,Adler,straße,zora",
         "Adler,straße,zora,aaron"},
    };
    for (const set_change& ch : set_changes) {
        QCOMPARE(s->execute(QString::fromLatin1(ch.sql), {ch.to, value(QString::fromLatin1(ch.guest))}), 1LL);
        seen_elsewhere(ch.by_name, ch.regular);
    }
    // The date of a date-time: rows of one day in key order, whatever their time.
    cursor& c = s->open("t_code");
    const int hours[] = {18, 9, 12};
    const char* codes[] = {"A", "C", "B"};
    for (int i = 0; i < 3; ++i) {
        c.append();
        c.replace("code", QString::fromLatin1(codes[i]));
        c.replace("since", xbase::datetime::from_parts(ymd(2024, 2, 1), hours[i]));
    }
    c.save();
    c.set_order("since");
    QCOMPARE(keys_in_order(c, "code"), QStringLiteral("A,B,C"));
    QVERIFY(c.seek(QStringLiteral("20240201B")));
    QCOMPARE(c.get("code").text().trimmed(), QStringLiteral("B"));
}

void test_db::relations_follow_parent()
{
    fixture fx;
    auto s = fx.open();
    cursor& g = s->open("t_guest");
    cursor& d = s->open("t_day");
    g.append();
    g.replace("org", QStringLiteral("001"));
    g.replace("firm", QStringLiteral("001"));
    g.replace("guest", QStringLiteral("G2"));
    add_day(d, "001", "001", ymd(2024, 5, 1), "G1", "1", "A", 1);
    add_day(d, "001", "001", ymd(2024, 5, 2), "G2", "1", "B", 1);
    s->save({&g, &d});
    d.set_order("regdate");
    g.set_order("lkey");
    d.set_relation(g, QStringLiteral("org+firm+guest_r"));
    d.go_top();
    QVERIFY(g.eof());
    d.skip();
    QVERIFY(!g.eof());
    QCOMPARE(g.get("guest").text().trimmed(), QStringLiteral("G2"));
    d.clear_relations();
    d.go_top();
    QVERIFY(!g.eof());
}

void test_db::locate_and_scan()
{
    fixture fx;
    auto s = fx.open();
    cursor& d = s->open("t_day");
    for (int i = 1; i <= 5; ++i)
        add_day(d, "001", "001", ymd(2024, 5, i), "G", i % 2 ? "1" : "0", QStringLiteral("I%1").arg(i), 1,
                QByteArray::number(i).constData());
    d.set_order("regdate");
    QVERIFY(d.locate(QStringLiteral("quota = \"0\"")));
    QCOMPARE(d.get("ident").text().trimmed(), QStringLiteral("I2"));
    QVERIFY(d.continue_locate());
    QCOMPARE(d.get("ident").text().trimmed(), QStringLiteral("I4"));
    QVERIFY(!d.continue_locate());
    QVERIFY(d.eof());
    decimal sum = 0;
    long long n = d.scan([](const cursor& c) { return c.get("quota").text() == u"1"; },
                         [&](cursor& c) {
                             sum += c.get("beds").number();
                             return true;
                         });
    QCOMPARE(n, 3LL);
    QCOMPARE(sum, decimal(9));
    QVERIFY(d.seek(QStringLiteral("00100120240502")));
    n = d.scan_while([](const cursor& c) { return c.get_date(c.field_index("regdate")) <= ymd(2024, 5, 3); },
                     [](cursor&) { return true; });
    QCOMPARE(n, 2LL);
}

void test_db::swap_db_moves_tables_keeps_work()
{
    fixture here;
    fixture there;
    {
        auto s = there.open();
        cursor& c = s->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("THERE"));
        c.save();
    }
    auto s = here.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    cursor& w = s->create_work("w_list", "w_list");
    w.append();
    w.replace("room", QStringLiteral("1"));
    QCOMPARE(c.count(), 0LL);
    if (test_store::on_server()) {
        // Each fixture has a server database of its own: a table of another one is not
        // opened beside the session's own (a session works on one connection).
        try {
            s->open("t_code", "theirs", std::make_shared<installation>(there.dir.path(), test_schema()));
            QFAIL("opened a table of another server database");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::usage);
        }
        QCOMPARE(c.count(), 0LL);
        QCOMPARE(w.count(), 1LL);
        // A folder whose hqstore.ini names the same server database is the same data.
        QTemporaryDir same;
        test_store::write_store_file(same.path(), store_settings::read(here.dir.path()).database);
        auto twin = std::make_shared<installation>(same.path(), test_schema());
        cursor& beside = s->open("t_code", "beside", twin);
        beside.append();
        beside.replace("code", QStringLiteral("BOTH"));
        beside.save();
        QCOMPARE(c.count(), 1LL);
        s->swap_db(same.path());
        QCOMPARE(c.order(), QStringLiteral("lkey"));
        QVERIFY(c.go_top());
        QCOMPARE(c.get("code").text().trimmed(), QStringLiteral("BOTH"));
        QCOMPARE(w.count(), 1LL);
        s->close("beside");
    }
    // The switch to the other installation (on the server: to its server database, through
    // a connection of the session's own there) moves the tables; the work cursors keep
    // their rows and their place.
    w.append();
    w.replace("room", QStringLiteral("2"));
    QVERIFY(w.go_top());
    s->swap_db(there.dir.path());
    QCOMPARE(c.order(), QStringLiteral("lkey"));
    QVERIFY(!c.eof());
    QCOMPARE(c.get("code").text().trimmed(), QStringLiteral("THERE"));
    QCOMPARE(w.count(), 2LL);
    QCOMPARE(w.get("room").text().trimmed(), QStringLiteral("1"));
    QVERIFY(w.skip(1));
    QCOMPARE(w.get("room").text().trimmed(), QStringLiteral("2"));
    // written there, in one transaction, as a form saves
    s->begin();
    c.append();
    c.replace("code", QStringLiteral("COPY"));
    c.save();
    s->commit();
    s->swap_db(here.dir.path());
    QCOMPARE(c.count(), test_store::on_server() ? 1LL : 0LL);  // BOTH, written here before
    QCOMPARE(w.count(), 2LL);
    {
        auto theirs = there.open();
        QCOMPARE(theirs->open("t_code").count(), 2LL);
    }
    if (test_store::on_server())
        return;
    // An installation whose data are on a server is not reached through its folder's files
    // (they may be there, left from before the move).
    QTemporaryDir served;
    QVERIFY(QFile::copy(there.inst->database_file(QStringLiteral("hqfix")), served.filePath(QStringLiteral("hqfix.db"))));
    test_store::write_store_file(served.path(), QStringLiteral("elsewhere"));
    for (int way = 0; way < 2; ++way) {
        try {
            if (way == 0)
                s->swap_db(served.path());
            else
                s->open("t_code", "served", installation::single_file(served.filePath(QStringLiteral("hqfix.db")), test_schema()));
            QFAIL("reached the files of an installation on a server");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::usage);
            QVERIFY2(e.cause().contains(u"server"), qPrintable(e.cause()));
        }
    }
    QCOMPARE(c.count(), 0LL);
}

// A table of an installation kept in a file (a parameter package beside the installation)
// opened in a session: on the files it is attached, on the server it gets a session of its
// own on the file. Either way the session finds, selects and closes it as its own, and its
// saves go with the session's transactions: rolled back with them, committed with them.
void test_db::table_of_a_file_beside_the_session()
{
    fixture fx;
    QTemporaryDir pack;
    auto file = installation::single_file(pack.filePath(QStringLiteral("pack.db")), test_schema());
    file->create_or_update();
    auto s = fx.open();
    cursor& live = s->open("t_code");
    cursor& p = s->open("t_code", "Pk", file);
    QCOMPARE(s->find("pk"), &p);
    QCOMPARE(&s->at("PK"), &p);
    QCOMPARE(s->selected(), &p);
    QVERIFY(s->is_open("pk"));
    QVERIFY(s->aliases().contains(QStringLiteral("pk")));
    const std::vector<cursor*> open = s->cursors();
    QVERIFY(std::find(open.begin(), open.end(), &p) != open.end());
    try {
        s->open("t_code", "pk", file);
        QFAIL("opened an alias in use");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::usage);
    }
    const auto add = [](cursor& c, const char* code) {
        c.append();
        c.replace("code", QString::fromLatin1(code));
        c.save();
    };
    // rolled back with the session, the file's rows and the installation's alike
    s->begin();
    add(p, "GONE");
    add(live, "GONE");
    s->rollback();
    p.revert_all();
    live.revert_all();
    // committed with it, nested levels included
    s->begin();
    add(p, "KEPT");
    s->begin();
    add(p, "INNER");
    s->commit();
    s->commit();
    // a save of its own, and one through the session
    add(p, "ALONE");
    p.append();
    p.replace("code", QStringLiteral("SAVED"));
    s->save({&p, &live});
    s->close("PK");
    QVERIFY(!s->is_open("pk"));
    QVERIFY(!s->find("pk"));
    QCOMPARE(live.count(), 0LL);
    // another session reads what was written into the file
    auto other = fx.open();
    cursor& back = other->open("t_code", "back", file);
    back.set_order("lkey");
    QStringList codes;
    for (bool on = back.go_top(); on; on = back.skip())
        codes << back.get("code").text().trimmed();
    QCOMPARE(codes, (QStringList{"ALONE", "INNER", "KEPT", "SAVED"}));
}

void test_db::seed_rows()
{
    fixture fx;
    QTemporaryDir d;
    QFile f(d.filePath("t_code.tsv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("code\tdescript\tprice\tvalid\tsince\n"
            "A\tfirst\\tpart\t1.5\tT\t20240102030405\n"
            "B\tline\\nbreak \\\\\t\tF\t\n");
    f.close();
    QCOMPARE(fx.inst->seed("t_code", f.fileName()), 2LL);
    QCOMPARE(fx.inst->seed("t_code", f.fileName()), 0LL);  // only into an empty table
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    QVERIFY(c.go_top());
    QCOMPARE(c.get("descript").text().trimmed(), QStringLiteral("first\tpart"));
    QCOMPARE(c.get("price").number().to_qstring(), QStringLiteral("1.50"));
    QVERIFY(c.get("valid").logical());
    QCOMPARE(c.get("since").as_datetime().hour(), 3);
    c.skip();
    QCOMPARE(c.get("descript").text().trimmed(), QStringLiteral("line\nbreak \\"));
    QVERIFY(c.get("since").as_datetime().empty());
}

namespace {
// Day rows for the query tests: three stored, one deleted, one pending in a cursor.
void query_rows(session& s)
{
    cursor& d = s.open("t_day", "rows");
    add_day(d, "001", "001", ymd(2024, 5, 1), "G1", "1", "A", 1, "2.5");
    add_day(d, "001", "001", ymd(2024, 5, 1), "G2", "0", "B", 1, "1");
    add_day(d, "001", "001", ymd(2024, 5, 2), "G1", "1", "A", 1, "0.5");
    add_day(d, "001", "002", ymd(2024, 5, 1), "G1", "1", "C", 1, "9");
    add_day(d, "001", "001", ymd(2024, 5, 3), "G1", "1", "X", 1, "7");
    d.save();
    d.go_bottom();
    d.mark_deleted();
    d.save();
    add_day(d, "001", "001", ymd(2024, 5, 1), "G9", "1", "P", 1, "4");  // pending: not seen by SQL
    cursor& g = s.open("t_guest");
    g.append();
    g.replace("org", QStringLiteral("001"));
    g.replace("firm", QStringLiteral("001"));
    g.replace("guest", QStringLiteral("G1"));
    g.replace("name", QStringLiteral("Müller"));
    g.save();
}
}  // namespace

void test_db::sql_queries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<QVariant>>("params");
    QTest::addColumn<QString>("rows");  // result rows, fields joined by '|', rows by ';'
    using L = QList<QVariant>;
    QTest::newRow("grouped sums") << "SELECT regdate, SUM(beds) AS beds, COUNT(*) AS n FROM t_day WHERE org = ? AND firm = ? "
                                     "GROUP BY regdate ORDER BY regdate"
                                  << L{"001", "001"} << "20240501|3.5|2;20240502|0.5|1";
    QTest::newRow("short text padded") << "SELECT ident FROM t_day WHERE ident = ? AND firm = '001' ORDER BY regdate"
                                       << L{"A"} << "A;A";
    QTest::newRow("date range") << "SELECT ident, beds FROM t_day WHERE regdate >= ? AND regdate < ? ORDER BY ident"
                                << L{QDate(2024, 5, 2), QDate(2024, 5, 9)} << "A|0.5";
    QTest::newRow("number at another scale") << "SELECT ident FROM t_day WHERE beds > ? ORDER BY 1" << L{"2.25"}
                                             << "A;C";
    QTest::newRow("in and between") << "SELECT DISTINCT guest_r FROM t_day WHERE quota IN ('0', '1') AND "
                                       "beds BETWEEN 1 AND 3 ORDER BY guest_r DESC"
                                    << L{} << "G2;G1";
    QTest::newRow("like") << "SELECT ident FROM rows WHERE guest_r LIKE 'G%' AND ident LIKE 'C%'" << L{} << "C";
    QTest::newRow("join") << "SELECT d.ident, g.name FROM t_day d JOIN t_guest g ON g.org = d.org AND g.firm = d.firm "
                             "AND g.guest = d.guest_r ORDER BY d.regdate, d.ident"
                          << L{} << "A|Müller;A|Müller";
    QTest::newRow("left join") << "SELECT d.ident, g.name FROM t_day AS d LEFT JOIN t_guest g ON g.guest = d.guest_r "
                                  "WHERE d.guest_r = 'G2'"
                               << L{} << "B|";
    QTest::newRow("arithmetic") << "SELECT beds * 2 + 1 AS x, ROUND(beds / 3, 2) AS y FROM t_day WHERE ident = 'B'" << L{}
                                << "3.0|0.33";
    QTest::newRow("upper of stored text") << "SELECT UPPER(name) AS n FROM t_guest WHERE UPPER(name) = ?" << L{"MÜLLER"}
                                          << "MÜLLER";
    QTest::newRow("upper keeps one character for one") << "SELECT UPPER(?) AS n FROM t_guest" << L{QString::fromUtf8("straße µ")}
                                                        << QString::fromUtf8("STRAßE µ");
    QTest::newRow("value stays data") << "SELECT ident FROM t_day WHERE ident = ?" << L{"A' OR '1'='1"} << "";
    QTest::newRow("having and limit") << "SELECT guest_r, SUM(beds) AS b FROM t_day GROUP BY guest_r HAVING SUM(beds) > 1 "
                                         "ORDER BY b DESC LIMIT 1"
                                      << L{} << "G1|12.0";
}

void test_db::sql_queries()
{
    QFETCH(QString, sql);
    QFETCH(QList<QVariant>, params);
    QFETCH(QString, rows);
    fixture fx;
    auto s = fx.open();
    query_rows(*s);
    std::vector<value> p;
    for (const QVariant& v : params) {
        if (v.typeId() == QMetaType::QDate)
            p.emplace_back(date::from_qdate(v.toDate()));
        else if (v.toString().contains(u'.') && v.toString()[0].isDigit())
            p.emplace_back(*decimal::parse(v.toString()));
        else
            p.emplace_back(v.toString());
    }
    cursor& q = s->query("q", sql, p);
    QVERIFY(q.is_read_only());
    QStringList got;
    for (q.go_top(); !q.eof(); q.skip()) {
        QStringList f;
        for (int i = 0; i < q.field_count(); ++i) {
            value v = q.get(i);
            f << (v.is_null() ? QString() : v.is_date() ? xbase::dtos(v.as_date()) : xbase::rtrim(xbase::to_text(v)).trimmed());
        }
        got << f.join(u'|');
    }
    QCOMPARE(got.join(u';'), rows);
    QVERIFY_THROWS_EXCEPTION(error, q.replace(0, q.get(0)));
    // The same rows without a result cursor.
    QStringList streamed;
    s->read_rows(sql, p, [&](const std::vector<value>& row) {
        QStringList f;
        for (const value& v : row)
            f << (v.is_null() ? QString() : v.is_date() ? xbase::dtos(v.as_date()) : xbase::rtrim(xbase::to_text(v)).trimmed());
        streamed << f.join(u'|');
        return true;
    });
    QCOMPARE(streamed.join(u';'), rows);
}

void test_db::kept_rows_by_text_not_by_its_address()
{
    // A caller's text is found again by where its characters lie; characters that change
    // there (raw data of the caller's), or values of another kind or scale, are another read.
    fixture here;
    auto s = here.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("B1"));
    c.save();
    std::u16string text = u"SELECT COUNT(*) AS n FROM t_code WHERE code >= ?";
    const QString sql = QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
    auto count = [&](const value& v) {
        const auto& rows = s->kept_rows(sql, {v});
        return rows.size() == 1 ? rows[0][0].number().to_int() : -1LL;
    };
    QCOMPARE(count(value(QStringLiteral("A"))), 1LL);
    QCOMPARE(count(value(QStringLiteral("A"))), 1LL);
    text[text.find(u">=")] = u'<';
    QCOMPARE(count(value(QStringLiteral("A"))), 0LL);
    QCOMPARE(count(value(QStringLiteral("C"))), 1LL);
    const QString numbers = QStringLiteral("SELECT COUNT(*) AS n FROM t_code WHERE ? > 1");
    const struct {
        value v;
        long long n;
    } cases[] = {{value(xbase::decimal(2)), 1}, {value(xbase::decimal(1)), 0},
                 {value(xbase::decimal::from_raw(150, 2)), 1}, {value(xbase::decimal::from_raw(100, 2)), 0},
                 {value(2LL), 1}, {value(1LL), 0}};
    for (int round = 0; round < 2; ++round)
        for (const auto& k : cases) {
            const auto& rows = s->kept_rows(numbers, {k.v});
            QCOMPARE(rows.size() == 1 ? rows[0][0].number().to_int() : -1LL, k.n);
        }
}

void test_db::kept_rows_follow_changes()
{
    fixture here, there;
    auto s = here.open();
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM t_code WHERE code >= ?");
    auto count = [&](const char* from = "A") {
        const auto& rows = s->kept_rows(sql, {value(QString::fromLatin1(from))});
        return rows.size() == 1 ? rows[0][0].number().to_int() : -1LL;
    };
    auto add = [](session& x, const char* code) {
        cursor& c = x.at("t_code");
        c.append();
        c.replace("code", QString::fromLatin1(code));
        c.save();
    };
    s->open("t_code");
    QCOMPARE(count(), 0LL);
    // the number of the read that gave the rows stands while they are kept; on the server
    // anyone's commit (another test's too) moves the stamp and the rows are read again
    const bool steady = !test_store::on_server();
    const unsigned long long first = kept_rows_read(*s);
    QCOMPARE(count(), 0LL);
    if (steady)
        QCOMPARE(kept_rows_read(*s), first);
    add(*s, "B1");                       // a write of this session
    QCOMPARE(count(), 1LL);
    const unsigned long long second = kept_rows_read(*s);
    QVERIFY(second != first);
    QCOMPARE(count("C"), 0LL);           // other values, other rows
    QVERIFY(kept_rows_read(*s) != second);
    QCOMPARE(count(), 1LL);
    if (steady)
        QCOMPARE(kept_rows_read(*s), second);
    {
        auto other = here.open();        // a commit of another connection
        other->open("t_code");
        add(*other, "B2");
    }
    QCOMPARE(count(), 2LL);
    QCOMPARE(count("C"), 0LL);
    // Inside a transaction the rows are read afresh; a rollback is seen after it.
    s->begin();
    add(*s, "B3");
    QCOMPARE(count(), 3LL);
    const unsigned long long inside = kept_rows_read(*s);
    QCOMPARE(count(), 3LL);
    QVERIFY(kept_rows_read(*s) != inside);  // read afresh at every call
    s->rollback();
    QCOMPARE(count(), 2LL);
    if (test_store::on_server()) {
        s = there.open();                // a server session stays on its database
        s->open("t_code");
    } else
        s->swap_db(there.dir.path());    // other files
    QCOMPARE(count(), 0LL);
    // A name that comes to mean other rows without any change of data: a work cursor opened
    // under the table's name.
    add(*s, "B4");
    s->close("t_code");
    QCOMPARE(count(), 1LL);
    s->create_work("t_code", "t_code");
    QCOMPARE(count(), 0LL);
}

// The rows of a statement over tables of two files follow a commit of another connection
// to either file, and a read of a third file between the calls changes nothing.
void test_db::kept_rows_follow_every_file_they_read()
{
    fixture here;
    auto s = here.open();
    auto other = here.open();
    s->open("t_code");
    s->open("t_guest");
    s->open("t_day");
    other->open("t_code");
    other->open("t_guest");
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM t_code c JOIN t_guest g ON g.guest = c.code");
    auto pairs = [&] {
        const auto& rows = s->kept_rows(sql, {});
        return rows.size() == 1 ? rows[0][0].number().to_int() : -1LL;
    };
    auto code = [&](const char* c) {
        cursor& t = other->at("t_code");
        t.append();
        t.replace("code", QString::fromLatin1(c));
        t.save();
    };
    auto guest = [&](const char* org, const char* g) {
        cursor& t = other->at("t_guest");
        t.append();
        t.replace("org", QString::fromLatin1(org));
        t.replace("guest", QString::fromLatin1(g));
        t.save();
    };
    QCOMPARE(pairs(), 0LL);
    guest("001", "G1");
    QCOMPARE(pairs(), 0LL);
    code("G1");                          // the first file of the join
    QCOMPARE(pairs(), 1LL);
    s->read_rows(QStringLiteral("SELECT COUNT(*) FROM t_day"), {}, [](const std::vector<value>&) { return true; });
    QCOMPARE(pairs(), 1LL);
    guest("002", "G1");                  // the second
    QCOMPARE(pairs(), 2LL);
    code("G2");
    guest("001", "G2");
    QCOMPARE(pairs(), 3LL);
}

// The row handed to the callback reuses its text buffers from row to row: copies the
// callback keeps stay as they were read, texts outside ASCII included.
// A row's cells taken by position give what read_rows gives for the same column: texts of
// plain ASCII and of the code page, blanks around them, numbers, logicals, times, nulls of
// an outer join.
void test_db::read_cells_as_read_rows()
{
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_code");
    const QStringList descripts{QStringLiteral("  padded  "), QString::fromUtf8(" Größe über "), QStringLiteral("B"), QString(),
                                QString::fromUtf8("€"), QStringLiteral("\tA tab"), QStringLiteral("tab, return\t\r"),
                                QStringLiteral("          "), QStringLiteral("a         b"), QStringLiteral("seventeen letters")};
    for (int i = 0; i < descripts.size(); ++i) {
        c.append();
        c.replace("code", i == 2 ? QStringLiteral("B") : QStringLiteral("C%1").arg(i));
        c.replace("descript", descripts[i]);
        c.replace("price", value(*xbase::decimal::parse(QStringLiteral("%1.25").arg(i * 7 - 10))));
        c.replace("valid", value(i % 2 == 0));
        if (i != 3)
            c.replace("since", value(xbase::datetime::from_parts(xbase::date::from_ymd(2030, 1, 1 + i), 9 + i)));
    }
    c.save();
    const QString sql = QStringLiteral("SELECT a.code, a.descript, a.price, a.valid, a.since, b.code FROM t_code a "
                                       "LEFT JOIN t_code b ON b.code = a.code AND b.valid = ? ORDER BY a.code");
    std::vector<std::vector<value>> rows;
    s->read_rows(sql, {value(true)}, [&](const std::vector<value>& r) {
        rows.push_back(r);
        return true;
    });
    QCOMPARE(rows.size(), size_t(descripts.size()));
    size_t n = 0;
    QStringList wrong;   // what differs, by row and column
    s->read_cells(sql, {value(true)}, [&](const session::cells& r) {
        const std::vector<value>& w = rows[n++];
        const auto check = [&](bool same, int i, const char* what) {
            if (!same)
                wrong << QStringLiteral("row %1 column %2: %3").arg(n).arg(i).arg(QLatin1String(what));
        };
        for (int i = 0; i < 6; ++i) {
            check(r.value(i) == w[size_t(i)], i, "value");
            check(r.null(i) == w[size_t(i)].is_null(), i, "null");
        }
        for (int i : {0, 1, 5}) {
            const QString text = w[size_t(i)].is_null() ? QString() : w[size_t(i)].text();
            check(r.text(i) == text, i, "text");
            check(r.text(i, true) == text.trimmed(), i, "trimmed");
            check(r.text_is(i, text) && !r.text_is(i, text + u'x'), i, "text_is");
        }
        check(r.number(2) == w[2].number(), 2, "number");
        check(r.logical(3) == w[3].logical(), 3, "logical");
        check(r.datetime(4) == (w[4].is_datetime() ? w[4].as_datetime() : xbase::datetime()), 4, "datetime");
        check(r.date(4) == (w[4].is_datetime() ? w[4].as_datetime().to_date() : xbase::date()), 4, "date");
        check(r.number(5) == xbase::decimal(0) || !r.null(5), 5, "a null is no number");
        return n + 1 < rows.size();   // false stops the read
    });
    QCOMPARE(wrong, QStringList());
    QCOMPARE(n, rows.size() - 1);
    QVERIFY(!rows[0][5].is_null());
    QVERIFY(rows[2][5].is_null());
}

void test_db::read_rows_cells_kept_whole()
{
    fixture fx;
    auto s = fx.open();
    const QStringList descripts{QStringLiteral("short"), QString::fromUtf8("Größe über"), QStringLiteral("a longer text"),
                                QString(), QString::fromUtf8("€ and œ"), QStringLiteral("last")};
    cursor& c = s->open("t_code");
    for (int i = 0; i < descripts.size(); ++i) {
        c.append();
        c.replace("code", QStringLiteral("C%1").arg(i));
        c.replace("descript", descripts[i]);
    }
    c.save();
    QStringList kept, seen;
    std::vector<value> whole;
    s->read_rows(QStringLiteral("SELECT code, descript FROM t_code ORDER BY code"), {}, [&](const std::vector<value>& r) {
        seen << xbase::rtrim(r[1].text());
        if (kept.size() % 2 == 0)
            whole = r;  // every other row kept as a whole, the next row must not show through
        kept << r[0].text() + u'|' + xbase::rtrim(r[1].text());
        return true;
    });
    QCOMPARE(seen, descripts);
    QStringList expected;
    for (int i = 0; i < descripts.size(); ++i)
        expected << QStringLiteral("C%1").arg(i).leftJustified(10) + u'|' + descripts[i];
    QCOMPARE(kept, expected);
    QCOMPARE(whole.size(), size_t(2));
    QCOMPARE(xbase::rtrim(whole[1].text()), descripts[4]);

    // Texts kept as they were handed out, over more rows than one block of texts holds,
    // with a text that stays the same over a few rows and one that differs on each.
    for (int i = int(descripts.size()); i < 700; ++i) {
        c.append();
        c.replace("code", QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0')));
        c.replace("descript", i % 5 == 0 ? QString::fromUtf8("Zürich %1").arg(i / 3) : QStringLiteral("d%1").arg(i / 3));
    }
    c.save();
    std::vector<QString> codes, texts;
    s->read_rows(QStringLiteral("SELECT code, descript FROM t_code ORDER BY code"), {}, [&](const std::vector<value>& r) {
        codes.push_back(r[0].text());
        texts.push_back(r[1].text());
        return true;
    });
    QCOMPARE(codes.size(), size_t(700));
    for (int i = int(descripts.size()); i < 700; ++i) {
        const size_t k = size_t(i);
        QCOMPARE(xbase::rtrim(codes[k]), QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0')));
        QCOMPARE(xbase::rtrim(texts[k]),
                 i % 5 == 0 ? QString::fromUtf8("Zürich %1").arg(i / 3) : QStringLiteral("d%1").arg(i / 3));
    }
}

void test_db::read_rows_statement_reused()
{
    fixture here, there;
    {
        auto s = there.open();
        cursor& c = s->open("t_code");
        for (const char* code : {"T1", "T2"}) {
            c.append();
            c.replace("code", QString::fromLatin1(code));
        }
        c.save();
    }
    auto s = here.open();
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM t_code");
    auto count = [&] {
        long long n = -1;
        if (s->read_rows(sql, {}, [&](const std::vector<value>& r) { n = r[0].number().to_int(); return true; }) != 1)
            return -2LL;
        return n;
    };
    QCOMPARE(count(), 0LL);
    // A temporary table made and dropped between two runs changes the schema.
    s->query("q", QStringLiteral("SELECT code FROM t_code"));
    s->close("q");
    QCOMPARE(count(), 0LL);
    // After a switch of databases the same text reads the other files. (A session on
    // the server stays on its server database: there a session of the other one.)
    if (test_store::on_server())
        s = there.open();
    else
        s->swap_db(there.dir.path());
    QCOMPARE(count(), 2LL);
    // A read stopped early holds no lock: another session commits at once.
    long long seen = 0;
    s->read_rows(QStringLiteral("SELECT code FROM t_code"), {}, [&](const std::vector<value>&) { ++seen; return false; });
    QCOMPARE(seen, 1LL);
    {
        session_options o;
        auto other = std::make_unique<session>(std::make_shared<installation>(there.dir.path(), test_schema()), o);
        cursor& c = other->open("t_code");
        c.append();
        c.replace("code", QStringLiteral("T3"));
        c.save();
    }
    QCOMPARE(count(), 3LL);
    QVERIFY_THROWS_EXCEPTION(error, s->read_rows(QStringLiteral("DELETE FROM t_code"), {}, [](const std::vector<value>&) { return true; }));
}

// read_rows translates a text once for every shape of its values: the values that come
// later, of the same shape or not, read what a session that never saw the text reads.
void test_db::read_rows_translation_serves_other_values()
{
    fixture fx;
    auto s = fx.open();
    query_rows(*s);
    auto rows = [](session& x, const QString& sql, const std::vector<value>& p) {
        QStringList out;
        x.read_rows(sql, p, [&](const std::vector<value>& row) {
            QStringList f;
            for (const value& v : row)
                f << (v.is_null() ? QString() : xbase::rtrim(xbase::to_text(v)).trimmed());
            out << f.join(u'|');
            return true;
        });
        return out.join(u';');
    };
    auto num = [](const char* n) { return value(*decimal::parse(QString::fromLatin1(n))); };
    auto text = [](const char* t) { return value(QString::fromLatin1(t)); };
    const QString by_ident = QStringLiteral("SELECT ident, beds FROM t_day WHERE ident = ? ORDER BY regdate");
    const QString by_beds = QStringLiteral("SELECT ident FROM t_day WHERE beds > ? ORDER BY ident, regdate");
    const QString exact_beds = QStringLiteral("SELECT ident FROM t_day WHERE beds = ? ORDER BY ident");
    const QString cut = QStringLiteral("SELECT SUBSTR(guest_r, 1, ?) AS g, ROUND(beds / 3, ?) AS b FROM t_day WHERE ident = 'A' ORDER BY regdate");
    const QString both = QStringLiteral("SELECT ident FROM t_day WHERE guest_r = ? AND regdate = ? ORDER BY ident");
    const std::vector<std::pair<QString, std::vector<value>>> steps{
        {by_ident, {text("A")}},           {by_ident, {text("B")}},          {by_ident, {text("C         ")}},
        {by_ident, {text("A  ")}},         {by_ident, {text("A         x")}}, {by_beds, {num("2.25")}},
        {by_beds, {num("0.75")}},          {by_beds, {num("2")}},            {by_beds, {num("0.5")}},
        {exact_beds, {num("2.50")}},       {exact_beds, {num("1.00")}},      {exact_beds, {num("2.55")}},
        {exact_beds, {num("0.50")}},       {cut, {num("1"), num("2")}},      {cut, {num("2"), num("1")}},
        {cut, {num("1"), num("2")}},       {both, {text("G1"), value(ymd(2024, 5, 1))}},
        {both, {text("G2"), value(ymd(2024, 5, 1))}}, {both, {text("G1"), value(ymd(2024, 5, 2))}},
        {both, {text("G1"), value(ymd(2024, 5, 1))}},
    };
    for (const auto& [sql, p] : steps) {
        auto fresh = fx.open();
        QCOMPARE(rows(*s, sql, p), rows(*fresh, sql, p));
    }
    QCOMPARE(rows(*s, by_ident, {text("B")}), QStringLiteral("B|1.0"));
    QCOMPARE(rows(*s, by_ident, {text("A")}), QStringLiteral("A|2.5;A|0.5"));
    // a name that comes to mean other rows: a work cursor under the table's name
    s->close("rows");
    s->create_work("t_day", "t_day");
    QCOMPARE(rows(*s, by_ident, {text("A")}), QString());
}

void test_db::sql_errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("params");
    QTest::addColumn<QString>("cause");
    QTest::newRow("unknown table") << "SELECT a FROM nothere" << 0 << "no table or cursor nothere";
    QTest::newRow("unknown field") << "SELECT nofield FROM t_day" << 0 << "no field nofield";
    QTest::newRow("ambiguous") << "SELECT org FROM t_day, t_guest" << 0 << "field org is in more than one table";
    QTest::newRow("too few values") << "SELECT ident FROM t_day WHERE ident = ?" << 0 << "more parameters than values";
    QTest::newRow("too many values") << "SELECT ident FROM t_day" << 1 << "the statement has 0 parameters";
    QTest::newRow("type mismatch") << "SELECT ident FROM t_day WHERE regdate = 'x'" << 0 << "values of different types";
    QTest::newRow("second statement") << "SELECT ident FROM t_day; DROP TABLE t_day" << 0 << "unexpected character ';'";
    QTest::newRow("outside the subset") << "PRAGMA writable_schema" << 0 << "expected SELECT";
}

void test_db::sql_errors()
{
    QFETCH(QString, sql);
    QFETCH(int, params);
    QFETCH(QString, cause);
    fixture fx;
    auto s = fx.open();
    std::vector<value> p(size_t(params), value(QStringLiteral("x")));
    try {
        s->query("q", sql, p);
        QFAIL("accepted");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::sql);
        QVERIFY2(e.cause().contains(cause), qPrintable(e.cause()));
    }
}

void test_db::sql_statements()
{
    fixture fx;
    auto triggers = std::make_shared<trigger_set>();
    int updates = 0;
    triggers->add("t_day", trigger_kind::update, [&updates](const trigger_event& ev) {
        ++updates;
        return ev.new_row->get("beds").number() < decimal(100);
    });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    query_rows(*s);
    cursor& edit = s->open("t_day", "edit");
    edit.set_order("lkey");
    QVERIFY(edit.seek(QStringLiteral("001001A")));
    edit.replace("quota", QStringLiteral("0"));
    QCOMPARE(s->execute("UPDATE t_day SET beds = beds + ? WHERE org = ? AND guest_r = ?",
                        {value(*decimal::parse(std::string_view("0.25"))), value(QStringLiteral("001")), value(QStringLiteral("G1"))}),
             3LL);
    QCOMPARE(updates, 3);
    cursor& q = s->query("q", "SELECT SUM(beds) AS b FROM t_day WHERE guest_r = 'G1'");
    QCOMPARE(q.get("b").number().to_qstring(), QStringLiteral("12.9"));  // 2.8 + 0.8 + 9.3, rounded on write
    // The edit made before the statement now conflicts.
    QVERIFY_THROWS_EXCEPTION(error, edit.save());
    edit.revert_all();
    // A trigger refusing a row rolls the whole statement back.
    QVERIFY_THROWS_EXCEPTION(error, s->execute("UPDATE t_day SET beds = 500"));
    QCOMPARE(s->query("q", "SELECT SUM(beds) AS b FROM t_day WHERE guest_r = 'G1'").get("b").number().to_qstring(),
             QStringLiteral("12.9"));
    QCOMPARE(s->execute("DELETE FROM t_day WHERE firm = ?", {value(QStringLiteral("002"))}), 1LL);
    QCOMPARE(s->query("q", "SELECT COUNT(*) AS n FROM t_day").get("n").number().to_int(), 3LL);
    QCOMPARE(s->execute("INSERT INTO t_guest (org, firm, guest, name) VALUES ('001', '001', ?, ?)",
                        {value(QStringLiteral("G7")), value(QStringLiteral("Neu"))}),
             1LL);
    try {
        s->execute("INSERT INTO t_guest (org, firm, guest) VALUES ('001', '001', 'G7')");
        QFAIL("duplicate inserted");
    } catch (const error& e) {
        QCOMPARE(e.code(), errc::unique);
    }
    cursor& g = s->query("g", "SELECT pkey, name FROM t_guest WHERE guest = 'G7'");
    QCOMPARE(g.get("pkey").number().to_int(), 2LL);
    QCOMPARE(g.get("name").text(), QStringLiteral("Neu                 "));
    QVERIFY_THROWS_EXCEPTION(error, s->execute("SELECT * FROM t_day"));
}

// The rows an UPDATE or DELETE touches are read first for the table's triggers, by its
// condition alone: literals of SET and of the condition bound beside the given parameters.
void test_db::sql_statements_with_literals_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<long long>("rows");
    QTest::addColumn<QString>("check");
    QTest::addColumn<long long>("after");
    QTest::newRow("literal set, parameter condition")
        << "UPDATE t_day SET quota = '2' WHERE ident = ?" << QStringList{"A"} << 2LL
        << "SELECT COUNT(*) AS n FROM t_day WHERE quota = '2' AND ident = 'A'" << 2LL;
    QTest::newRow("parameter and literal set, both in the condition")
        << "UPDATE t_day SET quota = '3', beds = ? WHERE ident = ? AND firm = '002'" << QStringList{"5.5", "C"} << 1LL
        << "SELECT COUNT(*) AS n FROM t_day WHERE quota = '3' AND beds = 5.5" << 1LL;
    QTest::newRow("literal set, no condition")
        << "UPDATE t_day SET beds = 7" << QStringList{} << 4LL << "SELECT COUNT(*) AS n FROM t_day WHERE beds = 7" << 4LL;
    QTest::newRow("delete, parameter before a literal")
        << "DELETE FROM t_day WHERE guest_r = ? AND quota = '0'" << QStringList{"G2"} << 1LL
        << "SELECT COUNT(*) AS n FROM t_day WHERE guest_r = 'G2'" << 0LL;
}

void test_db::sql_statements_with_literals()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    QFETCH(long long, rows);
    QFETCH(QString, check);
    QFETCH(long long, after);
    fixture fx;
    auto triggers = std::make_shared<trigger_set>();
    long long seen = 0;
    for (trigger_kind k : {trigger_kind::update, trigger_kind::remove})
        triggers->add("t_day", k, [&seen](const trigger_event&) {
            ++seen;
            return true;
        });
    session_options o;
    o.triggers = triggers;
    auto s = fx.open(o);
    query_rows(*s);
    seen = 0;
    std::vector<value> p;
    for (const QString& v : params)
        p.emplace_back(v[0].isDigit() ? value(*decimal::parse(v)) : value(v));
    QCOMPARE(s->execute(sql, p), rows);
    QCOMPARE(seen, rows);
    QCOMPARE(s->query("q", check).get("n").number().to_int(), after);
}

// --- helper roles run in a child process -------------------------------------------------

static int own_role(const QString& name, const QStringList& args, const std::shared_ptr<installation>& inst, QTextStream& out)
{
    if (name == u"add-guest") {
        session s(inst);
        cursor& g = s.open("t_guest");
        g.append();
        g.replace("org", QStringLiteral("001"));
        g.replace("firm", QStringLiteral("001"));
        g.replace("guest", args.value(0));
        try {
            g.save();
            out << "saved\n";
        } catch (const error& e) {
            out << (e.code() == errc::unique ? "unique " : "error ") << e.table() << ' ' << e.key().section(u' ', 0, 0) << '\n';
        }
        out.flush();
        return 0;
    }
    return db_test::not_mine;
}

// The connection's statements by their text: a text asked again from where it is kept is
// the same statement; the same place holding another text, a copy of the text elsewhere, and
// a text whose statement was dropped meanwhile find their own.
void test_db::statements_found_by_their_text()
{
    statement_cache<int> cache;
    int made = 0;
    const auto make = [&] { return std::make_unique<int>(++made); };
    std::string kept = "SELECT a FROM t WHERE b = ?";
    int* first = cache.get(kept, make);
    QCOMPARE(cache.get(kept, make), first);
    QCOMPARE(cache.get(std::string(kept), make), first);   // another place, the same text
    kept[7] = 'c';                                          // the same place, another text
    int* other = cache.get(kept, make);
    QVERIFY(other != first);
    QCOMPARE(*other, 2);
    kept[7] = 'a';
    QCOMPARE(cache.get(kept, make), first);
    cache.forget(kept);                                      // dropped: made again
    int* again = cache.get(kept, make);
    QCOMPARE(*again, 3);
    QCOMPARE(cache.get(kept, make), again);
    cache.clear();
    QCOMPARE(*cache.get(kept, make), 4);
    QCOMPARE(made, 4);
}


int main(int argc, char** argv)
{
    return db_test::test_main<test_db>(argc, argv, own_role);
}

#include "test_db.moc"
