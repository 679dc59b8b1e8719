// A new installation made as the program makes one (schema, seed rows, the supervisor with
// the password "Secret1"), in a temporary folder, with a data session over it and helpers
// for users and the clock.
#pragma once

#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "framework/globals.h"
#include "framework/startup.h"
#include "framework/user_password.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "shell/installation_setup.h"
#include "fixtures/test_store.h"

namespace fixture {

struct desk_installation {
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    std::unique_ptr<db::session> s;

    explicit desk_installation(bool demo = false)
    {
        shell::setup_options o;
        o.root = dir.path();
        test_store::place(o.root);
        o.supervisor_password = QStringLiteral("Secret1");
        o.demo = demo;
        inst = shell::installation_setup::open(o).inst;
        s = std::make_unique<db::session>(inst);
        framework::g() = {};
        framework::startup_options so;
        so.program_folder = dir.path();
        so.program_name = QStringLiteral("hqdesk");
        so.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("DESK1"));
        framework::startup(*s, so);
    }

    db::cursor& table(const QString& name)
    {
        const QString alias = QStringLiteral("fx_") + name;
        if (db::cursor* c = s->find(alias))
            return *c;
        db::cursor& c = s->open(name, alias);
        c.set_order(QStringLiteral("lkey"));
        return c;
    }

    // A user whose password is held in the old code form (as older data has them).
    void old_user(const QString& code, const QString& level, const QString& password)
    {
        db::cursor& u = table(QStringLiteral("c_user"));
        u.append();
        u.replace(QStringLiteral("usercode"), code);
        u.replace(QStringLiteral("seclevel"), level);
        const auto c = framework::user_password::codes_of(password, level);
        u.replace(QStringLiteral("code1"), xbase::decimal(c.code1));
        u.replace(QStringLiteral("code2"), xbase::decimal(c.code2));
        u.replace(QStringLiteral("code3"), xbase::decimal(c.code3));
        u.replace(QStringLiteral("cdate"), os::clock::now_value());
        u.save();
    }

    // Changes fields of a stored user.
    void amend_user(const QString& code, std::initializer_list<std::pair<const char*, xbase::value>> values)
    {
        db::cursor& u = table(QStringLiteral("c_user"));
        u.refresh_row();
        QVERIFY(u.seek(xbase::padr(code, 10), db::seek_mode::exact));
        for (const auto& [f, v] : values)
            u.replace(QString::fromLatin1(f), v);
        u.save(true);
    }
};

}  // namespace fixture
