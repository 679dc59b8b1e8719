// A small Orka export set for the tests: .tra files written into the folder orka of a working
// folder in code page 437, each row's fields by column letter, with the two header and two
// trailer rows that the files whose edges are dropped carry.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/xbase/code_page.h"

namespace orka_fixture {

// The position of a column letter ("A" 0, "AA" 26); the builders need no engine.
inline int column(const char* name)
{
    int n = 0;
    for (const char* c = name; *c; ++c)
        n = n * 26 + (*c - 'A' + 1);
    return n - 1;
}

// One row: (column, text) pairs, the columns between left empty.
inline QStringList cols(std::initializer_list<std::pair<const char*, QString>> cells)
{
    QStringList r;
    for (const auto& [col, text] : cells) {
        const int i = column(col);
        while (r.size() <= i)
            r << QString();
        r[i] = text;
    }
    return r;
}

// Writes orka/<name> under `work_folder`; `edges` adds the header and trailer rows.
inline void write_tra(const QString& work_folder, const QString& name, const std::vector<QStringList>& rows, bool edges = true)
{
    QDir(work_folder).mkpath(QStringLiteral("orka"));
    QFile f(QDir(work_folder).filePath(QStringLiteral("orka/") + name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const xbase::code_page& page = xbase::code_page::cp437();
    const auto line = [&](const QStringList& r) { f.write(page.encode(r.join(u'\t')) + "\r\n"); };
    if (edges) {
        line({QStringLiteral("ORKA Export"), name});
        line({QStringLiteral("Kopf")});
    }
    for (const QStringList& r : rows)
        line(r);
    if (edges) {
        line({QStringLiteral("Ende")});
        line({QStringLiteral("Summe"), QString::number(rows.size())});
    }
}

// Rows of the room file 0101: (number, beds, extra beds, kind Z, sort number AP).
inline QStringList room_row(const QString& number, int beds, int spare = 0, int kind = 0, int sort = 1)
{
    return cols({{"C", number}, {"D", QString::number(beds)}, {"F", QString::number(spare)}, {"Z", QString::number(kind)},
                 {"AP", QString::number(sort)}});
}

}  // namespace orka_fixture
