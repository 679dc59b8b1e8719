// bench_shell: the shell's procedures against the raw SQL the same work needs.
//
// Cases, each timed in interleaved rounds against its floor (median of the per-round ratios):
//   recipients refill   the messages form's recipients list (every 8 s on every workstation)
//                       for 300 users with mailboxes: users, houses, presence and unread
//                       state. Floor (shell_floor.cpp): read c_user (code, level, houses)
//                       and s_msg (code and the three stamps) once each in one read
//                       transaction, and make the same list from them (codes as texts,
//                       limits judged, pictures); the lists compared first.
//   sendmessage *20     a message to a level of 300 users, each mailbox locked, read again,
//                       written and saved on its own. Floor: the header's three labels looked
//                       up in the configuration file (kept while its version, and then its
//                       change counts, stand), the level's users read with their mailboxes'
//                       records, then per mailbox its record lock taken as the layer takes it,
//                       a write transaction that reads its 20 parts and writes the new parts
//                       and stamps, and the lock let go; the mailboxes both leave compared
//                       first (warm, cold and with a label changed). Again cold: another
//                       desk's commit to the configuration file after each side, so that both
//                       ask its change counts again.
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

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "shell_floor.h"
#include "engines/common/reservation_context.h"
#include "engines/common/user_messages.h"
#include "engines/reservation/reser_rows.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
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

const int rounds = qEnvironmentVariableIsSet("HQ_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 21;

// The shell's call against its floor, `between` (untimed) after each side.
void compare(const char* name, const std::function<void()>& shell, const std::function<void()>& between,
             const std::function<void()>& floor)
{
    shell(), between(), floor(), between();  // warm
    bench::compare(name, shell, floor, rounds, {"shell", "floor", 3}, between);
}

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
    const QString house = xbase::padr(framework::g().inst.g_org, 3) + xbase::padr(framework::g().inst.g_firm, 3);
    const QString own = xbase::padr(framework::g().user.g_userorg, 3) + xbase::padr(framework::g().user.g_userfirm, 3);
    bench::shell_floor floor(s.inst_ptr()->database_file(QStringLiteral("hqvar")), s.inst_ptr()->database_file(QStringLiteral("hqfix")),
                             framework::g().inst.g_language, house, own, now.seconds(), engines::common::user_messages::presence_seconds);
    bench::raw_writer& var = floor.connection();

    // HQ_BENCH_ONLY=delete runs the last case alone (for a profiler).
    if (qEnvironmentVariable("HQ_BENCH_ONLY") != u"delete") {
        // --- recipients refill ---------------------------------------------------------------
        {
            bench::answer code;
            for (const auto& r : engines::common::user_messages::recipients(s, framework::g(), now))
                code.row(r.entry, r.picture, r.mailbox ? 1 : 0, static_cast<long long>(r.lastread.seconds()));
            bench::answer raw;
            floor.recipients(&raw);
            bench::expect_same("recipients refill", code, raw);
        }
        compare("recipients refill (300 users)", [&] { engines::common::user_messages::recipients(s, framework::g(), now); }, [] {},
                [&] { floor.recipients(); });

        // --- sendmessage to a level ----------------------------------------------------------
        nelv n(s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        const QString body = QStringLiteral("The breakfast room opens at seven tomorrow.");
        // The mailboxes as they were: their parts emptied, their stamps put back.
        var.exec("CREATE TEMP TABLE msg_before AS SELECT usercode, lastmsg FROM s_msg");
        sqlite3_stmt* put_back = var.prepare(
            "UPDATE s_msg SET msg01 = '', msg02 = '', msg03 = '', msg04 = '', msg05 = '', "
            "lastmsg = (SELECT b.lastmsg FROM msg_before b WHERE b.usercode = s_msg.usercode)");
        const auto empty_boxes = [&] { var.in_write_transaction([&] { bench::run(bench::bind_all(put_back)); }); };
        const auto send_code = [&] {
            if (!engines::common::user_messages::sendmessage(n, framework::g(), s, QStringLiteral("*20"), false, false, body))
                qFatal("sendmessage failed");
        };
        const auto send_floor = [&] {
            floor.send_to_level(xbase::padr(QStringLiteral("20"), 2).toUtf8(), framework::g().user.g_user, QStringLiteral("*20"), body,
                                os::clock::now());
        };
        // The header's labels are code lookups kept while the configuration file stays as it
        // was (the mailboxes' commits go to another file): cold, another desk's commit to it
        // after each side; both ask the file's change counts again and keep the labels while
        // they stand. The floor looks the labels up itself.
        const QString fix_file = s.inst_ptr()->database_file(QStringLiteral("hqfix"));
        bench::other_desk configuration(fix_file);
        {
            const auto mailboxes_after = [&](const std::function<void()>& work) {
                work();
                const bench::answer a = bench::table_rows(var, "s_msg", {"_recno", "_ver"});
                empty_boxes();
                return a;
            };
            bench::expect_same("sendmessage", mailboxes_after(send_code), mailboxes_after(send_floor));
            configuration.commit();
            const bench::answer code_cold = mailboxes_after(send_code);
            configuration.commit();
            bench::expect_same("sendmessage, cold", code_cold, mailboxes_after(send_floor));
            // A label changed by another desk: both read the labels again and write the new one.
            bench::raw_writer fix(fix_file);
            const auto relabel = [&](const char* to) {
                sqlite3_stmt* st = fix.prepare("UPDATE c_code_d SET descript = ?1 WHERE _del = 0 AND field = 'msgheader ' AND "
                                               "code = '1              '");
                fix.in_write_transaction([&] { bench::run(bench::bind_all(st, to)); });
            };
            const long long reads = floor.label_reads();
            relabel("Sent:");
            const bench::answer code_relabelled = mailboxes_after(send_code);
            const bench::answer floor_relabelled = mailboxes_after(send_floor);
            if (floor.label_reads() != reads + 1 || !code_relabelled.lines().front().contains("Sent:"))
                qFatal("sendmessage: the changed label was not read again");
            bench::expect_same("sendmessage, a label changed", code_relabelled, floor_relabelled);
            relabel("Date:");
            bench::expect_same("sendmessage, the label put back", mailboxes_after(send_code), mailboxes_after(send_floor));
        }
        compare("sendmessage *20 (300 users)", send_code, empty_boxes, send_floor);
        const long long reads = floor.label_reads();
        compare("sendmessage *20 (300 users), cold", send_code, [&] {
            empty_boxes();
            configuration.commit();
        }, send_floor);
        std::printf("  the floor's labels read %lld times cold (the change counts stood)\n", floor.label_reads() - reads);
        bench::print_cold_warm("sendmessage *20, the code", s, [&] { configuration.commit(); }, send_code, empty_boxes);
    }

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
        var.exec_kept("BEGIN");
        for (const char* t : {"s_reser_p", "s_reser_d", "s_reser_hq", "s_reser_bo"})
            var.exec((std::string("UPDATE ") + t + " SET _del = 0, _ver = _ver + 1 WHERE _del = 1 AND ident = '" + ident + "'").c_str());
        var.exec(("UPDATE s_reser SET count = 2, _ver = _ver + 1 WHERE ident = '" + ident + "'").c_str());
        var.exec_kept("COMMIT");
        for (db::cursor* c : saved)
            c->refresh();
    };
    const QByteArray id = QByteArray::fromStdString(ident);
    const auto delete_code = [&] {
        ctx.s_reser().seek(key);
        ctx.s_reser_p().seek(key + QStringLiteral("  2"));
        if (rows.popup005_1() != 1)
            qFatal("path not deleted");
        desk.save(saved);
    };
    const auto delete_floor = [&] { floor.delete_path("001", "001", id, 2, 1); };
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
