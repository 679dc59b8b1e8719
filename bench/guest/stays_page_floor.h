// The floor of the guest form's stay-history page (bench_guest2's "page 3 refresh"), on the
// raw kit over the same files: the guest file (hqshared) with the houses' and reservations'
// file (hqvar) and the configuration (hqfix) attached, the statements prepared once, one read
// transaction a refresh; the rows shown by plain table views as the page shows them:
//   history  the guest's stay rows in the order of their key, each with its roles, type,
//            board and house by their texts, its value grouped in thousands and "MEMO" where
//            the row has a memo
//   active   the reservations of every house of the guest file in which the guest takes part
//            in any of its three roles (a reservation once, with all its roles) and the
//            guest's inquiries there, newest first
// The texts of the codes (the shared lists of the configuration) are read once and kept while
// the configuration file stands (its data version unchanged), as the page keeps its lookups.
#pragma once

#include <memory>

#include <QAbstractItemView>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "bench_raw.h"

namespace bench::guests {

// What a plain program holds of its own: the grids' headers, the date shape (a QDate format,
// its letters shown as blanks for an empty date), the thousands' separator and the language
// of the texts (as the configuration pads it).
struct stays_look {
    QStringList history_headers, active_headers;
    QString date_format;
    QString separator;
    QByteArray language;
};

// The guest shown: its house (the guest file's), its number as stored, and the fields of its
// row the page takes (its guest code, its user10 that can keep the active list empty).
struct shown_guest {
    QByteArray org, firm, guest;
    QString guestcode, user10;
};

// Every row a view shows, each cell's text joined by '|', its headers first: what two views
// of the same page must both show.
answer view_rows(const QAbstractItemView& view);

class stays_page_floor {
public:
    stays_page_floor(const QString& shared, const QString& var, const QString& fix, const stays_look& look);
    ~stays_page_floor();

    // The page of `g` read, shown and painted in both views.
    void refresh(const shown_guest& g);
    QAbstractItemView& history() const;
    QAbstractItemView& active() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::guests
