// The simulator of the cash program in an installation: its library under the five names
// in INTERFACE/nelvpos, the script it serves and the log of what it received; and the records
// a test writes into the script, laid out by position.
#pragma once

#include <QtTest>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engines/prices/cash_program.h"
#include "framework/globals.h"
#include "platform/xbase/code_page.h"

namespace cash_sim {

inline QString s(const char* t) { return QString::fromUtf8(t); }

// A record of `length` blanks with texts put at 1-based positions.
struct record {
    QString text;
    explicit record(int length) : text(length, u' ') {}
    record& at(int pos, const QString& v)
    {
        text.replace(pos - 1, v.size(), v);
        return *this;
    }
    record& at(int pos, const char* v) { return at(pos, s(v)); }
};

// A walk-in record: cash number and document, the stay (yymmdd), persons and beds of the two
// groups, room; the rest at() adds.
inline record walkin(const char* posno, long long doc, const char* arrival, const char* departure, int n1, int b1 = 0,
                     int n2 = 0, int b2 = 0)
{
    record r(276);
    r.at(1, posno).at(3, QString::number(doc).rightJustified(8, u'0')).at(11, departure).at(171, arrival);
    r.at(180, QString::number(n1).rightJustified(3)).at(183, QString::number(b1).rightJustified(3));
    r.at(186, QString::number(n2).rightJustified(3)).at(189, QString::number(b2).rightJustified(3));
    return r;
}

struct installed {
    QString root;
    QString script_path() const { return QDir(root).filePath(s("cash_sim_script.txt")); }
    QString log_path() const { return QDir(root).filePath(s("cash_sim.log")); }

    explicit installed(const QString& root_) : root(root_)
    {
        framework::g().inst.g_nelvpos_pa = s("C:\\POS\\");
        for (const char* name : {"vx74", "vx62", "vx58", "qp_article", "qp_pricelist"}) {
            const QString lib = engines::prices::cash_library::file(root, s(name));
            QDir().mkpath(QFileInfo(lib).path());
            QFile::remove(lib);
            if (!QFile::copy(QStringLiteral(HQ_CASH_SIM), lib))
                qFatal("cash simulator not copied");
            QFile::setPermissions(lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        }
        QFile::setPermissions(QDir(root).filePath(s("INTERFACE")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                                      QFileDevice::ExeGroup);
        QFile::setPermissions(QDir(root).filePath(s("INTERFACE/nelvpos")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                                              QFileDevice::ExeGroup);
        qputenv("HQ_CASH_SIM_SCRIPT", script_path().toLocal8Bit());
        qputenv("HQ_CASH_SIM_LOG", log_path().toLocal8Bit());
        script({});
    }
    ~installed()
    {
        qunsetenv("HQ_CASH_SIM_SCRIPT");
        qunsetenv("HQ_CASH_SIM_LOG");
        engines::prices::set_cash_program({});
    }

    // The script's lines ("vx74 N " + record ...), written in the program's code page, as a
    // new file in the old one's place (the simulator reads a changed file again).
    void script(const QStringList& lines) const
    {
        const QString next = script_path() + QStringLiteral(".new");
        {
            QFile f(next);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qFatal("script not written");
            for (const QString& l : lines)
                f.write(xbase::code_page::windows_1252().encode(l) + '\n');
        }
        // replaced in one step, so that the new file never takes the old one's number
        if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(script_path()).constData()) != 0)
            qFatal("script not placed");
    }
    // The calls received, each line the buffers joined by TAB, as bytes.
    QList<QByteArray> calls() const
    {
        QFile f(log_path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    void clear_calls() const { QFile::remove(log_path()); }
};

}  // namespace cash_sim
