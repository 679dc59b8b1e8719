#pragma once
// What the report tests read back from a written PDF, through libqpdf. Apart from the tests
// because libqpdf's headers build only as C++17 with clang 14; this header includes none.

#include <QByteArray>
#include <QString>

struct pdf_facts {
    bool read = false;  // the file opened without a password
    bool encrypted = false;
    bool print_high = false;
    bool modify_all = false;
    bool modify_annotation = false;
    bool extract_all = false;
    int pages = 0;
    QByteArray owner_key;  // the /O entry of /Encrypt, in hex
    QString title;         // the /Info dictionary's /Title, empty when there is none
};

pdf_facts read_pdf_facts(const QString& file);
