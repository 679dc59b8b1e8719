/*
 * Turns code-table control texts and reservation data into letter decisions, and files the
 * finished letter. Apart from offered_letters, which reads the code table through config, and
 * file_letter_document, which writes through the document store, the functions compute from their
 * arguments alone and keep no state. The reminder functions share one reading of a level:
 * reminder_level turns the stored text into a number, from which reminder_letter finds its slot
 * and next_reminder_level counts on.
 */
#include "engines/correspondence/letter_output.h"

#include <algorithm>

#include "engines/common/code_control.h"
#include "engines/correspondence/export_rules.h"
#include "engines/travellers/document_store.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::correspondence {

letter_offer offered_letters(nelv& config, const std::vector<QString>& codes, const QString& passed, bool has_reservation,
                             bool confirmed)
{
    letter_offer out;
    for (const QString& code : codes) {
        // A successful lookup leaves the code's row current in config, which is why control()
        // below speaks of this code. A code without a row is kept before any rule is read, or the
        // control of another code would decide.
        if (!config.code(QStringLiteral("letter"), config.session().padded(QStringLiteral("s_spool"), QStringLiteral("letter"), code))) {
            out.codes.push_back(code);
            continue;
        }
        const QString rule = common::code_control::mid(config.control(), 1, 1);
        if (rule == u"N")
            continue;
        if (rule == u"C" && has_reservation) {
            if (!confirmed)
                continue;
            out.confirmation = code;
        }
        if (rule == u"R" && xbase::rtrim(code) != xbase::rtrim(passed))
            continue;
        out.codes.push_back(code);
    }
    return out;
}

std::vector<QString> reminder_letters(const QString& control)
{
    std::vector<QString> out;
    // A rest of fewer than three characters at the end is ignored, blank slots are dropped and a
    // repeated code is listed once: "AAA   BBBAAA" gives AAA, BBB.
    for (int at = 0; at + 3 <= control.size(); at += 3) {
        const QString code = control.mid(at, 3);
        if (!code.trimmed().isEmpty() && std::find(out.begin(), out.end(), code) == out.end())
            out.push_back(code);
    }
    return out;
}

int reminder_level(const QString& level)
{
    const QChar c = level.isEmpty() ? QChar(u' ') : level.at(0);
    return c >= u'1' && c <= u'9' ? c.digitValue() : 0;
}

QString reminder_letter(const QString& control, const QString& level)
{
    const int l = reminder_level(level);
    // Level 0 has a slot of its own behind the standard letter. With "STDAAABBB", level "1" reads
    // from offset 6 and gives BBB; level "2" reads past the end, gets nothing and falls back to
    // STD.
    const QString slot = control.mid(3 * l + 3, 3);
    return slot.trimmed().isEmpty() ? control.left(3) : slot;
}

QString next_reminder_level(const QString& stored) { return QString::number(std::min(9, reminder_level(stored) + 1)); }

xbase::date reminder_day(const xbase::date& today, const xbase::date& arrival, int reminddays)
{
    // Both ends count: on 1 March an arrival on 2 March or 11 March gives 2 March, while one on 12
    // March, today or in the past gives today plus reminddays.
    if (!arrival.empty() && today < arrival && !(today.add_days(10) < arrival))
        return today.add_days(1);
    return today.add_days(reminddays);
}

QString letter_subject(const QString& description, const QString& reg)
{
    if (description.trimmed().isEmpty())
        return QString();
    return description.trimmed() + QStringLiteral(": ") + reg.trimmed();
}

QString letter_file_name(const QString& reg, const QString& letter, const QDateTime& now, int digit)
{
    const auto plain = [](QString t) {
        for (QChar& c : t)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u' ')
                c = u'_';
        return t;
    };
    // Rounded to the nearest second of the day, so half past noon exactly gives 45000.
    const int seconds = (now.time().msecsSinceStartOfDay() + 500) / 1000;
    return plain(reg.trimmed()) + u'-' + plain(::export_rules::letter_of(letter)) + u'-' + now.date().toString(QStringLiteral("yyyyMMdd")) + u'-' +
           QString::number(seconds) + u'-' + QString::number(qBound(1, digit, 9)) + QStringLiteral(".pdf");
}

filed_letter file_letter_document(db::session& s, const letter_document& d)
{
    // the position is drawn under the name lock of the house, kind and reservation, so two
    // desks filing at once get two positions
    travellers::document_store store(s, framework::program_folder(), {d.folder});
    travellers::document_store::document doc;
    const QString documents = QStringLiteral("s_auto");
    doc.house = d.house;
    doc.ident1 = s.padded(documents, QStringLiteral("ident1"), d.ident);
    doc.ident2 = d.guest;
    doc.reg = d.reg;
    doc.oledate = d.day;
    doc.title = d.title;
    doc.user = d.user;
    const travellers::document_store::result r = store.attach(doc, d.folder, d.file_name);
    // The position is passed on only when the store reports the row as added; any other outcome
    // gives 0, with the store's failure beside it.
    return {r.what == travellers::document_store::outcome::added ? r.position : 0, r.failure};
}

}  // namespace engines::correspondence
