// scan_fill: a scanned identity document into one traveller of the registration, and the
// scanner's result files filed as documents of the reservation. The fill maps the document
// kind to type and number, takes the two Spanish surnames apart, derives a missing Spanish
// issue date from expiry and birth, and translates the scanner's nation values through the
// lists "scanmapn1" and "scanmapn2". The result files are written only for an accepted scan,
// each whole under a temporary name and moved into place, and attached after the
// reservation's other documents.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "engines/travellers/document_store.h"
#include "engines/travellers/scan_answer.h"
#include "engines/travellers/traveller_rules.h"
#include "platform/db/db_fwd.h"

namespace engines::travellers {

namespace scan_fill {

struct mapping {
    QString nation1_element, nation2_element;   // "scanmap" rows nation1 / nation2
    // The system's nation code of a scanner value (lists scanmapn1 / scanmapn2); nullopt
    // keeps the value as delivered.
    std::function<std::optional<QString>(const QString& value)> nation1, nation2;
    bool docissu_hidden = false;
};

// The rows of list "scanmap" (code right-trimmed, control trimmed) in code order: "G field"
// and "R field" name the guest's and the reservation's fields a scan fills, the control the
// expression over the scanner's row.
std::vector<std::pair<QString, QString>> map_rows(db::session& s);
// List "scanmap" has a row whose code begins with `prefix` ("G ", "R ").
bool maps(db::session& s, const QString& prefix);

// Fills `t` (the main guest when `main`) from a scan; the answer must be accepted already.
void apply(const scan_result& scan, traveller& t, bool main, const mapping& m);

// The widths of the traveller fields a scan sets.
int width(const QString& field);

struct file_switches {
    bool photo = false, fields = false, fullimg = false;
    // the title expressions of the three documents (list "scandoc", field 2); blank: the
    // default title ("<first name> <last name> - Photo" ...)
    QString photo_title{}, fields_title{}, fullimg_title{};
};
// A title expression's value as text (`code`: "photo", "scanflds" or "fullimg", for the
// caller's log); nullopt when the expression fails, and the default title stays.
using title_evaluator = std::function<std::optional<QString>(const QString& expression, const QString& code)>;
struct filed {
    int attached = 0;
    QStringList files;   // written, in the order photo, field list, full image
};
// Writes the result files of an accepted scan under `prefix` (a full name without its
// suffix, inside the store's folders) and attaches them to the reservation `d`.
filed file_results(const scan_result& scan, const QString& prefix, const file_switches& on, document_store& store,
                   document_store::document d, const title_evaluator& title = {});

}  // namespace scan_fill

}  // namespace engines::travellers
