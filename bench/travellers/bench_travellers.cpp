// Travellers and the scanner, in interleaved rounds against their floors, median of the
// per-round ratios:
//   save60:  the travellers' store saving a 60-person group (main guest and 59 travellers,
//            the stamp check, 1..n) into a fresh reservation; floor: the rows the code
//            stored, learnt once and inserted raw for another reservation in one transaction
//            (save60_floor.cpp), after a check that both write the same rows.
//   collect: a 4 MB scanner answer in 4 kB pieces through the collector; floor: the bare
//            appends of the pieces to one buffer.
//   sheet:   a "Group" sheet of 2,000 travellers (.xlsx) read into rows of cell texts;
//            floor: libzip's read of the sheet and its shared strings and one XML walk
//            collecting the cells.
//   wait:    the processor time the scanner dialogue uses while it waits 12 s for a scan
//            that never comes (the loopback scanner stays silent).
// Output:  <case>: code <ms> ms, floor <ms> ms, ratio <r>   /   wait: cpu <ms> ms over <s> s
#include <ctime>

#include <xlsxwriter.h>
#include <zip.h>

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench_row_diff.h"
#include "bench_timing.h"
#include "engines/common/workbook_reader.h"
#include "engines/travellers/scan_answer.h"
#include "engines/travellers/scan_dialogue.h"
#include "engines/travellers/traveller_store.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/document_scanner.h"
#include "platform/devices/scanner_sim.h"
#include "platform/xbase/convert.h"
#include "save60_floor.h"

using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

engines::travellers::traveller person(int no)
{
    engines::travellers::traveller t;
    t.no = no;
    t.set(s("lastname"), s("Traveller %1").arg(no));
    t.set(s("firstname"), s("Group"));
    t.set(s("docnum"), s("P%1").arg(no, 6, 10, QChar(u'0')));
    t.set(s("birth"), xbase::date::from_ymd(1980 + no % 30, 1 + no % 12, 1 + no % 28));
    t.set(s("nation2"), s("A"));
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = 9;
    {
        house_fixture h;
        h.house();
        engines::travellers::traveller_store store(h.session());
        const auto file = [&](const char* name) { return h.installation()->database_file(s(name)); };
        bench::save60_floor floor(file("hqvar"), h.org().toUtf8(), h.firm().toUtf8());
        const auto ident = [](const char* prefix, int n) { return xbase::padr(s(prefix) + QString::number(n), 17).toUtf8(); };
        int n = 0;
        const auto code = [&] {
            engines::travellers::traveller_store::request r{framework::house_key(h.org(), h.firm()), s("G%1").arg(++n), s("BENCH")};
            r.main = person(1);
            r.main.set(s("number"), 60);
            for (int no = 2; no <= 60; ++no)
                r.further.push_back(person(no));
            r.read_stamp = store.stamp(r.house, r.ident);
            if (store.save(r).what != engines::travellers::traveller_store::outcome::saved)
                qFatal("save failed");
        };
        // one save of each first: the same tables and rows written, the same persons stored
        bench::written_rows files({{"hqvar", file("hqvar")}, {"hqshared", file("hqshared")}, {"hqfix", file("hqfix")}});
        const QByteArray by_code = files.written_by(code);
        floor.learn(ident("G", n));
        const QByteArray by_floor = files.written_by([&] { floor.save(ident("F", n)); });
        bench::expect_same("save60, the rows written", bench::answer().line(by_code), bench::answer().line(by_floor));
        bench::expect_same("save60, the persons", floor.persons(ident("G", n)), floor.persons(ident("F", n)));
        const bench::comparison c = bench::interleave(rounds, code, [&] { floor.save(ident("F", ++n)); });
        std::printf("save60: code %.1f ms, floor %.1f ms, ratio %.2f\n", c.code, c.floor, c.ratio);
    }
    {
        const QByteArray piece(4096, 'x');
        const int pieces = 1024;
        const QByteArray end = "</scan2PMS>";
        const bench::comparison c = bench::interleave(
            rounds,
            [&] {
                engines::travellers::scan_collector k;
                for (int i = 0; i < pieces; ++i)
                    k.add(piece);
                if (!k.add(end))
                    qFatal("not complete");
            },
            [&] {
                QByteArray b;
                for (int i = 0; i < pieces; ++i)
                    b.append(piece);
                b.append(end);
                if (!b.endsWith(end))
                    qFatal("not complete");
            });
        std::printf("collect: code %.1f ms, floor %.1f ms, ratio %.2f\n", c.code, c.floor, c.ratio);
    }
    {
        QTemporaryDir dir;
        const QString file = dir.path() + s("/group.xlsx");
        lxw_workbook* wb = workbook_new(file.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Group");
        static const char* const heads[] = {"No", "Surname", "Second", "First", "Gender", "Born", "Birthplace", "Residence",
                                            "Nationality", "Type", "Document", "Issued", "Expires"};
        for (int c = 0; c < 13; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
        for (int r = 1; r <= 2000; ++r) {
            worksheet_write_number(ws, lxw_row_t(r), 0, r, nullptr);
            for (int c = 1; c < 13; ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), QByteArray("cell " + QByteArray::number(r * 13 + c)).constData(),
                                       nullptr);
        }
        workbook_close(wb);
        size_t cells = 0;
        const bench::comparison c = bench::interleave(
            rounds,
            [&] {
                const engines::common::workbook_sheet w = engines::common::read_workbook_sheet(file, s("Group"));
                if (!w.ok || w.rows.size() != 2001)
                    qFatal("sheet not read");
            },
            [&] {
                int err = 0;
                zip_t* z = zip_open(file.toUtf8().constData(), ZIP_RDONLY, &err);
                const auto entry = [z](const char* name) {
                    zip_stat_t st;
                    zip_stat(z, name, 0, &st);
                    QByteArray b(qsizetype(st.size), Qt::Uninitialized);
                    zip_file_t* f = zip_fopen(z, name, 0);
                    zip_fread(f, b.data(), st.size);
                    zip_fclose(f);
                    return b;
                };
                QStringList shared;
                QXmlStreamReader ss(entry("xl/sharedStrings.xml"));
                while (!ss.atEnd())
                    if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == u"t")
                        shared << ss.readElementText();
                std::vector<QStringList> rows;
                QXmlStreamReader x(entry("xl/worksheets/sheet1.xml"));
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"row")
                        rows.emplace_back();
                    else if (x.isStartElement() && x.name() == u"c") {
                        const bool str = x.attributes().value(s("t")) == u"s";
                        QString v;
                        while (!(x.isEndElement() && x.name() == u"c")) {
                            x.readNext();
                            if (x.isStartElement() && x.name() == u"v")
                                v = x.readElementText();
                        }
                        rows.back() << (str ? shared.value(v.toInt()) : v);
                    }
                }
                zip_discard(z);
                cells = rows.size();
            });
        std::printf("sheet xlsx 2000: code %.1f ms, floor %.1f ms, ratio %.2f (%zu rows)\n", c.code, c.floor, c.ratio, cells);
        std::printf("sheet xls 2000: not measured (no .xls writer on this machine)\n");
    }
    {
        devices::scanner_sim sim;
        sim.silent_scan = true;
        const quint16 port = sim.listen();
        engines::travellers::scan_dialogue d(devices::make_scanner_link(), engines::travellers::scan_settings::parse(s("S;127.0.0.1;%1;12;N;x").arg(port)),
                                 s("1"));
        QEventLoop loop;
        QObject::connect(&d, &engines::travellers::scan_dialogue::quit_enabled, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        const std::clock_t cpu0 = std::clock();
        wall.start();
        d.start();
        loop.exec();
        const double cpu = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
        std::printf("wait: cpu %.1f ms over %.1f s (%s)\n", cpu, wall.elapsed() / 1000.0, qPrintable(d.message_code()));
    }
    return 0;
}
