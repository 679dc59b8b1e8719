// The synchronisation run of the import benchmark: a data session of its own as the
// synchronisation form has it (the booking's twenty tables buffered, locks retried 6 s, the
// session rules of every form), standing on one connection, keeping the run errors and
// warnings, and storing the booking's tables in one save (update_rows).
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/availability/room_booking_check.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/hw_socket.h"
#include "engines/sync/run_context.h"
#include "framework/general_procedures.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/net/http_client.h"

namespace bench_import {

// Gives the booking import its surroundings without a form: one session, the open tables, the
// configuration and the record of the current booking. The caller fills booking() and lets the
// import work on the buffered cursors; save_rows then stores them all in one save. The
// connection's row is open twice, unbuffered as w_internet for reading the settings and buffered
// as s_internet for changes that belong to the booking. Messages gather in problems and are not
// cleared between bookings, so the caller has to look at them after each one.
class import_run : public engines::sync::run_context {
public:
    // The tables the booking's save stores, in its order.
    static constexpr const char* saved[] = {"s_guest",    "s_reser",    "s_reser_d",  "s_reser_bo", "s_reser_p",
                                            "s_dates",    "s_auto",     "s_internet", "s_quota",    "s_quota_d",
                                            "s_jhead",    "s_journal",  "s_inquiry",  "c_number",   "s_reser_hq",
                                            "s_reser_pr", "s_guest_st", "s_reser_a",  "s_reser_cr", "s_spool"};

    import_run(std::shared_ptr<db::installation> inst, QString root, const QString& connection, QString house)
        : root_(std::move(root)), house_(std::move(house))
    {
        session_ = std::make_unique<db::session>(std::move(inst), framework::session_options());
        for (const char* t : saved) {
            // Table buffering keeps changes to any number of rows back until save_rows stores or
            // reverts them.
            db::cursor& c = session_->open(QString::fromLatin1(t), QString::fromLatin1(t), db::buffering::table);
            // Not every table needs to have an lkey index; one without it keeps the order it was
            // opened with.
            if (c.def().tag(QStringLiteral("lkey")))
                c.set_order(QStringLiteral("lkey"));
        }
        // These three are used by ident instead, so this has to follow the loop, which may have
        // set lkey.
        for (const char* t : {"s_guest_st", "s_jhead", "s_journal"})
            session_->at(QString::fromLatin1(t)).set_order(QStringLiteral("ident"));
        // A second cursor on the same table under its own alias; it is not in saved, so the
        // booking's save does not touch it.
        session_->open(QStringLiteral("s_internet"), QStringLiteral("w_internet"), db::buffering::none).set_order(QStringLiteral("lkey"));
        // Both cursors are placed on the connection's row here, as connection() and
        // stored_connection() hand them out without seeking.
        for (const char* alias : {"w_internet", "s_internet"})
            session_->at(QString::fromLatin1(alias)).seek_fields({xbase::value(connection)}, db::seek_mode::exact);
        // Made last, as it works on the session opened above; the form name must agree with the
        // first value of config_form_.
        config_ = std::make_unique<nelv>(*session_, nelv::owner_info{QStringLiteral("m_internet"), true, {}, {}});
    }

    QStringList problems;   // run errors and warnings, as "number text"
    // Text of the last error a save raised, a room clash included; a later successful save leaves
    // it standing.
    QString save_failure;

    db::session& session() override { return *session_; }
    QString root() const override { return root_; }
    bool autorun() const override { return true; }
    nelv& config() override { return *config_; }
    db::cursor& connection() override { return table(QStringLiteral("w_internet")); }
    db::cursor& stored_connection() override { return table(QStringLiteral("s_internet")); }
    QString house() const override { return house_; }
    QString server_type() const override { return QStringLiteral("nelv"); }
    void error(int number, int default_number, const QString& p1, const QString& p2, const QString& p3) override
    {
        // The three texts go in with one call, so a "%1" inside one of them is not taken for a
        // place to fill.
        problems << QStringLiteral("error %1/%2 %3 %4 %5").arg(number).arg(default_number).arg(p1, p2, p3);
    }
    void warning(const QString& text_or_number, const QString& p1, const QString& p2, const QString& p3) override
    {
        problems << QStringLiteral("warning ") + text_or_number + p1 + p2 + p3;
    }
    void status(const QString&) override {}
    void replace_status(const QString&) override {}
    void hold_uploads(const QString&) override {}
    void hold_floats(const QString&) override {}
    engines::sync::booking_record& booking() override { return record_; }
    // Nothing is imported through the run: the benchmark calls the import itself, and these two
    // only answer 1.
    int import_booking() override { return 1; }
    int import_booking(int, const QString&) override { return 1; }
    // As the run notes it: in the memo of the reservation, the alternative type after an
    // allocation problem.
    void add_reser_error(int number, bool allocation_not_possible, const QString& p1, const QString&, const QString&) override
    {
        db::cursor& head = session_->at(QStringLiteral("s_reser"));
        // The note is put behind the memo's present text. Only the note is trimmed: number 12 with
        // an empty p1 gives "Error 12" and two line breaks. A number of 0 writes none.
        if (number > 0)
            head.replace(QStringLiteral("memo"),
                         xbase::value::memo(head.text(QStringLiteral("memo")) +
                                            QStringLiteral("Error %1 %2").arg(number).arg(p1).trimmed() + QStringLiteral("\r\n\r\n")));
        // Replaces the type in the buffered reservation, so it is stored with the booking; for
        // WEB1 that is 02. The problems list stays as it is.
        if (allocation_not_possible)
            head.replace(QStringLiteral("regcode"), connection().get(QStringLiteral("altregcode")));
    }
    std::unique_ptr<engines::sync::hw_socket>& socket() override { return socket_; }
    db::cursor& table(const QString& alias) override { return session_->at(alias); }
    save_result save_rows(bool room_taken_kept) override
    {
        // The cursors are handed over in the order of saved, which is the order the save stores
        // them in.
        std::vector<db::cursor*> cursors;
        for (const char* t : saved)
            cursors.push_back(&session_->at(QString::fromLatin1(t)));
        try {
            session_->save(cursors);
            return save_result::stored;
        } catch (const db::error& e) {
            save_failure = QString::fromUtf8(e.what());
            // Tested before the revert: on a room clash the caller asked to keep, the buffers stay
            // filled and the booking can be saved again with another room. Without room_taken_kept
            // a clash counts as any other failure.
            if (room_taken_kept && engines::availability::room_booking_check::is_clash(e))
                return save_result::room_taken;
            // Drops the waiting changes of all the tables, so that nothing of the failed booking
            // gets into the next save.
            for (db::cursor* c : cursors)
                c->revert_all();
            return save_result::failed;
        }
    }
    QString switch_config_form(const QString& name) override
    {
        config_->set_form_name(name);
        // Hands back the name used before, with which the caller can switch back again.
        return std::exchange(config_form_, name);
    }
    hand_over& hand_over_members() override { return members_; }
    net::http_client& http() override { return http_; }

private:
    QString root_, house_;
    // Declared before config_, which is built on it; members are destroyed in reverse, so the
    // session outlives the configuration.
    std::unique_ptr<db::session> session_;
    std::unique_ptr<nelv> config_;
    engines::sync::booking_record record_;
    hand_over members_;
    QString config_form_ = QStringLiteral("m_internet");
    net::http_client http_;
    // Empty at first; socket() returns the pointer itself by reference, so its user can put a
    // socket in.
    std::unique_ptr<engines::sync::hw_socket> socket_;
};

}  // namespace bench_import
