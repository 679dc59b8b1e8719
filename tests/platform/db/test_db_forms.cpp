// Tests of what the forms build on: change events, reads without moving, cursors refilled
// in place, refresh and the data stamp, the pending rows' images, guards, errors a form
// acts on, and waits that call the hook.
#include <sqlite3.h>

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <functional>
#include <thread>
#include <tuple>

#include "db_fixture.h"
#include "platform/db/cursor_estimate.h"
#include "platform/db/cursor_page.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/key_range.h"
#include "platform/db/key_rows.h"

using namespace db_test;

namespace {

// Records a cursor's events as short texts ("moved 2", "field 1 @1", "saved -1>6").
struct recorder {
    QStringList seen;
    int id = 0;
    cursor* c = nullptr;
    explicit recorder(cursor& cur) : c(&cur)
    {
        id = cur.listen([this](const cursor_event& e) {
            static const char* names[] = {"moved", "field", "state", "saved", "reverted", "reread", "order", "closed"};
            QString t = QString::fromLatin1(names[int(e.kind)]);
            if (e.kind == event_kind::field_replaced)
                t += QStringLiteral(" %1 @%2").arg(e.field).arg(e.recno);
            else if (e.kind == event_kind::saved) {
                for (auto [from, to] : e.renumbered)
                    t += QStringLiteral(" %1>%2").arg(from).arg(to);
            } else
                t += QStringLiteral(" %1").arg(e.recno);
            seen << t;
        });
    }
    ~recorder()
    {
        if (c)
            c->unlisten(id);
    }
    QStringList take() { return std::exchange(seen, {}); }
};

void add_codes(session& s, const QStringList& codes)
{
    cursor& c = s.open("t_code", "loader");
    for (const QString& code : codes) {
        c.append();
        c.replace("code", code);
        c.replace("descript", QStringLiteral("row ") + code);
    }
    c.save();
    s.close("loader");
}

void add_guest(cursor& c, const QString& firm, const QString& guest, const QString& name, int visits)
{
    c.append();
    c.replace("org", QStringLiteral("001"));
    c.replace("firm", firm);
    c.replace("guest", guest);
    c.replace("name", name);
    c.replace("visits", value(decimal(visits)));
}

// Thirty guests of one house, each with a note, their names in the reverse order of their
// numbers; saved, the cursor in name order.
cursor& thirty_noted_guests(session& s)
{
    cursor& g = s.open("t_guest");
    for (int i = 0; i < 30; ++i) {
        add_guest(g, QStringLiteral("001"), QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Name %1").arg(29 - i, 2, 10, QChar(u'0')), i);
        g.replace("note", value::memo(QStringLiteral("note %1").arg(i)));
    }
    g.save();
    g.set_order(QStringLiteral("name"));
    return g;
}

// Sixty guests over three houses of one organisation, their numbers out of insertion
// order, seven names and five visit counts spread over them; saved.
cursor& sixty_guests(session& s)
{
    cursor& g = s.open("t_guest");
    for (int i = 0; i < 60; ++i)
        add_guest(g, QStringLiteral("00%1").arg(1 + i % 3), QStringLiteral("G%1").arg((i * 17) % 60, 3, 10, QChar(u'0')),
                  QStringLiteral("N%1").arg(i % 7), i % 5);
    g.save();
    return g;
}

void add_since(cursor& c, const QString& code, const xbase::datetime& since)
{
    c.append();
    c.replace("code", code);
    c.replace("since", value(since));
}

QStringList codes_of(const std::vector<row_view>& rows)
{
    QStringList out;
    for (const row_view& r : rows)
        out << xbase::rtrim(r.values[0].text());
    return out;
}

}  // namespace

class test_db_forms : public QObject {
    Q_OBJECT
private slots:
    void events_follow_operations();
    void page_reads_merge_pending_rows();
    void page_of_some_fields_reads_those_only();
    void page_read_into_spare_rows_is_a_fresh_page();
    void page_beside_the_cursors_row_is_the_walks();
    void visible_count_leaves_out_deleted_rows();
    void rank_is_the_row_a_walk_meets();
    void estimated_place_is_near_the_rank();
    void kept_counts_never_outlive_a_commit();
    void sampled_share_outlives_another_desks_commit();
    void rank_counts_in_the_index();
    void scope_keeps_every_read_to_its_range();
    void scope_set_again_reads_its_own_rows();
    void scope_sees_another_desks_rows();
    void condition_keeps_every_read_to_its_rows();
    void prefix_condition_keeps_every_read_to_its_rows();
    void query_refilled_in_place();
    void refresh_and_data_stamp();
    void data_stamp_of_the_files_of_cursors();
    void pending_images_hold_stored_and_current();
    void transaction_guard_left_by_exception();
    void order_guard_puts_order_and_record_back();
    void close_guard_closes_what_is_open();
    void errors_name_field_and_tag();
    void waits_call_the_hook_and_cancel();
    void other_alias_sees_a_saved_change();
    void unlock_under_one_alias_keeps_the_other();
    void save_checks_the_version_read();
    void change_undone_by_value_reads_afresh();
    void appended_and_deleted_row_saved_while_current();
    void no_increment_lost_between_processes();
};

void test_db_forms::events_follow_operations()
{
    struct step {
        const char* name;
        std::function<void(cursor&)> act;
        QStringList expected;
    };
    const QStringList none;
    const std::vector<step> steps = {
        {"skip", [](cursor& c) { c.skip(); }, {"moved 2"}},
        {"seek", [](cursor& c) { c.seek(QStringLiteral("C")); }, {"moved 3"}},
        {"seek past the end", [](cursor& c) { c.seek(QStringLiteral("Z")); }, {"moved 0"}},
        {"replace a stored row", [](cursor& c) { c.replace("descript", QStringLiteral("x")); }, {"field 1 @1", "state 1"}},
        {"replace twice",
         [](cursor& c) {
             c.replace("descript", QStringLiteral("x"));
             c.replace("price", value(decimal(2)));
         },
         {"field 1 @1", "state 1", "field 2 @1"}},
        {"append and save",
         [](cursor& c) {
             c.append();
             c.replace("code", QStringLiteral("F"));
             c.save();
         },
         {"moved -1", "state -1", "field 0 @-1", "saved -1>6"}},
        {"delete and recall",
         [](cursor& c) {
             c.mark_deleted();
             c.recall();
         },
         {"state 1", "state 1"}},
        {"revert a row",
         [](cursor& c) {
             c.replace("descript", QStringLiteral("x"));
             c.revert_row();
         },
         {"field 1 @1", "state 1", "reverted 1"}},
        {"revert all", [](cursor& c) { c.revert_all(); }, {"reverted 0"}},
        {"change of order", [](cursor& c) { c.set_order(QStringLiteral("since")); }, {"order 1"}},
        {"the same scope set again is silent; a refresh reads anew",
         [](cursor& c) {
             c.set_scope(QStringLiteral("A"), QStringLiteral("D"));
             c.set_scope(QStringLiteral("A"), QStringLiteral("D"));
             c.set_scope(QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("lkey"));
             c.refresh();
         },
         {"order 1", "reread 1"}},
        {"another end, another tag's scope, a scope dropped",
         [](cursor& c) {
             c.set_scope(QStringLiteral("A"), QStringLiteral("D"));
             c.set_scope(QStringLiteral("A"), QStringLiteral("E"));
             c.set_scope(QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("since"));
             c.set_scope(QString(), QString());
         },
         {"order 1", "order 1", "order 1", "order 1"}},
        {"no scope dropped where there is none", [](cursor& c) { c.set_scope(QString(), QString()); }, none},
        {"refresh", [](cursor& c) { c.refresh(); }, {"reread 1"}},
        {"count walks silently", [](cursor& c) { QCOMPARE(c.count(), 5ll); }, none},
        {"reads without moving are silent",
         [](cursor& c) {
             c.read_page({}, 3);
             c.visible_count();
             c.mark_of(4);
         },
         none},
    };
    for (const step& st : steps) {
        fixture fx;
        auto s = fx.open();
        add_codes(*s, {"A", "B", "C", "D", "E"});
        cursor& c = s->open("t_code");
        c.set_order(QStringLiteral("lkey"));
        c.go_top();
        recorder rec(c);
        st.act(c);
        QVERIFY2(rec.seen == st.expected, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(st.name), rec.seen.join(u'|'))));
    }
    // Closing tells the listeners; a row-buffered move saves, then moves.
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A", "B"});
    cursor& c = s->open("t_code", {}, buffering::row);
    c.set_order(QStringLiteral("lkey"));
    c.go_top();
    recorder rec(c);
    c.replace("descript", QStringLiteral("y"));
    c.skip();
    QCOMPARE(rec.take(), (QStringList{"field 1 @1", "state 1", "saved", "moved 2"}));
    s->close("t_code");
    QCOMPARE(rec.take(), QStringList{"closed 0"});
    rec.c = nullptr;
}

void test_db_forms::page_reads_merge_pending_rows()
{
    fixture fx;
    auto s = fx.open();
    QStringList stored;
    for (int i = 2; i <= 40; i += 2)
        stored << QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
    add_codes(*s, stored);
    cursor& c = s->open("t_code");
    c.set_order(QStringLiteral("lkey"));
    // Pending rows at both edges and inside: appended before the first and after the
    // last, a key changed so that the row moves, a row deleted at a page edge.
    QStringList expected = stored;
    auto change_key = [&](const QString& from, const QString& to) {
        QVERIFY(c.seek(from));
        c.replace("code", to);
        expected.removeOne(from);
        expected << to;
    };
    c.append();
    c.replace("code", QStringLiteral("C00"));
    expected << "C00";
    c.append();
    c.replace("code", QStringLiteral("C41"));
    expected << "C41";
    change_key("C10", "C05");
    change_key("C30", "C99");
    QVERIFY(c.seek(QStringLiteral("C20")));
    c.mark_deleted();
    expected.removeOne("C20");
    expected.sort();
    QVERIFY(c.seek(QStringLiteral("C12")));
    const long long here = c.recno();
    QCOMPARE(c.visible_count(), qsizetype(expected.size()));

    // From the top and the bottom, and from every row, both ways, pages of 5.
    QCOMPARE(codes_of(c.read_page({}, 5)), expected.mid(0, 5));
    QCOMPARE(codes_of(c.read_page({}, 5, true)), expected.mid(expected.size() - 5));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The bookmark of the row i rows down, found by its key in a page from the top.
        const bookmark b = c.read_page({}, int(i) + 1).back().mark;
        QCOMPARE(codes_of(c.read_page(b, 5)), expected.mid(i, 5));
        QCOMPARE(codes_of(c.read_page(b, 5, false, false)), expected.mid(i + 1, 5));
        const qsizetype from = std::max<qsizetype>(0, i - 4);
        QCOMPARE(codes_of(c.read_page(b, 5, true)), expected.mid(from, i - from + 1));
        QCOMPARE(codes_of(c.read_page(b, 5, true, false)), expected.mid(std::max<qsizetype>(0, i - 5), i - std::max<qsizetype>(0, i - 5)));
    }
    // States come with the rows; the cursor neither moved nor saved.
    auto page = c.read_page({}, 4);
    QCOMPARE(codes_of(page), (QStringList{"C00", "C02", "C04", "C05"}));
    QCOMPARE(page[0].state, row_state::added);
    QCOMPARE(page[1].state, row_state::stored);
    QCOMPARE(page[3].state, row_state::changed);
    QCOMPARE(c.recno(), here);
    QCOMPARE(c.pending_rows().size(), size_t(5));
    // Deleted rows show when asked for, and count then.
    c.set_show_deleted(true);
    QCOMPARE(c.visible_count(), qsizetype(expected.size() + 1));
    const auto with_deleted = c.read_page(c.mark_of(c.read_page({}, 10).back().mark.recno), 3);
    QCOMPARE(codes_of(with_deleted), (QStringList{"C18", "C20", "C22"}));
    QCOMPARE(with_deleted[1].state, row_state::deleted);
    c.set_show_deleted(false);
    // A bookmark of another order finds its row by number.
    const bookmark in_lkey = c.read_page({}, 4).back().mark;
    c.set_order(QStringLiteral("since"));
    QCOMPARE(c.read_page(in_lkey, 1).front().mark.recno, in_lkey.recno);
    // Without an order, in record-number order.
    c.set_order({});
    QCOMPARE(c.visible_count(), qsizetype(expected.size()));
    QCOMPARE(codes_of(c.read_page({}, 2)), (QStringList{"C02", "C04"}));
    QCOMPARE(codes_of(c.read_page({}, 2, true)), (QStringList{"C00", "C41"}));
}

void test_db_forms::page_of_some_fields_reads_those_only()
{
    fixture fx;
    auto s = fx.open();
    cursor& g = thirty_noted_guests(*s);
    const int guest = g.field_index("guest"), name = g.field_index("name"), visits = g.field_index("visits"),
              note = g.field_index("note");
    const auto names = [&](const std::vector<row_view>& rows) {
        QStringList out;
        for (const row_view& r : rows)
            out << xbase::rtrim(r.values[size_t(name)].text());
        return out;
    };
    // A pending change moves its row; the page gives its whole buffer.
    QVERIFY(g.seek(QStringLiteral("NAME 05")));
    g.replace("name", QStringLiteral("Name 00a"));
    QVERIFY(g.go_top());
    const long long top = g.recno();
    const std::vector<row_view> page = read_page_of(g, {}, 4, false, true, {guest, name});
    QCOMPARE(names(page), (QStringList{"Name 00", "Name 00a", "Name 01", "Name 02"}));
    QCOMPARE(xbase::rtrim(page[0].values[size_t(guest)].text()), QStringLiteral("G029"));
    QVERIFY(page[0].values[size_t(visits)].is_null());
    QVERIFY(page[0].values[size_t(note)].is_null());
    QCOMPARE(page[1].state, row_state::changed);
    QCOMPARE(page[1].values[size_t(visits)].number().to_int(), 24ll);
    // The bookmarks alone, both ways, the same rows as whole pages.
    const std::vector<row_view> marks = read_page_of(g, page[2].mark, 5, true, false, {});
    QCOMPARE(marks.size(), size_t(2));
    QVERIFY(marks[0].values.empty());
    QCOMPARE(marks[1].mark.recno, page[1].mark.recno);
    const std::vector<row_view> whole = g.read_page(page[3].mark, 20);
    const std::vector<row_view> some = read_page_of(g, page[3].mark, 20, false, true, {name, note});
    QCOMPARE(names(some), names(whole));
    for (size_t i = 0; i < some.size(); ++i)
        QCOMPARE(some[i].values[size_t(note)], whole[i].values[size_t(note)]);
    // The cursor stands where it stood, and its own walk still reads every field.
    QCOMPARE(g.recno(), top);
    QCOMPARE(g.number("visits").to_int(), 29ll);
    QVERIFY(g.skip(2));
    QCOMPARE(g.text("note"), QStringLiteral("note 28"));
    // Another desk's change shows in the next page after a refresh.
    {
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        o.set_order(QStringLiteral("lkey"));
        QVERIFY(o.seek(QStringLiteral("001001G028")));
        o.replace("name", QStringLiteral("Name 00b"));
        o.save();
    }
    g.refresh();
    QCOMPARE(names(read_page_of(g, {}, 4, false, true, {name})), (QStringList{"Name 00", "Name 00a", "Name 00b", "Name 02"}));
}

void test_db_forms::page_read_into_spare_rows_is_a_fresh_page()
{
    // A grid's model hands the rows it let go of to the next page read, which fills their
    // storage again: whatever the rows held before (the same rows, others, other fields, every
    // field, a pending row's buffer, a field set beside the page's), the page is the one a read
    // without them gives, and a text of theirs that someone kept stays as it was.
    fixture fx;
    auto s = fx.open();
    cursor& g = thirty_noted_guests(*s);
    const int name = g.field_index("name"), visits = g.field_index("visits");
    const std::vector<int> shown{g.field_index("guest"), name};
    const bookmark top;
    struct spare_case {
        const char* name;
        std::function<std::vector<row_view>()> rows;
    };
    const auto tail = [&] { return read_page_of(g, {}, 8, true, true, shown); };
    const std::vector<spare_case> cases = {
        {"the same rows", [&] { return read_page_of(g, top, 8, false, true, shown); }},
        {"other rows", tail},
        {"other fields", [&] { return read_page_of(g, {}, 8, true, true, {name, g.field_index("note"), visits}); }},
        {"every field", [&] { return g.read_page({}, 8, true); }},
        {"a field set beside the page's",
         [&] {
             std::vector<row_view> rows = tail();
             rows[3].values[size_t(visits)] = value(decimal(7));
             rows[3].held.insert(std::upper_bound(rows[3].held.begin(), rows[3].held.end(), visits), visits);
             return rows;
         }},
        {"a pending row among them",
         [&] {
             g.seek(QStringLiteral("NAME 05"));
             g.replace("name", QStringLiteral("Name 00a"));
             std::vector<row_view> rows = read_page_of(g, top, 8, false, true, shown);
             g.revert_all();
             return rows;
         }},
    };
    const std::vector<row_view> fresh = read_page_of(g, top, 8, false, true, shown);
    for (const spare_case& c : cases) {
        std::vector<row_view> spare = c.rows();
        QVERIFY2(!spare.empty(), c.name);
        // a copy of the text of the row taken first, kept by someone (a cell being drawn)
        const xbase::value kept = spare.back().values[size_t(name)];
        const QString was = kept.is_text() ? QString(kept.text().constData(), kept.text().size()) : QString();
        const std::vector<row_view> page = read_page_of(g, top, 8, false, true, shown, &spare);
        QVERIFY2(spare.empty(), c.name);
        QCOMPARE(page.size(), fresh.size());
        for (size_t i = 0; i < page.size(); ++i) {
            QVERIFY2(page[i].mark.recno == fresh[i].mark.recno && page[i].state == fresh[i].state, c.name);
            QVERIFY2(page[i].values == fresh[i].values, qPrintable(QStringLiteral("%1: row %2").arg(QString::fromLatin1(c.name)).arg(i)));
        }
        if (kept.is_text())
            QVERIFY2(kept.text() == was, c.name);
    }
    // Read into again and again, the rows keep giving fresh pages: the texts written in place.
    std::vector<row_view> spare = tail();
    for (int round = 0; round < 3; ++round) {
        std::vector<row_view> page = read_page_of(g, round % 2 ? bookmark{} : top, 8, round % 2 == 1, true, shown, &spare);
        const std::vector<row_view> plain = read_page_of(g, round % 2 ? bookmark{} : top, 8, round % 2 == 1, true, shown);
        QCOMPARE(page.size(), plain.size());
        for (size_t i = 0; i < page.size(); ++i)
            QVERIFY(page[i].values == plain[i].values);
        spare = std::move(page);
    }
}

void test_db_forms::page_beside_the_cursors_row_is_the_walks()
{
    // A page read from the cursor's own row (the rows its window holds beside it, or read):
    // forward and backward, fewer and more rows than the window holds, at either end, after
    // a scope that leaves the row outside it, with a pending row among them, and another
    // desk's commit since the window was read: always the rows a walk of a cursor opened
    // now meets (the window's rows where the cursor's own walk would take them).
    fixture fx;
    auto s = fx.open();
    cursor& g = sixty_guests(*s);
    const int name = g.field_index("name"), visits = g.field_index("visits");
    // the record numbers a fresh cursor's walk meets from `recno`, `n` steps either way
    const auto walked = [&](const QString& low, const QString& high, long long recno, int n, bool backward) {
        auto other = fx.open();
        cursor& w = other->open("t_guest");
        w.set_order(QStringLiteral("lkey"));
        if (!low.isEmpty() || !high.isEmpty())
            w.set_scope(low, high);
        std::vector<long long> out;
        if (!w.go_record(recno))
            return out;
        for (int i = 0; i < n && w.skip(backward ? -1 : 1) && !w.eof() && !w.bof(); ++i)
            out.push_back(w.recno());
        if (backward)
            std::reverse(out.begin(), out.end());
        return out;
    };
    const auto numbers = [](const std::vector<row_view>& rows) {
        std::vector<long long> out;
        for (const row_view& r : rows)
            out.push_back(r.mark.recno);
        return out;
    };
    const auto check = [&](const char* what, const QString& low, const QString& high, int n, bool backward) {
        const std::vector<row_view> page = read_page_of(g, g.mark(), n, backward, false, {name, visits});
        QVERIFY2(numbers(page) == walked(low, high, g.recno(), n, backward), what);
        for (const row_view& r : page)
            QVERIFY2(!r.values[size_t(name)].is_null() && r.values[size_t(visits)].is_numeric(), what);
        QVERIFY2(numbers(g.read_page(g.mark(), n, backward, false)) == numbers(page), what);
    };
    g.set_order(QStringLiteral("lkey"));
    QVERIFY(g.go_bottom());
    check("after the last row", {}, {}, 64, false);
    check("before the last row, within its window", {}, {}, 3, true);
    check("before the last row, past its window", {}, {}, 40, true);
    QVERIFY(g.go_top());
    check("before the first row", {}, {}, 10, true);
    check("after the first row, within its window", {}, {}, 4, false);
    check("after the first row, past its window", {}, {}, 30, false);
    QVERIFY(g.skip(2));
    check("either side of a row inside the window", {}, {}, 1, true);
    check("either side of a row inside the window", {}, {}, 3, false);
    // The scope leaves the row outside it: the rows after it are the scope's.
    QVERIFY(g.seek(QStringLiteral("001001G057")));
    const long long outside = g.recno();
    g.set_scope(QStringLiteral("001002"), QStringLiteral("001002"));
    QCOMPARE(g.recno(), outside);
    QCOMPARE(g.text("guest").trimmed(), QStringLiteral("G057"));
    check("after a row outside the scope", QStringLiteral("001002"), QStringLiteral("001002"), 8, false);
    QVERIFY(g.go_bottom());
    check("after the scope's last row", QStringLiteral("001002"), QStringLiteral("001002"), 8, false);
    check("before the scope's last row", QStringLiteral("001002"), QStringLiteral("001002"), 5, true);
    g.clear_scopes();
    // A pending row after the current one is among the rows that follow it.
    QVERIFY(g.go_bottom());
    const long long last = g.recno();
    add_guest(g, QStringLiteral("009"), QStringLiteral("G001"), QStringLiteral("N9"), 1);
    QVERIFY(g.go_record(last));
    const std::vector<row_view> after = read_page_of(g, g.mark(), 5, false, false, {name});
    QCOMPARE(after.size(), size_t(1));
    QCOMPARE(after.front().state, row_state::added);
    g.revert_all();
    // Another desk's row at the end since the window was read: after a refresh the page is
    // the walk's with that row.
    QVERIFY(g.go_bottom() && g.skip(-1));
    {
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        add_guest(o, QStringLiteral("009"), QStringLiteral("G002"), QStringLiteral("N9"), 1);
        o.save();
    }
    g.refresh();
    check("after a row, another desk's row come", {}, {}, 5, false);
    QCOMPARE(read_page_of(g, g.mark(), 5, false, false, {name}).size(), size_t(2));
}

void test_db_forms::visible_count_leaves_out_deleted_rows()
{
    // Saved deletions, a row deleted by another session and pending changes, in every kind
    // of order (record number, plain tags, a tag with a filter), with and without the
    // deleted rows shown: the count is what a walk meets.
    fixture fx;
    auto s = fx.open();
    cursor& c = s->open("t_guest");
    for (int i = 0; i < 40; ++i) {
        c.append();
        c.replace("org", QStringLiteral("001"));
        c.replace("firm", QStringLiteral("001"));
        c.replace("guest", QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0')));
        c.replace("name", QStringLiteral("Name %1").arg(39 - i));
        c.replace("visits", xbase::value(xbase::decimal(i % 5)));
    }
    c.save();
    c.set_order(QStringLiteral("lkey"));
    for (const char* g : {"G003", "G010", "G011", "G039"}) {
        QVERIFY(c.seek(QStringLiteral("001001") + QString::fromLatin1(g)));
        c.mark_deleted();
    }
    c.save();
    {
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        o.set_order(QStringLiteral("lkey"));
        QVERIFY(o.seek(QStringLiteral("001001G020")));
        o.mark_deleted();
        o.save();
    }
    auto walked = [&] {
        long long n = 0;
        for (c.go_top(); !c.eof(); c.skip())
            ++n;
        return n;
    };
    for (bool pending : {false, true}) {
        if (pending) {
            QVERIFY(c.seek(QStringLiteral("001001G004")));
            c.mark_deleted();
            c.append();
            c.replace("guest", QStringLiteral("NEW"));
            c.replace("visits", xbase::value(xbase::decimal(7)));
        }
        for (bool shown : {false, true}) {
            c.set_show_deleted(shown);
            for (const char* order : {"", "lkey", "name", "regular"}) {
                c.set_order(QString::fromLatin1(order));
                QVERIFY2(c.visible_count() == walked(),
                         qPrintable(QStringLiteral("order '%1', deleted shown %2, pending %3: %4 against %5")
                                        .arg(QString::fromLatin1(order))
                                        .arg(shown)
                                        .arg(pending)
                                        .arg(c.visible_count())
                                        .arg(walked())));
            }
        }
        c.set_show_deleted(false);
        c.set_order(QStringLiteral("lkey"));
    }
    c.set_order({});
    QCOMPARE(c.visible_count(), 40ll - 5 - 1 + 1);
}

void test_db_forms::estimated_place_is_near_the_rank()
{
    // Guests written out of key order (a permutation of the numbers, names repeating), a
    // tenth of them deleted: in each order the estimated share of the rows before a row is
    // within a few hundredths of its rank, within a key-range scope of the scope's rows;
    // codes written in reverse key order are placed to within two sample steps. A table of
    // a few rows, and a filter that leaves few of the sample's rows, say too little; the end
    // stands after every row. The estimated count likewise: of the whole table (most of its
    // sample visible) and of a scope of half of it within a few percent, of a filter that
    // leaves few rows none, of a table of a few rows its rows.
    fixture fx;
    auto s = fx.open();
    constexpr int n = 3000;
    cursor& g = s->open("t_guest");
    for (int i = 0; i < n; ++i) {
        g.append();
        g.replace("org", QStringLiteral("001"));
        g.replace("firm", QStringLiteral("001"));
        g.replace("guest", QStringLiteral("G%1").arg((i * 1237) % n, 5, 10, QChar(u'0')));
        g.replace("name", QStringLiteral("N%1").arg((i * 31) % 97));
        g.replace("visits", value(decimal(i % 50 == 0 ? 3 : 0)));
    }
    g.save();
    for (long long r = 5; r <= n; r += 10)
        if (g.go_record(r))
            g.mark_deleted();
    g.save();
    cursor& k = s->open("t_code");
    for (int i = 0; i < n; ++i) {
        k.append();
        k.replace("code", QStringLiteral("K%1").arg(n - i, 5, 10, QChar(u'0')));
    }
    k.save();
    auto check = [&](cursor& c, const QString& order, double within) {
        c.set_order(order);
        const long long count = c.visible_count();
        c.go_top();
        while (!c.eof()) {
            const double share = estimated_place(c, c.mark());
            const long long rank = c.rank();
            QVERIFY2(share >= 0 && std::abs(share * double(count) - double(rank)) <= within * double(count),
                     qPrintable(QStringLiteral("%1 %2: record %3 ranked %4 of %5, estimated %6")
                                    .arg(c.table(), order)
                                    .arg(c.recno())
                                    .arg(rank)
                                    .arg(count)
                                    .arg(share * double(count))));
            c.skip(count / 7);
        }
        QCOMPARE(estimated_place(c, bookmark{}), 1.0);
    };
    check(g, QStringLiteral("lkey"), 0.06);
    check(g, QStringLiteral("name"), 0.06);
    check(g, {}, 0.06);
    check(k, QStringLiteral("lkey"), 2.0 / 256);
    // Within a key-range scope the share is of the scope's rows.
    g.set_scope(QStringLiteral("001001G01000"), QStringLiteral("001001G02499"), QStringLiteral("lkey"));
    check(g, QStringLiteral("lkey"), 0.08);
    g.clear_scopes();
    g.set_order(QStringLiteral("regular"));   // FOR visits > 2: about 55 rows
    if (g.go_top())
        QVERIFY(estimated_place(g, g.mark()) < 0);
    cursor& few = s->open("t_day");
    for (int i = 0; i < 30; ++i)
        add_day(few, QStringLiteral("001"), QStringLiteral("001"), ymd(2024, 1, 1 + i % 10), QStringLiteral("G1"),
                QStringLiteral("A"), QStringLiteral("R%1").arg(i), i);
    few.save();
    few.set_order(QStringLiteral("lkey"));
    QVERIFY(few.go_top());
    QVERIFY(estimated_place(few, few.mark()) < 0);
    const auto near_count = [](cursor& c, double within) {
        const long long count = c.visible_count(), guess = estimated_count(c);
        QVERIFY2(guess >= 0 && std::abs(double(guess - count)) <= within * double(count),
                 qPrintable(QStringLiteral("%1 of %2 rows estimated").arg(guess).arg(count)));
    };
    g.set_order(QStringLiteral("lkey"));
    near_count(g, 0.05);
    near_count(k, 0.01);
    g.set_scope(QStringLiteral("001001G01000"), QStringLiteral("001001G02499"), QStringLiteral("lkey"));
    near_count(g, 0.08);
    g.clear_scopes();
    g.set_order(QStringLiteral("regular"));
    QVERIFY(estimated_count(g) < 0);
    QCOMPARE(estimated_count(few), 30ll);
}

void test_db_forms::kept_counts_never_outlive_a_commit()
{
    // A list counts its order again at each keystroke: the count (and the sample's estimate)
    // of an order, its scope and its condition is kept while nothing is committed to the
    // table's file, and taken again after any commit, of another desk or of this session
    // (its SQL, another alias, a transaction, rolled back too). In each shape the list may
    // have, each count is checked against another session's count after each change.
    fixture fx;
    auto s = fx.open();
    sixty_guests(*s);
    cursor& c = s->open("t_guest", "list");
    c.set_order("lkey");
    auto desk = fx.open();
    cursor& theirs = desk->open("t_guest");
    cursor& mine = s->open("t_guest", "mine");
    struct shape {
        const char* name;
        QString scope;
        bool condition;
    };
    const auto set = [](cursor& on, const shape& sh) {
        on.clear_scopes();
        on.clear_condition();
        on.set_order("lkey");
        if (!sh.scope.isEmpty())
            on.set_scope(sh.scope);
        if (sh.condition)
            on.set_condition({{QStringLiteral("visits"), value(decimal(1))}});
    };
    const auto truth = [&](const shape& sh) {
        auto other = fx.open();
        cursor& t = other->open("t_guest");
        set(t, sh);
        return t.visible_count();
    };
    int added = 0;
    const auto new_guest = [&](cursor& on) {
        add_guest(on, QStringLiteral("001"), QStringLiteral("G9%1").arg(++added, 2, 10, QChar(u'0')), QStringLiteral("N1"), 1);
        on.save();
    };
    const std::vector<std::pair<const char*, std::function<void(const shape&)>>> changes{
        {"another desk's new guest", [&](const shape&) { new_guest(theirs); }},
        {"another desk's guest deleted",
         [&](const shape&) {
             theirs.set_order("lkey");
             QVERIFY(theirs.seek(QStringLiteral("001001G9%1").arg(added, 2, 10, QChar(u'0'))));
             theirs.mark_deleted();
             theirs.save();
         }},
        {"this session's SQL",
         [&](const shape&) { s->execute(QStringLiteral("UPDATE t_guest SET visits = 1 - visits WHERE firm = '001' AND visits < 2")); }},
        {"this session's other alias", [&](const shape&) { new_guest(mine); }},
        {"a transaction rolled back",
         [&](const shape& sh) {
             const long long before = truth(sh);
             s->begin();
             new_guest(mine);
             // its own rows counted inside it (another session sees none of them)
             QVERIFY(c.visible_count() == before + 1);
             s->rollback();
         }},
    };
    const std::vector<shape> shapes{{"order", {}, false}, {"scope", QStringLiteral("001001"), false}, {"condition", {}, true}};
    for (const shape& sh : shapes) {
        set(c, sh);
        for (size_t k = 0; k <= changes.size(); ++k) {
            const QString after = QLatin1String(sh.name) + QStringLiteral(", ") + QLatin1String(k ? changes[k - 1].first : "at first");
            if (k)
                changes[k - 1].second(sh);
            const long long n = truth(sh);
            QVERIFY2(c.visible_count() == n, qPrintable(after));
            // the sample reads every row of so small a table: exact where most rows are the
            // order's, too little to say for the house's third
            const long long guess = sh.scope.isEmpty() && !sh.condition ? n : -1;
            QVERIFY2(estimated_count(c) == guess, qPrintable(after + QStringLiteral(": estimated")));
            // asked again with nothing committed: kept (the server's stamp moves with any
            // commit on the server, which other tests make meanwhile)
            const unsigned long long reads = detail::access::of(c).count_reads;
            QCOMPARE(c.visible_count(), n);
            QCOMPARE(estimated_count(c), guess);
            if (!test_store::on_server())
                QVERIFY2(detail::access::of(c).count_reads == reads, qPrintable(after + QStringLiteral(": kept")));
        }
    }
}

void test_db_forms::sampled_share_outlives_another_desks_commit()
{
    // A list opened on its last rows after another desk's commit: the share of the visible
    // rows a sample of a large table found stands over the table's span of record numbers as
    // it is then, while that span moved by less than a 64th since the sample; this session's
    // own writes (a cursor's save, its SQL) and a larger move read the sample again. Each
    // estimate within that 64th of another session's count.
    fixture fx;
    auto s = fx.open();
    cursor& g = s->open("t_guest");
    int added = 0;
    const auto new_guests = [&](cursor& on, int n) {
        for (int i = 0; i < n; ++i)
            add_guest(on, QStringLiteral("001"), QStringLiteral("G%1").arg(added++, 5, 10, QChar(u'0')), QStringLiteral("N1"), 1);
        on.save();
    };
    new_guests(g, 1000);
    cursor& c = s->open("t_guest", "list");
    c.set_order("lkey");
    auto desk = fx.open();
    cursor& theirs = desk->open("t_guest");
    const auto truth = [&] {
        auto other = fx.open();
        cursor& t = other->open("t_guest");
        t.set_order("lkey");
        return t.visible_count();
    };
    QCOMPARE(estimated_count(c), 1000ll);   // rows in key order, every one visible: exact
    const std::vector<std::tuple<const char*, std::function<void()>, bool>> changes{
        {"another desk's three guests", [&] { new_guests(theirs, 3); }, false},
        {"another desk's guest deleted",
         [&] {
             theirs.set_order({});
             QVERIFY(theirs.go_record(500));
             theirs.mark_deleted();
             theirs.save();
         },
         false},
        {"this session's guest", [&] { new_guests(s->open("t_guest", "mine"), 1); }, true},
        {"this session's SQL deleting a tenth",
         [&] { s->execute(QStringLiteral("DELETE FROM t_guest WHERE guest < ?"), {QStringLiteral("G00100")}); }, true},
        {"another desk's twenty guests", [&] { new_guests(theirs, 20); }, true},
    };
    for (const auto& [name, change, sampled] : changes) {
        change();
        const unsigned long long reads = detail::access::of(c).count_reads;
        const long long n = truth(), guess = estimated_count(c);
        QVERIFY2(std::abs(guess - n) * 64 <= n, qPrintable(QStringLiteral("%1: %2 of %3 rows").arg(name).arg(guess).arg(n)));
        QVERIFY2((detail::access::of(c).count_reads != reads) == sampled, name);
    }
}

void test_db_forms::rank_is_the_row_a_walk_meets()
{
    // In every kind of order (record number, a key of text fields, UPPER() of a field with
    // many equal keys, a filtered tag, a compound key with a date part, a date-time's date,
    // a one-field date key, FOR .F.), deleted rows hidden or shown, without and with pending
    // rows (appended, keys changed so that rows move, into and out of a filter, deleted, a
    // stored deletion recalled): the rank of every row is its place in a walk from the top,
    // the end's is the count.
    fixture fx;
    auto s = fx.open();
    cursor& g = s->open("t_guest");
    const char* const names[] = {"meyer", "Meyer", "MEYER", "Smith", "smith", "Adams", "zorn"};
    for (int i = 0; i < 42; ++i)
        add_guest(g, i % 2 ? QStringLiteral("001") : QStringLiteral("002"), QStringLiteral("G%1").arg((i * 17) % 42, 3, 10, QChar(u'0')),
                  QString::fromLatin1(names[i % 7]), i % 5);
    g.save();
    cursor& t = s->open("t_day");
    for (int i = 0; i < 30; ++i)
        add_day(t, QStringLiteral("001"), QStringLiteral("001"), ymd(2024, 1, 1 + (i * 7) % 10), QStringLiteral("G%1").arg(i % 4),
                QStringLiteral("A"), QStringLiteral("R%1").arg(i % 6), i);
    t.save();
    cursor& k = s->open("t_code");
    for (int i = 0; i < 20; ++i)
        add_since(k, QStringLiteral("K%1").arg(19 - i, 2, 10, QChar(u'0')), xbase::datetime::from_parts(ymd(2024, 3, 1 + i % 3), (i * 5) % 24));
    k.save();
    // Stored deletions, one by another session.
    for (cursor* c : {&g, &t, &k}) {
        c->set_order({});
        for (long long r : {2, 9, 10})
            if (c->go_record(r))
                c->mark_deleted();
        c->save();
    }
    {
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        QVERIFY(o.go_record(20));
        o.mark_deleted();
        o.save();
    }
    auto check = [&](cursor& c, const QString& what) {
        std::vector<bookmark> walk;
        for (c.go_top(); !c.eof(); c.skip())
            walk.push_back(c.mark());
        for (size_t i = 0; i < walk.size(); ++i)
            QVERIFY2(c.rank(walk[i]) == qsizetype(i),
                     qPrintable(QStringLiteral("%1: record %2 walked as row %3, ranked %4")
                                    .arg(what)
                                    .arg(walk[i].recno)
                                    .arg(i)
                                    .arg(c.rank(walk[i]))));
        QVERIFY2(c.rank(bookmark{}) == qsizetype(walk.size()), qPrintable(what));
        if (walk.empty())
            return;
        // The current row, and a bookmark taken in another order.
        const bookmark mid = walk[walk.size() / 2];
        QVERIFY(c.go_record(mid.recno));
        QVERIFY2(c.rank() == qsizetype(walk.size() / 2), qPrintable(what));
        const QString order = c.order();
        c.set_order({});
        const bookmark by_number = c.mark();
        c.set_order(order);
        QVERIFY2(c.rank(by_number) == qsizetype(walk.size() / 2), qPrintable(what));
    };
    const std::vector<std::pair<cursor*, QStringList>> orders = {
        {&g, {"", "lkey", "name", "regular"}},
        {&t, {"regdate", "lkey", "day", "no"}},
        {&k, {"since"}},
    };
    for (bool pending : {false, true}) {
        if (pending) {
            g.set_order(QStringLiteral("lkey"));
            QVERIFY(g.seek(QStringLiteral("001001G005")));
            g.replace("name", QStringLiteral("aaron"));    // to the top of name
            g.replace("visits", value(decimal(4)));        // into regular
            QVERIFY(g.seek(QStringLiteral("001002G000")));
            g.replace("visits", value(decimal(0)));        // out of regular
            g.replace("guest", QStringLiteral("G999"));    // to the end of its firm
            QVERIFY(g.seek(QStringLiteral("001001G007")));
            g.mark_deleted();
            g.append();
            g.replace("org", QStringLiteral("001"));
            g.replace("firm", QStringLiteral("001"));
            g.replace("guest", QStringLiteral("G0205"));
            g.replace("name", QStringLiteral("Meyer"));
            g.replace("visits", value(decimal(3)));
            g.set_show_deleted(true);
            QVERIFY(g.go_record(9));
            g.recall();
            g.set_show_deleted(false);

            t.set_order(QStringLiteral("regdate"));
            t.go_top();
            t.replace("regdate", ymd(2024, 1, 8));
            t.skip(5);
            t.mark_deleted();
            add_day(t, QStringLiteral("001"), QStringLiteral("001"), ymd(2024, 1, 4), QStringLiteral("G1"), QStringLiteral("A"),
                    QStringLiteral("R2"), 99);

            k.set_order(QStringLiteral("since"));
            k.go_bottom();
            k.replace("since", value(xbase::datetime::from_parts(ymd(2024, 2, 1), 9)));
            k.append();
            k.replace("code", QStringLiteral("K105"));
            k.replace("since", value(xbase::datetime::from_parts(ymd(2024, 3, 2), 1)));
        }
        for (bool shown : {false, true})
            for (const auto& [c, tags] : orders) {
                c->set_show_deleted(shown);
                for (const QString& tag : tags) {
                    c->set_order(tag);
                    check(*c, QStringLiteral("%1 order '%2', deleted shown %3, pending %4").arg(c->alias(), tag).arg(shown).arg(pending));
                }
                c->set_show_deleted(false);
            }
    }
    // Reads without moving: the cursors kept every pending row.
    QCOMPARE(g.pending_rows().size(), size_t(5));
}

void test_db_forms::rank_counts_in_the_index()
{
    // The count runs inside the order's index (ranges of it, no function per row, no
    // look at the table), for a key of fields and for a computed key with a filter.
    fixture fx;
    auto s = fx.open();
    if (!detail::access::of(*s).conn)
        QSKIP("the files' query plan: the server's planner chooses by the table's size");
    sqlite3* db = detail::access::of(*s).conn->handle();
    QStringList counts;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* stmt, void*) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            if (sql.contains(QStringLiteral("count(*)")) && sql.contains(QStringLiteral("_recno < ?")))
                static_cast<QStringList*>(into)->append(sql);
            return 0;
        },
        &counts);
    cursor& g = s->open("t_guest");
    for (int i = 0; i < 5; ++i) {
        g.append();
        g.replace("guest", QStringLiteral("G%1").arg(i));
        g.replace("name", QStringLiteral("n%1").arg(i));
        g.replace("visits", value(decimal(i)));
    }
    g.save();
    for (const auto& [tag, columns] : std::vector<std::pair<const char*, qsizetype>>{{"lkey", 3}, {"name", 1}, {"regular", 3}}) {
        g.set_order(QString::fromLatin1(tag));
        g.go_bottom();
        counts.clear();
        QCOMPARE(g.rank(), g.visible_count() - 1);
        QCOMPARE(counts.size(), qsizetype(1));
        sqlite3_stmt* plan = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + counts.front()).toUtf8().constData(), -1, &plan, nullptr), SQLITE_OK);
        QStringList steps;
        while (sqlite3_step(plan) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
        // A range per key column and one for the record number among equal keys, each
        // bounded inside the index; nothing scans.
        const qsizetype ranges = steps.filter(QRegularExpression(QStringLiteral("^SEARCH .* USING COVERING INDEX .*\\(_del=\\? AND .*<\\?\\)$"))).size();
        const qsizetype scans = steps.filter(QRegularExpression(QStringLiteral("^SCAN (?!CONSTANT ROW)"))).size();
        QVERIFY2(ranges == columns + 1 && scans == 0 && ranges == steps.filter(QStringLiteral("SEARCH")).size(),
                 qPrintable(QString::fromLatin1(tag) + QStringLiteral(": ") + steps.join(u'|')));
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

namespace {

// The rows of the current order whose key text lies in [low, high] as prefixes, by a walk
// of the whole order (the scope's own reading of its ends).
std::vector<long long> walk_within(cursor& c, const QString& low, const QString& high)
{
    std::vector<long long> out;
    for (c.go_top(); !c.eof(); c.skip()) {
        const QString k = c.key_value().text();
        if (k < low)
            continue;
        if (!high.isEmpty() && k > high && !k.startsWith(high))
            continue;
        out.push_back(c.recno());
    }
    return out;
}

// Every read of a scoped cursor against the rows the walk of the whole order keeps.
void check_scope(cursor& c, const QString& low, const QString& high, const QString& what)
{
    c.clear_scopes();
    const std::vector<long long> expected = walk_within(c, low, high);
    std::vector<QString> keys;
    for (long long r : expected) {
        QVERIFY(c.go_record(r));
        keys.push_back(c.key_value().text());
    }
    c.set_scope(low, high);
    const QString where = what + QStringLiteral(" [%1..%2]").arg(low, high);
    std::vector<long long> walked;
    std::vector<bookmark> marks;
    for (c.go_top(); !c.eof(); c.skip()) {
        walked.push_back(c.recno());
        marks.push_back(c.mark());
    }
    QVERIFY2(walked == expected, qPrintable(where + QStringLiteral(": walk")));
    std::vector<long long> back;
    for (c.go_bottom(); !c.bof() && !c.eof(); c.skip(-1))
        back.insert(back.begin(), c.recno());
    QVERIFY2(back == expected, qPrintable(where + QStringLiteral(": walk backward")));
    QVERIFY2(c.visible_count() == qsizetype(expected.size()), qPrintable(where + QStringLiteral(": count")));
    QVERIFY2(c.count() == qsizetype(expected.size()), qPrintable(where + QStringLiteral(": count by scan")));
    for (size_t i = 0; i < marks.size(); ++i)
        QVERIFY2(c.rank(marks[i]) == qsizetype(i), qPrintable(where + QStringLiteral(": rank of row %1").arg(i)));
    QVERIFY2(c.rank(bookmark{}) == qsizetype(expected.size()), qPrintable(where + QStringLiteral(": rank of the end")));
    std::vector<long long> paged;
    for (const row_view& v : c.read_page(bookmark{}, 1000))
        paged.push_back(v.mark.recno);
    QVERIFY2(paged == expected, qPrintable(where + QStringLiteral(": page from the top")));
    paged.clear();
    for (const row_view& v : c.read_page(bookmark{}, 1000, true))
        paged.push_back(v.mark.recno);
    QVERIFY2(paged == expected, qPrintable(where + QStringLiteral(": page from the bottom")));
    if (expected.size() > 2) {
        // From a row in the middle, both ways, the row itself left out.
        const size_t m = expected.size() / 2;
        paged.clear();
        for (const row_view& v : c.read_page(marks[m], 1000, false, false))
            paged.push_back(v.mark.recno);
        QVERIFY2(paged == std::vector<long long>(expected.begin() + std::ptrdiff_t(m) + 1, expected.end()),
                 qPrintable(where + QStringLiteral(": page after the middle")));
        paged.clear();
        for (const row_view& v : c.read_page(marks[m], 1000, true, false))
            paged.push_back(v.mark.recno);
        QVERIFY2(paged == std::vector<long long>(expected.begin(), expected.begin() + std::ptrdiff_t(m)),
                 qPrintable(where + QStringLiteral(": page before the middle")));
    }
    // Seeks: each row's key finds it; below the range the first row, above it the end.
    for (size_t i = 0; i < keys.size(); ++i) {
        QVERIFY2(c.seek(keys[i], seek_mode::exact), qPrintable(where + QStringLiteral(": seek ") + keys[i]));
        QVERIFY2(c.in_scope(), qPrintable(where));
    }
    c.seek(QStringLiteral("!"));
    QVERIFY2(expected.empty() ? c.eof() : (!c.eof() && c.recno() == expected.front()), qPrintable(where + QStringLiteral(": seek below")));
    QVERIFY2(!c.seek(QString(40, QChar(u'z'))) && c.eof(), qPrintable(where + QStringLiteral(": seek above")));
    // A row outside is still reached by number, and known to be outside.
    c.clear_scopes();
    for (c.go_top(); !c.eof(); c.skip())
        if (std::find(expected.begin(), expected.end(), c.recno()) == expected.end()) {
            const long long out = c.recno();
            c.set_scope(low, high);
            QVERIFY(c.go_record(out));
            QVERIFY2(!c.in_scope(), qPrintable(where + QStringLiteral(": row outside")));
            break;
        }
    c.clear_scopes();
}

}  // namespace

void test_db_forms::scope_keeps_every_read_to_its_range()
{
    // Scopes by prefix, by range, open at one end, empty and beyond every key, in a key of
    // text fields, a filtered tag, a key with a date part (partial dates as ends) and a
    // date-time key; without and with pending rows moved into and out of the range,
    // appended on both sides of it and deleted inside it: every read is the walk's.
    fixture fx;
    auto s = fx.open();
    cursor& g = sixty_guests(*s);
    cursor& t = s->open("t_day");
    for (int i = 0; i < 40; ++i)
        add_day(t, QStringLiteral("001"), QStringLiteral("00%1").arg(1 + i % 2), ymd(2024, 1 + i % 3, 1 + (i * 7) % 28),
                QStringLiteral("G%1").arg(i % 4), QStringLiteral("A"), QStringLiteral("R%1").arg(i % 6), i);
    t.save();
    cursor& k = s->open("t_code");
    for (int i = 0; i < 20; ++i)
        add_since(k, QStringLiteral("K%1").arg(19 - i, 2, 10, QChar(u'0')), xbase::datetime::from_parts(ymd(2024, 3, 1 + i % 3), (i * 5) % 24));
    k.save();
    g.set_order({});
    for (long long r : {4, 11})
        if (g.go_record(r))
            g.mark_deleted();
    g.save();

    struct range { const char* low; const char* high; };
    const std::vector<std::pair<cursor*, std::vector<std::pair<const char*, std::vector<range>>>>> cases = {
        {&g, {{"lkey", {{"001002", "001002"}, {"001001G010", "001001G030"}, {"001002G0", ""}, {"", "001001G02"},
                        {"001003G050", "001003G040"}, {"002", "002"}, {"000", "000"}}},
              {"regular", {{"001001", "001001"}, {"001002G01", "001003G03"}}}}},
        {&t, {{"regdate", {{"001001", "001001"}, {"0010012024-01", "0010012024-02"}, {"00100120240", "00100120240"},
                           {"00100220240115", "00100220240301"}, {"00100120240201G1", ""}}}}},
        {&k, {{"since", {{"20240302", "20240302"}, {"2024030110", "2024030205"}}}}},
    };
    for (bool pending : {false, true}) {
        if (pending) {
            g.set_order(QStringLiteral("lkey"));
            QVERIFY(g.seek(QStringLiteral("001002G005")));
            g.replace("firm", QStringLiteral("001"));        // out of 001002, into 001001
            QVERIFY(g.seek(QStringLiteral("001001G024")));
            g.replace("guest", QStringLiteral("G046"));       // within its firm, out of G010-G030
            g.replace("visits", value(decimal(4)));          // into regular
            QVERIFY(g.seek(QStringLiteral("001002G011")));
            g.mark_deleted();
            for (const char* firm : {"001", "002", "003"})
                add_guest(g, QString::fromLatin1(firm), QStringLiteral("G015"), {}, 3);
            t.set_order(QStringLiteral("regdate"));
            t.go_top();
            t.replace("regdate", ymd(2024, 2, 10));
            add_day(t, QStringLiteral("001"), QStringLiteral("002"), ymd(2024, 2, 1), QStringLiteral("G1"), QStringLiteral("A"),
                    QStringLiteral("R2"), 99);
            k.set_order(QStringLiteral("since"));
            k.go_top();
            k.replace("since", value(xbase::datetime::from_parts(ymd(2024, 3, 2), 1)));
        }
        for (const auto& [c, orders] : cases)
            for (const auto& [order, ranges] : orders) {
                c->set_order(QString::fromLatin1(order));
                for (const range& r : ranges)
                    check_scope(*c, QString::fromLatin1(r.low).remove(u'-'), QString::fromLatin1(r.high).remove(u'-'),
                                QStringLiteral("%1 %2%3").arg(c->alias(), QString::fromLatin1(order), pending ? " pending" : ""));
            }
    }

    // Each tag keeps its own scope; record-number order has none. A one-field date key
    // takes dates as its ends.
    g.set_order(QStringLiteral("lkey"));
    g.set_scope(QStringLiteral("001003"));
    g.set_order(QStringLiteral("name"));
    QVERIFY(!g.has_scope());
    g.set_order(QStringLiteral("lkey"));
    QVERIFY(g.has_scope());
    QVERIFY(g.go_top());
    QCOMPARE(g.text("firm"), QStringLiteral("003"));
    g.clear_scopes();
    t.set_order(QStringLiteral("day"));
    t.set_scope(value(ymd(2024, 2, 1)), value(ymd(2024, 2, 10)));
    long long in = 0;
    for (t.go_top(); !t.eof(); t.skip(), ++in) {
        QVERIFY(t.day("regdate") >= ymd(2024, 2, 1));
        QVERIFY(t.day("regdate") <= ymd(2024, 2, 10));
    }
    QCOMPARE(t.visible_count(), in);
    t.clear_scopes();
    long long all = 0;
    for (t.go_top(); !t.eof(); t.skip())
        all += t.day("regdate") >= ymd(2024, 2, 1) && t.day("regdate") <= ymd(2024, 2, 10);
    QCOMPARE(all, in);
}

void test_db_forms::scope_set_again_reads_its_own_rows()
{
    // One cursor whose scope is set again and again, as a list of one desk's rows is opened
    // on another desk: ends of the same kind with other values, ends over more or fewer key
    // columns, one end open, and a scope of another tag set while the order stays, which the
    // order meets when it is switched to that tag. Every read is the new scope's.
    fixture fx;
    auto s = fx.open();
    cursor& g = sixty_guests(*s);
    const int guest = g.field_index("guest");
    const auto key_of = [&] { return g.text("org") + g.text("firm") + g.text("guest"); };
    // every row in lkey order and in name order, with its key
    std::vector<std::pair<QString, long long>> by_key, by_name;
    g.set_order(QStringLiteral("lkey"));
    for (g.go_top(); !g.eof(); g.skip())
        by_key.emplace_back(key_of(), g.recno());
    g.set_order(QStringLiteral("name"));
    for (g.go_top(); !g.eof(); g.skip())
        by_name.emplace_back(g.text("name").toUpper(), g.recno());
    const auto within = [](const std::vector<std::pair<QString, long long>>& rows, const QString& low, const QString& high) {
        std::vector<long long> out;
        for (const auto& [key, recno] : rows)
            if (key >= low && (high.isEmpty() || key.left(high.size()) <= high))
                out.push_back(recno);
        return out;
    };
    const auto check = [&](const QString& what, const std::vector<long long>& expected) {
        std::vector<long long> forward, backward;
        for (g.go_top(); !g.eof(); g.skip())
            forward.push_back(g.recno());
        for (g.go_bottom(); !g.bof(); g.skip(-1))
            backward.insert(backward.begin(), g.recno());
        QVERIFY2(forward == expected, qPrintable(what + QStringLiteral(": walk down")));
        QVERIFY2(backward == expected, qPrintable(what + QStringLiteral(": walk up")));
        QVERIFY2(g.visible_count() == (long long)expected.size(), qPrintable(what + QStringLiteral(": count")));
        std::vector<long long> last;
        for (const row_view& r : read_page_of(g, {}, 5, true, true, {guest}))
            last.push_back(r.mark.recno);
        const std::vector<long long> tail(expected.end() - std::ptrdiff_t(std::min<size_t>(5, expected.size())), expected.end());
        QVERIFY2(last == tail, qPrintable(what + QStringLiteral(": last page")));
    };
    g.set_order(QStringLiteral("lkey"));
    struct step {
        const char *low, *high;
    };
    for (const step& st : {step{"001001", "001001"}, step{"001002", "001002"}, step{"001003", "001003"}, step{"001002G02", "001002G04"},
                           step{"001001G01", "001001G05"}, step{"001002", ""}, step{"001003", ""}, step{"001001", "001002"}}) {
        g.set_scope(QString::fromLatin1(st.low), QString::fromLatin1(st.high));
        check(QStringLiteral("%1-%2").arg(QString::fromLatin1(st.low), QString::fromLatin1(st.high)),
              within(by_key, QString::fromLatin1(st.low), QString::fromLatin1(st.high)));
    }
    // Another tag's scope leaves the order's own as it was, and holds once the order is that tag.
    g.set_scope(QStringLiteral("N2"), QStringLiteral("N4"), QStringLiteral("name"));
    check(QStringLiteral("lkey beside a name scope"), within(by_key, QStringLiteral("001001"), QStringLiteral("001002")));
    g.set_order(QStringLiteral("name"));
    check(QStringLiteral("name scope"), within(by_name, QStringLiteral("N2"), QStringLiteral("N4")));
    g.set_scope(QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("name"));
    check(QStringLiteral("name scope set again"), within(by_name, QStringLiteral("N5"), QStringLiteral("N6")));
    g.set_order(QStringLiteral("lkey"));
    g.set_scope(QStringLiteral("N0"), QStringLiteral("N1"), QStringLiteral("name"));
    g.set_order(QStringLiteral("name"));
    check(QStringLiteral("name scope set from lkey"), within(by_name, QStringLiteral("N0"), QStringLiteral("N1")));
    g.clear_scopes();
    check(QStringLiteral("no scope"), within(by_name, QString(), QString()));
}

void test_db_forms::scope_sees_another_desks_rows()
{
    // A second desk saves a row inside the range and one outside it: after a refresh the
    // scoped cursor counts, ranks and walks the one inside only.
    fixture fx;
    auto s = fx.open();
    cursor& g = s->open("t_guest");
    for (int i = 0; i < 12; ++i)
        add_guest(g, i % 2 ? QStringLiteral("001") : QStringLiteral("002"), QStringLiteral("G%1").arg(i * 10, 3, 10, QChar(u'0')), {}, 0);
    g.save();
    g.set_order(QStringLiteral("lkey"));
    g.set_scope(QStringLiteral("001001"));
    QCOMPARE(g.visible_count(), 6ll);
    QVERIFY(g.go_bottom());
    const bookmark last = g.mark();
    QCOMPARE(g.rank(last), 5ll);
    {
        auto other = fx.open();
        cursor& o = other->open("t_guest");
        for (const char* firm : {"001", "002"})
            add_guest(o, QString::fromLatin1(firm), QStringLiteral("G001"), {}, 0);
        o.save();
    }
    g.refresh();
    QCOMPARE(g.visible_count(), 7ll);
    QCOMPARE(g.rank(last), 6ll);
    QStringList seen;
    for (g.go_top(); !g.eof(); g.skip())
        seen << g.text("firm") + g.text("guest").trimmed();
    QCOMPARE(seen, (QStringList{"001G001", "001G010", "001G030", "001G050", "001G070", "001G090", "001G110"}));
}

namespace {

// Every read of a cursor under a row condition that `set` sets (with its order's filter and
// scope as they stand) against the rows a walk without the condition keeps by `meets`.
void check_condition(cursor& c, const std::function<void(cursor&)>& set, const std::function<bool(cursor&)>& meets,
                     const QString& what)
{
    c.clear_condition();
    std::vector<long long> expected;
    std::vector<long long> hidden;
    for (c.go_top(); !c.eof(); c.skip())
        (meets(c) ? expected : hidden).push_back(c.recno());
    set(c);
    QVERIFY(c.has_condition());
    std::vector<long long> walked;
    std::vector<bookmark> marks;
    for (c.go_top(); !c.eof(); c.skip()) {
        walked.push_back(c.recno());
        marks.push_back(c.mark());
    }
    QVERIFY2(walked == expected, qPrintable(what + QStringLiteral(": walk")));
    std::vector<long long> back;
    for (c.go_bottom(); !c.bof() && !c.eof(); c.skip(-1))
        back.insert(back.begin(), c.recno());
    QVERIFY2(back == expected, qPrintable(what + QStringLiteral(": walk backward")));
    // the ends: the first and the last row, and nothing beyond them
    QVERIFY2(expected.empty() ? !c.go_top() : (c.go_top() && c.recno() == expected.front()), qPrintable(what + QStringLiteral(": top")));
    QVERIFY2(expected.empty() ? !c.go_bottom() : (c.go_bottom() && c.recno() == expected.back()),
             qPrintable(what + QStringLiteral(": bottom")));
    if (!expected.empty()) {
        c.skip();
        QVERIFY2(c.eof(), qPrintable(what + QStringLiteral(": past the bottom")));
        c.go_top();
        c.skip(-1);
        QVERIFY2(c.bof(), qPrintable(what + QStringLiteral(": before the top")));
    }
    QVERIFY2(c.visible_count() == qsizetype(expected.size()), qPrintable(what + QStringLiteral(": count")));
    QVERIFY2(c.count() == qsizetype(expected.size()), qPrintable(what + QStringLiteral(": count by scan")));
    for (size_t i = 0; i < marks.size(); ++i)
        QVERIFY2(c.rank(marks[i]) == qsizetype(i), qPrintable(what + QStringLiteral(": rank of row %1").arg(i)));
    QVERIFY2(c.rank(bookmark{}) == qsizetype(expected.size()), qPrintable(what + QStringLiteral(": rank of the end")));
    for (bool backward : {false, true}) {
        std::vector<long long> paged;
        for (const row_view& v : c.read_page(bookmark{}, 1000, backward))
            paged.push_back(v.mark.recno);
        QVERIFY2(paged == expected, qPrintable(what + QStringLiteral(": page, backward %1").arg(backward)));
        paged.clear();
        for (const row_view& v : read_page_of(c, {}, 1000, backward, true, {c.field_index("name")}))
            paged.push_back(v.mark.recno);
        QVERIFY2(paged == expected, qPrintable(what + QStringLiteral(": page of a field, backward %1").arg(backward)));
    }
    // Seeks: a row's own key finds it; a hidden row's key is not found.
    if (!c.order().isEmpty()) {
        std::vector<QString> keys;
        for (long long r : walked) {
            QVERIFY(c.go_record(r));
            keys.push_back(c.key_value().text());
        }
        for (size_t i = 0; i < keys.size(); ++i)
            QVERIFY2(c.seek(keys[i], seek_mode::exact), qPrintable(what + QStringLiteral(": seek ") + keys[i]));
        for (long long r : hidden) {
            c.clear_condition();
            QVERIFY(c.go_record(r));
            const QString k = c.key_value().text();
            set(c);
            if (std::find(keys.begin(), keys.end(), k) == keys.end())
                QVERIFY2(!c.seek(k, seek_mode::exact), qPrintable(what + QStringLiteral(": seek of a hidden row ") + k));
        }
    }
    // a hidden row is still reached by number
    if (!hidden.empty())
        QVERIFY2(c.go_record(hidden.front()), qPrintable(what + QStringLiteral(": hidden row by number")));
    c.clear_condition();
    QVERIFY(!c.has_condition());
}

}  // namespace

void test_db_forms::condition_keeps_every_read_to_its_rows()
{
    // A condition of two fields or-ed (three terms), alone and beside a tag's filter, a
    // scope and record-number order; without and with pending rows changed into and out
    // of it, appended on both sides and deleted inside: every read is the walk's.
    fixture fx;
    auto s = fx.open();
    cursor& g = sixty_guests(*s);
    const std::vector<cursor::field_equals> any_of = {
        {QStringLiteral("name"), value(QStringLiteral("N1"))},
        {QStringLiteral("name"), value(QStringLiteral("N3"))},
        {QStringLiteral("guest"), value(QStringLiteral("G007"))},
    };
    const auto meets = [](cursor& c) {
        const QString n = c.text("name").trimmed();
        return n == u"N1" || n == u"N3" || c.text("guest").trimmed() == u"G007";
    };
    struct order_case { const char* order; const char* scope; };
    const order_case orders[] = {{"lkey", ""}, {"regular", ""}, {"lkey", "001002"}, {"regular", "001003"}, {"name", ""}, {"", ""}};
    for (bool pending : {false, true}) {
        if (pending) {
            g.set_order(QStringLiteral("lkey"));
            QVERIFY(g.seek(QStringLiteral("001002G005")));
            g.replace("name", QStringLiteral("N3"));  // into the condition (or kept in it)
            QVERIFY(g.seek(QStringLiteral("001001G024")));
            g.replace("name", QStringLiteral("N6"));  // out of it (or kept out)
            QVERIFY(g.seek(QStringLiteral("001003G007")));
            g.replace("name", QStringLiteral("N0"));  // still in by its guest
            for (const char* firm : {"001", "002", "003"}) {
                add_guest(g, QString::fromLatin1(firm), QStringLiteral("G000"), QStringLiteral("N1"), 3);
                add_guest(g, QString::fromLatin1(firm), QStringLiteral("G999"), QStringLiteral("N2"), 4);
            }
            g.go_top();
            for (; !g.eof() && !meets(g); g.skip())
                ;
            QVERIFY(!g.eof());
            g.mark_deleted();
        }
        for (const order_case& o : orders) {
            g.clear_scopes();
            g.set_order(QString::fromLatin1(o.order));
            if (*o.scope)
                g.set_scope(QString::fromLatin1(o.scope));
            check_condition(g, [&](cursor& c) { c.set_condition(any_of); }, meets,
                            QStringLiteral("%1 [%2]%3").arg(QString::fromLatin1(o.order), QString::fromLatin1(o.scope),
                                                           pending ? QStringLiteral(" pending") : QString()));
        }
        g.clear_scopes();
    }

    // A pending row changed while the condition stands leaves the list or joins it; saved,
    // the store keeps to the same rows; a changed value never reuses the former statements.
    g.set_order(QStringLiteral("lkey"));
    g.save();
    g.set_condition(any_of);
    const long long before = g.visible_count();
    QVERIFY(g.go_top());
    const long long first = g.recno();
    g.replace("name", QStringLiteral("N5"));
    g.replace("guest", QStringLiteral("G998"));
    QCOMPARE(g.visible_count(), before - 1);
    g.save();
    QCOMPARE(g.visible_count(), before - 1);
    QVERIFY(g.go_top());
    QVERIFY(g.recno() != first);
    g.set_condition({{QStringLiteral("name"), value(QStringLiteral("N5"))}});
    long long fives = 0;
    for (g.go_top(); !g.eof(); g.skip()) {
        QCOMPARE(g.text("name").trimmed(), QStringLiteral("N5"));
        ++fives;
    }
    QCOMPARE(g.visible_count(), fives);
    QVERIFY(fives > 0);
    // A prefix seek's walk and a key's rows read without moving keep to it too.
    g.set_condition(any_of);
    QStringList firm2;
    for (g.go_top(); !g.eof(); g.skip())
        if (g.text("firm") == u"002")
            firm2 << g.text("guest");
    QVERIFY(!firm2.isEmpty());
    QStringList ranged;
    for (bool at = seek_range(g, QStringLiteral("001002")); at && !g.eof() && g.text("firm") == u"002"; at = g.skip())
        ranged << g.text("guest");
    QCOMPARE(ranged, firm2);
    QStringList keyed;
    QCOMPARE(read_key_rows(g, QStringLiteral("001002"), {g.field_index("guest")},
                           [&](const std::vector<value>& r) {
                               keyed << r[0].text();
                               return true;
                           }),
             qsizetype(firm2.size()));
    QCOMPARE(keyed, firm2);
    // the estimate samples the visible rows only: too few of them here to tell a place
    QVERIFY(g.go_top());
    QCOMPARE(estimated_place(g, g.mark()), -1.0);
    g.set_condition({});
    QVERIFY(!g.has_condition());
}

void test_db_forms::prefix_condition_keeps_every_read_to_its_rows()
{
    // A field's beginning, alone and beside the fields' equalities (both hold then), over
    // the orders, a scope and a tag's filter; without and with pending rows changed into and
    // out of it, appended and deleted inside: every read is the walk's.
    fixture fx;
    auto s = fx.open();
    cursor& g = sixty_guests(*s);
    const std::vector<cursor::field_equals> any_of = {{QStringLiteral("name"), value(QStringLiteral("N1"))},
                                                      {QStringLiteral("name"), value(QStringLiteral("N3"))}};
    const auto named = [](cursor& c) {
        const QString n = c.text("name").trimmed();
        return n == u"N1" || n == u"N3";
    };
    struct order_case { const char* order; const char* scope; };
    const order_case orders[] = {{"lkey", ""}, {"regular", ""}, {"lkey", "001002"}, {"name", ""}, {"", ""}};
    for (bool pending : {false, true}) {
        if (pending) {
            g.set_order(QStringLiteral("lkey"));
            QVERIFY(g.seek(QStringLiteral("001002G005")));
            g.replace("guest", QStringLiteral("G01A"));  // into the beginning "G01"
            QVERIFY(g.seek(QStringLiteral("001001G012")));
            g.replace("guest", QStringLiteral("G112"));  // out of it
            add_guest(g, QStringLiteral("002"), QStringLiteral("G01B"), QStringLiteral("N1"), 3);
            add_guest(g, QStringLiteral("003"), QStringLiteral("G099"), QStringLiteral("N3"), 4);
            QVERIFY(g.seek(QStringLiteral("001003G010")));
            g.mark_deleted();
        }
        for (const order_case& o : orders)
            for (const char* prefix : {"G01", "G0", "G05", "X"})
                for (bool equals : {false, true}) {
                    g.clear_scopes();
                    g.set_order(QString::fromLatin1(o.order));
                    if (*o.scope)
                        g.set_scope(QString::fromLatin1(o.scope));
                    const QString begins = QString::fromLatin1(prefix);
                    check_condition(
                        g,
                        [&](cursor& c) {
                            if (equals)
                                c.set_condition(any_of);
                            c.set_prefix_condition(QStringLiteral("guest"), begins);
                        },
                        [&](cursor& c) { return c.text("guest").startsWith(begins) && (!equals || named(c)); },
                        QStringLiteral("%1 [%2] %3%4%5")
                            .arg(QString::fromLatin1(o.order), QString::fromLatin1(o.scope), begins,
                                 equals ? QStringLiteral(" with names") : QString(), pending ? QStringLiteral(" pending") : QString()));
                }
        g.clear_scopes();
    }
    // Saved, the store keeps to the same rows; an empty beginning drops the term alone.
    g.set_order(QStringLiteral("lkey"));
    g.save();
    g.set_condition(any_of);
    g.set_prefix_condition(QStringLiteral("guest"), QStringLiteral("G01"));
    QStringList found;
    for (g.go_top(); !g.eof(); g.skip())
        found << g.text("firm") + g.text("guest").trimmed();
    QCOMPARE(found, (QStringList{"001G015", "002G011", "002G014", "002G017", "002G01B", "003G013", "003G016"}));
    g.set_prefix_condition(QStringLiteral("guest"), QString());
    QVERIFY(g.has_condition());
    QCOMPARE(g.visible_count(), 19ll);
    g.clear_condition();
    QVERIFY(!g.has_condition());
    // The same terms set again with other beginnings, the condition never cleared between
    // them: each walk and count keeps to its own beginning.
    QStringList all;
    for (g.go_top(); !g.eof(); g.skip())
        all << g.text("guest").trimmed();
    for (const char* begins : {"G01", "G05", "G0", "X", "G01"}) {
        g.set_prefix_condition(QStringLiteral("guest"), QString::fromLatin1(begins));
        QStringList walked;
        for (g.go_top(); !g.eof(); g.skip())
            walked << g.text("guest").trimmed();
        QStringList expected;
        for (const QString& x : all)
            if (x.startsWith(QLatin1String(begins)))
                expected << x;
        QCOMPARE(walked, expected);
        QCOMPARE(g.visible_count(), static_cast<long long>(expected.size()));
    }
    g.clear_condition();
    // a field that is no text, or none, is refused
    for (const char* field : {"visits", "nothing"}) {
        try {
            g.set_prefix_condition(QString::fromLatin1(field), QStringLiteral("1"));
            QFAIL(field);
        } catch (const error& e) {
            QCOMPARE(e.code(), *field == 'v' ? errc::usage : errc::not_found);
        }
    }
    QVERIFY(!g.has_condition());
}

void test_db_forms::query_refilled_in_place()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A", "B", "C"});
    cursor& q = s->query("q", "SELECT code FROM t_code WHERE code < ?", {value(QStringLiteral("C"))});
    recorder rec(q);
    QCOMPARE(q.visible_count(), 2ll);
    cursor& again = s->query("q", "SELECT code, descript FROM t_code WHERE code > ?", {value(QStringLiteral("A"))});
    QCOMPARE(&again, &q);
    QCOMPARE(rec.take(), QStringList{"reread 1"});
    QCOMPARE(q.field_count(), 2);
    QCOMPARE(keys_in_order(q, "code"), QStringLiteral("B,C"));
    // A work cursor re-made under its alias stays the same object too.
    cursor& w = s->create_work("w_x", "t_code");
    recorder wrec(w);
    QCOMPARE(&s->create_work("w_x", "t_code"), &w);
    QCOMPARE(wrec.take(), QStringList{"reread 0"});
    // A table's alias is not a query's to take.
    s->open("t_code");
    QVERIFY_THROWS_EXCEPTION(db::error, s->query("t_code", "SELECT code FROM t_code"));
}

void test_db_forms::refresh_and_data_stamp()
{
    fixture fx;
    auto a = fx.open();
    auto b = fx.open();
    add_codes(*a, {"A", "B"});
    cursor& ca = a->open("t_code");
    ca.set_order(QStringLiteral("lkey"));
    ca.go_top();
    QCOMPARE(xbase::rtrim(ca.get("descript").text()), QStringLiteral("row A"));
    const auto stamp = a->data_stamp();
    // The server's stamp also moves with the commits of the other databases on it (the other
    // tests of the run): there only the change below is certain.
    if (!test_store::on_server())
        QCOMPARE(a->data_stamp(), stamp);
    cursor& cb = b->open("t_code");
    cb.set_order(QStringLiteral("lkey"));
    cb.go_top();
    cb.replace("descript", QStringLiteral("from b"));
    cb.save();
    QVERIFY(a->data_stamp() != stamp);
    ca.refresh();
    QCOMPARE(xbase::rtrim(ca.get("descript").text()), QStringLiteral("from b"));
    // The same for a row reached by a seek and by a skip inside the window.
    for (const char* key : {"B", "A"}) {
        if (QLatin1String(key) == QLatin1String("B"))
            QVERIFY(ca.seek(QStringLiteral("B")));
        else {
            ca.go_top();
            ca.skip();
            ca.skip(-1);
        }
        QVERIFY(cb.seek(QString::fromLatin1(key)));
        cb.replace("descript", QStringLiteral("again %1").arg(QLatin1String(key)));
        cb.save();
        ca.refresh();
        QCOMPARE(xbase::rtrim(ca.get("descript").text()), QStringLiteral("again %1").arg(QLatin1String(key)));
    }
}

void test_db_forms::data_stamp_of_the_files_of_cursors()
{
    fixture fx;
    auto a = fx.open();
    auto b = fx.open();
    add_codes(*a, {"A"});
    cursor& codes = a->open("t_code");
    const auto stamp = db::data_stamp(*a, codes);
    if (!test_store::on_server()) {
        QCOMPARE(db::data_stamp(*a, codes), stamp);
        // Another file's commit is no change of the code table's file (the server's stamp
        // is one for every schema).
        cursor& days = b->open("t_day");
        add_day(days, QStringLiteral("001"), QStringLiteral("001"), ymd(2024, 1, 1), QStringLiteral("G1"), QStringLiteral("A"),
                QStringLiteral("R1"), 1);
        days.save();
        QCOMPARE(db::data_stamp(*a, codes), stamp);
        // Nor is this session's own write to another file.
        cursor& own = a->open("t_day");
        add_day(own, QStringLiteral("001"), QStringLiteral("001"), ymd(2024, 1, 2), QStringLiteral("G1"), QStringLiteral("A"),
                QStringLiteral("R2"), 1);
        own.save();
        QCOMPARE(db::data_stamp(*a, codes), stamp);
    }
    cursor& other = b->open("t_code");
    other.go_top();
    other.replace("descript", QStringLiteral("from b"));
    other.save();
    const auto after = db::data_stamp(*a, codes);
    QVERIFY(after != stamp);
    // This session's own write to the code table's file moves it.
    add_codes(*a, {"B"});
    QVERIFY(db::data_stamp(*a, codes) != after);
}

void test_db_forms::pending_images_hold_stored_and_current()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A", "B"});
    cursor& c = s->open("t_code");
    c.set_order(QStringLiteral("lkey"));
    c.go_top();
    c.replace("descript", QStringLiteral("new"));
    c.skip();
    c.mark_deleted();
    c.append();
    c.replace("code", QStringLiteral("N"));
    const auto im = c.pending_images();
    QCOMPARE(im.size(), size_t(3));
    QCOMPARE(im[0].state, row_state::changed);
    QCOMPARE(xbase::rtrim(im[0].stored[1].text()), QStringLiteral("row A"));
    QCOMPARE(xbase::rtrim(im[0].current[1].text()), QStringLiteral("new"));
    QCOMPARE(im[1].state, row_state::deleted);
    QVERIFY(!im[1].stored_deleted && im[1].deleted);
    QCOMPARE(im[2].state, row_state::added);
    QVERIFY(im[2].stored.empty());
    QCOMPARE(xbase::rtrim(im[2].current[0].text()), QStringLiteral("N"));
    // The visit without copies sees the same rows, in the same order, with the same images.
    size_t i = 0;
    c.visit_pending([&](const pending_view& v) {
        QVERIFY(i < im.size());
        QCOMPARE(v.recno, im[i].recno);
        QCOMPARE(v.state, im[i].state);
        QVERIFY(v.stored == im[i].stored);
        QCOMPARE(v.stored_deleted, im[i].stored_deleted);
        QVERIFY(v.current == im[i].current);
        QCOMPARE(v.deleted, im[i].deleted);
        ++i;
    });
    QCOMPARE(i, im.size());
}

void test_db_forms::transaction_guard_left_by_exception()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A"});
    cursor& c = s->open("t_code");
    c.set_order(QStringLiteral("lkey"));
    c.go_top();
    c.replace("descript", QStringLiteral("changed"));
    try {
        transaction_guard tx(*s);
        c.save();
        throw std::runtime_error("the form gave up");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(s->transaction_level(), 0);
    QVERIFY(c.has_pending());  // the buffer is back as before the save
    auto other = fx.open();
    cursor& o = other->open("t_code");
    o.go_top();
    QCOMPARE(xbase::rtrim(o.get("descript").text()), QStringLiteral("row A"));
    {
        transaction_guard tx(*s);
        c.save();
        tx.commit();
    }
    QVERIFY(!c.has_pending());
    o.refresh();
    QCOMPARE(xbase::rtrim(o.get("descript").text()), QStringLiteral("changed"));
}

void test_db_forms::order_guard_puts_order_and_record_back()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A", "B", "C", "D"});
    cursor& c = s->open("t_code");
    cursor& child = s->open("t_code", "child");
    child.set_order(QStringLiteral("lkey"));
    c.set_relation(child, QStringLiteral("code"));
    c.set_order(QStringLiteral("lkey"));
    c.seek(QStringLiteral("B"));
    recorder rec(c);
    try {
        order_guard keep(c);
        c.set_order(QStringLiteral("since"));
        c.go_bottom();
        throw std::runtime_error("walk failed");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(c.order(), QStringLiteral("lkey"));
    QCOMPARE(c.recno(), 2ll);
    QCOMPARE(child.recno(), 2ll);  // the relation follows the record put back
    QCOMPARE(rec.take(), (QStringList{"order 2", "moved 4", "order 4", "moved 2"}));
    // A pending row is found again; an order-only guard leaves the record where it went.
    c.append();
    c.replace("code", QStringLiteral("E"));
    {
        order_guard keep(c);
        c.go_top();
    }
    QCOMPARE(c.recno(), -1ll);
    {
        order_guard keep(&c, QStringLiteral("since"));
        c.go_top();
    }
    QCOMPARE(c.order(), QStringLiteral("since"));
    QCOMPARE(c.recno(), 1ll);
    order_guard nothing(nullptr);  // no cursor, nothing to put back
}

// The aliases of a scope close with it, also when an exception leaves it; one closed on the
// way, or never opened, is passed over.
void test_db_forms::close_guard_closes_what_is_open()
{
    fixture fx;
    auto s = fx.open();
    cursor& keep = s->open("t_code", "kept");
    try {
        close_guard close(*s, {QStringLiteral("one")});
        s->open("t_code", "one");
        close.add(QStringLiteral("two"));
        s->open("t_code", "two");
        s->close(QStringLiteral("two"));
        close.add(QStringLiteral("never"));
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!s->is_open(QStringLiteral("one")));
    QVERIFY(!s->is_open(QStringLiteral("two")));
    QVERIFY(s->is_open(QStringLiteral("kept")));
    QCOMPARE(keep.alias(), QStringLiteral("kept"));
}

void test_db_forms::errors_name_field_and_tag()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A"});
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    try {
        c.save();
        QFAIL("a second A was stored");
    } catch (const db::error& e) {
        QCOMPARE(e.code(), errc::unique);
        QCOMPARE(e.tag(), QStringLiteral("lkey"));
        QCOMPARE(e.field(), QStringLiteral("code"));
        QVERIFY(e.expected());
    }
    try {
        c.replace("price", value(decimal(123456789)));
        QFAIL("a price too wide was taken");
    } catch (const db::error& e) {
        QCOMPARE(e.code(), errc::value);
        QCOMPARE(e.field(), QStringLiteral("price"));
        QVERIFY(e.expected());
    }
    try {
        c.get("nosuchfield");
        QFAIL("an unknown field was read");
    } catch (const db::error& e) {
        QVERIFY(!e.expected());  // a fault of the program, not an outcome to show
    }
}

void test_db_forms::waits_call_the_hook_and_cancel()
{
    fixture fx;
    auto holder = fx.open();
    add_codes(*holder, {"A"});
    cursor& h = holder->open("t_code");
    h.go_top();
    QVERIFY(h.lock());

    // A record lock: the hook hears of the wait and cancels it long before the lock time.
    std::vector<wait_state> told;
    session_options o;
    o.lock_timeout_ms = 20000;
    o.busy_timeout_ms = 20000;
    o.on_wait = [&](const wait_state& w) {
        told.push_back(w);
        return told.size() < 3;
    };
    auto waiting = fx.open(o);
    cursor& c = waiting->open("t_code");
    c.go_top();
    QElapsedTimer t;
    t.start();
    QVERIFY(!c.lock());
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(told.size(), size_t(3));
    QCOMPARE(told[0].kind, wait_state::what::record_lock);
    QCOMPARE(told[0].table, QStringLiteral("t_code"));
    QCOMPARE(told[0].recno, 1ll);
    QCOMPARE(told[0].limit_ms, 20000);
    h.unlock();
    QVERIFY(c.lock());
    c.unlock();

    // A database another session writes in: the busy wait asks the hook too, and a
    // cancelled wait is a busy error the form shows.
    holder->begin();
    h.replace("descript", QStringLiteral("held"));
    h.save();
    told.clear();
    c.replace("descript", QStringLiteral("mine"));
    t.restart();
    try {
        c.save();
        QFAIL("saved into a database another session writes in");
    } catch (const db::error& e) {
        QCOMPARE(e.code(), errc::busy);
        QVERIFY(e.expected());
    }
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(!told.empty());
    QCOMPARE(told[0].kind, wait_state::what::busy);
    holder->rollback();
    waiting->set_wait_hook({});
    waiting->set_busy_timeout(1000);
    c.save();
}

void test_db_forms::other_alias_sees_a_saved_change()
{
    // Both aliases have the row in their windows; a save under one marks the other stale,
    // so that its next move (and the current row at once) reads what was stored.
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A", "B", "C"});
    cursor& one = s->open("t_code", "one");
    cursor& two = s->open("t_code", "two");
    one.set_order(QStringLiteral("lkey"));
    two.set_order(QStringLiteral("lkey"));
    one.go_top();
    two.go_top();
    QCOMPARE(keys_in_order(two, "descript"), QStringLiteral("row A,row B,row C"));
    two.go_top();
    one.skip();
    one.replace("descript", QStringLiteral("saved by one"));
    one.save();
    QCOMPARE(xbase::rtrim(two.get("descript").text()), QStringLiteral("row A"));
    two.skip();
    QCOMPARE(xbase::rtrim(two.get("descript").text()), QStringLiteral("saved by one"));
    // The current row of the other alias is read again at once.
    one.replace("descript", QStringLiteral("again"));
    one.save();
    QCOMPARE(xbase::rtrim(two.get("descript").text()), QStringLiteral("again"));
    // And a change of key moves the row in the other alias's order.
    one.replace("code", QStringLiteral("Z"));
    one.save();
    QCOMPARE(keys_in_order(two, "code"), QStringLiteral("A,C,Z"));
}

void test_db_forms::unlock_under_one_alias_keeps_the_other()
{
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A"});
    cursor& one = s->open("t_code", "one");
    cursor& two = s->open("t_code", "two");
    one.go_top();
    two.go_top();
    QVERIFY(one.lock());
    QVERIFY(two.lock());
    one.unlock();
    QVERIFY(!one.is_locked());
    QVERIFY(two.is_locked());
    // Another session still finds the record locked while the second alias holds it.
    session_options o;
    o.lock_timeout_ms = 50;
    auto other = fx.open(o);
    cursor& c = other->open("t_code");
    c.go_top();
    QVERIFY(!c.lock());
    two.unlock();
    QVERIFY(c.lock());
}

void test_db_forms::save_checks_the_version_read()
{
    // A reads, B changes and saves, A then edits: A's save is a conflict, also when A reads
    // a field its walk's projection left out after B's save (the window is read again).
    for (bool projected : {false, true}) {
        fixture fx;
        auto a = fx.open();
        auto b = fx.open();
        add_codes(*a, {"A", "B", "C"});
        cursor& ca = a->open("t_code");
        ca.set_order(QStringLiteral("lkey"));
        if (projected) {
            // Walks that read only the price: the next range reads take it alone.
            for (int i = 0; i < 2; ++i)
                for (ca.go_top(); !ca.eof(); ca.skip())
                    ca.get_number(2);
        }
        QVERIFY(ca.go_top());
        const decimal was = ca.get("price").number();
        cursor& cb = b->open("t_code");
        cb.set_order(QStringLiteral("lkey"));
        QVERIFY(cb.go_top());
        cb.replace("price", value(decimal(5)));
        cb.save();
        QCOMPARE(xbase::rtrim(ca.get("descript").text()), QStringLiteral("row A"));
        ca.replace("price", value(was + decimal(1)));
        try {
            ca.save();
            QFAIL("the other session's change was overwritten");
        } catch (const db::error& e) {
            QCOMPARE(e.code(), errc::conflict);
        }
        // Read again, the edit starts from the stored row.
        ca.refresh_row();
        ca.replace("price", value(ca.get("price").number() + decimal(1)));
        ca.save();
        cb.refresh();
        QCOMPARE(cb.get("price").number(), decimal(6));
    }
}

void test_db_forms::change_undone_by_value_reads_afresh()
{
    // A row replaced with the value it had is not saved; after the save it must not keep the
    // version of that moment, or the next change of it would be a false conflict.
    fixture fx;
    auto a = fx.open();
    auto b = fx.open();
    add_codes(*a, {"A", "B"});
    cursor& c = a->open("t_code");
    cursor& o = b->open("t_code");
    for (int x = 0; x < 3; ++x) {
        c.go_record(1);
        QCOMPARE(c.get("price").number(), decimal(x));
        c.replace("price", value(decimal(x)));
        c.go_record(2);
        c.replace("price", value(decimal(x + 100)));
        c.save();
        QVERIFY(!c.has_pending());
        o.go_record(1);
        o.replace("price", value(decimal(x + 1)));
        o.save();
    }
}

void test_db_forms::appended_and_deleted_row_saved_while_current()
{
    // Nothing is stored for it, and the cursor is left at the end rather than on a row
    // that no longer exists.
    fixture fx;
    auto s = fx.open();
    add_codes(*s, {"A"});
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("B"));
    c.mark_deleted();
    c.save();
    QVERIFY(c.eof());
    QVERIFY(!c.has_pending());
    QCOMPARE(c.reccount(), 1ll);
    QCOMPARE(keys_in_order(c, "code"), QStringLiteral("A"));
}

void test_db_forms::no_increment_lost_between_processes()
{
    fixture fx;
    {
        auto s = fx.open();
        add_codes(*s, {"A"});
    }
    // Two processes read, change and save one row as fast as they can, starting over on a
    // conflict: the stored count is every increment that was saved.
    const int each = 60;
    child one({QStringLiteral("increment"), fx.dir.path(), QString::number(each)});
    child two({QStringLiteral("increment"), fx.dir.path(), QString::number(each)});
    QCOMPARE(one.line(60000), QStringLiteral("done"));
    QCOMPARE(two.line(60000), QStringLiteral("done"));
    auto s = fx.open();
    cursor& c = s->open("t_code");
    QVERIFY(c.go_top());
    QCOMPARE(c.get("price").number(), decimal(2 * each));
}

// A helper role in a child process: `increment <root> <n>` saves n increments of the first
// row's price, each read, changed and saved, and read again after a conflict.
static int own_role(const QString& name, const QStringList& args, const std::shared_ptr<installation>& inst, QTextStream& out)
{
    if (name != u"increment")
        return db_test::not_mine;
    session_options o;
    o.busy_timeout_ms = 30000;
    session s(inst, o);
    cursor& c = s.open("t_code");
    for (int done = 0; done < args.value(0).toInt();) {
        c.go_top();
        const decimal was = c.get("price").number();
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // the other one saves here
        c.replace("price", value(was + decimal(1)));
        try {
            c.save();
            ++done;
        } catch (const db::error& e) {
            if (e.code() != errc::conflict && e.code() != errc::busy)
                throw;
            c.revert_all();
        }
    }
    out << "done\n";
    out.flush();
    return 0;
}

int main(int argc, char** argv)
{
    return db_test::test_main<test_db_forms>(argc, argv, own_role);
}

#include "test_db_forms.moc"
