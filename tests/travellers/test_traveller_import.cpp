// The travellers' workbooks: a workbook written by the project's spreadsheet writer and one
// zipped by hand from its XML parts give the same rows; the "Guest" labels fill the main
// guest (an exact label wins over a longer one, a nation code from the last parentheses,
// dates stored as dates or typed as text); the "Group" rows fill the travellers the form
// holds, skipping empty and number-only rows, and count the rest as skipped; a file that is
// no workbook and a missing sheet are reported. The same workbook in the older binary format
// (fixtures/travellers.xls, the written workbook saved as .xls by an office suite) gives the
// same rows and the same main guest.
#include <QtTest>

#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

#include "engines/common/workbook_reader.h"
#include "engines/travellers/traveller_import.h"

using engines::travellers::traveller;
namespace imp = engines::travellers::traveller_import;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const char* const guest_rows[][3] = {{"No", "Label", "Value"},
                                     {"1", "Last name", "Berger"},
                                     {"2", "Last name (as in passport)", "Wrong"},
                                     {"3", "First name", "Lena"},
                                     {"4", "Nationality", "Austria (A) (AUT)"},
                                     {"5", "Gender", "2 female"},
                                     {"6", "Birthday", "05/10/1990"}};
const char* const group_rows[][5] = {{"No", "Surname", "Second", "First", "Gender"},
                                     {"1", "Two", "", "Anna", "2"},
                                     {"", "", "", "", ""},
                                     {"2", "", "", "", ""},
                                     {"x", "Three", "", "Ben", "1"},
                                     {"3", "Four", "", "Cleo", "2"},
                                     {"4", "Five", "", "Dan", "1"},
                                     {"no more", "Six", "", "", ""}};

QString written(const QString& dir)
{
    const QString file = dir + s("/written.xlsx");
    lxw_workbook* wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet* g = workbook_add_worksheet(wb, "Guest");
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            worksheet_write_string(g, lxw_row_t(r), lxw_col_t(c), guest_rows[r][c], nullptr);
    // the expiry stored as a date cell
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "dd.mm.yyyy");
    worksheet_write_string(g, 7, 1, "Document expiry date", nullptr);
    lxw_datetime e = {2031, 3, 1, 0, 0, 0};
    worksheet_write_datetime(g, 7, 2, &e, day);
    lxw_worksheet* p = workbook_add_worksheet(wb, "Group");
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 5; ++c)
            if (*group_rows[r][c])
                worksheet_write_string(p, lxw_row_t(r), lxw_col_t(c), group_rows[r][c], nullptr);
    workbook_close(wb);
    return file;
}

// The same "Group" sheet zipped from hand-made parts, its texts inline.
QString by_hand(const QString& dir)
{
    const QString file = dir + s("/hand.xlsx");
    int err = 0;
    zip_t* z = zip_open(file.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    const auto put = [z](const char* name, const QByteArray& data) {
        auto* copy = static_cast<char*>(malloc(size_t(data.size())));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
    };
    put("xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                           "<sheet name=\"Group\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>");
    put("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId7\" Target=\"worksheets/g.xml\"/></Relationships>");
    QByteArray sheet = "<worksheet><sheetData>";
    for (int r = 0; r < 8; ++r) {
        QByteArray cells;
        for (int c = 0; c < 5; ++c)
            if (*group_rows[r][c])
                cells += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r + 1) + "\" t=\"inlineStr\"><is><t>" +
                         group_rows[r][c] + "</t></is></c>";
        if (!cells.isEmpty())
            sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">" + cells + "</row>";
    }
    put("xl/worksheets/g.xml", sheet + "</sheetData></worksheet>");
    zip_close(z);
    return file;
}

std::vector<traveller> holding(int last)
{
    std::vector<traveller> out;
    for (int no = 2; no <= last; ++no) {
        traveller t;
        t.no = no;
        t.set(s("lastname"), s("kept"));
        out.push_back(t);
    }
    return out;
}

QStringList trimmed(std::vector<QStringList> rows)
{
    QStringList out;
    for (QStringList& r : rows) {
        while (!r.isEmpty() && r.back().isEmpty())
            r.removeLast();
        out << r.join(u'|');
    }
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

}  // namespace

class test_traveller_import : public QObject {
    Q_OBJECT

private slots:
    void both_writers_give_the_same_rows();
    void the_binary_workbook_reads_the_same();
    void guest_labels_fill_the_main_guest();
    void group_rows_fill_what_the_form_holds();
    void unreadable_workbooks();
    void cells_lose_control_characters();
};

void test_traveller_import::both_writers_give_the_same_rows()
{
    QTemporaryDir dir;
    const engines::common::workbook_sheet a = engines::common::read_workbook_sheet(written(dir.path()), s("Group"));
    const engines::common::workbook_sheet b = engines::common::read_workbook_sheet(by_hand(dir.path()), s("group"));
    QVERIFY2(a.ok, qPrintable(a.error));
    QVERIFY2(b.ok, qPrintable(b.error));
    QCOMPARE(trimmed(a.rows), trimmed(b.rows));
    QCOMPARE(trimmed(a.rows).value(0), s("No|Surname|Second|First|Gender"));   // row 1 is there in both
    QCOMPARE(trimmed(a.rows).value(1), s("1|Two||Anna|2"));
}

void test_traveller_import::the_binary_workbook_reads_the_same()
{
    QTemporaryDir dir;
    const QString xls = s(HQ_TRAVELLER_FIXTURES "/travellers.xls");
    const QString xlsx = written(dir.path());
    for (const char* sheet : {"Group", "Guest"}) {
        const engines::common::workbook_sheet a = engines::common::read_workbook_sheet(xlsx, s(sheet));
        const engines::common::workbook_sheet b = engines::common::read_workbook_sheet(xls, s(sheet).toLower());
        QVERIFY2(a.ok, qPrintable(a.error));
        QVERIFY2(b.ok, qPrintable(b.error));
        if (qstrcmp(sheet, "Group") == 0) {
            QCOMPARE(trimmed(b.rows), trimmed(a.rows));
            QCOMPARE(trimmed(b.rows).value(0), s("No|Surname|Second|First|Gender"));   // row 1 as in .xlsx
        }
        if (qstrcmp(sheet, "Guest") != 0)
            continue;
        traveller from_xlsx, from_xls;
        from_xlsx.no = from_xls.no = 1;
        imp::fill_main(a.rows, from_xlsx, xbase::settings::defaults());
        imp::fill_main(b.rows, from_xls, xbase::settings::defaults());
        for (const char* f : {"lastname", "firstname", "nation2", "gender"})
            QCOMPARE(from_xls.text(s(f)), from_xlsx.text(s(f)));
        for (const char* f : {"birth", "docexp"})
            QCOMPARE(from_xls.get(s(f)).as_date(), from_xlsx.get(s(f)).as_date());
        QCOMPARE(from_xls.get(s("docexp")).as_date(), xbase::date::from_ymd(2031, 3, 1));   // a date cell of the binary format
    }
    // the further travellers from the binary sheet, as from the zipped one
    const engines::common::workbook_sheet p = engines::common::read_workbook_sheet(xls, s("Group"));
    std::vector<traveller> three = holding(4);
    const imp::outcome o = imp::fill_further(p.rows, three, xbase::settings::defaults());
    QCOMPARE(three[2].text(s("firstname")), s("Cleo"));
    QCOMPARE(o.taken, 4);
    QCOMPARE(o.skipped, 1);
}

void test_traveller_import::guest_labels_fill_the_main_guest()
{
    QTemporaryDir dir;
    const engines::common::workbook_sheet g = engines::common::read_workbook_sheet(written(dir.path()), s("Guest"));
    QVERIFY2(g.ok, qPrintable(g.error));
    traveller m;
    m.no = 1;
    m.set(s("email"), s("kept@example.org"));
    imp::fill_main(g.rows, m, xbase::settings::defaults());
    QCOMPARE(m.text(s("lastname")), s("Berger"));   // the exact label sorts first
    QCOMPARE(m.text(s("firstname")), s("Lena"));
    QCOMPARE(m.text(s("nation2")), s("AUT"));       // the last parentheses
    QCOMPARE(m.text(s("gender")), s("2"));
    QCOMPARE(m.get(s("birth")).as_date(), xbase::date::from_ymd(1990, 5, 10));
    QCOMPARE(m.get(s("docexp")).as_date(), xbase::date::from_ymd(2031, 3, 1));   // a date cell
    QCOMPARE(m.text(s("email")), s("kept@example.org"));                        // no label: unchanged
    QVERIFY(imp::date_of(s("31/02/2024"), xbase::settings::defaults()).empty());
    QCOMPARE(imp::code_of(s("no code")), QString());
}

void test_traveller_import::group_rows_fill_what_the_form_holds()
{
    QTemporaryDir dir;
    const engines::common::workbook_sheet p = engines::common::read_workbook_sheet(by_hand(dir.path()), s("Group"));
    QVERIFY(p.ok);
    std::vector<traveller> three = holding(4);
    const imp::outcome o = imp::fill_further(p.rows, three, xbase::settings::defaults());
    QCOMPARE(three[0].text(s("lastname")), s("Two"));
    QCOMPARE(three[1].text(s("lastname")), s("Three"));   // the empty and the number-only rows do not count
    QCOMPARE(three[2].text(s("lastname")), s("Four"));
    QCOMPARE(three[2].text(s("firstname")), s("Cleo"));
    QVERIFY(o.over);
    QCOMPARE(o.taken, 4);
    QCOMPARE(o.skipped, 1);
    // a sheet without the hidden columns: the next ones move up, the hidden field is emptied
    std::vector<traveller> two = holding(2);
    two[0].set(s("room"), s("101"));
    imp::fill_further(p.rows, two, xbase::settings::defaults(), {s("lastname"), s("firstname")});
    QCOMPARE(two[0].text(s("firstname")), QString());   // column C of this sheet: the second surname, empty
    QCOMPARE(two[0].text(s("room")), QString());
    std::vector<traveller> none;
    const imp::outcome alone = imp::fill_further(p.rows, none, xbase::settings::defaults());
    QCOMPARE(alone.taken, 1);
    QCOMPARE(alone.skipped, 4);
}

void test_traveller_import::unreadable_workbooks()
{
    QTemporaryDir dir;
    QFile f(dir.path() + s("/plain.xls"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    for (const QString& name : {dir.path() + s("/plain.xls"), dir.path() + s("/missing.xlsx")}) {
        const engines::common::workbook_sheet w = engines::common::read_workbook_sheet(name, s("Guest"));
        QVERIFY(!w.ok);
        QVERIFY(!w.error.isEmpty());
    }
    const engines::common::workbook_sheet w = engines::common::read_workbook_sheet(written(dir.path()), s("Nothing"));
    QVERIFY(!w.ok);
    QVERIFY(w.error.contains(s("Nothing")));
}

// A workbook is outside text: escape sequences, bells, backspaces, tabs and line ends leave
// the cells of both sheets before they fill a traveller, and are counted for the log.
void test_traveller_import::cells_lose_control_characters()
{
    traveller m;
    m.no = 1;
    const std::vector<QStringList> guest{{s("No"), s("Label"), s("Value")},
                                         {s("1"), s("Last name"), s("Ber\x1b[31mger\a")},
                                         {s("2"), s("First name"), s("Le\bna\x7f")}};
    QCOMPARE(imp::fill_main(guest, m, xbase::settings::defaults()), 4LL);
    QCOMPARE(m.text(s("lastname")), s("Ber[31mger"));
    QCOMPARE(m.text(s("firstname")), s("Lena"));
    std::vector<traveller> one = holding(2);
    const std::vector<QStringList> group{{s("No"), s("Surname")}, {s("1"), s("Tw\to\r\n")}};
    const imp::outcome o = imp::fill_further(group, one, xbase::settings::defaults(), {s("lastname")});
    QCOMPARE(one[0].text(s("lastname")), s("Two"));
    QCOMPARE(o.controls_dropped, 3LL);
}

QTEST_MAIN(test_traveller_import)
#include "test_traveller_import.moc"
