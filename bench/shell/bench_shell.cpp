// bench_shell: the shell's procedures against the raw SQL the same work needs.
//
// Cases, each timed in interleaved rounds against its floor (median of the per-round ratios):
//   recipients refill   the messages form's recipients list (every 8 s on every workstation)
//                       for 300 users with mailboxes: users, houses, presence and unread
//                       state. Floor: through the sqlite3 C API, read c_user (code, level,
//                       houses) and s_msg (code and the three stamps) once each, and make
//                       the same list from them (codes as texts, limits judged, pictures).
//   sendmessage *20     a message to a level of 300 users, each mailbox locked, read again,
//                       written and saved on its own. Floor: per mailbox a transaction that
//                       reads its 20 parts and writes the new parts and stamps.
//   delete path+save    a path of 30 nights with 20 rooms (30 day rows, 31 board rows, 20
//                       room bookings) deleted with its rows and the reservation saved. Floor:
//                       one transaction marking the same rows deleted by their keys and the
//                       head's count, prepared statements; the rows both leave compared first.
// Between rounds the rows are put back untimed.
//
// Output, one line per case:  <case>: shell <ms> ms, floor <ms> ms, ratio <r> (the delete
// with each side's processor time and syncs beside, and the processor's ratio).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QHash>

#include "bench_raw.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "engines/common/reservation_context.h"
#include "engines/common/user_messages.h"
#include "engines/reservation/reser_rows.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

const int rounds = 21;

// The shell's call against its floor, `between` (untimed) after each side.
void compare(const char* name, const std::function<void()>& shell, const std::function<void()>& between,
             const std::function<void()>& floor)
{
    shell(), between(), floor(), between();  // warm
    bench::compare(name, shell, floor, rounds, {"shell", "floor", 3}, between);
}

class raw {
public:
    explicit raw(const db::installation& inst)
    {
        if (sqlite3_open_v2(inst.database_file(QStringLiteral("hqvar")).toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr))
            qFatal("cannot open hqvar");
        sqlite3_busy_timeout(db_, 10000);
        bench::layer_settings(db_, true);
    }
    ~raw()
    {
        for (auto* s : stmts_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("%s: %s", sql.c_str(), err);
    }
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql.c_str(), sqlite3_errmsg(db_));
        stmts_.push_back(s);
        return s;
    }
    // Steps through every row, touching each column as a reader would.
    long long read(sqlite3_stmt* s)
    {
        long long n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                n += sqlite3_column_bytes(s, c);
        }
        sqlite3_reset(s);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> stmts_;
};

QString code(int i) { return QStringLiteral("U%1").arg(i, 4, 10, QChar(u'0')); }

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 1), QTime(12, 0)));
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(QStringLiteral("BOSS"), 10);
    house_fixture h;
    h.house();
    const xbase::datetime now = os::clock::now_value();
    for (int i = 1; i <= 300; ++i) {
        h.insert(QStringLiteral("c_user"), {{QStringLiteral("usercode"), code(i)},
                                           {QStringLiteral("seclevel"), QStringLiteral("20")},
                                           {QStringLiteral("limitfirm"), i % 3 ? QString() : QStringLiteral("001001,001002")}});
        h.insert(QStringLiteral("s_msg"), {{QStringLiteral("usercode"), code(i)},
                                          {QStringLiteral("lastcheck"), now.add_seconds(-(i % 600))},
                                          {QStringLiteral("lastmsg"), i % 2 ? now : xbase::datetime()}});
    }
    db::session& s = h.session();
    raw sql(*s.inst_ptr());

    // --- recipients refill ---------------------------------------------------------------
    sqlite3_stmt* users = sql.prepare("SELECT usercode, seclevel, limitfirm FROM c_user WHERE _del = 0 AND seclevel <= '29' ORDER BY usercode");
    sqlite3_stmt* boxes = sql.prepare("SELECT usercode, lastmsg, lastread, lastcheck FROM s_msg WHERE _del = 0");
    size_t listed = 0, floor_listed = 0;
    // The floor makes the same list: the mailboxes' codes and stamps by code, then each user
    // of the levels whose house limit (each distinct one judged once) allows the house, with
    // the picture of presence and news, then one entry per level.
    const long long now_s = now.seconds();
    const QString house = xbase::padr(framework::g().inst.g_org, 3) + xbase::padr(framework::g().inst.g_firm, 3);
    const QString own = xbase::padr(framework::g().user.g_userorg, 3) + xbase::padr(framework::g().user.g_userfirm, 3);
    const auto text_of = [](sqlite3_stmt* st, int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    };
    const auto floor_list = [&] {
        struct stamps {
            long long lastmsg, lastread, lastcheck;
        };
        QHash<QString, stamps> by_code;
        by_code.reserve(512);
        while (sqlite3_step(boxes) == SQLITE_ROW)
            by_code.insert(text_of(boxes, 0).trimmed(),
                           {sqlite3_column_int64(boxes, 1), sqlite3_column_int64(boxes, 2), sqlite3_column_int64(boxes, 3)});
        sqlite3_reset(boxes);
        std::vector<engines::common::user_messages::recipient> out;
        out.reserve(size_t(by_code.size()) + 16);
        std::set<QString> levels;
        QHash<QString, bool> judged;
        while (sqlite3_step(users) == SQLITE_ROW) {
            levels.insert(text_of(users, 1));
            const QString limit = text_of(users, 2);
            if (!limit.trimmed().isEmpty()) {
                auto j = judged.constFind(limit);
                if (j == judged.constEnd())
                    j = judged.insert(limit, framework::house_access::allowed(limit, house) || framework::house_access::allowed(limit, own));
                if (!*j)
                    continue;
            }
            engines::common::user_messages::recipient r;
            r.entry = text_of(users, 0).trimmed();
            r.picture = QStringLiteral("usermsg00");
            if (auto b = by_code.constFind(r.entry); b != by_code.constEnd()) {
                const bool here = b->lastcheck != 0 && b->lastcheck + engines::common::user_messages::presence_seconds > now_s;
                const bool news = b->lastmsg != 0 && b->lastmsg > b->lastread;
                static const QString pictures[] = {QStringLiteral("usermsg00"), QStringLiteral("usermsg01"), QStringLiteral("usermsg10"),
                                                   QStringLiteral("usermsg11")};
                r.picture = pictures[(here ? 2 : 0) + (news ? 1 : 0)];
                r.mailbox = true;
                r.lastread = xbase::datetime::from_seconds(b->lastread);
            }
            out.push_back(std::move(r));
        }
        sqlite3_reset(users);
        for (const QString& level : levels)
            out.push_back({u'*' + level, QStringLiteral("usermsg00"), false, {}});
        floor_listed = out.size();
    };
    compare("recipients refill (300 users)", [&] { listed = engines::common::user_messages::recipients(s, framework::g(), now).size(); }, [] {}, floor_list);
    if (listed != 301 || floor_listed != listed)
        qFatal("recipients listed: %zu, by the floor %zu", listed, floor_listed);

    // --- sendmessage to a level ----------------------------------------------------------
    nelv n(s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
    const QString body = QStringLiteral("The breakfast room opens at seven tomorrow.");
    sqlite3_stmt* read_box = sql.prepare(
        "SELECT msg01, msg02, msg03, msg04, msg05, msg06, msg07, msg08, msg09, msg10, msg11, msg12, msg13, msg14, msg15, "
        "msg16, msg17, msg18, msg19, msg20 FROM s_msg WHERE _del = 0 AND usercode = ?1");
    sqlite3_stmt* write_box = sql.prepare(
        "UPDATE s_msg SET msg01 = ?1, msg02 = ?2, lastmsg = ?3, msgurgent = 0, _ver = _ver + 1 WHERE _del = 0 AND usercode = ?4");
    const std::string text = (engines::common::user_messages::header(n, framework::g(), {QStringLiteral("*20")}) + body).toStdString();
    compare("sendmessage *20 (300 users)",
            [&] {
                if (!engines::common::user_messages::sendmessage(n, framework::g(), s, QStringLiteral("*20"), false, false, body))
                    qFatal("sendmessage failed");
            },
            [&] { sql.exec("UPDATE s_msg SET msg01 = '', msg02 = '', msg03 = '', msg04 = '', msg05 = ''"); },
            [&] {
                for (int i = 1; i <= 300; ++i) {
                    const std::string c = xbase::padr(code(i), 10).toStdString();
                    sql.exec("BEGIN IMMEDIATE");
                    sqlite3_bind_text(read_box, 1, c.c_str(), -1, SQLITE_TRANSIENT);
                    std::string old;
                    if (sqlite3_step(read_box) == SQLITE_ROW)
                        for (int k = 0; k < 20; ++k)
                            if (const unsigned char* t = sqlite3_column_text(read_box, k))
                                old += reinterpret_cast<const char*>(t);
                    sqlite3_reset(read_box);
                    const std::string all = text + "\r\n\r\n" + old;
                    const std::string p1 = all.substr(0, 254), p2 = all.size() > 254 ? all.substr(254, 254) : std::string();
                    sqlite3_bind_text(write_box, 1, p1.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(write_box, 2, p2.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(write_box, 3, "20300601120000", -1, SQLITE_STATIC);
                    sqlite3_bind_text(write_box, 4, c.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(write_box);
                    sqlite3_reset(write_box);
                    sql.exec("COMMIT");
                }
            });

    // --- delete a path and save ----------------------------------------------------------
    const QString r1 = QStringLiteral("R1");
    h.reservation(r1, QStringLiteral("1"), house_fixture::guest_no(1), {{QStringLiteral("count"), xbase::decimal(2)}});
    h.path(r1, 1, ymd(2030, 6, 10), 2, 2);
    h.path(r1, 2, ymd(2030, 6, 12), 30, 20);
    house_fixture::stay st;
    st.ident = house_fixture::ident(r1);
    st.position = 2;
    st.beds = dec("20");
    st.number = 20;
    h.days(st, ymd(2030, 6, 12), 30);
    for (int r = 1; r <= 20; ++r)
        h.booking(r1, 2, QStringLiteral("%1").arg(100 + r), {{QStringLiteral("beds"), dec("1")}});
    for (int k = 0; k <= 30; ++k)
        h.insert(QStringLiteral("s_reser_bo"), {{QStringLiteral("ident"), house_fixture::ident(r1)},
                                                {QStringLiteral("pos"), xbase::decimal(2)},
                                                {QStringLiteral("regdate"), ymd(2030, 6, 12).add_days(k)},
                                                {QStringLiteral("position"), QStringLiteral("0001")}});
    db::session desk(s.inst_ptr());
    engines::common::reservation_context ctx(desk, nullptr, QStringLiteral("s_reser"), framework::g());
    ctx.open_tables();
    engines::reservation::reser_rows rows(desk);
    const QString key = QStringLiteral("001001") + house_fixture::ident(r1);
    std::vector<db::cursor*> saved;
    for (db::cursor* c : desk.cursors())
        if (!c->is_work() && !c->is_read_only())
            saved.push_back(c);
    const std::string ident = house_fixture::ident(r1).toStdString();
    auto restore = [&] {
        sql.exec("BEGIN");
        for (const char* t : {"s_reser_p", "s_reser_d", "s_reser_hq", "s_reser_bo"})
            sql.exec(std::string("UPDATE ") + t + " SET _del = 0, _ver = _ver + 1 WHERE _del = 1 AND ident = '" + ident + "'");
        sql.exec("UPDATE s_reser SET count = 2, _ver = _ver + 1 WHERE ident = '" + ident + "'");
        sql.exec("COMMIT");
        for (db::cursor* c : saved)
            c->refresh();
    };
    // The floor: the same rows marked deleted by key, the head's count set, one write
    // transaction on hqvar, on the kit's connection (the layer's settings), statements
    // prepared once; each UPDATE's key range is the read that finds the rows.
    bench::raw_writer var(s.inst_ptr()->database_file(QStringLiteral("hqvar")));
    const QByteArray org = "001", firm = "001", id = QByteArray::fromStdString(ident);
    std::vector<sqlite3_stmt*> marks;
    for (const char* t : {"s_reser_d", "s_reser_hq", "s_reser_p"})
        marks.push_back(var.prepare(QByteArray("UPDATE ") + t
                                    + " SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = 2"));
    marks.push_back(var.prepare("UPDATE s_reser_bo SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = 2"));
    sqlite3_stmt* head = var.prepare("UPDATE s_reser SET count = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    const auto delete_code = [&] {
        ctx.s_reser().seek(key);
        ctx.s_reser_p().seek(key + QStringLiteral("  2"));
        if (rows.popup005_1() != 1)
            qFatal("path not deleted");
        desk.save(saved);
    };
    const auto delete_floor = [&] {
        var.in_write_transaction([&] {
            for (sqlite3_stmt* st : marks)
                bench::run(bench::bind_all(st, org, firm, id));
            bench::run(bench::bind_all(head, org, firm, id));
        });
    };
    // Both leave the same rows: the reservation's rows of every table, before and after, by
    // their changed columns (the versions left out: the rows put back between raise them).
    const auto reservation_rows = [&] {
        bench::answer a;
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_hq", "s_reser_bo"}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(var.handle(), (QByteArray("SELECT * FROM ") + t + " WHERE ident = ?1 ORDER BY _recno").constData(), -1,
                                   &st, nullptr) != SQLITE_OK)
                qFatal("%s", sqlite3_errmsg(var.handle()));
            bench::bind_all(st, id);
            bench::each_row(st, [&](sqlite3_stmt* r) { a.line(t + QByteArray("|") + bench::row_text(r, {"_ver"})); });
            sqlite3_finalize(st);
        }
        return a;
    };
    const auto changes_of = [&](const std::function<void()>& work) {
        const bench::answer before = reservation_rows();
        work();
        const bench::answer after = reservation_rows();
        restore();
        return bench::changed_columns(before, after);
    };
    bench::expect_same("delete path and save", changes_of(delete_code), changes_of(delete_floor));
    // a save waits on its commit's syncs: the processor's ratio shows the code
    delete_code(), restore(), delete_floor(), restore();  // warm
    bench::compare_measured("delete path (30 nights, 20 rooms) and save", delete_code, delete_floor, rounds, {"shell", "floor", 3}, restore);
    return 0;
}
