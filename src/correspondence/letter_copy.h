// letter_copy: the filed PDF copy of a letter (a letter code whose control position 5 is
// "Y"), for the letter dialog and the print queue alike: a new file in the folder of the
// general setting "pdf" ("own" without it), named reservation number, letter, date, seconds
// and a digit, never written over a file already there, and registered as a document of the
// reservation. Nothing is filed when the file cannot be written.
#pragma once

#include <functional>

#include <utility>
#include <vector>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

namespace engines::correspondence {
class f_spool;
}

namespace correspondence {

struct letter_copy {
    QString org, firm, letter, language, ident, reg, guest_r, title;
};

// While it lives, the session's s_firm, s_reser and s_guest (those open) follow the letter
// rows of `work`: each row's house, its reservation and its addressee (the row's guest in the
// guest file of the row's house) stand current when a layout prints the row, so that a run of
// many letters names each letter's own guest.
class letter_relations {
public:
    letter_relations(db::session& s, const QString& work);
    ~letter_relations();
    letter_relations(const letter_relations&) = delete;
    letter_relations& operator=(const letter_relations&) = delete;

private:
    db::cursor* work_ = nullptr;
    std::vector<db::cursor*> children_;
};

// One output of a letter from a dialog: `layout` over the work cursor `work` in mode "V",
// "N", "Y", "E" or "A", with the letter's layout variables and p_this, which offers layouts
// the dialog's values (read-only) and getprice of `spool`; `variables` are further layout
// variables.
bool run_letter(nelvform& form, const letter_copy& c, engines::correspondence::f_spool& spool, const QString& layout, const QString& work,
                const QString& mode, const QString& w_printer, const QString& w_export,
                const std::vector<std::pair<QString, QString>>& values,
                const std::vector<std::pair<QString, QString>>& variables = {});

// Writes the PDF through `write` (given the file's path) under the first free name of the
// second in the "pdf" folder (made when missing) and files it; the path, or empty. `failed`,
// when given, takes why a copy was not filed ("msgbox70" with the file: the folder cannot be
// made or written, every name of the second is taken, the writer failed) or the store's
// error of a filing the store refused (the file is written all the same).
QString file_letter_copy(db::session& s, const letter_copy& c, const std::function<bool(const QString& path)>& write,
                         framework::outcome* failed = nullptr);
// The writer of the report layer: `layout` rendered over the work cursor `work` with the
// letter's layout variables.
std::function<bool(const QString&)> pdf_writer(db::session& s, const letter_copy& c, const QString& layout, const QString& work);

}  // namespace correspondence
