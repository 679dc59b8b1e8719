// bench_report: the report layer against drawing the same page directly.
//
// Case "list 1000": a list layout over a 1,000-row cursor (page header with the page
// number, column header, group header and footer with a group total every 20 rows, a
// report total) rendered to PDF through the layer; the floor (list_floor.cpp) walks the same
// rows, forms the same texts in C++ and draws them at the same places with the same fonts
// through QPdfWriter; the texts of every page and their places are compared first. Rounds
// alternate layer and floor, the one that went first going second in the next; the ratio is
// the median of the rounds' ratios.
// Case "preview 10000": the preview window over a 10,000-row cursor until its first page
// is drawn (the preview must not render every page first): a time, against no floor.
//
// Output:  <case>: layer <ms> ms, direct <ms> ms, ratio <r>
//          preview 10000: first page <ms> ms
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/report/converter.h"
#include "platform/report/page.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report_job.h"
#include "platform/report/preview_window.h"
#include "platform/xbase/convert.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "list_floor.h"

using namespace report;

namespace {

using bench::ms_since;
using bench::median;

db::cursor& make_rows(db::session& s, const QString& alias, int n)
{
    db::table_def def(alias, QStringLiteral("temp"));
    def.add_field(db::field_def::text(QStringLiteral("grp"), 4));
    def.add_field(db::field_def::text(QStringLiteral("room"), 9));
    def.add_field(db::field_def::text(QStringLiteral("descript"), 40));
    def.add_field(db::field_def::number(QStringLiteral("amount"), 10, 2));
    def.add_tag(QStringLiteral("lkey"), QStringLiteral("grp+room"));
    db::cursor& c = s.create_work(alias, def);
    s.begin();
    for (int i = 0; i < n; ++i) {
        c.append();
        c.replace(0, xbase::value(QStringLiteral("G%1").arg(i / 20, 3, 10, QChar(u'0'))));
        c.replace(1, xbase::value(QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'))));
        c.replace(2, xbase::value(QStringLiteral("Double room with balcony %1").arg(i)));
        c.replace(3, xbase::value(xbase::decimal::from_double(40 + (i % 37) * 1.25, 2)));
    }
    s.commit();
    c.set_order(QStringLiteral("lkey"));
    c.go_top();
    return c;
}

element text(const QString& id, const QString& expr, int x, int w, alignment a = alignment::left, bool bold = false)
{
    element e;
    e.id = id;
    e.expression = expr;
    e.x = x;
    e.width = w;
    e.height = 1800;
    e.align = a;
    e.font.bold = bold;
    return e;
}

layout list_layout()
{
    layout l;
    l.groups.push_back({QStringLiteral("g"), QStringLiteral("grp"), false});
    l.add(band_type::page_header, text(QStringLiteral("h1"), QStringLiteral("\"Room list\""), 0, 30000, alignment::left, true));
    l.add(band_type::page_header, text(QStringLiteral("h2"), QStringLiteral("\"Page \" + LTRIM(STR(_pageno))"), 60000, 14803, alignment::right));
    l.band_for(band_type::page_header).height = 2500;
    l.add(band_type::column_header, text(QStringLiteral("c1"), QStringLiteral("\"Room\""), 0, 10000, alignment::left, true));
    l.add(band_type::column_header, text(QStringLiteral("c2"), QStringLiteral("\"Description\""), 10000, 40000, alignment::left, true));
    l.add(band_type::column_header, text(QStringLiteral("c3"), QStringLiteral("\"Amount\""), 55000, 15000, alignment::right, true));
    l.band_for(band_type::column_header).height = 2200;
    l.add(band_type::group_header, text(QStringLiteral("g1"), QStringLiteral("\"Group \" + grp"), 0, 30000, alignment::left, true), QStringLiteral("g"));
    l.band_for(band_type::group_header, QStringLiteral("g")).height = 2000;
    l.add(band_type::detail, text(QStringLiteral("d1"), QStringLiteral("room"), 0, 10000));
    l.add(band_type::detail, text(QStringLiteral("d2"), QStringLiteral("descript"), 10000, 40000));
    l.add(band_type::detail, text(QStringLiteral("d3"), QStringLiteral("amount"), 55000, 15000, alignment::right));
    l.band_for(band_type::detail).height = 1900;
    element gt = text(QStringLiteral("f1"), QStringLiteral("amount"), 55000, 15000, alignment::right, true);
    gt.total = total_type::sum;
    gt.reset = QStringLiteral("g");
    l.add(band_type::group_footer, gt, QStringLiteral("g"));
    l.band_for(band_type::group_footer, QStringLiteral("g")).height = 2200;
    element rt = gt;
    rt.id = QStringLiteral("s1");
    rt.reset = QStringLiteral("report");
    l.add(band_type::summary, rt);
    l.band_for(band_type::summary).height = 2200;
    return l;
}

// The rows of make_rows as the floor is given them.
std::vector<bench::list_row> floor_rows(int n)
{
    std::vector<bench::list_row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("G%1").arg(i / 20, 3, 10, QChar(u'0')), QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')),
                        QStringLiteral("Double room with balcony %1").arg(i), 4000 + (i % 37) * 125});
    return rows;
}

// The texts of the layer's pages, as the floor gives its own: "page|x|y|text".
bench::answer layer_texts(db::session& s, const std::shared_ptr<const layout>& lay)
{
    render_request req;
    req.session = &s;
    report_job job(req, {lay});
    bench::answer a;
    for (page p; job.next_page(p);)
        for (const page_item& item : p.items)
            if (item.type == element_type::text)
                a.row(p.number, item.rect.x(), item.rect.y(), item.text);
    return a;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixtures::house_fixture h;
    db::session& s = h.session();
    QTemporaryDir out;
    const auto lay = std::make_shared<const layout>(list_layout());

    db::cursor& rows = make_rows(s, QStringLiteral("w_list"), 1000);
    s.select(rows);
    const std::vector<bench::list_row> raw_rows = floor_rows(1000);
    const bench::list_sheet sheet{lay->page.width, lay->page.height, lay->page.left, lay->page.top, lay->page.bottom};
    {
        bench::answer drawn;
        bench::list_pdf(raw_rows, sheet, out.filePath(QStringLiteral("direct.pdf")), &drawn);
        bench::expect_same("list 1000", layer_texts(s, lay), drawn);
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    bool failed = false;
    const bench::comparison list = bench::interleave(
        rounds,
        [&] {
            render_request req;
            req.session = &s;
            report_job job(req, {lay});
            const conversion_result res = converter::convert(job, {QStringLiteral("PDF"), out.filePath(QStringLiteral("layer.pdf")), {}});
            if (!res.file.written) {
                std::printf("layer failed: %s\n", qPrintable(res.file.error));
                failed = true;
            }
        },
        [&] { bench::list_pdf(raw_rows, sheet, out.filePath(QStringLiteral("direct.pdf"))); });
    if (failed)
        return 1;
    std::printf("list 1000: layer %.1f ms, direct %.1f ms, ratio %.2f (%d pages)\n", list.code, list.floor, list.ratio,
                pdf_output::page_count(out.filePath(QStringLiteral("layer.pdf"))));

    db::cursor& many = make_rows(s, QStringLiteral("w_many"), 10000);
    s.select(many);
    std::vector<double> first;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        render_request req;
        req.session = &s;
        preview_window w(std::make_unique<report_job>(req, std::vector<std::shared_ptr<const layout>>{lay}),
                         QStringLiteral("Room list"));
        w.resize(1000, 1400);
        QImage img(w.size(), QImage::Format_ARGB32);
        w.render(&img);
        first.push_back(ms_since(t0));
        if (w.pages_rendered() != 1) {
            std::printf("preview rendered %d pages before showing the first\n", w.pages_rendered());
            return 1;
        }
    }
    std::printf("preview 10000: first page %.1f ms\n", median(first));
    if (argc > 2)
        QFile::copy(out.filePath(QStringLiteral("layer.pdf")), QString::fromLocal8Bit(argv[2]));
    return 0;
}
