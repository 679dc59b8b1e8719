// The raw floor of the NTAK report's first report (bench_sync ntak): the house, its rooms, the
// stays with their guests and travellers, the bills' lines and the cash desk's sales read on
// one connection (hqvar, with hqshared and hqfix attached) in one read transaction, every
// deleted row left out as the report leaves it out, and the six documents written with a plain
// QXmlStreamWriter, element for element and text for text as the report writes them.
//
// The configuration (list "hungary": the unit, the room categories, the status, payment and
// revenue expressions, the nations' codes; the descriptions of the buildings and room types)
// is kept between calls while hqfix's data version stands, as the report's configuration
// object keeps its lookups while the configuration's file stands. The floor takes the
// expressions the case configures (the stay's reservation code, a quoted text, ALLTRIM of the
// article, none) and no exclusions or channel; anything else ends the program. The first
// report only: every room, stay and bill, whatever its time stamps.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "bench_raw.h"

namespace bench::sync {

// One document of a report, in the order of sending.
struct ntak_document {
    QByteArray xml;    // UTF-8
    int elements = 0;  // of the document's kind (room, reservation, credit, debit)
};

class ntak_floor {
public:
    // The house's files; `today` as a Julian day, `language` the desk's language of the code
    // descriptions as c_code_d stores it.
    ntak_floor(const QString& hqvar, const QString& hqshared, const QString& hqfix, const QByteArray& org,
               const QByteArray& firm, long long today, const QByteArray& language);

    // The first report of the house: rooms, reservations, credits, debits, and the house
    // account's credits and debits.
    std::vector<ntak_document> run();

private:
    // A configured expression of the kinds the floor takes.
    struct expression {
        enum class kind { none, regcode, text, alltrim_article } k = kind::none;   // regcode: the stay's reservation code
        QString text;  // kind::text: the quoted text
    };
    struct configuration {
        bool read = false;
        QString unit_id, unit_code;
        expression status, income, incomeha, pay;
        QHash<QByteArray, QString> controls;       // code (without trailing blanks) -> control, trimmed
        QHash<QByteArray, QString> descriptions;   // field + code -> description, no trailing blanks
    };

    void configure();
    std::optional<QString> hungary(const QByteArray& code) const;
    const QString& described(const QByteArray& field, const QByteArray& code);
    QString category(const QByteArray& rtype);
    QString two_letters(const QByteArray& nation);
    static expression parse(const QString& text, const char* what);

    raw_db db_;
    QByteArray org_, firm_, language_;
    long long today_;
    sqlite3_stmt *version_, *list_, *description_;
    sqlite3_stmt *house_, *rooms_, *stays_, *travellers_, *heads_, *lines_, *cash_;
    long long version_seen_ = -1;
    configuration cfg_;
};

}  // namespace bench::sync
