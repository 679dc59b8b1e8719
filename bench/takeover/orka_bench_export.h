// A mid-size hotel's Orka export for the benchmarks: 50,000 guests with 20,000 contact
// persons, 300 rooms and 20 meeting rooms, 30,000 reservations with 45,000 stay segments and
// their room bookings and notes, 300,000 service rows of 60 catalogue services and 20,000
// open items, written in code page 437 as the other program writes them. HQ_ORKA_SCALE (a percentage) shrinks it for a quick look.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace bench_takeover {

// 10 gives 0.1 and 250 gives 2.5; an unset, unreadable, zero or negative value gives the full
// size.
inline double scale()
{
    const int p = qEnvironmentVariableIntValue("HQ_ORKA_SCALE");
    return p > 0 ? p / 100.0 : 1.0;
}

// The room counts are not scaled, since the room formulas below rely on them; the other counts are
// cut to whole numbers, so 10 percent gives 5,000 guests.
struct orka_sizes {
    int guests = int(50000 * scale()), contacts = int(20000 * scale()), rooms = 300, crooms = 20;
    int reservations = int(30000 * scale()), segments = int(45000 * scale()), services = int(300000 * scale()),
        open_items = int(20000 * scale());
};

// One line of `fields` cells (TAB between), the cells of `cells` at their positions.
inline QByteArray line(std::initializer_list<std::pair<int, QByteArray>> cells, int fields)
{
    // Cells not named stay empty, and each position must be below `fields`, which is not checked.
    // Cells 0 = "a" and 2 = "b" of 4 give a, TAB, TAB, b, TAB and the line end.
    std::vector<QByteArray> c(static_cast<size_t>(fields));
    for (const auto& [i, t] : cells)
        c[size_t(i)] = t;
    QByteArray out;
    for (int i = 0; i < fields; ++i) {
        if (i)
            out += '\t';
        out += c[size_t(i)];
    }
    return out + "\r\n";
}

inline QByteArray num(long long n) { return QByteArray::number(n); }

// Writes the export into <work>/orka; returns the folder.
inline QString write_export(const QString& work, const orka_sizes& n = {})
{
    const QString folder = QDir(work).filePath(QStringLiteral("orka"));
    QDir().mkpath(folder);
    // Replaces a file left by an earlier run. With `edges` the rows stand between two head lines
    // and two closing lines.
    const auto file = [&](const char* name, const auto& body, bool edges) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (edges)
            f.write("ORKA Export\r\nKopf\r\n");
        body(f);
        if (edges)
            f.write("Ende\r\nSumme\r\n");
    };
    file("0001.tra", [&](QFile& f) {
        // Every third guest is a group with a contact name, the others are persons. Cell 12 is the
        // number padded to ten digits (7 gives 0000000007), the form in which 0308 and 0100 refer
        // to it. The street's literal is split after \xe1 because the following "e" would
        // otherwise be read as part of the hex escape.
        for (int g = 1; g <= n.guests; ++g)
            f.write(line({{0, g % 3 ? "M\x81ller " + num(g) + ", Hans" : "Reiseb\x81ro " + num(g)},
                          {1, g % 3 ? QByteArray() : "Schulz"}, {2, "M\x81nchen"}, {3, num(80000 + g % 999)}, {4, "15.08.2011"},
                          {5, g % 3 ? QByteArray() : "Gruppe"}, {6, g % 3 ? "5" : ""}, {7, "1"}, {9, "Hauptstra\xe1" "e " + num(g)},
                          {10, "0711 " + num(g)}, {12, QByteArray::number(g).rightJustified(10, '0')}, {13, "03.03.86"},
                          {25, g % 2 ? "1" : "2"}, {28, "gast" + num(g) + "@mail.example"}},
                         40));
    }, true);
    file("0308.tra", [&](QFile& f) {
        for (int k = 1; k <= n.contacts; ++k) {
            // With 50,000 guests, k = 1 gives 6, k = 16,666 gives 3, and the highest is 49,998, so
            // the master is always an existing group. There must be at least 3 guests, or the
            // remainder divides by zero.
            const int master = 3 * (1 + k % (n.guests / 3));  // the groups: every third guest
            f.write(line({{0, num(k)}, {2, "01.01.2015"}, {9, "Kontakt " + num(k)}, {13, "0711"}, {17, QByteArray::number(master).rightJustified(10, '0')},
                          {20, "Eva"}},
                         40));
        }
    }, true);
    file("0101.tra", [&](QFile& f) {
        // Fifty numbers to a hundred: r = 49 gives 149, r = 50 gives 200 and r = 300 gives 700,
        // below the meeting rooms from 901.
        for (int r = 1; r <= n.rooms; ++r)
            f.write(line({{2, num(100 * (1 + r / 50) + r % 50)}, {3, num(1 + r % 6)}, {25, "0"}, {41, "1"}}, 45));
        for (int r = 1; r <= n.crooms; ++r)
            f.write(line({{2, num(900 + r)}, {25, "1"}, {41, "1"}}, 45));
    }, true);
    file("0100.tra", [&](QFile& f) {
        for (int r = 1; r <= n.reservations; ++r)
            f.write(line({{0, "1"}, {1, num(100000 + r)}, {2, "RES" + num(r)}, {3, "01.02.2026"}, {7, "O"}, {12, "1.250,00"},
                          {13, "0,00"}, {14, QByteArray::number(1 + r % n.guests).rightJustified(10, '0')}},
                         45));
    }, false);
    file("0112.tra", [&](QFile& f) {
        // The remainder keeps the number within those written to 0100. At full size the first
        // 15,000 values of s come round again, so half the reservations have two segments.
        for (int s = 1; s <= n.segments; ++s)
            f.write(line({{0, "10.03.2027"}, {1, "14.03.2027"}, {5, num(100001 + s % n.reservations)}, {39, "2"}, {48, "0"}}, 55));
    }, false);
    file("0107.tra", [&](QFile& f) {
        // The same s gives the same reservation as in 0112, but here padded to eight digits:
        // 100002 becomes 00100002.
        for (int s = 1; s <= n.segments; ++s)
            f.write(line({{0, num(100 * (1 + s % 6) + s % 50)}, {3, num(100001 + s % n.reservations).rightJustified(8, '0')},
                          {4, "10.03.2027"}, {5, "14.03.2027"}, {8, "2"}, {17, "00:00:00"}},
                         20));
    }, false);
    file("0111.tra", [&](QFile& f) {
        for (int r = 1; r <= n.reservations; ++r)
            f.write(line({{0, num(100000 + r)}, {2, "Anreise sp\x84t"}, {3, "1"}}, 12));
    }, false);
    file("0003.tra", [&](QFile& f) {
        for (int a = 1500; a < 1560; ++a)
            f.write(line({{0, num(a)}, {2, "Leistung " + num(a)}}, 5));
    }, false);
    file("0104.tra", [&](QFile& f) {
        // Services run from 1500 to 1559, all in 0003. At full size a reservation gets ten rows,
        // all of one service, because 60 divides 30,000.
        for (int s = 1; s <= n.services; ++s)
            f.write(line({{0, num(100001 + s % n.reservations)}, {1, num(1500 + s % 60)}, {16, "1.234,50"}}, 30));
    }, false);
    file("0050.tra", [&](QFile& f) {
        // Odd items name a reservation in eight digits, even ones a text such as RE-2; the
        // accounts repeat after 500.
        for (int o = 1; o <= n.open_items; ++o)
            f.write(line({{0, "D" + num(10000 + o % 500)}, {1, num(o)}, {2, o % 2 ? num(100001 + o % n.reservations).rightJustified(8, '0') : "RE-" + num(o)}, {6, "-99,50"}}, 15));
    }, true);
    return folder;
}

}  // namespace bench_takeover
