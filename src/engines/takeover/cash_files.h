// The export files of the old cash program, read as pure functions: the bytes of one file
// in, its typed records out. Fixed columns, characters counted from 1; one record a line,
// lines ended by CR LF (a lone LF ends one too); a line of 2 characters or fewer is no
// record. A record that ends before a column reads it empty (a number in it as 0).
//
// Numbers: leading blanks, then digits up to the first other character; no digit reads 0.
// Amounts are whole cents followed by a sign column ("-" negative, anything else positive)
// and stay whole cents here. A value that the journal's fields cannot hold (an amount of
// more than ten digits before the point) is no record: it becomes an error line naming its
// line number, and the reading goes on.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace engines::takeover::cash {

// The records of a file: its lines without line ends, the short ones left out, each with
// its line number (from 1). `max_chars` > 0 cuts longer lines into pieces of that many
// characters, each piece a line of its own (the supplier master is read 444 at a time).
struct raw_line {
    int number = 0;
    QByteArray bytes;
};
std::vector<raw_line> records(const QByteArray& file, int max_chars = 0);

// The number of `width` characters from character `from` (leading blanks, then digits).
long long number_at(const QByteArray& line, int from, int width);
// The characters `from`..`from+width-1` as text (windows-1252), padded with blanks to `width`.
QString text_at(const QByteArray& line, int from, int width);
// Cents of `width` characters from `from`, negated by a "-" in the column after them.
long long signed_cents_at(const QByteArray& line, int from, int width);

// The largest amount in cents a journal amount (N 13 2) holds.
inline constexpr long long max_cents = 999999999999LL;

template <class row>
struct read_result {
    std::vector<row> rows;
    QStringList errors;  // one line per record that could not be taken
};

// exgeld.txt: desk 1-2 ("0" + it), counted cents 3-11, sign 12.
struct money_count {
    QString desk;
    long long cents = 0;
};
read_result<money_count> read_money_counts(const QByteArray& file);

// exart.txt: desk 1-2, article 3-5, quantity 6-10 (no sign).
struct article_count {
    QString desk;
    QString article;  // the 3 characters as they stand
    long long quantity = 0;
};
read_result<article_count> read_article_counts(const QByteArray& file);
// The article written for a cash-program article: the 3 characters, or in the first
// variant's house the eight articles it renamed.
QString mapped_article(const QString& article, bool renamed);

// exvzlg.txt and exford.txt: reservation 1-5, cents 16-28, sign 29.
struct deposit_line {
    long long reservation = 0;
    QString reg;  // 10 characters: five blanks and the number right-aligned in 5
    long long cents = 0;
};
read_result<deposit_line> read_deposits(const QByteArray& file);
QString reg_of(long long reservation);

// extrans.txt and exlief.txt: text 1-10, cents 11-23, sign 24; exlief.txt also the old
// supplier number 25-29 (its new number in `suppli`).
struct text_amount {
    QString text;  // 10 characters as they stand
    long long cents = 0;
    QString suppli;  // exlief.txt only
};
read_result<text_amount> read_transfers(const QByteArray& file);
read_result<text_amount> read_supplier_postings(const QByteArray& file);

// exsaldo.txt: account 1-8 (trailing blanks dropped, leading kept), cents 9-21, sign 22.
struct balance_line {
    QString account;
    long long cents = 0;
};
read_result<balance_line> read_balances(const QByteArray& file);

// exhq.txt: lines of "L" in character 24 are suppliers; the seven German letters of code
// page 437 are converted to windows-1252 before the fields are taken.
struct supplier_line {
    long long old_number = 0;
    QString suppli;  // old number times 10, right-aligned in 8
    QString name1, name2, street, nation1, zip, city, zip_city, accountn, bankcode, account;
    QString match1;
    QString autopay;  // "Y" when bank code and account both remain
};
read_result<supplier_line> read_suppliers(const QByteArray& file);
// A new supplier number from an old one.
QString supplier_number(long long old_number);
// The match code of a supplier's name as its field (30 characters) holds it.
QString match_code(const QString& name1);
// ä ö ü Ä Ö Ü ß of code page 437 to their windows-1252 bytes; every other byte stays.
QByteArray from_cp437_letters(QByteArray bytes);

}  // namespace engines::takeover::cash