// The proposed name of an export file: stem, "-", the date as yyyymmdd, "-", the seconds
// since midnight, "-", a random digit 1 to 9, ".pdf". The stem of a form's export is its
// caption in lower case with ? / \ : > < " * | and blanks replaced by "_".
#pragma once

#include <QDateTime>
#include <QString>

namespace report {

class export_file_name {
public:
    static QString stem_of_caption(const QString& caption);
    // `digit` 1..9; 0 draws one.
    static QString make(const QString& stem, const QDateTime& now, int digit = 0);
};

}  // namespace report
