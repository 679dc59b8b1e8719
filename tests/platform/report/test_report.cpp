// The report layer: layouts as data, rendering over a caller's cursor, and the file outputs
// read back with the libraries that read them (libqpdf, libzip).
#include <QtTest>

#include <algorithm>

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include "data/schema_loader.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/report/converter.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout.h"
#include "platform/report/layout_finder.h"
#include "platform/report/nelv_pdf_progress.h"
#include "platform/report/page_range.h"
#include "platform/report/preview_window.h"
#include "platform/report/render_error.h"
#include "platform/report/report_job.h"
#include "platform/report/stop_flag.h"
#include "platform/report/xlsx_output.h"
#include "pdf_facts.h"

using namespace report;
using fixtures::dec;

namespace {

// Builds a text element; with an empty id, layout::add() makes one up. Lengths are in
// ten-thousandths of an inch: 20000 comes out as 144 points in the OpenDocument test. The default
// height of 1800 fits a band of 2000.
element text(const QString& id, const QString& expression, int x, int y, int w = 15000, int h = 1800)
{
    element e;
    e.id = id;
    e.type = element_type::text;
    e.expression = expression;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

// A text element that prints a total of `expression`. `reset` says where the total starts again:
// at the name of a group, at "page" or at "report". It stands at the top of its band with the
// default width, so a caller that needs another width sets it on the element add() returns.
element total(const QString& id, const QString& expression, const QString& reset, int x, total_type t = total_type::sum)
{
    element e = text(id, expression, x, 0);
    e.total = t;
    e.reset = reset;
    return e;
}

// A small list: group, name, amount; in group order.
db::cursor& lines(db::session& s, const std::vector<std::tuple<const char*, const char*, const char*>>& rows)
{
    db::table_def def(QStringLiteral("w_lines"), QStringLiteral("temp"));
    def.add_field(db::field_def::text(QStringLiteral("grp"), 3));
    def.add_field(db::field_def::text(QStringLiteral("name"), 20));
    def.add_field(db::field_def::number(QStringLiteral("amount"), 10, 2));
    // Sorts by group and by name within it. Group breaks need the rows of one group side by side,
    // however the caller listed them.
    def.add_tag(QStringLiteral("grp"), QStringLiteral("grp+name"));
    db::cursor& c = s.create_work(QStringLiteral("w_lines"), def);
    for (const auto& [g, n, a] : rows) {
        c.append();
        c.replace(QStringLiteral("grp"), xbase::value(QString::fromUtf8(g)));
        c.replace(QStringLiteral("name"), xbase::value(QString::fromUtf8(n)));
        c.replace(QStringLiteral("amount"), xbase::value(dec(a)));
    }
    // The order is set before go_top() because it decides which row is the top one. The cursor is
    // selected last: a layout that names no source runs over the selected cursor.
    c.set_order(QStringLiteral("grp"));
    c.go_top();
    s.select(c);
    return c;
}

// The texts of a run's pages, page by page, each "top:text" in drawing order.
std::vector<QStringList> texts_of(report_job& job)
{
    // Walks the whole run and keeps only the text of each item, without its position; lines, boxes
    // and pictures are left out. A test that wants the pages a second time builds another job from
    // the same request and layouts.
    std::vector<QStringList> out;
    for (const page& p : job.collect(page_range::all())) {
        QStringList t;
        for (const page_item& it : p.items)
            if (it.type == element_type::text)
                t << it.text;
        out.push_back(t);
    }
    return out;
}

// Reads one entry of a zip file whole. A file that does not open and an entry that is not there
// both give empty bytes, which the workbook test uses to show that there is no second sheet.
QByteArray zip_entry(const QString& file, const char* entry)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, entry, 0)) {
        char buf[4096];
        zip_int64_t n;
        // zip_fread gives 0 at the end and -1 on an error; either ends the loop with what was read
        // so far.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

// Takes the layout by value, so a test can go on using or changing its own while the jobs share
// one that cannot change.
std::shared_ptr<const layout> shared(layout l) { return std::make_shared<const layout>(std::move(l)); }

// Output of an outside reader (qpdf, poppler's tools, the word processor), or nothing when
// it is not installed; a reader that fails returns its error text after "failed: ".
std::optional<QString> run_reader(const QString& program, const QStringList& args, int timeout_ms = 60000)
{
    // Not installed and failed are kept apart: nullopt lets a caller leave its checks out, while a
    // text with "failed: " makes them fail.
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    // waitForFinished is also false when the program could not start. After a timeout the QProcess
    // destructor kills the process on return.
    if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("failed: %1 did not finish").arg(program);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // qpdf --check exits with 3 for warnings only
    if (p.exitCode() != 0 && !(program == u"qpdf" && p.exitCode() == 3))
        return QStringLiteral("failed: ") + out + QString::fromUtf8(p.readAllStandardError());
    return out;
}

// The PDF the word processor makes of an OpenDocument file (in `outdir`, with a profile of
// its own in `profile`): nothing when no word processor is installed, an empty path when it
// failed.
std::optional<QString> office_pdf(const QString& file, const QString& outdir, const QString& profile)
{
    // The separate profile keeps the conversion apart from a word processor the user has open,
    // which would otherwise take over the call. Three minutes are allowed, since the first start
    // has to build that profile.
    const auto out = run_reader(QStringLiteral("soffice"),
                                {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                 QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                 QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("--outdir"), outdir, file},
                                180000);
    if (!out)
        return std::nullopt;
    if (out->startsWith(QLatin1String("failed:")))
        return QString();
    // The converter names its result after the input: list.odt gives list.pdf in outdir.
    return outdir + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
}

// Checks a PDF with every reader installed: qpdf's structure check, pdfinfo's page count and
// protection, pdffonts (every font embedded), pdftotext (the texts are there).
void check_pdf(const QString& file, int pages, bool encrypted, const QString& text)
{
    // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its
    // caller goes on. Readers that are not installed are passed over, so the checks made depend on
    // the machine.
    if (const auto out = run_reader(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}))
        QVERIFY2(!out->startsWith(QLatin1String("failed:")) && out->contains(QLatin1String("No syntax or stream encoding errors")),
                 qPrintable(*out));
    if (const auto out = run_reader(QStringLiteral("pdfinfo"), {file})) {
        QVERIFY2(!out->startsWith(QLatin1String("failed:")), qPrintable(*out));
        // The line break after the number keeps an expected 1 from matching a count of 10.
        QVERIFY2(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)).match(*out).hasMatch(), qPrintable(*out));
        QVERIFY2(out->contains(QRegularExpression(encrypted ? QStringLiteral("Encrypted:\\s+yes") : QStringLiteral("Encrypted:\\s+no"))),
                 qPrintable(*out));
        // Protected means printing and nothing else, the same rights that
        // pdf_protection_allows_printing_only reads through libqpdf.
        if (encrypted)
            QVERIFY2(out->contains(QLatin1String("print:yes")) && out->contains(QLatin1String("copy:no"))
                         && out->contains(QLatin1String("change:no")) && out->contains(QLatin1String("addNotes:no")),
                     qPrintable(*out));
    }
    if (const auto out = run_reader(QStringLiteral("pdffonts"), {file})) {
        QVERIFY2(!out->startsWith(QLatin1String("failed:")), qPrintable(*out));
        const QStringList lines = out->split(u'\n', Qt::SkipEmptyParts).mid(2);  // below the header
        QVERIFY2(!lines.isEmpty(), qPrintable(*out));
        // Counted from the end, because a type such as "CID TrueType" holds a blank. The object ID
        // is two numbers, so emb is the fifth from last: "F CID TrueType Identity-H yes yes yes 5
        // 0" has nine parts, and part 9 - 5 = 4 is the first yes.
        for (const QString& l : lines)  // columns: name type encoding emb sub uni object ID
            QVERIFY2(l.split(u' ', Qt::SkipEmptyParts).value(l.split(u' ', Qt::SkipEmptyParts).size() - 5) == u"yes", qPrintable(*out));
    }
    if (const auto out = run_reader(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})) {
        QVERIFY2(!out->startsWith(QLatin1String("failed:")), qPrintable(*out));
        QVERIFY2(out->contains(text), qPrintable(*out));
        QCOMPARE(out->count(u'\f'), pages);  // a form feed ends every page
    }
}

// A cell's number format in a workbook: the format code of the cell's style.
QString cell_number_format(const QByteArray& sheet, const QByteArray& styles, const QString& cell)
{
    // A cell reaches its format in steps: its s attribute is an index into the xf entries of
    // cellXfs, and the numFmtId found there leads to the format code. A cell without s, or one
    // that is not found, counts as style 0.
    int style = 0;
    QXmlStreamReader r(sheet);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c" && r.attributes().value(QStringLiteral("r")) == cell) {
            style = r.attributes().value(QStringLiteral("s")).toInt();
            break;
        }
    }
    QMap<int, QString> codes;
    std::vector<int> xf_formats;
    // xf entries stand in cellStyleXfs too. Counting those would shift the index, so only the ones
    // inside cellXfs are taken.
    bool in_xfs = false;
    QXmlStreamReader s(styles);
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == u"numFmt")
            codes[s.attributes().value(QStringLiteral("numFmtId")).toInt()] = s.attributes().value(QStringLiteral("formatCode")).toString();
        else if (s.isStartElement() && s.name() == u"cellXfs")
            in_xfs = true;
        else if (s.isEndElement() && s.name() == u"cellXfs")
            in_xfs = false;
        else if (in_xfs && s.isStartElement() && s.name() == u"xf")
            xf_formats.push_back(s.attributes().value(QStringLiteral("numFmtId")).toInt());
    }
    // A style without an xf entry gives an empty string. Formats the file does not spell out come
    // back as General for id 0 or, for id 2, as "builtin 2", so a failed comparison shows which id
    // it was.
    if (style >= int(xf_formats.size()))
        return {};
    const int id = xf_formats[size_t(style)];
    return codes.value(id, id == 0 ? QStringLiteral("General") : QStringLiteral("builtin %1").arg(id));
}

// A list of names and amounts with a group per grp and totals per group, page and report.
layout grouped_list(int page_height = 116929)
{
    // The bands are 2000 high, so a page height can be counted in bands: without margins, page
    // header, group heading, two rows and page footer take 10000. Tests use the element ids to
    // reach an element and change it.
    layout l;
    l.page.height = page_height;
    // The group breaks when grp changes; the group bands and the group totals below refer to it by
    // the name g.
    l.groups.push_back({QStringLiteral("g"), QStringLiteral("grp"), false});
    // add() returns the element inside the layout, so its width can be set on the spot.
    l.add(band_type::page_header, text(QStringLiteral("ph"), QStringLiteral("\"Page \" + LTRIM(STR(_pageno))"), 0, 0)).width = 20000;
    l.band_for(band_type::page_header).height = 2000;
    l.add(band_type::group_header, text(QStringLiteral("gh"), QStringLiteral("\"Group \" + grp"), 0, 0), QStringLiteral("g"));
    l.band_for(band_type::group_header, QStringLiteral("g")).height = 2000;
    l.add(band_type::detail, text(QStringLiteral("dn"), QStringLiteral("name"), 0, 0));
    l.add(band_type::detail, text(QStringLiteral("da"), QStringLiteral("amount"), 20000, 0));
    l.band_for(band_type::detail).height = 2000;
    l.add(band_type::group_footer, total(QStringLiteral("gt"), QStringLiteral("amount"), QStringLiteral("g"), 20000), QStringLiteral("g"));
    // The sum at 20000 and the count at 40000 print one after the other, as "15.25" and "2" in the
    // expected texts.
    l.add(band_type::group_footer, total(QStringLiteral("gc"), QStringLiteral("amount"), QStringLiteral("g"), 40000, total_type::count), QStringLiteral("g"));
    l.band_for(band_type::group_footer, QStringLiteral("g")).height = 2000;
    l.add(band_type::page_footer, total(QStringLiteral("pt"), QStringLiteral("amount"), QStringLiteral("page"), 20000));
    l.band_for(band_type::page_footer).height = 2000;
    l.add(band_type::summary, total(QStringLiteral("rt"), QStringLiteral("amount"), QStringLiteral("report"), 20000));
    l.band_for(band_type::summary).height = 2000;
    return l;
}

// The names of the list, one a line.
layout names_list()
{
    // There are no groups or totals, so the output tests that use it depend on the names alone.
    layout l;
    l.add(band_type::detail, text(QStringLiteral("n"), QStringLiteral("name"), 0, 0));
    l.band_for(band_type::detail).height = 2000;
    return l;
}

}  // namespace

// Qt Test runs these slots in the order declared; the one ending in _data only feeds rows to its
// namesake. Tests that need rows make a house_fixture of their own. The stop flag, the error sink,
// the no-printer question and the unattended switch are shared by the whole program, so a test
// that sets one puts it back before it ends.
class test_report : public QObject {
    Q_OBJECT

private slots:
    void layouts_round_trip_through_save_and_load();
    void broken_layouts_are_refused_with_the_reason();
    void placeholder_of_a_template_is_replaced_by_generated_elements();
    void element_ids_stay_unique_however_the_bands_were_changed();
    void group_breaks_and_totals_per_group_page_and_report();
    void source_filter_keeps_the_rows_it_holds_for_and_refuses_what_is_no_filter();
    void band_that_does_not_fit_moves_to_the_next_page_with_its_page_total();
    void group_heading_stays_with_its_first_row_data();
    void group_heading_stays_with_its_first_row();
    void title_opens_the_first_page_above_its_headings();
    void layout_reads_variables_whitelisted_properties_and_related_rows();
    void layout_query_binds_its_parameters();
    void picture_names_stay_below_the_program_folder();
    void labels_run_across_then_down();
    void page_ranges();
    void pdf_page_range_append_and_stop();
    void pdf_protection_allows_printing_only();
    void pdf_append_keeps_the_protection_the_file_had();
    void pdf_has_the_report_title();
    void xlsx_cells_by_rows_and_columns();
    void xlsx_numbers_stay_numbers_whatever_the_settings();
    void xlsx_number_format_of_a_picture();
    void odt_holds_the_texts();
    void odt_has_the_page_layout_and_columns_of_the_layout();
    void odt_texts_span_the_columns_they_cover();
    void missing_layouts_are_skipped_and_refusals_render_nothing();
    void lookup_by_language_without_regard_to_case_and_inside_the_folder();
    void names_matched_as_the_folder_stands_now();
    void preview_renders_pages_when_shown();
    void printer_problem_goes_to_the_error_sink();
    void no_printer_offers_preview_and_pdf();
};

// Fills one layout with text, line, rectangle and picture elements and sets colours, fonts and
// flags on them, so that a field lost by save() or load() shows as a difference when the two
// layouts are compared.
void test_report::layouts_round_trip_through_save_and_load()
{
    layout l = grouped_list();
    l.title = QStringLiteral("Rooms");
    // Name, SQL, and the variables bound to its question marks.
    l.queries.push_back({QStringLiteral("q_rooms"), QStringLiteral("SELECT room FROM s_room WHERE org = ?"), {QStringLiteral("p_org")}});
    element line;
    line.id = QStringLiteral("ln");
    line.type = element_type::line;
    line.width = 50000;
    line.pen = {QColor(10, 20, 30), 20, pen_style::dash};
    l.add(band_type::title, line);
    element box;
    box.id = QStringLiteral("bx");
    box.type = element_type::rectangle;
    box.width = box.height = 3000;
    box.fill = QColor(Qt::yellow);
    box.rounding = 40;
    l.add(band_type::title, box);
    element pic;
    pic.id = QStringLiteral("pc");
    pic.type = element_type::picture;
    pic.file_expression = QStringLiteral("\"logo.png\"");
    pic.scale = picture_scale::stretch;
    l.add(band_type::title, pic);
    // find() gives a pointer into the layout, so these settings land in l itself and not in a
    // copy.
    element& styled = *l.find(QStringLiteral("dn"));
    styled.font = {QStringLiteral("DejaVu Serif"), 12.5, true, true, true, false};
    styled.background = QColor(Qt::lightGray);
    styled.align = alignment::center;
    styled.print_when = QStringLiteral("amount > 0");
    styled.suppress_repeated = true;
    styled.stretch = true;
    styled.picture_format = QStringLiteral("@!");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z_room.hqr"));
    l.save(file);
    const layout back = layout::load(file);
    QVERIFY(back == l);
    // Looked at on its own, so the check does not rest on operator== comparing this field.
    QCOMPARE(back.find(QStringLiteral("pc"))->scale, picture_scale::stretch);
    // The kind follows from the extension, in capitals or small letters, whatever folder stands
    // before it.
    QCOMPARE(layout::kind_of(QStringLiteral("labels\\ADDR.HQL")), layout_kind::label);
    QCOMPARE(layout::kind_of(QStringLiteral("reports\\z_room.hqr")), layout_kind::report);
}

void test_report::broken_layouts_are_refused_with_the_reason()
{
    // Each text has one thing wrong with it. From the third on the format name is right, so that
    // the refusal has to come from a later check, and the reason is looked for in the message to
    // show that it did.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{", "not a layout"},
        {R"({"format":"other"})", "format"},
        {R"({"format":"hq-layout","version":99})", "newer"},
        {R"({"format":"hq-layout","bands":[{"type":"group_header","group":"x"}]})", "unknown group"},
        {R"({"format":"hq-layout","bands":[{"type":"detail","elements":[{"id":"a"},{"id":"a"}]}]})", "not unique"},
        {R"({"format":"hq-layout","bands":[{"type":"footer"}]})", "unknown band"},
        {R"({"format":"hq-layout","source":"q"})", "names no query"},
    };
    for (const auto& c : cases) {
        try {
            layout::from_json(c.json);
            // Reached only when nothing was thrown; QFAIL then ends the test with the JSON as its
            // message.
            QFAIL(c.json);
        } catch (const layout_error& e) {
            QVERIFY2(e.message().contains(QLatin1String(c.reason)), qPrintable(e.message()));
        }
    }
}

// Plays through the edit of a template: the placeholder marks an area, generated elements are put
// there and the placeholder goes back into the band. The result is saved, loaded by a job and
// drawn, to show that the edit survives the file.
void test_report::placeholder_of_a_template_is_replaced_by_generated_elements()
{
    QTemporaryDir dir;
    layout tpl;
    tpl.add(band_type::title, text(QStringLiteral("head"), QStringLiteral("\"Programme\""), 0, 0));
    element area = text(QStringLiteral("_4AJ0MYRRO"), QStringLiteral("\"\""), 1000, 3000, 60000, 40000);
    tpl.add(band_type::title, area);
    // Leaves room for the whole placeholder, which ends at 3000 + 40000 = 43000.
    tpl.band_for(band_type::title).height = 45000;
    tpl.save(dir.filePath(QStringLiteral("r_calendar20.hqr")));

    // The caller's edit: copy, take the area, drop the placeholder, add, put it back last.
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("r_calendar20.hqr")), dir.filePath(QStringLiteral("tmprep1.hqr"))));
    layout copy = layout::load(dir.filePath(QStringLiteral("tmprep1.hqr")));
    // This is a copy, since remove() takes the element itself out of the layout. The band is
    // looked up by the same id and so has to be found before the removal.
    const element kept = *copy.find(QStringLiteral("_4AJ0MYRRO"));
    band& b = *copy.band_of(kept.id);
    QVERIFY(copy.remove(kept.id));
    QVERIFY(!copy.find(kept.id));
    // The empty id asks add() for a new one. With the offset of 500 the text stands at 1500, 3500
    // from the margins, which the position check at the end expects.
    element ev = text({}, QStringLiteral("\"Canoe 10:00\""), kept.x + 500, kept.y + 500, 8000, 1500);
    const QString new_id = copy.add(b, ev).id;
    // A generated id is an underscore and nine more characters, the shape of the placeholder's
    // own.
    QVERIFY(new_id.startsWith(u'_') && new_id.size() == 10 && new_id != kept.id);
    element frame;
    frame.type = element_type::rectangle;
    frame.x = kept.x;
    frame.y = kept.y;
    frame.width = kept.width;
    frame.height = kept.height;
    copy.add(b, frame);
    // remove() set the old id free, so the placeholder can return under it, now as the last
    // element of the band. Adding it a second time is refused.
    copy.add(b, kept);
    QCOMPARE(b.elements.back().id, kept.id);
    QVERIFY_THROWS_EXCEPTION(layout_error, copy.add(b, kept));  // ids stay unique
    // change() finds the stored element by its id and replaces it, so it is enough to alter a
    // copy.
    element changed = *copy.find(new_id);
    changed.expression = QStringLiteral("\"Canoe 11:00\"");
    QVERIFY(copy.change(changed));
    copy.save(dir.filePath(QStringLiteral("tmprep1.hqr")));

    // The request has no session: the expressions are constants and need no data.
    report_job job(render_request{}, QStringList{dir.filePath(QStringLiteral("tmprep1.hqr"))});
    page p;
    QVERIFY(job.next_page(p));
    // Points into p.items, so it holds only as long as p is left alone.
    const page_item* canoe = nullptr;
    for (const page_item& it : p.items)
        if (it.text == QLatin1String("Canoe 11:00"))
            canoe = &it;
    QVERIFY(canoe);
    QCOMPARE(canoe->rect.topLeft(), QPoint(p.setup.left + 1500, p.setup.top + 3500));
}

void test_report::element_ids_stay_unique_however_the_bands_were_changed()
{
    layout l;
    band& title = l.band_for(band_type::title);
    QSet<QString> seen;
    // Ids made one straight after the other have to differ too. The set drops duplicates, so its
    // size of 3000 after the loop proves that there were none.
    for (int i = 0; i < 3000; ++i) {
        const QString id = l.add(title, text({}, QStringLiteral("\"x\""), i, 0)).id;
        QVERIFY(id.size() == 10 && id.startsWith(u'_'));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 3000);

    // elements put into the bands by hand, and a band added, are known to the next add
    l.bands.push_back({band_type::detail, {}, 0, {text(QStringLiteral("handmade"), QStringLiteral("\"\""), 0, 0)}});
    // An id that was put in without add() counts as well, and across bands: "handmade" stands in
    // the detail band and is refused in the summary.
    QVERIFY_THROWS_EXCEPTION(layout_error, l.add(band_type::summary, text(QStringLiteral("handmade"), QStringLiteral("\"\""), 0, 0)));
    // band_for() is asked again instead of using `title`: the push_back into bands above may have
    // moved them and left that reference dangling.
    l.band_for(band_type::title).elements.push_back(text(QStringLiteral("also"), QStringLiteral("\"\""), 0, 0));
    QVERIFY_THROWS_EXCEPTION(layout_error, l.add(band_type::detail, text(QStringLiteral("also"), QStringLiteral("\"\""), 0, 0)));
    // a removed id is free again; a copy keeps its own ids
    QVERIFY(l.remove(QStringLiteral("also")));
    // Copy and original keep their ids apart: once "also" is taken in the copy it is refused
    // there, while the original can still add it.
    layout copy = l;
    QVERIFY(copy == l);
    copy.add(band_type::detail, text(QStringLiteral("also"), QStringLiteral("\"\""), 0, 0));
    QVERIFY_THROWS_EXCEPTION(layout_error, copy.add(band_type::title, text(QStringLiteral("also"), QStringLiteral("\"\""), 0, 0)));
    l.add(band_type::title, text(QStringLiteral("also"), QStringLiteral("\"\""), 0, 0));

    // the ids of a loaded layout are taken, and new ones differ from them
    const layout loaded = layout::from_json(l.to_json());
    // `more` takes the additions, and `loaded` stays as it was read, so that each new id can be
    // looked up among the old ones.
    layout more = loaded;
    QVERIFY_THROWS_EXCEPTION(layout_error, more.add(band_type::title, text(seen.values().front(), QStringLiteral("\"\""), 0, 0)));
    for (int i = 0; i < 100; ++i)
        QVERIFY(!loaded.find(more.add(band_type::title, text({}, QStringLiteral("\"\""), 0, 0)).id));
}

void test_report::group_breaks_and_totals_per_group_page_and_report()
{
    fixtures::house_fixture h;
    db::cursor& c = lines(h.session(), {{"B", "beta", "2.50"}, {"A", "alpha", "10.00"}, {"A", "apple", "5.25"},
                                        {"C", "gamma", "1.00"}, {"B", "bravo", "0.50"}});
    // In tag order the third row is beta. Although the cursor stands there, the run has to begin
    // with alpha, and afterwards the cursor has to be back on beta.
    c.skip(2);
    const long long where = c.recno();
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(grouped_list())});
    const std::vector<QStringList> pages = texts_of(job);
    QCOMPARE(pages.size(), size_t(1));
    // Group A is 10.00 + 5.25 = 15.25 over 2 rows, B is 2.50 + 0.50 = 3.00 and C is 1.00, in all
    // 19.25. The page footer closes the page and so follows the summary.
    const QStringList expected{
        QStringLiteral("Page 1"),
        QStringLiteral("Group A"), QStringLiteral("alpha"), QStringLiteral("10.00"), QStringLiteral("apple"), QStringLiteral("5.25"),
        QStringLiteral("15.25"), QStringLiteral("2"),
        QStringLiteral("Group B"), QStringLiteral("beta"), QStringLiteral("2.50"), QStringLiteral("bravo"), QStringLiteral("0.50"),
        QStringLiteral("3.00"), QStringLiteral("2"),
        QStringLiteral("Group C"), QStringLiteral("gamma"), QStringLiteral("1.00"), QStringLiteral("1.00"), QStringLiteral("1"),
        QStringLiteral("19.25"),   // summary
        QStringLiteral("19.25"),   // page footer
    };
    QCOMPARE(pages[0], expected);
    QCOMPARE(c.recno(), where);  // the caller's record is given back
}

// A layout's source filter: the detail, its groups (a group without a row left out whole) and
// every total run over the rows it holds for, `_rows` counts them; a text that names anything
// but the detail's fields is refused before a page renders.
void test_report::source_filter_keeps_the_rows_it_holds_for_and_refuses_what_is_no_filter()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"B", "beta", "2.50"}, {"A", "alpha", "10.00"}, {"A", "apple", "5.25"},
                        {"C", "gamma", "1.00"}, {"B", "bravo", "0.50"}, {"D", "delta", "0.75"}});
    layout l = grouped_list();
    // Names the variable that holds the filter, not the filter itself, so one layout serves all
    // the cases below with another p_filter each time.
    l.source_filter = QStringLiteral("p_filter");
    l.add(band_type::summary, text(QStringLiteral("rows"), QStringLiteral("\"rows \" + LTRIM(STR(_rows))"), 40000, 0));
    // In the first case alpha, beta and gamma pass, 10.00 + 2.50 + 1.00 = 13.50; apple is excluded
    // by name, bravo and delta are under 1, and group D vanishes with delta. The second leaves no
    // row and so no group, yet page header, summary and page footer still print. An empty filter
    // keeps all six rows, 20.00.
    struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"amount >= 1 AND name <> 'apple'",
         {"Page 1", "Group A", "alpha", "10.00", "10.00", "1", "Group B", "beta", "2.50", "2.50", "1", "Group C", "gamma", "1.00",
          "1.00", "1", "13.50", "rows 3", "13.50"}},
        {"amount > 100", {"Page 1", "0", "rows 0", "0"}},  // a total of no row has no decimals to show
        {"", {"Page 1", "Group A", "alpha", "10.00", "apple", "5.25", "15.25", "2", "Group B", "beta", "2.50", "bravo", "0.50", "3.00",
              "2", "Group C", "gamma", "1.00", "1.00", "1", "Group D", "delta", "0.75", "0.75", "1", "20.00", "rows 6", "20.00"}},
    };
    for (const auto& c : cases) {
        render_request req;
        req.session = &h.session();
        req.set(QStringLiteral("p_filter"), xbase::value(QString::fromLatin1(c.filter)));
        report_job job(req, {shared(l)});
        const std::vector<QStringList> pages = texts_of(job);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(pages[0], c.expected);
    }
    // A variable, a field with its alias and a function call: none of them is a plain field of the
    // detail. The second begins with a condition that would be accepted, so the check has to cover
    // the whole text.
    for (const char* bad : {"p_filter <> ''", "amount > 1 AND w_lines.amount > 1", "EVALUATE('.T.')"}) {
        render_request req;
        req.session = &h.session();
        req.set(QStringLiteral("p_filter"), xbase::value(QString::fromLatin1(bad)));
        report_job job(req, {shared(l)});
        page p;
        // The refusal comes when the first page is asked for, not when the job is made. Its
        // message starts with "filter " where an error in an element starts with that element's
        // id.
        try {
            job.next_page(p);
            QFAIL(bad);
        } catch (const render_error& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("filter ")), qPrintable(e.message()));
        }
    }
}

void test_report::band_that_does_not_fit_moves_to_the_next_page_with_its_page_total()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "a1", "1.00"}, {"A", "a2", "2.00"}, {"A", "a3", "4.00"}, {"A", "a4", "8.00"}});
    layout l = grouped_list();
    // Page header 2000, then room for three bands of 2000 above the page footer of 2000.
    l.page.top = l.page.bottom = 0;
    // This makes 10000. Page 1 takes the heading, a1 and a2 and totals 1 + 2 = 3.00. Page 2 takes
    // a3, a4 and the group footer and totals 4 + 8 = 12.00, while the group total runs on over the
    // page break to 15.00.
    l.page.height = 2000 + 2000 + 2 * 2000 + 2000;
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(l)});
    const std::vector<QStringList> pages = texts_of(job);
    QCOMPARE(pages.size(), size_t(3));
    QCOMPARE(pages[0], (QStringList{"Page 1", "Group A", "a1", "1.00", "a2", "2.00", "3.00"}));
    // The group footer just fits under a4; the summary goes over, and page 3 totals nothing.
    QCOMPARE(pages[1], (QStringList{"Page 2", "a3", "4.00", "a4", "8.00", "15.00", "4", "12.00"}));
    // The page total started again after page 2 and shows 0.00; the report total in the summary is
    // untouched by page breaks.
    QCOMPARE(pages[2], (QStringList{"Page 3", "15.00", "0.00"}));
}

// A heading that would end a page without a row of its group goes to the next page with
// its rows; one with room for its first row stays.
void test_report::group_heading_stays_with_its_first_row_data()
{
    QTest::addColumn<int>("body_bands");   // room for so many bands of 2000 between header and footer
    QTest::addColumn<QString>("page_two"); // what page 2 begins with after its header
    // The bands run heading A, a1, footer A, heading B, b1, b2. With room for four, heading B
    // would come last on page 1, so it moves. With five, b1 fits under it and page 2 begins with
    // b2. With three, footer A fills page 1 and heading B starts the next page in any case.
    QTest::newRow("room for the heading alone") << 4 << QStringLiteral("Group B");
    QTest::newRow("room for the heading and one row") << 5 << QStringLiteral("b2");
    QTest::newRow("room for the footer alone") << 3 << QStringLiteral("Group B");
}

void test_report::group_heading_stays_with_its_first_row()
{
    QFETCH(int, body_bands);
    QFETCH(QString, page_two);
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "a1", "1.00"}, {"B", "b1", "2.00"}, {"B", "b2", "4.00"}});
    layout l = grouped_list();
    l.page.top = l.page.bottom = 0;
    l.page.height = 2000 + body_bands * 2000 + 2000;
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(l)});
    const std::vector<QStringList> pages = texts_of(job);
    QVERIFY(pages.size() >= 2);
    for (const QStringList& p : pages)
        if (!p.isEmpty() && p.last() == QLatin1String("Group B"))
            QFAIL(qPrintable(QStringLiteral("a page ends with a heading: ") + p.join(u'|')));
    // Page 1 may hold the heading of B only together with b1, its first row.
    QVERIFY2(pages[0].indexOf(QStringLiteral("Group B")) < 0 || pages[0].contains(QStringLiteral("b1")), qPrintable(pages[0].join(u'|')));
    // Text 0 is the page header, "Page 2", so text 1 is what the body begins with. value() gives
    // an empty string where the page has fewer texts.
    QCOMPARE(pages[1].value(1), page_two);
}

// The title prints first, above the page header and the column headings of page 1.
void test_report::title_opens_the_first_page_above_its_headings()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "a1", "1.00"}});
    layout l;
    l.add(band_type::title, text(QStringLiteral("t"), QStringLiteral("\"House\""), 0, 0));
    l.band_for(band_type::title).height = 2000;
    l.add(band_type::page_header, text(QStringLiteral("ph"), QStringLiteral("\"Page \" + LTRIM(STR(_pageno))"), 0, 0));
    l.band_for(band_type::page_header).height = 2000;
    l.add(band_type::column_header, text(QStringLiteral("ch"), QStringLiteral("\"Text\""), 0, 0));
    l.band_for(band_type::column_header).height = 2000;
    l.add(band_type::detail, text(QStringLiteral("dn"), QStringLiteral("name"), 0, 0));
    l.band_for(band_type::detail).height = 2000;
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(l)});
    const std::vector<QStringList> pages = texts_of(job);
    QCOMPARE(pages.size(), size_t(1));
    QCOMPARE(pages[0], (QStringList{"House", "Page 1", "Text", "a1"}));
    // and the items stand in that order down the page
    report_job again(req, {shared(l)});
    // collect() keeps the rectangles that texts_of() drops; the pages are drawn anew by a second
    // job.
    const std::vector<page> drawn = again.collect(page_range::all());
    QCOMPARE(drawn.size(), size_t(1));
    // Starts above the page, so that an item at 0 passes. Equal positions are allowed, as the
    // texts of one band can stand side by side.
    int last_y = -1;
    for (const page_item& it : drawn[0].items) {
        QVERIFY(it.rect.y() >= last_y);
        last_y = it.rect.y();
    }
}

void test_report::layout_reads_variables_whitelisted_properties_and_related_rows()
{
    fixtures::house_fixture h;
    db::session& s = h.session();
    db::table_def gdef(QStringLiteral("w_grp"), QStringLiteral("temp"));
    gdef.add_field(db::field_def::text(QStringLiteral("grp"), 3));
    gdef.add_field(db::field_def::text(QStringLiteral("descr"), 20));
    gdef.add_tag(QStringLiteral("grp"), QStringLiteral("grp"));
    db::cursor& g = s.create_work(QStringLiteral("w_grp"), gdef);
    g.append();
    g.replace(QStringLiteral("grp"), xbase::value(QStringLiteral("A")));
    g.replace(QStringLiteral("descr"), xbase::value(QStringLiteral("Apartments")));
    // The relation set below looks up the group in w_grp through this tag, so it has to be the
    // order in force.
    g.set_order(QStringLiteral("grp"));
    // lines() is called after w_grp was filled and selects its own cursor, so that the layout
    // reads w_lines as its detail and w_grp only through the relation.
    db::cursor& c = lines(s, {{"A", "alpha", "1.00"}, {"X", "xray", "2.00"}});
    c.set_relation(g, QStringLiteral("grp"));

    auto form = std::make_shared<exposed_object>(QStringLiteral("a_stat"));
    // Exposed in small letters and written i_stat_10.Value in the layout: the case of a name does
    // not count.
    form->property_value(QStringLiteral("i_stat_10.value"), xbase::value(QStringLiteral("2030")));
    // Doubles its argument, so the result can be told from the amount itself. front() needs at
    // least one argument, which both layouts that call it pass.
    form->add_method(QStringLiteral("getprice"), [](std::span<const xbase::value> a) {
        return xbase::value(a.front().number() * xbase::decimal(2));
    });
    render_request req;
    req.session = &s;
    req.set(QStringLiteral("p_from"), xbase::value(QStringLiteral("June")));
    req.expose(QStringLiteral("p_this"), form);

    layout l;
    l.add(band_type::title, text(QStringLiteral("t"), QStringLiteral("p_from + \" \" + p_this.i_stat_10.Value"), 0, 0));
    l.band_for(band_type::title).height = 2000;
    l.add(band_type::detail, text(QStringLiteral("d1"), QStringLiteral("TRIM(name) + \"/\" + TRIM(w_grp.descr)"), 0, 0));
    l.add(band_type::detail, text(QStringLiteral("d2"), QStringLiteral("p_this.getprice(amount)"), 20000, 0));
    l.band_for(band_type::detail).height = 2000;
    {
        report_job job(req, {shared(l)});
        // The amounts 1.00 and 2.00 come back doubled. Group X has no row in w_grp, so its
        // description is blank and nothing follows the slash after xray.
        QCOMPARE(texts_of(job)[0], (QStringList{"June 2030", "alpha/Apartments", "2.00", "xray/", "4.00"}));
    }
    // Anything the form did not expose is out of reach, and says where it failed.
    const char* unreachable[] = {"p_this.cmdclose.click()", "p_this.i_stat_11.value", "thisform.caption"};
    // An object offers only what was put into it. The first two ask p_this for a method and a
    // property it was not given, the third for an object the request does not hold. Each fails
    // when the page is rendered, with the id of the element in front.
    for (const char* expr : unreachable) {
        layout bad;
        bad.add(band_type::title, text(QStringLiteral("bad"), QString::fromLatin1(expr), 0, 0));
        report_job job(req, {shared(bad)});
        page p;
        try {
            job.next_page(p);
            QFAIL(expr);
        } catch (const render_error& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("bad:")), qPrintable(e.message()));
        }
    }
    // So does a picture function that TRANSFORM does not build.
    layout pictured;
    element money = text(QStringLiteral("money"), QStringLiteral("p_this.getprice(3)"), 0, 0);
    // The expression can be computed; it is the picture that is refused, and the message has to
    // name both the element and the function.
    money.picture_format = QStringLiteral("@C 999.99");
    pictured.add(band_type::title, money);
    report_job job(req, {shared(pictured)});
    page p;
    try {
        job.next_page(p);
        QFAIL("rendered");
    } catch (const render_error& e) {
        QVERIFY2(e.message().startsWith(QLatin1String("money:")) && e.message().contains(QLatin1String("@C")),
                 qPrintable(e.message()));
    }
}

void test_report::layout_query_binds_its_parameters()
{
    fixtures::house_fixture h;
    h.room(QStringLiteral("101"), 2);
    h.room(QStringLiteral("102"), 3);
    layout l;
    // The question marks take the named variables in order: p_org goes to the first, p_skip to the
    // second.
    l.queries.push_back({QStringLiteral("q_rooms"),
                         QStringLiteral("SELECT room, bed FROM s_room WHERE org = ? AND room <> ? ORDER BY room"),
                         {QStringLiteral("p_org"), QStringLiteral("p_skip")}});
    // With a source named, the detail runs over the rows of the query and not over the selected
    // cursor.
    l.source = QStringLiteral("q_rooms");
    l.add(band_type::detail, text(QStringLiteral("r"), QStringLiteral("TRIM(room) + \":\" + LTRIM(STR(bed))"), 0, 0));
    l.band_for(band_type::detail).height = 2000;
    // Bound as a value, the second text equals no room number, so the <> holds for 101 as for 102
    // and both rows print.
    const struct {
        const char* skip;
        QStringList rows;
    } cases[] = {
        {"102", {"101:2"}},
        {"x' OR '1'='1", {"101:2", "102:3"}},  // a value, never SQL
    };
    for (const auto& c : cases) {
        render_request req;
        req.session = &h.session();
        req.set(QStringLiteral("p_org"), xbase::value(h.org())).set(QStringLiteral("p_skip"), xbase::value(QString::fromLatin1(c.skip)));
        report_job job(req, {shared(l)});
        QCOMPARE(texts_of(job)[0], c.rows);
        QVERIFY(!h.session().is_open(QStringLiteral("q_rooms")));  // the layout's query goes with it
    }
}

void test_report::picture_names_stay_below_the_program_folder()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Pictures"));
    // There has to be a real file, as the first name is expected to be found on disk.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("Pictures/Logo.png"))));
    layout l;
    // One name lies inside the folder, written with a backslash and in another case than on disk;
    // one climbs out of it; one is absolute. The elements get no id here, so add() gives each its
    // own.
    for (const char* name : {"\"pictures\\logo.png\"", "\"..\\logo.png\"", "\"/etc/hostname\""}) {
        element pic;
        pic.type = element_type::picture;
        pic.width = pic.height = 5000;
        pic.file_expression = QString::fromLatin1(name);
        l.add(band_type::title, pic);
    }
    render_request req;
    req.folder = dir.path();
    report_job job(req, {shared(l)});
    page p;
    QVERIFY(job.next_page(p));
    // A name that is refused still leaves an item on the page, with an empty text. For a picture
    // that is found, text holds the full path with the case it has on disk.
    QCOMPARE(p.items.size(), size_t(3));
    QCOMPARE(p.items[0].text, dir.filePath(QStringLiteral("Pictures/Logo.png")));
    QVERIFY(p.items[1].text.isEmpty());  // names from data never climb out of the folder
    QVERIFY(p.items[2].text.isEmpty());
}

void test_report::labels_run_across_then_down()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "n1", "1"}, {"A", "n2", "1"}, {"A", "n3", "1"}, {"A", "n4", "1"}});
    layout l;
    l.kind = layout_kind::label;
    l.page.left = l.page.top = 0;
    // Three labels across, each 20000 wide with 1000 between them, and 500 between the rows. They
    // start at 0, 21000 and 42000; the band is 10000 high, so the fourth label begins the next row
    // at 10500.
    l.labels = {3, 20000, 1000, 500};
    l.add(band_type::detail, text(QStringLiteral("n"), QStringLiteral("name"), 0, 0));
    l.band_for(band_type::detail).height = 10000;
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(l)});
    const std::vector<page> pages = job.collect(page_range::all());
    QCOMPARE(pages.size(), size_t(1));
    std::vector<QPoint> at;
    for (const page_item& it : pages[0].items)
        at.push_back(it.rect.topLeft());
    QCOMPARE(at, (std::vector<QPoint>{{0, 0}, {21000, 0}, {42000, 0}, {0, 10500}}));
}

void test_report::page_ranges()
{
    // `in` and `out` are samples of pages the range has to hold or leave out. An empty text means
    // every page, "9-" has no end, "-2" starts at page 1 and blanks around a number are ignored.
    // Page 0, a range that runs backwards, a letter or an empty part makes the whole text invalid.
    const struct {
        const char* text;
        bool valid;
        std::vector<int> in, out;
    } cases[] = {
        {"", true, {1, 2, 99}, {}},
        {"1-3,5,9-", true, {1, 2, 3, 5, 9, 40}, {4, 6, 8}},
        {" 2 , 4 ", true, {2, 4}, {1, 3, 5}},
        {"-2", true, {1, 2}, {3}},
        {"0", false, {}, {}},
        {"5-3", false, {}, {}},
        {"a", false, {}, {}},
        {"1,,2", false, {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<page_range> r = page_range::parse(QString::fromLatin1(c.text));
        QCOMPARE(r.has_value(), c.valid);
        if (!r)
            continue;
        for (int p : c.in)
            QVERIFY2(r->contains(p), c.text);
        for (int p : c.out)
            QVERIFY2(!r->contains(p), c.text);
    }
    // Already true at page 5, the last one wanted, so that a run can end there without rendering
    // the rest. A range with an open end such as "9-" never gets that far.
    QVERIFY(page_range::parse(QStringLiteral("1-3,5"))->past_end(5));
    QVERIFY(!page_range::parse(QStringLiteral("1-3,9-"))->past_end(50));
}

void test_report::pdf_page_range_append_and_stop()
{
    fixtures::house_fixture h;
    std::vector<std::tuple<const char*, const char*, const char*>> rows;
    for (int i = 0; i < 10; ++i)
        rows.emplace_back("A", "n", "1");
    lines(h.session(), rows);
    layout l;  // two rows a page: five pages
    l.page.top = l.page.bottom = 0;
    l.page.height = 4000;
    l.add(band_type::detail, text(QStringLiteral("n"), QStringLiteral("name"), 0, 0));
    l.band_for(band_type::detail).height = 2000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    render_request req;
    req.session = &h.session();
    // A new job renders for each call. The fields after the file are the page range, append,
    // protect and the flag for one sheet per page, which the workbook test uses.
    auto run = [&](const QString& range, bool append) {
        report_job job(req, {shared(l)});
        return converter::convert(job, {QStringLiteral("PDF"), file, range, append, false, false});
    };
    // Of the five pages "1-2,4-" leaves out page 3, which makes 4. Appending page 2 makes 5, and
    // appending the whole run makes 10.
    conversion_result r = run(QStringLiteral("1-2,4-"), false);
    QVERIFY(r.accepted && r.file.written);
    QCOMPARE(pdf_output::page_count(file), 4);
    r = run(QStringLiteral("2"), true);
    QVERIFY(r.file.written);
    QCOMPARE(pdf_output::page_count(file), 5);
    r = run(QString(), true);
    QCOMPARE(pdf_output::page_count(file), 10);
    check_pdf(file, 10, false, QStringLiteral("n"));

    // Escape while rendering (the application's filter raises the flag): the file stays as
    // it was, and progress showed the pages done.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Only a receiver for the key press: the filter is installed on the application object and so
    // sees the keys sent to any widget.
    QWidget somewhere;
    escape_filter filter;
    qApp->installEventFilter(&filter);
    report_job job(req, {shared(l)});
    nelv_pdf_progress progress(QStringLiteral("Export"));
    // Called while the job renders, so the key arrives in the middle of the run, at page 2 of 5.
    // The progress text is brought up to date before the key is sent and therefore reads 2 at the
    // end.
    job.set_progress([&](int page, int layout, int layouts) {
        progress.update(page, layout, layouts);
        if (page == 2)
            QTest::keyClick(&somewhere, Qt::Key_Escape);
    });
    // The flag belongs to the program and not to a job, so the run has to start with it lowered.
    stop_flag::clear();
    // Appending is the case with something to lose: a stopped run may neither add pages nor
    // disturb the ten that are there.
    file_result stopped = pdf_output::write(job, {file, page_range::all(), true, false});
    QVERIFY(stopped.stopped && !stopped.written);
    QCOMPARE(progress.text(), QStringLiteral("Export 2 (Report # 1/1)"));
    qApp->removeEventFilter(&filter);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Lowered again, as a flag left up would reach the runs of later tests.
    stop_flag::clear();
}

void test_report::pdf_protection_allows_printing_only()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "alpha", "1"}});
    const layout l = names_list();
    QTemporaryDir dir;
    render_request req;
    req.session = &h.session();
    QStringList owner_keys;
    // The same rows and settings are written twice, so that the owner keys of two like files can
    // be compared.
    for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}) {
        const QString file = dir.filePath(name);
        report_job job(req, {shared(l)});
        QVERIFY(converter::convert(job, {QStringLiteral("PDF"), file, {}, false, true, false}).file.written);
        const pdf_facts pdf = read_pdf_facts(file);
        // This comes first because the rights in pdf_facts are false by default: a file that did
        // not open would pass the checks for what is forbidden.
        QVERIFY(pdf.read);  // opens without a password
        QVERIFY(pdf.encrypted);
        QVERIFY(pdf.print_high);
        QVERIFY(!pdf.modify_all);
        QVERIFY(!pdf.modify_annotation);
        QVERIFY(!pdf.extract_all);
        QCOMPARE(pdf.pages, 1);
        owner_keys << QString::fromLatin1(pdf.owner_key);
    }
    QVERIFY(owner_keys[0] != owner_keys[1]);  // no owner password shared between files
}

// The document's Title is the report's: the first layout title of the run that is not
// blank, in a plain and in a protected file, non-Latin text included.
void test_report::pdf_has_the_report_title()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "alpha", "1"}});
    layout untitled = names_list();
    layout rooms = names_list();
    rooms.title = QStringLiteral("Room list");
    layout greek = names_list();
    // Greek letters do not fit the one-byte text encoding of PDF, so the title has to be stored as
    // Unicode to be read back equal.
    greek.title = QString::fromUtf8("Δωμάτια – Zimmer");
    render_request req;
    req.session = &h.session();
    QTemporaryDir dir;
    // In the third case the first layout has no title, so the second one gives it. When no layout
    // has one, the title reads back empty.
    const struct {
        std::vector<std::shared_ptr<const layout>> layouts;
        bool protect;
        QString title;
    } cases[] = {
        {{shared(rooms)}, false, QStringLiteral("Room list")},
        {{shared(rooms)}, true, QStringLiteral("Room list")},
        {{shared(untitled), shared(greek)}, false, greek.title},
        {{shared(untitled)}, false, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes a file of its own, so no title can be left over from the case before.
        const QString file = dir.filePath(QStringLiteral("t%1.pdf").arg(++n));
        report_job job(req, c.layouts);
        QVERIFY(converter::convert(job, {QStringLiteral("PDF"), file, {}, false, c.protect, false}).file.written);
        const QString title = read_pdf_facts(file).title;
        QCOMPARE(title, c.title);
    }
}

void test_report::pdf_append_keeps_the_protection_the_file_had()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "alpha", "1"}});
    const layout l = names_list();
    render_request req;
    req.session = &h.session();
    // Round 0 writes the file and round 1 appends to it. An append that asks for nothing keeps the
    // protection of round 0, remove_protection takes it off, and a plain file becomes protected
    // when the append asks for that.
    const struct {
        const char* name;
        bool first_protected, append_protected, remove;
        bool encrypted;
    } cases[] = {
        {"protection kept", true, false, false, true},
        {"removed when asked", true, false, true, false},
        {"protected anew", false, true, false, true},
        {"plain stays plain", false, false, false, false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        for (int round = 0; round < 2; ++round) {
            report_job job(req, {shared(l)});
            // Append and protection depend on the round. remove_protection is set apart below and
            // only for the append, as a new file has nothing to remove.
            conversion conv{QStringLiteral("PDF"), file, {}, round == 1, round == 0 ? c.first_protected : c.append_protected, false};
            conv.remove_protection = round == 1 && c.remove;
            QVERIFY2(converter::convert(job, conv).file.written, c.name);
        }
        const pdf_facts pdf = read_pdf_facts(file);
        // One page from each round: the page of a protected file has to survive the append too.
        QCOMPARE(pdf.pages, 2);
        QVERIFY2(pdf.encrypted == c.encrypted, c.name);
        if (c.encrypted)
            QVERIFY2(pdf.print_high && !pdf.modify_all && !pdf.extract_all, c.name);
        check_pdf(file, 2, c.encrypted, QStringLiteral("alpha"));
    }
}

void test_report::xlsx_cells_by_rows_and_columns()
{
    fixtures::house_fixture h;
    lines(h.session(), {{"A", "alpha", "10.50"}, {"A", "beta", "2.00"}, {"A", "gamma", "3.00"}});
    layout l = grouped_list();
    l.page.top = l.page.bottom = 0;
    l.page.height = 2000 * 4;  // header, group, two details, footer-> pages of two rows
    // Leaves room for three bands between page header and page footer. Page 1 is header, group
    // heading, alpha, beta and footer, which become rows 1 to 5 of the sheet; page 2 is its
    // header, then gamma and the totals.
    l.page.height = 2000 + 2000 + 2 * 2000 + 2000;
    QTemporaryDir dir;
    render_request req;
    req.session = &h.session();
    const QString one = dir.filePath(QStringLiteral("one.xlsx"));
    {
        report_job job(req, {shared(l)});
        QVERIFY(converter::convert(job, {QStringLiteral("XLS"), one, {}, false, false, false}).file.written);
    }
    const QByteArray sheet = zip_entry(one, "xl/worksheets/sheet1.xml");
    const QByteArray strings = zip_entry(one, "xl/sharedStrings.xml");
    // Without the flag for one sheet per page the whole run goes on a single sheet, so this entry
    // does not exist and zip_entry gives nothing.
    QVERIFY(!zip_entry(one, "xl/worksheets/sheet2.xml").size());
    QVERIFY(strings.contains("<t>alpha</t>") && strings.contains("<t>Group A</t>"));
    // Numbers stay numbers, in the column of their left edge: B3 = 10.5 (row 1 "Page 1",
    // row 2 "Group A", row 3 alpha); the page total of page 1 in B5.
    QVERIFY2(sheet.contains(R"(<c r="B3" s="1"><v>10.5</v></c>)") || sheet.contains(R"(<c r="B3"><v>10.5</v></c>)"), sheet.constData());
    // The type s marks a shared string: the cell holds an index, and the name itself stands in
    // sharedStrings.xml.
    QVERIFY(sheet.contains(R"(r="A3" t="s")"));
    QVERIFY(sheet.contains(R"(<c r="B5")"));

    const QString per_page = dir.filePath(QStringLiteral("pages.xlsx"));
    {
        report_job job(req, {shared(l)});
        QVERIFY(converter::convert(job, {QStringLiteral("XLS"), per_page, {}, false, false, true}).file.written);
    }
    // The rows of the second sheet count from 1 again: row 1 is the page header, so gamma is in
    // A2.
    QVERIFY(zip_entry(per_page, "xl/worksheets/sheet2.xml").contains(R"(r="A2")"));
    QVERIFY(zip_entry(per_page, "xl/workbook.xml").contains("Page 2"));
}

void test_report::xlsx_numbers_stay_numbers_whatever_the_settings()
{
    fixtures::house_fixture h;
    db::session_options opts;
    opts.settings.point = u',';  // an installation with the decimal comma
    opts.settings.separator = u'.';
    // A second session on the fixture's installation, with settings of its own. h is declared
    // first and so outlives it.
    db::session s(h.session().inst_ptr(), opts);
    lines(s, {{"A", "alpha", "1234.50"}, {"A", "beta", "7.25"}});
    layout l;
    l.add(band_type::detail, text(QStringLiteral("n"), QStringLiteral("name"), 0, 0));
    l.add(band_type::detail, text(QStringLiteral("plain"), QStringLiteral("amount"), 20000, 0));
    element grouped = text(QStringLiteral("grouped"), QStringLiteral("amount"), 40000, 0);
    // A picture is written with comma and point whatever the settings are; on the page they turn
    // into the session's own signs.
    grouped.picture_format = QStringLiteral("999,999.99");
    l.add(band_type::detail, grouped);
    l.band_for(band_type::detail).height = 2000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("amounts.xlsx"));
    render_request req;
    req.session = &s;
    {
        report_job job(req, {shared(l)});
        // The picture is ten places wide: 1.234,50 takes eight and gets two blanks before it, 7,25
        // takes four and gets six. The plain amount has no separator and no padding.
        QCOMPARE(texts_of(job)[0], (QStringList{"alpha", "1234,50", "  1.234,50", "beta", "7,25", "      7,25"}));
    }
    report_job job(req, {shared(l)});
    QVERIFY(converter::convert(job, {QStringLiteral("XLS"), file, {}, false, false, false}).file.written);
    const QByteArray sheet = zip_entry(file, "xl/worksheets/sheet1.xml");
    const QByteArray styles = zip_entry(file, "xl/styles.xml");
    // The cell holds the bare number with a decimal point, 1234.50 as 1234.5, and its look is left
    // to the number format. The decimal comma of the settings must appear in neither.
    const struct {
        const char* cell;
        const char* number;
        const char* format;
    } cells[] = {
        {"B1", "1234.5", "0.00"}, {"C1", "1234.5", "###,##0.00"}, {"B2", "7.25", "0.00"}, {"C2", "7.25", "###,##0.00"},
    };
    for (const auto& c : cells) {
        // The open part in the middle lets a style attribute stand between the cell's reference
        // and its value.
        const QRegularExpression number(QStringLiteral("<c r=\"%1\"[^>]*><v>%2</v></c>").arg(QLatin1String(c.cell), QLatin1String(c.number)));
        QVERIFY2(number.match(QString::fromUtf8(sheet)).hasMatch(), c.cell);
        QCOMPARE(cell_number_format(sheet, styles, QString::fromLatin1(c.cell)), QString::fromLatin1(c.format));
    }
}

void test_report::xlsx_number_format_of_a_picture()
{
    // Without a picture the decimals come from the value. Nines become #, except the last whole
    // digit, which becomes 0 so that 0.50 keeps its leading zero; ".99" has no whole digit and
    // gives ".00". @L fills with zeros. @Z adds a negative section and an empty third one, which
    // shows nothing for zero. Other signs, such as the - in 99-99, are escaped so that they count
    // as text.
    const struct {
        xbase::value v;
        const char* picture;
        const char* format;
    } cases[] = {
        {xbase::value(dec("1.50")), "", "0.00"},
        {xbase::value(7), "", "0"},
        {xbase::value(dec("1.5")), "999,999.99", "###,##0.00"},
        {xbase::value(dec("1.5")), "@E 999,999.99", "###,##0.00"},  // the reader's own signs
        {xbase::value(dec("0.5")), ".99", ".00"},
        {xbase::value(5), "@L 9999", "0000"},
        {xbase::value(5), "@Z 999.99", "##0.00;-##0.00;"},
        {xbase::value(1234), "99-99", "##\\-#0"},
        {xbase::value(42), "$9999", "\\$####0"},
        {xbase::value(dec("5")), "***,***.**", "**###,##0.00"},
        {xbase::value(dec("2.5")), "@Z", "0.0;-0.0;"},
    };
    // In a spreadsheet format an asterisk repeats the sign after it, so the leading "**" fills the
    // free width with asterisks. $9999 is expected with five digit places, one more than its
    // nines, hence ####0 after the sign.
    for (const auto& c : cases)
        QVERIFY2(xlsx_output::number_format(c.v, QString::fromLatin1(c.picture)) == c.format,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.picture), QString::fromStdString(xlsx_output::number_format(c.v, QString::fromLatin1(c.picture))))));
}

void test_report::odt_holds_the_texts()
{
    fixtures::house_fixture h;
    // An ampersand, umlauts and markup in the data: written as they are, the ampersand would break
    // content.xml and the b would be read as a tag.
    lines(h.session(), {{"A", "Müller & Söhne", "1.00"}, {"A", "<b>x</b>", "2.00"}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.odt"));
    render_request req;
    req.session = &h.session();
    report_job job(req, {shared(grouped_list())});
    QVERIFY(converter::convert(job, {QStringLiteral("DOC"), file, {}, false, false, false}).file.written);
    // Readers know an OpenDocument text by this entry, so it is compared whole.
    QCOMPARE(zip_entry(file, "mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
    // The 3.00 looked for below is a total, 1.00 + 2.00, so it shows that more than the rows
    // reached the document.
    const QString content = QString::fromUtf8(zip_entry(file, "content.xml"));
    QVERIFY(content.contains(QString::fromUtf8("Müller &amp; Söhne")));
    QVERIFY(content.contains(QLatin1String("&lt;b&gt;x&lt;/b&gt;")));  // data stays text
    QVERIFY(content.contains(QLatin1String("3.00")));
    QVERIFY(content.contains(QLatin1String("table:table-cell")));
}

void test_report::odt_has_the_page_layout_and_columns_of_the_layout()
{
    fixtures::house_fixture h;
    std::vector<std::tuple<const char*, const char*, const char*>> rows;
    static const char* groups[] = {"A", "B", "C"};
    // The groups alternate as the rows are added; the tag of lines() brings the 50 rows of each
    // together.
    for (int i = 0; i < 150; ++i)
        rows.emplace_back(groups[i % 3], "a name of some length", "1234.50");
    lines(h.session(), rows);
    layout l = grouped_list();
    // Width and height, then the margins left, top, right and bottom. 10000 are 72 points, so 5000
    // on the left becomes 36.00pt and 7000 at the bottom 50.40pt. The width, 841.89, is expected
    // as 841.90 and the height, 595.27, as 595.25: rounded to a twentieth of a point.
    l.page = {116929, 82677, 5000, 6000, 4000, 7000};  // A4 across, margins of their own
    for (const char* id : {"dn", "da", "gt", "gc", "pt", "rt"})
        l.find(QString::fromLatin1(id))->font = {QStringLiteral("DejaVu Serif"), 9};
    // 1,234.50 takes eight of the picture's ten places, which leaves two blanks before it; the
    // check on text:s below looks for those.
    l.find(QStringLiteral("da"))->picture_format = QStringLiteral("999,999.99");
    l.find(QStringLiteral("da"))->align = alignment::right;
    render_request req;
    req.session = &h.session();
    QTemporaryDir dir;
    const QString odt = dir.filePath(QStringLiteral("list.odt")), pdf = dir.filePath(QStringLiteral("list.pdf"));
    // The same layout and rows go to both targets, so the page count of the PDF is the measure for
    // the document.
    for (const QString& target : {QStringLiteral("DOC"), QStringLiteral("PDF")}) {
        report_job job(req, {shared(l)});
        QVERIFY(converter::convert(job, {target, target == u"DOC" ? odt : pdf, {}, false, false, false}).file.written);
    }
    const int pages = pdf_output::page_count(pdf);
    // With fewer pages the comparisons below would say little about the breaks between them.
    QVERIFY(pages >= 3);

    const QString styles = QString::fromUtf8(zip_entry(odt, "styles.xml"));
    const QString content = QString::fromUtf8(zip_entry(odt, "content.xml"));
    // page size and margins in points (1/72 inch)
    for (const char* attr : {R"(fo:page-width="841.90pt")", R"(fo:page-height="595.25pt")", R"(style:print-orientation="landscape")",
                             R"(fo:margin-left="36.00pt")", R"(fo:margin-top="43.20pt")", R"(fo:margin-right="28.80pt")",
                             R"(fo:margin-bottom="50.40pt")"})
        QVERIFY2(styles.contains(QLatin1String(attr)), attr);
    // the layout's fonts, nothing of the writer's own
    QVERIFY(content.contains(QLatin1String(R"(style:font-name="DejaVu Serif")")));
    QVERIFY(content.contains(QLatin1String(R"(fo:font-size="9pt")")));
    QVERIFY(styles.contains(QLatin1String(R"(svg:font-family="'DejaVu Serif'")")));
    QVERIFY(!content.contains(QLatin1String(R"("Sans")")) && !styles.contains(QLatin1String(R"("Sans")")));
    // columns where the layout places the texts: name from the margin, amount at 2 inches
    QVERIFY(content.contains(QLatin1String(R"(style:column-width="144.00pt")")));
    // one table per page, each on a page of its own
    QCOMPARE(content.count(QLatin1String("<table:table ")), pages);
    // A table whose style names a master page begins a new page and takes its size and margins
    // from it.
    QVERIFY(content.contains(QLatin1String(R"(style:master-page-name="Standard")")));
    // blanks of a picture survive the format's folding of white space
    QVERIFY(content.contains(QLatin1String(R"(<text:s text:c="2"/>1,234.50)")));

    // A word processor lays the document out on as many pages as the PDF: this list, and a
    // long one in the layout's own page setup and font.
    QTemporaryDir profile;
    // Without a word processor this gives nothing, and after a failed conversion -1, which no page
    // count equals: the first lets the test be skipped, the second makes it fail.
    auto office_pages = [&](const QString& file) -> std::optional<int> {
        const auto made = office_pdf(file, dir.filePath(QStringLiteral("office")), profile.path());
        if (!made)
            return std::nullopt;
        if (made->isEmpty())
            return -1;
        return pdf_output::page_count(*made);
    };
    // The skip ends the test here and reports it as skipped, but the checks on the XML above have
    // been made by then.
    const std::optional<int> laid_out = office_pages(odt);
    if (!laid_out)
        QSKIP("no word processor installed to lay the document out");
    QCOMPARE(*laid_out, pages);

    fixtures::house_fixture long_house;
    // A thousand rows of 2000 need 2000000 of height, more than 17 pages of 116929 even without
    // margins and headers, so the bound of 15 below is met easily.
    lines(long_house.session(), std::vector<std::tuple<const char*, const char*, const char*>>(1000, {"A", "name", "1.00"}));
    // From here on the request reads the long list, and the run of two layouts further down does
    // so too.
    req.session = &long_house.session();
    const QString long_odt = dir.filePath(QStringLiteral("long.odt")), long_pdf = dir.filePath(QStringLiteral("long.pdf"));
    for (const QString& target : {QStringLiteral("DOC"), QStringLiteral("PDF")}) {
        report_job job(req, {shared(grouped_list())});
        QVERIFY(converter::convert(job, {target, target == u"DOC" ? long_odt : long_pdf, {}, false, false, false}).file.written);
    }
    QVERIFY(pdf_output::page_count(long_pdf) > 15);
    QCOMPARE(office_pages(long_odt).value_or(0), pdf_output::page_count(long_pdf));

    // A run of two layouts: each page keeps its own page setup.
    layout across = grouped_list();
    // The first layout stays upright and this one lies across, so the document needs two page
    // layouts, pm1 and pm2, each behind a master page of its own.
    across.page = l.page;
    const QString mixed = dir.filePath(QStringLiteral("mixed.odt")), mixed_pdf = dir.filePath(QStringLiteral("mixed.pdf"));
    for (const QString& target : {QStringLiteral("DOC"), QStringLiteral("PDF")}) {
        report_job job(req, {shared(grouped_list()), shared(across)});
        QVERIFY(converter::convert(job, {target, target == u"DOC" ? mixed : mixed_pdf, {}, false, false, false}).file.written);
    }
    const QString mixed_styles = QString::fromUtf8(zip_entry(mixed, "styles.xml"));
    QVERIFY(mixed_styles.contains(QLatin1String(R"(style:name="Standard" style:page-layout-name="pm1")")));
    QVERIFY(mixed_styles.contains(QLatin1String(R"(style:name="Standard2" style:page-layout-name="pm2")")));
    QVERIFY(QString::fromUtf8(zip_entry(mixed, "content.xml")).contains(QLatin1String(R"(style:master-page-name="Standard2")")));
    QCOMPARE(office_pages(mixed).value_or(0), pdf_output::page_count(mixed_pdf));
    // With -l pdfinfo gives a size for each page up to the one named instead of a single size.
    // Page 1 has to be upright; the page across may be any later one.
    if (const auto info = run_reader(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("99"), dir.filePath(QStringLiteral("office/mixed.pdf"))}))
        QVERIFY2(info->contains(QRegularExpression(QStringLiteral("Page +1 size: +595\\.\\d+ x 841\\.")))
                     && info->contains(QRegularExpression(QStringLiteral("size: +841\\.\\d+ x 595\\."))),
                 qPrintable(*info));  // the first page upright, the last ones across
}

// Each text of the document spans the columns that other rows start under it, so the word
// processor shows it whole where the PDF does: long names under a column of the header,
// the group and footer texts over the columns of the details, and the shipped room list's
// date and page number over the columns of its headings.
void test_report::odt_texts_span_the_columns_they_cover()
{
    // Holds the day as long as it lives, which has to cover the rendering below: both requests ask
    // os::clock for the time.
    os::fixed_clock at(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    fixtures::house_fixture h;
    // Each is at most 19 characters long and so fits the name field of 20: a name that shows up
    // cut was cut on the page and not in the table.
    static const char* names[] = {"harbour view double", "garden twin room", "attic dormitory six", "quiet single north",
                                  "family room balcony"};
    std::vector<std::tuple<const char*, const char*, const char*>> rows;
    // Gives 20 rows to each group and, with five names over 40 rows, each name eight times, which
    // the count near the end relies on.
    for (int i = 0; i < 40; ++i)
        rows.emplace_back(i < 20 ? "A" : "B", names[i % 5], "12.50");
    lines(h.session(), rows);
    layout l;
    // Columns begin where texts begin, here at 0, 5000, 12000, 30000 and 40000. The names in the
    // detail run from 5000 to 29000, over the start of "Since" at 12000, and so have to span two
    // columns.
    l.add(band_type::page_header, text(QStringLiteral("hn"), QStringLiteral("\"No\""), 0, 0, 4500));
    l.add(band_type::page_header, text(QStringLiteral("hd"), QStringLiteral("\"Name\""), 5000, 0, 6000));
    l.add(band_type::page_header, text(QStringLiteral("hs"), QStringLiteral("\"Since\""), 12000, 0, 6000));
    l.add(band_type::page_header, text(QStringLiteral("ha"), QStringLiteral("\"Amount\""), 30000, 0, 8000)).align = alignment::right;
    // Runs from 40000 to 74803, over the start of the detail's "x" at 45000, so the page number
    // has to span as well.
    l.add(band_type::page_header, text(QStringLiteral("hp"), QStringLiteral("\"Page \" + LTRIM(STR(_pageno))"), 40000, 0, 34803)).align = alignment::right;
    l.band_for(band_type::page_header).height = 2000;
    l.groups.push_back({QStringLiteral("g"), QStringLiteral("grp"), false});
    l.add(band_type::detail, text(QStringLiteral("dg"), QStringLiteral("grp"), 0, 0, 4500));
    l.add(band_type::detail, text(QStringLiteral("dn"), QStringLiteral("name"), 5000, 0, 24000));
    l.add(band_type::detail, text(QStringLiteral("da"), QStringLiteral("amount"), 30000, 0, 8000)).align = alignment::right;
    l.add(band_type::detail, text(QStringLiteral("dx"), QStringLiteral("\"x\""), 45000, 0, 2000));
    l.band_for(band_type::detail).height = 2000;
    // From 0 to 29000 it covers the columns that begin at 5000 and 12000 and ends before the total
    // at 30000.
    l.add(band_type::group_footer, text(QStringLiteral("gl"), QStringLiteral("\"Group total \" + grp"), 0, 0, 29000), QStringLiteral("g"));
    // total() leaves the default width of 15000; with 8000 it ends at 38000, the right edge of the
    // amounts above it.
    l.add(band_type::group_footer, total(QStringLiteral("gt"), QStringLiteral("amount"), QStringLiteral("g"), 30000), QStringLiteral("g"))
        .width = 8000;
    l.find(QStringLiteral("gt"))->align = alignment::right;
    l.band_for(band_type::group_footer, QStringLiteral("g")).height = 2000;
    l.add(band_type::page_footer, text(QStringLiteral("pp"), QStringLiteral("\"Printed \" + DTOC(DATE())"), 0, 0, 29000));
    l.band_for(band_type::page_footer).height = 2000;

    // the shipped room list over three rooms
    fixtures::house_fixture rooms_house;
    for (const char* r : {"101", "102", "103"})
        rooms_house.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::fromLatin1(r)},
                                                      {QStringLiteral("descript"), QStringLiteral("Double room with a view")},
                                                      {QStringLiteral("bed"), xbase::decimal(2)}});
    // Opened, put on the first row and selected, so that a layout without a source of its own
    // finds the rooms as its detail.
    db::cursor& rooms = rooms_house.session().open(QStringLiteral("s_room"));
    rooms.go_top();
    rooms_house.session().select(rooms);
    // Only the caption is exposed. An expression that asked w_this for anything else would end the
    // rendering with an error.
    auto w_this = std::make_shared<exposed_object>(QStringLiteral("s_room"));
    w_this->property_value(QStringLiteral("caption"), xbase::value(QStringLiteral("Rooms")));
    render_request room_req;
    room_req.session = &rooms_house.session();
    room_req.clock = [] { return os::clock::now(); };  // the fixed day above, whatever day it runs
    room_req.expose(QStringLiteral("w_this"), w_this);
    // A job passes over a layout file that is missing, so a wrong path would raise no error here
    // or where the job is made.
    const QString room_list = data::schema_loader::data_dir() + QStringLiteral("/layouts/reports/z_room.hqr");

    QTemporaryDir dir, profile;
    const QString odt = dir.filePath(QStringLiteral("list.odt")), rooms_odt = dir.filePath(QStringLiteral("rooms.odt"));
    render_request req;
    req.session = &h.session();
    req.clock = [] { return os::clock::now(); };
    {
        report_job job(req, {shared(l)});
        QVERIFY(converter::convert(job, {QStringLiteral("DOC"), odt, {}, false, false, false}).file.written);
        report_job room_job(room_req, QStringList{room_list});
        QVERIFY(converter::convert(room_job, {QStringLiteral("DOC"), rooms_odt, {}, false, false, false}).file.written);
    }
    // Formatted with the session's own settings, so this is the text DTOC(DATE()) prints on the
    // fixed day.
    const QString today = xbase::dtoc(fixtures::ymd(2026, 12, 28), h.session().settings());
    QCOMPARE(today.size(), 10);  // four-digit years: the text the room list's date column cut
    std::vector<std::pair<QString, QStringList>> wanted = {
        {odt, {QStringLiteral("Group total A"), QStringLiteral("Group total B"), QStringLiteral("Printed ") + today, QStringLiteral("Page 1")}},
        {rooms_odt, {today, QStringLiteral("Page 1"), QStringLiteral("Beds"), QStringLiteral("Double room with a view")}},
    };
    // wanted[0] is the list, so the names of its detail rows are looked for as well.
    for (const char* n : names)
        wanted[0].second << QString::fromLatin1(n);
    // Both documents go through the word processor and back to text, since only a page that has
    // been laid out shows whether a text was cut.
    for (const auto& [file, texts] : wanted) {
        const auto made = office_pdf(file, dir.filePath(QStringLiteral("office")), profile.path());
        if (!made)
            QSKIP("no word processor installed to lay the document out");
        QVERIFY2(!made->isEmpty(), qPrintable(file));
        // A missing pdftotext fails the test here, while a missing word processor only skips it.
        const auto shown = run_reader(QStringLiteral("pdftotext"), {*made, QStringLiteral("-")});
        QVERIFY2(shown && !shown->startsWith(QLatin1String("failed:")), "pdftotext reads the document");
        // Every text on one line, whole: a cut or wrapped one is missing or broken over lines.
        const QStringList shown_lines = shown->split(u'\n');
        for (const QString& t : texts) {
            // Counts the lines that hold the text unbroken. One is enough, since a page number or
            // a group total prints only once.
            const qsizetype whole = std::count_if(shown_lines.begin(), shown_lines.end(),
                                                  [&](const QString& line) { return line.contains(t); });
            QVERIFY2(whole > 0, qPrintable(QStringLiteral("%1: \"%2\" not shown whole in:\n%3").arg(QFileInfo(file).fileName(), t, *shown)));
        }
        // A name cut in one row but whole in another would pass the check above, so here all 40
        // rows count.
        if (file == odt)  // eight of each name
            for (const char* n : names)
                QCOMPARE(shown->count(QString::fromLatin1(n)), 8);
    }
    // "Since" starts a column at 1.2 inches, inside the names: they span it and the next
    const QString content = QString::fromUtf8(zip_entry(odt, "content.xml"));
    QVERIFY(content.contains(QLatin1String(R"(table:number-columns-spanned="2")")));
    // The format wants a covered cell for each place that a span hides; without it the cells that
    // follow would move into the wrong column.
    QVERIFY(content.contains(QLatin1String("<table:covered-table-cell/>")));
}

void test_report::missing_layouts_are_skipped_and_refusals_render_nothing()
{
    QTemporaryDir dir;
    layout second;
    second.add(band_type::title, text(QStringLiteral("t"), QStringLiteral("\"second\""), 0, 0));
    second.save(dir.filePath(QStringLiteral("b.hqr")));
    // a.hqr was never written. The job passes over it without an error and does not count it, so
    // the first page comes from b.hqr.
    report_job job(render_request{}, {dir.filePath(QStringLiteral("a.hqr")), dir.filePath(QStringLiteral("b.hqr"))});
    QCOMPARE(job.layout_count(), 1);
    QCOMPARE(texts_of(job)[0], QStringList{"second"});

    // Each conversion has one reason to be refused: a target that is not known, a range that runs
    // backwards, and a workbook that should be appended to.
    const struct {
        conversion c;
        const char* reason;
    } refused[] = {
        {{QStringLiteral("RTF"), dir.filePath(QStringLiteral("x.rtf")), {}}, "unknown target"},
        {{QStringLiteral("PDF"), dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("3-1")}, "page range"},
        {{QStringLiteral("XLS"), dir.filePath(QStringLiteral("x.xlsx")), {}, true}, "appended"},
    };
    for (const auto& r : refused) {
        // The layout is the one rendered above, so the cause of a refusal can only be the
        // conversion.
        report_job j(render_request{}, {dir.filePath(QStringLiteral("b.hqr"))});
        const conversion_result res = converter::convert(j, r.c);
        QVERIFY(!res.accepted);
        QVERIFY2(res.refusal.contains(QLatin1String(r.reason)), qPrintable(res.refusal));
        // The refusal comes before anything is written, so not even an empty file may be left
        // behind.
        QVERIFY(!QFile::exists(r.c.file));
    }
}

void test_report::lookup_by_language_without_regard_to_case_and_inside_the_folder()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("REPORTS"));
    QDir(dir.path()).mkpath(QStringLiteral("reports2"));
    // Empty files will do, since the lookups go by name and do not need the contents.
    for (const char* f : {"REPORTS/R_Stat01E.HQR", "REPORTS/r_stat02.hqr", "reports2/b.hqr", "reports2/A.hqr", "reports2/c.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(f)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The language code is trimmed and put before the extension; that name is tried first and the
    // plain one second. A blank code leaves only the plain name, and a folder given without its
    // backslash gets one.
    QCOMPARE(layout_finder::candidates(QStringLiteral("reports\\"), QStringLiteral("r_stat01"), QStringLiteral("E ")),
             (QStringList{"reports\\r_stat01E.hqr", "reports\\r_stat01.hqr"}));
    QCOMPARE(layout_finder::candidates(QStringLiteral("letters"), QStringLiteral("001"), QStringLiteral("  ")),
             QStringList{"letters\\001.hqr"});
    const layout_finder finder(dir.path());
    QCOMPARE(finder.find(QStringLiteral("reports\\"), QStringLiteral("r_stat01"), QStringLiteral("E ")),
             dir.filePath(QStringLiteral("REPORTS/R_Stat01E.HQR")));
    // There is no r_stat02E on disk, so the search falls back to the plain name.
    QCOMPARE(finder.find(QStringLiteral("reports\\"), QStringLiteral("r_stat02"), QStringLiteral("E ")),
             dir.filePath(QStringLiteral("REPORTS/r_stat02.hqr")));
    QVERIFY(finder.find(QStringLiteral("reports\\"), QStringLiteral("r_stat03"), QStringLiteral("E ")).isEmpty());
    // report names in their order, the extension added: the first that exists
    QCOMPARE(finder.first_report({QStringLiteral("reports\\r_stat03"), QStringLiteral("reports\\r_stat02"),
                                  QStringLiteral("reports\\r_stat01E")}),
             dir.filePath(QStringLiteral("REPORTS/r_stat02.hqr")));
    QVERIFY(finder.first_report({QStringLiteral("reports\\r_stat03"), QStringLiteral("reports\\r_stat03")}).isEmpty());
    // c.txt is left out and the layouts come sorted. The folder is found although its name is
    // given in another case.
    QCOMPARE(finder.folder_layouts(QStringLiteral("Reports2\\")),
             (QStringList{dir.filePath(QStringLiteral("reports2/A.hqr")), dir.filePath(QStringLiteral("reports2/b.hqr"))}));

    // Names from data never leave the folder they belong to.
    const char* outside[] = {"..\\secret.hqr", "reports\\..\\..\\x.hqr", "C:\\hq\\x.hqr", "/etc/passwd", "\\\\host\\share\\x"};
    // A step up at the start, a climb hidden behind a real folder, a drive letter, an absolute
    // path and a network share.
    for (const char* o : outside) {
        // resolve() also gives a path for a file that does not exist yet, so an empty result means
        // that the name was refused and not just that nothing was found.
        QVERIFY2(os::install_path::resolve(dir.path(), QString::fromLatin1(o)).isEmpty(), o);
        QVERIFY2(finder.first_existing({QString::fromLatin1(o)}).isEmpty(), o);
    }
    // A plain name has no folder part. ".." is refused too, although it holds no separator.
    QVERIFY(os::install_path::is_plain_file_name(QStringLiteral("room_list-20300101-30-5.pdf")));
    QVERIFY(!os::install_path::is_plain_file_name(QStringLiteral("sub\\x.pdf")));
    QVERIFY(!os::install_path::is_plain_file_name(QStringLiteral("..")));
}

// A folder's names are matched without regard to case from a listing kept while the folder
// stays as it was: a file added, renamed or removed since is met at the next lookup.
void test_report::names_matched_as_the_folder_stands_now()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Lists")));
    const QString lists = dir.filePath(QStringLiteral("Lists"));
    // Creates an empty file in the folder and tells whether that worked.
    const auto make = [&](const char* name) {
        QFile f(lists + u'/' + QString::fromLatin1(name));
        return f.open(QIODevice::WriteOnly);
    };
    QVERIFY(make("ZGuest.HQR"));
    QTest::qWait(1200);  // the folder's times well in the past: its listing is kept
    const auto found = [&](const char* name) {
        return QFileInfo(os::install_path::first_existing(dir.path(), {QString::fromLatin1(name)})).fileName();
    };
    // The second pass can be answered from the kept listing and has to agree with the first, for
    // the hit as well as for the miss.
    for (int again = 0; again < 2; ++again) {
        QCOMPARE(found("lists\\zguest.hqr"), QStringLiteral("ZGuest.HQR"));
        QCOMPARE(found("LISTS\\zreser.hqr"), QString());
    }
    // zreser was missed a moment ago, yet the new file has to be found straight away, with no wait
    // in between.
    QVERIFY(make("zReser.hqr"));
    QCOMPARE(found("LISTS\\zreser.hqr"), QStringLiteral("zReser.hqr"));
    // A rename tests both directions: the old name may no longer be found, and the new one has to
    // be.
    QVERIFY(QFile::rename(lists + QStringLiteral("/ZGuest.HQR"), lists + QStringLiteral("/zguest2.hqr")));
    QCOMPARE(found("lists\\zguest.hqr"), QString());
    QCOMPARE(found("lists\\ZGUEST2.HQR"), QStringLiteral("zguest2.hqr"));
    QVERIFY(QFile::remove(lists + QStringLiteral("/zReser.hqr")));
    QCOMPARE(found("LISTS\\zreser.hqr"), QString());
    // For a file that is not there the folder takes its case from the disk, "Lists", while the
    // file name stays as it was given.
    QCOMPARE(os::install_path::resolve(dir.path(), QStringLiteral("lists\\new.hqr")), lists + QStringLiteral("/new.hqr"));
}

void test_report::preview_renders_pages_when_shown()
{
    fixtures::house_fixture h;
    // Two rows fit on a page, so 40 rows make 20 pages, enough to tell pages rendered when they
    // are needed from a run rendered whole.
    std::vector<std::tuple<const char*, const char*, const char*>> rows(40, {"A", "n", "1"});
    lines(h.session(), rows);
    layout l;
    l.page.top = l.page.bottom = 0;
    l.page.height = 4000;
    l.add(band_type::detail, text(QStringLiteral("n"), QStringLiteral("name"), 0, 0));
    l.band_for(band_type::detail).height = 2000;
    render_request req;
    req.session = &h.session();
    // The window takes over the job and has one page rendered once it is constructed; next_page()
    // adds the others one at a time.
    preview_window w(std::make_unique<report_job>(req, std::vector<std::shared_ptr<const layout>>{shared(l)}),
                     QStringLiteral("Room list"));
    QCOMPARE(w.objectName(), QStringLiteral("output"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Room list"));
    QCOMPARE(w.pages_rendered(), 1);
    QCOMPARE(w.current_page(), 1);
    w.next_page();
    w.next_page();
    QCOMPARE(w.current_page(), 3);
    QCOMPARE(w.pages_rendered(), 3);
    w.previous_page();
    QCOMPARE(w.current_page(), 2);
    // Where the run ends is known only once it has been rendered to the end, so going to the last
    // page renders all that remain and leaves the window complete.
    w.last_page();
    QVERIFY(w.complete());
    QCOMPARE(w.current_page(), 20);
    // There is nothing after page 20, so the page stays where it is.
    w.next_page();
    QCOMPARE(w.current_page(), 20);
    w.set_zoom(2.0);
    QCOMPARE(w.zoom(), 2.0);
}

void test_report::printer_problem_goes_to_the_error_sink()
{
    // The error can be expected only where no printer is installed; elsewhere the job would be
    // sent to a real one.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    QList<int> seen;
    // The sink is kept by the program and refers to the local list, so it has to be taken out
    // again before the test returns.
    printer_output::set_error_sink([&](int n, const QString&) { seen << n; });
    layout l;
    l.add(band_type::title, text(QStringLiteral("t"), QStringLiteral("\"x\""), 0, 0));
    report_job job(render_request{}, {shared(l)});
    // print() returns 0 and does not throw; the problem is reported through the sink.
    QCOMPARE(converter::print(job, printer_output::mode::default_printer), 0);
    QCOMPARE(seen, QList<int>{1958});
    printer_output::set_error_sink({});
}

// Without a printer, the interactive program's answer decides: a PDF file of every page, the
// preview, or nothing; no printer error either way. The unattended program is never asked.
void test_report::no_printer_offers_preview_and_pdf()
{
    if (printer_output::has_printer())
        QSKIP("a printer is installed here");
    QList<int> seen;
    printer_output::set_error_sink([&](int n, const QString&) { seen << n; });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    using choice = printer_output::no_printer_answer::choice;
    // The question returns this variable as it is at the time of asking, so each block sets its
    // answer before it prints.
    printer_output::no_printer_answer answer;
    QStringList asked;
    // Notes each title it is asked with, which also counts how often the question was put.
    printer_output::set_no_printer_question([&](const QString& title) {
        asked << title;
        return answer;
    });
    layout l;
    l.add(band_type::title, text(QStringLiteral("t"), QStringLiteral("\"x\""), 0, 0));
    {
        answer = {choice::pdf, pdf};
        report_job job(render_request{}, {shared(l)});
        // The result is 0 although a PDF was written: no page went to a printer.
        QCOMPARE(converter::print(job, printer_output::mode::default_printer, QStringLiteral("Receipt")), 0);
        QCOMPARE(pdf_output::page_count(pdf), 1);
    }
    {
        answer = {choice::cancel, {}};
        // The file from the block before has to go first, or the check that a cancel writes
        // nothing would find that one.
        QFile::remove(pdf);
        report_job job(render_request{}, {shared(l)});
        QCOMPARE(converter::print(job, printer_output::mode::dialog, QStringLiteral("Receipt")), 0);
        QVERIFY(!QFile::exists(pdf));
    }
    {
        answer = {choice::preview, {}};
        // Queued before print(), since nothing after that call runs until it returns. The timer
        // fires once events are handled inside it and closes the window, which it knows by
        // "output", the object name preview_window gives itself.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"output" && w->isVisible())
                    w->close();
        });
        report_job job(render_request{}, {shared(l)});
        QCOMPARE(converter::print(job, printer_output::mode::default_printer, QStringLiteral("Receipt")), 0);
    }
    // Asked once for each of the three answers, whatever the print mode, with the title that was
    // passed to print().
    QCOMPARE(asked, (QStringList{QStringLiteral("Receipt"), QStringLiteral("Receipt"), QStringLiteral("Receipt")}));
    QVERIFY(seen.isEmpty());
    // The same call as before, but now the question may not be put: the count stays at 3 and the
    // error goes to the sink instead.
    printer_output::set_unattended(true);
    {
        report_job job(render_request{}, {shared(l)});
        QCOMPARE(converter::print(job, printer_output::mode::default_printer), 0);
    }
    // Set back for the rest of the program. The question and the sink refer to locals of this
    // test, so they are taken out below as well.
    printer_output::set_unattended(false);
    QCOMPARE(asked.size(), 3);
    QCOMPARE(seen, QList<int>{1958});
    printer_output::set_no_printer_question({});
    printer_output::set_error_sink({});
}

// Makes a full QApplication, which the preview window, the widget that receives the key press and
// the drawing of text need.
QTEST_MAIN(test_report)
#include "test_report.moc"
