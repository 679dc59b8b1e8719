// The xBase conversions and text rules used everywhere: padding and trimming,
// the two text comparisons, STR/VAL/TRANSFORM, DTOC/DTOS/CTOD, code-page
// character codes and two-digit years. Widths count characters.
#pragma once

#include <QString>

#include "platform/xbase/value.h"

namespace xbase {

// Settings that change how conversions and comparisons behave (SET EXACT, SET DATE,
// SET POINT ...). One object per session; the default is the installation default.
struct settings {
    bool exact = false;          // "=" on texts compares as far as the right side goes
    // g_date "01".."13" (any other as "01"): 01 mm/dd/yy, 02 yy.mm.dd, 03 dd/mm/yy,
    // 04 dd.mm.yy, 05 dd-mm-yy, 06 and 07 yy/mm/dd, 08 mm-dd-yy, 09 mm/dd/yy, 10 dd/mm/yy,
    // 11 yy/mm/dd, 12 and 13 the system's short and long date formats.
    int date_format = 1;
    QChar date_mark;             // replaces the format's own separator (g_mark1 "Y"); null = none
    bool century = true;         // four-digit years in DTOC
    QChar point = u'.';
    QChar separator = u',';
    int rollover = 60;           // two-digit years: 60..99 -> 1960..1999, 00..59 -> 2000..2059
    int decimals = 2;            // SET DECIMALS: digits shown for computed numbers
    int hours = 24;              // TTOC: 24-hour clock, or 12 with AM/PM
    QString code_page = QStringLiteral("windows-1252");  // stored single-byte data

    static const settings& defaults();
};

// Padding, trimming and cutting to a width.
QString padr(const QString& s, int width, QChar fill = u' ');  // cut when longer
QString padl(const QString& s, int width, QChar fill = u' ');  // keeps the left part when longer (PADL)
QString padc(const QString& s, int width, QChar fill = u' ');
QString rtrim(const QString& s);
QString ltrim(const QString& s);
QString alltrim(const QString& s);

// a = b on texts: with exact off, compares as far as b goes (b's trailing blanks count);
// an empty b matches everything. With exact on, trailing blanks are ignored on both sides.
bool text_equal(const QString& a, const QString& b, bool exact);
// a == b: equal after trailing blanks are removed from both sides.
bool text_exact_equal(const QString& a, const QString& b);
// Binary order of texts (by character code in the stored code page), shorter padded with blanks.
// This is the stored order of index keys.
int text_compare(const QString& a, const QString& b);
int text_compare(const QString& a, const QString& b, const settings& set);
// Order of a and b for < <= > >= and BETWEEN, agreeing with text_equal: with exact off, a is
// compared only as far as b goes ("ABCD" <= "ABC", anything >= ""), and an a that ends before
// b is the smaller ("ABC" < "ABC "); with exact on, as text_compare.
int text_order(const QString& a, const QString& b, const settings& set);

// UPPER and LOWER: one character for one, and only to a character the stored code page holds
// (a character whose other case the page lacks stays as it is: "µ", "ß" in windows-1252), so
// a text keeps its length and its stored form.
QString upper(const QString& s, const settings& set = settings::defaults());
QString lower(const QString& s, const settings& set = settings::defaults());
QChar upper(QChar c, const settings& set = settings::defaults());
QChar lower(QChar c, const settings& set = settings::defaults());

// Characters outside the Basic Multilingual Plane (a pair of UTF-16 units, an emoji) as one
// "?": no single-byte page holds them, and each takes one place of a width. Lone halves of a
// pair become "?" as well.
QString fold_supplementary(const QString& s);

// STR(n, width, decimals): right-aligned; when the integer part does not fit, the width is
// filled with "*"; decimals are dropped (and the number rounded) before that happens.
QString str(const decimal& n, int width = 10, int decimals = 0);
// VAL: leading blanks, tabs and line ends skipped, then an optional sign and digits with one point; stops at the
// first other character; "12abc" = 12, "abc" = 0. numeric_error when the digits do not fit.
decimal val(const QString& s, const settings& set = settings::defaults());
// TRANSFORM(value, picture) with the pictures the forms use: functions "@!", "@B", "@D", "@E",
// "@L", "@R", "@T", "@Z" and templates ("999,999.99", "$$$9", "***,***.**", "@R 999-999");
// without a picture the value's default text. Another function raises type_error naming it.
QString transform(const value& v, const QString& picture = {}, const settings& set = settings::defaults());

// Dates.
QString dtos(const date& d);                       // "yyyymmdd", 8 blanks when empty
// DTOC and CTOD follow date_format, date_mark and century: every conversion of a date to
// text and back goes through these two, so a date shown is read back as the same date.
// The empty date shows the format's separators between blanks ("  /  /  "); with the
// system's formats ("12", "13") it is empty.
QString dtoc(const date& d, const settings& set = settings::defaults());
QString dtoc1(const date& d);                      // DTOC(d,1) = DTOS
date ctod(const QString& s, const settings& set = settings::defaults());  // empty when unreadable
QString ttoc(const datetime& t, const settings& set = settings::defaults());  // DTOC + " hh:mm:ss"
QString ttoc1(const datetime& t);                  // TTOC(t,1) = "yyyymmddhhmmss"
datetime ctot(const QString& s, const settings& set = settings::defaults());
int expand_year(int two_digit_year, const settings& set = settings::defaults());

// Character codes of the stored single-byte code page (CHR/ASC).
QChar chr(int code, const settings& set = settings::defaults());  // numeric_error outside 0..255
int asc(QChar c, const settings& set = settings::defaults());  // 63 ("?") when not in the page

// Default text of a value as "?" and TRANSFORM without picture show it.
QString to_text(const value& v, const settings& set = settings::defaults());

}  // namespace xbase
