// A run of the synchronisation for the downloads' tests: it stands on the first connection of
// the fixture house's s_internet, keeps every error, warning and status line it is told, and
// takes each booking the download hands over as a copy of its entries (with the run error
// handed along, if any).
#pragma once

#include <cstdlib>
#include <memory>

#include <QStringList>

#include "framework/nelv.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "sync/booking_record.h"
#include "sync/hw_socket.h"
#include "sync/run_context.h"

struct socket_ntak_run : channels::run_context {
    explicit socket_ntak_run(fixtures::house_fixture& h) : fx(h)
    {
        internet = &fx.session().open(QStringLiteral("s_internet"));
        internet->set_order(QStringLiteral("lkey"));
        internet->go_top();
    }

    struct imported {
        std::vector<channels::booking_record::entry> entries;
        int error = 0;
        QString param;
    };

    fixtures::house_fixture& fx;
    db::cursor* internet = nullptr;
    QStringList errors, warnings, lines;   // errors as "number/default: p1 | p2"
    std::vector<imported> bookings;
    int import_result = 1;
    int timeout_ms = 2000;
    channels::booking_record record;
    hand_over members;
    std::unique_ptr<channels::hw_socket> sock;

    // Everything the run showed or noted, to look for a secret in.
    QString shown() const { return (errors + warnings + lines).join(u'\n'); }

    db::session& session() override { return fx.session(); }
    QString root() const override { return fx.root(); }
    bool autorun() const override { return true; }
    nelv& config() override { return fx.config(QStringLiteral("m_internet")); }
    int read_timeout_ms() const override { return timeout_ms; }
    db::cursor& connection() override { return *internet; }
    db::cursor& stored_connection() override { return *internet; }
    QString house() const override { return fx.org() + fx.firm(); }
    QString server_type() const override { return QStringLiteral("hw"); }
    void error(int number, int default_number, const QString& p1, const QString& p2, const QString& p3) override
    {
        errors << QStringLiteral("%1/%2: %3").arg(number).arg(default_number).arg(QStringList{p1, p2, p3}.join(QStringLiteral(" | ")));
    }
    void warning(const QString& text, const QString&, const QString&, const QString&) override { warnings << text; }
    void status(const QString& line) override { lines << line; }
    void replace_status(const QString& line) override
    {
        if (!lines.isEmpty())
            lines.removeLast();
        lines << line;
    }
    void add_reser_error(int, bool, const QString&, const QString&, const QString&) override {}
    void hold_uploads(const QString&) override {}
    void hold_floats(const QString&) override {}
    channels::booking_record& booking() override { return record; }
    int import_booking() override { return import_booking(0, {}); }
    int import_booking(int error, const QString& param) override
    {
        bookings.push_back({record.entries(), error, param});
        return import_result;
    }
    db::cursor& table(const QString& alias) override { return fx.session().at(alias); }
    bool update_rows() override { return true; }
    QString switch_config_form(const QString& name) override { return name; }
    hand_over& hand_over_members() override { return members; }
    net::http_client& http() override { std::abort(); }
    std::unique_ptr<channels::hw_socket>& socket() override { return sock; }
};
