// A synchronisation run of the import's tests: the connection's tables opened buffered in a
// data session of its own (the form's, locks retried for `lock_ms`), the booking's save in
// one transaction, and what it reports kept as lines.
#pragma once

#include <functional>
#include <map>

#include <QStringList>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "sync/booking_record.h"
#include "sync/hw_socket.h"
#include "sync/run_context.h"

// Stands in for the run context that the import works against, backed by real tables but with its
// output caught in public lists a test can read. The constructor opens the tables and places both
// connection cursors on one connection, and the accessors then hand out those same cursors, so row
// positions and orders are shared by whoever uses the run. Imported changes stay in the table
// buffers until update_rows() saves them together or drops them together. Messages, held uploads
// and held floats go to string lists instead of a screen or a queue.
class import_run : public channels::run_context {
public:
    import_run(std::shared_ptr<db::installation> inst, QString root, const QString& connection_id, int lock_ms = 300)
        : root_(std::move(root))
    {
        db::session_options o;
        o.lock_timeout_ms = lock_ms;
        s_ = std::make_unique<db::session>(inst, o);
        // The alias equals the table name, so later lookups by table name find the cursor. The
        // order is set only where the table has that tag; a table without it keeps the order it
        // was opened with.
        const auto open = [&](const char* table, const char* order) {
            db::cursor& c = s_->open(QString::fromLatin1(table), QString::fromLatin1(table), db::buffering::table);
            if (c.def().tag(QString::fromLatin1(order)))
                c.set_order(QString::fromLatin1(order));
        };
        for (const char* t : aliases)
            open(t, "lkey");
        // Must follow the loop: the cursors have to be open, and ident has to replace the lkey
        // order the loop may have set.
        for (const char* t : {"s_guest_st", "s_jhead", "s_journal"})
            s_->at(QString::fromLatin1(t)).set_order(QStringLiteral("ident"));
        // A second cursor on s_internet under its own alias. Being absent from aliases, it is
        // neither saved nor reverted by update_rows(), unlike the buffered s_internet cursor.
        s_->open(QStringLiteral("s_internet"), QStringLiteral("w_internet"), db::buffering::none).set_order(QStringLiteral("lkey"));
        // connection() and stored_connection() return these cursors as they stand, without seeking
        // again, so code that moves one must put it back.
        s_->at(QStringLiteral("w_internet")).seek_fields({xbase::value(connection_id)}, db::seek_mode::exact);
        s_->at(QStringLiteral("s_internet")).seek_fields({xbase::value(connection_id)}, db::seek_mode::exact);
    }

    // Drives both the opening of the tables and the list that update_rows() saves or reverts, so a
    // table added here joins the transaction too.
    static constexpr const char* aliases[] = {"s_guest",  "s_reser",    "s_reser_d",  "s_reser_bo", "s_reser_p", "s_dates",   "s_auto",
                                              "s_internet", "s_quota",  "s_quota_d",  "s_jhead",    "s_journal", "s_inquiry", "c_number",
                                              "s_reser_hq", "s_reser_pr", "s_guest_st", "s_reser_a",  "s_reser_cr", "s_spool"};

    db::session& session() override { return *s_; }
    QString root() const override { return root_; }
    bool autorun() const override { return autorun_; }
    db::cursor& connection() override { return s_->at(QStringLiteral("w_internet")); }
    db::cursor& stored_connection() override { return s_->at(QStringLiteral("s_internet")); }
    QString house() const override { return {}; }
    QString server_type() const override { return server_type_; }
    void error(int number, int default_number, const QString& p1, const QString&, const QString&) override
    {
        // Number 12, default 5 and a blank p1 give "12/5", as the outer trim removes the space
        // left by the empty third part.
        errors << QStringLiteral("%1/%2 %3").arg(number).arg(default_number).arg(p1.trimmed()).trimmed();
    }
    void warning(const QString& text, const QString&, const QString&, const QString&) override { warnings << text; }
    void status(const QString& line) override { Q_UNUSED(line); }
    void add_reser_error(int number, bool allocation, const QString& p1, const QString&, const QString&) override
    {
        db::cursor& head = s_->at(QStringLiteral("s_reser"));
        // Appends to the memo of the current s_reser row, keeping earlier text. Only the new part
        // is trimmed: number 7 with an empty p1 adds "Error 7" and a blank line. Zero writes no
        // memo, yet the allocation step below still runs.
        if (number > 0)
            head.replace(QStringLiteral("memo"),
                         xbase::value::memo(head.text(QStringLiteral("memo")) + QStringLiteral("Error %1 %2").arg(number).arg(p1).trimmed() +
                                            QStringLiteral("\r\n\r\n")));
        if (allocation) {
            floats << connection().text(QStringLiteral("org")) + connection().text(QStringLiteral("firm"));
            head.replace(QStringLiteral("regcode"), connection().get(QStringLiteral("altregcode")));
        }
    }
    void hold_uploads(const QString& org_firm) override { uploads << org_firm; }
    void hold_floats(const QString& org_firm) override { floats << org_firm; }
    channels::booking_record& booking() override { return record_; }
    int import_booking() override { return 0; }
    db::cursor& table(const QString& alias) override { return s_->at(alias); }
    bool update_rows() override
    {
        // Runs before the save, while the imported changes are still buffered, so a test can alter
        // the same rows from another session first.
        if (before_save)
            before_save();
        std::vector<db::cursor*> cursors;
        for (const char* t : aliases)
            cursors.push_back(&s_->at(QString::fromLatin1(t)));
        try {
            s_->save(cursors);
            return true;
        } catch (const db::error& e) {
            errors << QStringLiteral("save: ") + QString::fromUtf8(e.what());
            // A failed save drops the pending changes of every listed table, so none of them slips
            // into a later save on this session.
            for (db::cursor* c : cursors)
                c->revert_all();
            return false;
        }
    }
    QString switch_config_form(const QString& name) override
    {
        // Returns the former name so that the caller can switch back afterwards.
        QString previous = form_;
        form_ = name;
        return previous;
    }
    hand_over& hand_over_members() override { return hand_over_; }
    nelv& config() override
    {
        // Built on first use and then kept, so later calls share one object and whatever state it
        // holds.
        if (!config_)
            config_ = std::make_unique<nelv>(*s_, nelv::owner_info{QStringLiteral("m_internet"), true, {}, {}});
        return *config_;
    }
    int import_booking(int, const QString&) override { return 0; }
    // Hands out the owning pointer itself, null at first, so the caller can install or replace the
    // socket.
    std::unique_ptr<channels::hw_socket>& socket() override { return socket_; }
    // There is no client to return a reference to, so a run that reaches for HTTP ends the
    // process.
    net::http_client& http() override { std::abort(); }

    bool autorun_ = true;
    std::function<void()> before_save;  // another desk's step between the import and its save
    QString server_type_ = QStringLiteral("nelv");
    QStringList errors, warnings, floats, uploads;
    QString form_ = QStringLiteral("m_internet");

private:
    QString root_;
    // Declared before config_, which is built from this session, so that config_ is destroyed
    // first.
    std::unique_ptr<db::session> s_;
    std::unique_ptr<nelv> config_;
    std::unique_ptr<channels::hw_socket> socket_;
    channels::booking_record record_;
    hand_over hand_over_;
};
