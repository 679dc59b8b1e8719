/*
 * Works out the desk states of a journal and the names of its report files. For the list it
 * fetches the exclusion codes once, then goes through the desks found in the heads and reads each
 * one's counter row and status text through nelv. The naming functions only join the values passed
 * in; new_file alone touches the disk.
 */
#include "engines/money/journal_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/schema_loader.h"
#include "engines/money/desk_day.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money::journal_window {

namespace {

using xbase::s;

}  // namespace

QString exclusion_list(nelv& n)
{
    if (!n.code(s("germany"), xbase::value(s("exclude2"))))
        return {};
    return n.control().trimmed();
}

bool excluded(const QString& list, const QString& desk) { return fiscal_de::listed(list, desk); }

QString shift_column(const QString& anumber)
{
    // yyyy-mm-dd/NN and the state letter, for a person, from the counter as c_number stores it
    static const int number_w = data::schema_loader::declared_width(s("c_number"), s("anumber"));
    // The padding keeps the fixed positions filled for a short text; a counter starting 2024031502
    // shows as 2024-03-15/02, two blanks and the state.
    const QString t = xbase::padr(anumber, number_w);
    return t.mid(0, 4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2) + u'/' + t.mid(8, 2) + s("  ") + desk_shift::shift_state(t);
}

desk_states states(nelv& n, db::cursor& heads, const QString& journal)
{
    desk_states out;
    const QString exclusion = exclusion_list(n);
    for (const QString& desk : desk_day::journal_desks(heads, journal)) {
        desk_state d;
        d.desk = desk;
        d.name = xbase::rtrim(n.code_descript(s("posd"), xbase::value(desk)));
        const bool listed = excluded(exclusion, desk);
        QString mark;
        // The lookup puts c_number on the desk's row, which the next lines read; is_desk goes
        // first so that other codes are not looked up.
        const bool has_row = desk_shift::is_desk(desk) && n.number(desk_shift::desk_row(desk));
        if (has_row) {
            const QString anumber = n.c_number().text(s("anumber"));
            d.shift = shift_column(anumber);
            mark = desk_shift::shift_state(anumber);
        } else {
            mark = s(" ");  // no shift to show
        }
        d.status = xbase::rtrim(n.code_descript(s("posstatus"), xbase::value(mark)));
        if (d.status.trimmed().isEmpty())
            d.status.clear();
        if (listed)
            d.status += s(" OK");
        // A missing row counts as open like a mark other than C; being listed overrides both.
        d.open = (!has_row || mark != u"C") && !listed;
        if (d.open)
            out.openstatus += u'X';
        out.rows.push_back(d);
    }
    return out;
}

bool is_current(db::cursor& lines, const QString& journal, long long journalno, long long current)
{
    if (journalno == current)
        return true;
    // The seek needs the tag journal, and the guard hands the caller's cursor back in its former
    // order.
    db::order_guard keep(&lines);
    lines.set_order(s("journal"));
    return !lines.seek_fields({journal, xbase::decimal(journalno)}, db::seek_mode::exact);
}

QString strip_illegal(const QString& caption)
{
    QString t = caption.trimmed().toLower();
    static const QRegularExpression illegal(QStringLiteral("[?/\\\\:><\"*| ]"));
    // Each character is replaced singly and runs are kept: "Desk: A/B" gives desk__a_b.
    t.replace(illegal, s("_"));
    return t;
}

QString proposed_name(const QString& caption, const QStringList& parts, const QDateTime& now, int digit)
{
    QStringList all{strip_illegal(caption)};
    for (const QString& p : parts)
        all << p;
    // Rounded to the nearest second: 43200500 ms gives 43201.
    const int seconds = int((now.time().msecsSinceStartOfDay() + 500) / 1000);
    all << now.date().toString(s("yyyyMMdd")) << QString::number(seconds) << QString::number(digit);
    return all.join(u'-') + s(".pdf");
}

QString layout_pdf_name(const QDateTime& now, long long journalno, const QString& layout_file)
{
    // Pads only, without cutting: 7 becomes 07 and 1234 stays whole.
    const QString number = QString::number(journalno).rightJustified(2, u'0');
    return now.toString(s("yyyyMMdd_HHmmss")) + u'_' + number + u'_' + QFileInfo(layout_file).fileName() + s(".pdf");
}

QString new_file(const QString& folder, const QString& name)
{
    const QString plain = QFileInfo(name).fileName();
    if (folder.isEmpty() || plain.isEmpty() || plain == u"." || plain == u"..")
        return {};
    if (!QDir().mkpath(folder))
        return {};
    // A leading dot starts no extension. report.pdf splits into report and .pdf, so its second try
    // is report-2.pdf.
    const qsizetype dot = plain.lastIndexOf(u'.');
    const QString stem = dot > 0 ? plain.left(dot) : plain, ext = dot > 0 ? plain.mid(dot) : QString();
    for (int k = 1; k < 1000; ++k) {
        const QString path = QDir(folder).filePath(k == 1 ? plain : stem + u'-' + QString::number(k) + ext);
        QFile f(path);
        // NewOnly tests and creates in one step, so two writers cannot both get the name; the
        // empty file stays behind as the reservation.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!f.exists())
            return {};  // the folder refuses the file
    }
    return {};
}

}  // namespace engines::money::journal_window
