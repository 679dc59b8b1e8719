// The texts of the audit log: the change lines of `mactions`, the key texts of `crec_key`
// and their reading back. Written and read locale-free, whatever the program's decimal
// point or date format: the viewer, the field history and the replay read what the change
// logging wrote, on any workstation.
#pragma once

#include <optional>
#include <vector>

#include <QChar>
#include <QString>

#include "platform/db/field_def.h"
#include "platform/xbase/value.h"

namespace engines::admin::audit_format {

inline constexpr QChar separator = u'~';
inline constexpr QChar sepex = QChar(0xAC);  // "¬" takes the separator's place inside a value
inline constexpr char secret_text[] = "*****";
inline constexpr char null_text[] = ".NULL.";

// The type letter of a field in a change line: C, D, T, N (numbers of every kind), Y, L, M.
QChar type_letter(const db::field_def& f);

// The text of a field's value: `is_new` tells the side (a null new value is ".NULL.", a null
// old value empty).
QString value_text(const db::field_def& f, const xbase::value& v, bool is_new);

// The same text appended to `out` (the change logging builds a row's lines in one text).
void append_value_text(QString& out, const db::field_def& f, const xbase::value& v, bool is_new);

// One change line with its closing carriage return.
QString line(QChar type, const QString& field, const QString& orig, const QString& updated);
// The same line appended to `out`.
void append_line(QString& out, QChar type, QStringView field, QStringView orig, QStringView updated);

struct change_line {
    QChar type;
    QString field;    // as logged (upper case)
    QString orig;
    QString updated;
};
// The change lines of `mactions`. A text line that does not begin with a capital letter and
// the separator continues the value before it (a value that held a carriage return).
std::vector<change_line> read_lines(const QString& mactions);

struct key_text {
    QChar type;      // N, Y, C, D, T, L
    QString text;
};
// The key's type letter and text; nothing for a key of another kind (null).
std::optional<key_text> key_to_char(const xbase::value& key);
// The key value back from its logged type and text.
xbase::value key_value(QChar type, const QString& text);

// The value a replay writes for a before- or after-text of a line of type `type` into field
// `f` (memo lines excepted: their values lie in the memo table). A null text gives the
// field's blank: the stores keep no null.
xbase::value restored_value(QChar type, const QString& text, const db::field_def& f);

// A date-time as the log's 14 digits; empty for the empty value.
QString stamp14(const xbase::datetime& t);
xbase::datetime read_stamp14(const QString& text);

}  // namespace engines::admin::audit_format