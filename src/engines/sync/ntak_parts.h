// The pieces of the NTAK report that its stays and its money share: the configuration of
// list "hungary", rows of named values with the configured expressions over them, the XML
// writer with its CDATA flag, and the payment and revenue rows.
#pragma once

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"
#include "engines/sync/configured_selection.h"

namespace engines::sync::ntak {

// A row of named values: a selection's current row as the configured expressions see it.
struct named_row {
    std::shared_ptr<const QHash<QString, int>> names;
    std::vector<xbase::value> values;
    const xbase::value& at(const QString& name) const;
    QString text(const QString& name) const;           // trimmed; empty for null
    xbase::decimal number(const QString& name) const;  // 0 for null
    // The row as configured conditions and expressions see it.
    configured_expression::row fields() const;
};

// The named values of a kind of row: of its columns, those that one of the configured
// expressions over such rows names, in the order of the columns (every column when one may
// name any); a column no expression names is never made a value. The expressions are laid
// out on these values, so that each looks its names up once, not at every row.
struct row_layout {
    std::shared_ptr<const QHash<QString, int>> names;   // name -> position in the values
    QStringList fields;                                 // the names, by position
    std::vector<int> at;                                // per column: its position, or -1
    static row_layout of(const QStringList& columns, std::initializer_list<configured_expression*> expressions);
    int slot(int column) const { return at[size_t(column)]; }
    named_row row() const { return named_row{names, {}}; }
};

// A configured expression's value on a row as the documents write it: trimmed text, a
// number, an ISO date, "true"/"false"; empty when none is configured or it fails to run.
// `e` is laid out on the row's values (row_layout).
QString expression_text(configured_expression& e, const named_row& r);

// The rows of list "hungary" the report reads.
struct settings {
    QString unit_id, unit_code;
    QString exclres, exclinc, exclpay, exclha, status, income, incomeha, pay, channel;
    bool has_channel = false;
    QHash<QString, QString> rt_category;   // room type -> NTAK category, filled as asked
    static settings read(nelv& n, const framework::house_key& house);
};

// The control text of code `code` of list "hungary", trimmed; nothing when the row is missing.
std::optional<QString> hungary(nelv& n, const QString& code);
// A nation code as two letters ("n1" + code of list "hungary" for the others).
QString two_letters(nelv& n, QHash<QString, QString>& cache, const QString& nation);

// The document being written: elements with text, a flag for CDATA.
class xml_out {
public:
    explicit xml_out(const QString& root);
    void open(const char* name) { w_.writeStartElement(element(name)); }
    void close() { w_.writeEndElement(); }
    void text(const char* name, const QString& value, bool cdata = false);
    QByteArray finish();
    int elements = 0;

private:
    // the name of an element as the writer takes it, made once a document (names are literals)
    const QString& element(const char* name);
    QByteArray buf_;
    QXmlStreamWriter w_;
    std::vector<std::pair<const char*, QString>> names_;
};

// room': no trailing blanks, inner blanks as "_".
QString room_id(const QString& room);
QString amount_text(const xbase::decimal& d);   // 2 decimals, point, leading minus
QString iso_date(const xbase::date& d);
QString cons_time(const xbase::value& v);        // yyyy-mm-dd hh:mm:ss
// Whether two texts are equal once each is padded with blanks (or cut) to `width`.
bool same_padded(const QString& a, const QString& b, int width);
// The beds of a bed list: each of the first 9 characters of the trimmed text.
QStringList beds_of(const QString& info);

// A payment or revenue row of a reservation, or a cash-desk row.
struct money_row {
    named_row fields;             // the grouped line as the configured expressions see it (row_layout)
    QString ident;
    int jnumber = 0, position = 0;
    QString room, jposno, article, artd1, ecurrency;
    long long jinvno = 0, pkey = 0;
    xbase::value jinv_date;
    xbase::decimal eamount, jtax;
    bool payment = false;         // a credit (jtype "P")
    bool assigned = false;
    QString beds;                 // the bed list of the room booking it is assigned to
};

// The payment and revenue rows of the bills of the reported reservations `idents`.
struct reservation_money {
    row_layout layout;                          // the rows' named values
    std::vector<money_row> payments, revenue;   // each ordered by ident
    QHash<QString, std::vector<money_row*>> by_ident;
    void assign_rest(const QString& ident, int position, const QString& room, const QString& beds);
    void assign_own(const QString& ident, int position, const QString& room, const QString& beds);
};
reservation_money read_reservation_money(db::session& s, const framework::house_key& house,
                                         const std::vector<QString>& idents, settings& cfg, const xbase::settings& set);
// The reservation credits and debits documents (in that order).
std::vector<std::pair<QByteArray, int>> reservation_documents(reservation_money& m, settings& cfg,
                                                                 const xbase::settings& set);
// The house-account credits and debits (cash-desk sales from the day of `lastpdate` on).
std::vector<std::pair<QByteArray, int>> cash_documents(db::session& s, const framework::house_key& house,
                                                          const xbase::datetime& lastpdate, settings& cfg,
                                                          const xbase::settings& set);

}  // namespace engines::sync::ntak