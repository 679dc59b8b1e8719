// The house of the Orka step tests: the fixture with a second house and rooms, the user's
// side of a run (what it was told and asked), another workstation holding a table from a
// second process, and reading rows back as texts.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include "engines/takeover/orka_run.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace orka_test {

using fixtures::dec;
using fixtures::house_fixture;
using xbase::value;

inline QString s(const char* t) { return QString::fromUtf8(t); }
inline QString gno(int n) { return house_fixture::guest_no(n); }

// Texts lose their outer blanks, numbers are shown without decimals, and a value of any other kind
// becomes empty text, so it cannot be told from a blank field.
inline QString shown(const value& v)
{
    if (v.is_text())
        return v.text().trimmed();
    if (v.is_numeric())
        return xbase::str(v.number(), 20, 0).trimmed();
    if (v.is_date())
        return xbase::dtoc(v.as_date());
    return QString();
}

// Another workstation: opens `table` until `stop` appears.
inline int workstation(const QString& root, const QString& table, const QString& stop)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    ss.open(table);
    // Written after the table is open and flushed at once, since the parent waits for this line
    // before it goes on.
    QTextStream(stdout) << "ready" << Qt::endl;
    // 6000 waits of 10 ms end the process after about a minute even if the stop file never comes.
    for (int i = 0; i < 6000 && !QFile::exists(stop); ++i)
        QThread::msleep(10);
    return 0;
}

// Starts the test's own program again, so that program's main must pass the arguments helper,
// root, table and stop on to workstation. The table is held for the life of this object.
struct other_desk {
    QProcess p;
    QString stop;
    other_desk(const QString& root, const QString& table) : stop(root + s("/stop-") + table)
    {
        // A stop file left from an earlier desk on the same table would let the helper leave its
        // loop at once.
        QFile::remove(stop);
        p.start(QCoreApplication::applicationFilePath(), {s("helper"), root, table, stop});
        p.waitForReadyRead(20000);
        if (!p.readLine().startsWith("ready"))
            qWarning("the other workstation did not start: %s", p.readAllStandardError().constData());
    }
    ~other_desk()
    {
        // Creating the empty file is the signal; the wait after it lets the helper close its
        // session, so that the table is free for the next step.
        QFile f(stop);
        f.open(QIODevice::WriteOnly);
        f.close();
        p.waitForFinished(20000);
    }
};

// What the user was told and asked during a run.
struct told {
    QStringList lines;
    bool answer = true;
    engines::takeover::orka_asker asker()
    {
        // The callbacks point to this object, so it must outlive the run. Notices are kept as
        // "caption: text" and questions as "caption? text"; the answer is read when the question
        // comes, so a test may change it in between.
        return {[this](const QString& caption, const QString& text, bool) { lines << caption + s(": ") + text; },
                [this](const QString& caption, const QString& text) {
                    lines << caption + s("? ") + text;
                    return answer;
                }};
    }
};

// A test sets up its house, takes a context for the step it runs, and then reads the outcome
// through error_lines, count and fields, or the user's lines.
struct house {
    house_fixture h;
    told user;
    house()
    {
        // Cleared first, so that no setting of an earlier test reaches this one.
        framework::g() = {};
        framework::g().user.g_user = s("ANNA      ");
        h.house();
        h.house_of(s("002"), s("001"));
        h.room(s("101"), 2);
        // Room number 101 again, under org 002 and with other beds, so that a test can see whether
        // a step keeps to its own house.
        h.insert(s("s_room"), {{s("firm"), s("001")}, {s("org"), s("002")}, {s("room"), s("101")}, {s("bed"), dec("3")}});
        h.insert(s("s_croom"), {{s("croom"), s("OLD")}});
        h.insert(s("s_croom"), {{s("org"), s("002")}, {s("croom"), s("OLD")}});
    }
    QString root() const { return h.root(); }

    std::unique_ptr<engines::takeover::orka_context> context(engines::takeover::orka_options o = {})
    {
        // The context works on the fixture's session and reports to this house's user, so the
        // house must outlive it.
        auto c = std::make_unique<engines::takeover::orka_context>(h.session(), root(), o, user.asker());
        c->org = c->orgc = h.org();
        c->firm = c->firmc = h.firm();
        c->errors.open(nullptr);
        c->extras.open(nullptr);
        return c;
    }
    // Blank lines are dropped, and a missing file gives an empty list just as an empty one does.
    QStringList error_lines()
    {
        QFile f(QDir(root()).filePath(s("errors.txt")));
        f.open(QIODevice::ReadOnly);
        QStringList l = QString::fromUtf8(f.readAll()).split(s("\r\n"));
        l.removeAll(QString());
        return l;
    }
    long long count(const QString& sql, const std::vector<value>& params = {})
    {
        long long n = 0;
        h.session().read_cells(sql, params, [&](const db::session::cells& r) {
            n = r.number(0).to_int();
            return false;
        });
        return n;
    }
    // The named fields of a row found by `where`, trailing blanks aside, joined by "|".
    QString fields(const QString& table, const QString& names, const QString& where, const std::vector<value>& params)
    {
        QString out;
        // The three texts are put in with one arg call, so a percent sign within the condition is
        // not taken for a placeholder.
        h.session().read_cells(s("SELECT %1 FROM %2 WHERE %3").arg(names, table, where), params, [&](const db::session::cells& r) {
            QStringList parts;
            // The columns are counted by the commas: "org,room" gives two. An expression with a
            // comma of its own would be miscounted. Without a matching row the result is empty.
            for (int i = 0; i < names.count(u',') + 1; ++i) {
                const value v = r.value(i);
                parts << shown(v);
            }
            out = parts.join(u'|');
            return false;
        });
        return out;
    }
    void guest_counter(long long n)
    {
        // The old counter row goes first, so that one guest row remains however often a test sets
        // it.
        h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("guest"))});
        h.insert(s("c_number"), {{s("field"), s("guest")}, {s("nnumber"), xbase::decimal(n)}});
    }
};

}  // namespace orka_test
