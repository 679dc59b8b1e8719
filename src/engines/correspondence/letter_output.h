// letter_output: what the letter and reminder dialogs decide without a window: which letter
// codes a reservation is offered (the letter list rules), the mail subject, the name of a
// filed PDF copy, and the document row that files a letter with the reservation (the one
// writer of letter documents in s_auto, for the dialogs and the export dialog alike).
#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::correspondence {

struct letter_offer {
    std::vector<QString> codes;   // in list order
    QString confirmation;         // the last rule-"C" code kept for a confirmed reservation
};

// The rules of control position 1 of code list "letter" over `codes`: "N" never, "C" only
// for a confirmed reservation (and without a reservation), "R" only when it is `passed`;
// codes without a row stay.
letter_offer offered_letters(nelv& config, const std::vector<QString>& codes, const QString& passed, bool has_reservation,
                             bool confirmed);

// "description: reg", both trimmed; empty when the letter has no description.
QString letter_subject(const QString& description, const QString& reg);

// Reminders. The control text of code "datetype" of a due-date type holds letter codes of
// three characters: 1-3 the type's standard letter, 3L+4..3L+6 the letter of a due date at
// level L. Every code in it may be chosen; the default is the level's, else the standard one.
std::vector<QString> reminder_letters(const QString& control);
QString reminder_letter(const QString& control, const QString& level);
// The numeric value of a stored level: "1".."9", anything else 0.
int reminder_level(const QString& level);
// The next level as one digit, at most "9".
QString next_reminder_level(const QString& stored);
// The new due day proposed: today + the house's reminder days; tomorrow when the arrival is
// after today and at most ten days ahead.
xbase::date reminder_day(const xbase::date& today, const xbase::date& arrival, int reminddays);

// reg-letter-yyyymmdd-seconds-digit.pdf. The number is trimmed and every character of it
// but letters, digits and blanks becomes "_" (a "-" would move the letter code the export
// dialog reads after the first "-"; a path character would leave the folder); the letter
// code keeps its three places.
QString letter_file_name(const QString& reg, const QString& letter, const QDateTime& now, int digit);

// A letter filed with its reservation: an s_auto row of kind "RG" under the house with
// the next position of that house and identity, drawn and stored by document_store::attach
// under its name lock (two desks filing at once get two positions). `folder` is the one the
// file lies in; a name outside it is refused. Gives the position, 0 when nothing was filed,
// and the store's error when the store refused the row.
struct letter_document {
    framework::house_key house;
    QString ident, guest, reg;
    QString file_name, folder, title, user;
    xbase::date day;
    xbase::datetime now;
};
struct filed_letter {
    long long position = 0;
    framework::outcome failure;
};
filed_letter file_letter_document(db::session& s, const letter_document& d);

}  // namespace engines::correspondence
