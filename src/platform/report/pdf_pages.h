#pragma once
// The page work libqpdf does for the PDF output: joining new pages to an existing file and
// protecting the result. Kept apart from the painting because libqpdf's headers build only
// as C++17 with some compilers (clang 14 rejects its JSON class under C++20); this file
// includes none of them.

#include <QByteArray>
#include <QString>

namespace report::pdf_pages {

struct rewrite {
    QString existing;           // file whose pages come first; empty: `data` stands alone
    QByteArray owner_password;  // empty: no protection of our own
    bool remove_protection = false;  // the joined file's protection is dropped
};

// Rewrites `data` (a PDF in memory) as `how` says; on failure `data` is kept and the
// error says why.
bool apply(QByteArray& data, const rewrite& how, QString* error);

// The number of pages of a PDF file; 0 when it cannot be read.
int count(const QString& file);

}  // namespace report::pdf_pages
