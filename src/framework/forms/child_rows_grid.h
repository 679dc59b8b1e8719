// child_rows_grid: the rows of a child table of a maintenance form that belong to its
// current record, in a grid below it: the dated prices of an article (the price grid
// s_price_grid, hosted by every form that edits an article's prices), the article's alias
// rows, and the descriptions of a code and messages of a field rule in every language
// (c_code_grid.h, which takes a copied record's rows over). The rows live in the host's buffered child cursor and reach the table with the
// host's save, in its transaction; a row added and deleted in one edit leaves no trace, a
// saved row deleted is removed at the save, and reverting the edit brings it back. Entering
// the grid while a new record's key is still open settles the key (or refuses a key already
// used with the notice "msgdupkey", the key left open); Add settles it the same way, until then
// delete does nothing. A typed day that is not on the calendar is refused with "msgdate".
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

class QTableWidget;
class QTableWidgetItem;

namespace forms {

class child_rows_grid : public QWidget {
    Q_OBJECT
public:
    struct column {
        QString field;
        int width;
        QString header = {};          // text row of the header ("LA"); the field's when empty
        bool code = false;            // a code (a language): typed in upper case
        // A drop-down that takes only a value of its list, read when the cell opens (each
        // entry's first word is the value stored); none: the cell is typed.
        std::function<QStringList()> choices = {};
    };
    struct shape {
        QString name;                 // the container's name ("s_article_grid", "s_price_grid")
        QString alias;                // the child cursor
        QStringList key;              // the fields it shares with the article, in key order
        std::vector<column> columns;
        QString prompt;               // text row above the grid (empty: none)
        QString key_input;            // the input that takes the focus on a used key
    };
    child_rows_grid(shape s, nelvform& host, nelvbtns& bar, QWidget* parent);

    QTableWidget* grid = nullptr;     // i_Grid1
    nelvcmdbutton* cmd_add = nullptr; // i_cmdAdd
    nelvcmdbutton* cmd_del = nullptr; // i_cmdDel

    // The key fields of the current record's rows (house, article and, for aliases, the
    // rule): the values of the shape's key fields, in key order; all blank: no record.
    std::function<std::vector<xbase::value>()> current_fields;
    // The values a new row takes beside its key (the price currency of a new price).
    std::function<void(db::cursor&)> fill_new;
    // Why the host refuses a new record's key before the used-key test (a blank code), told
    // as a used key is; empty when it is taken. None: every key goes on to that test.
    std::function<QString()> key_refusal;

    // The price grid s_price_grid of `host`: the prompt "price", the columns pricedate,
    // pricea (header "price") and pricec of the current article's rows in s_pricelist under
    // `alias`, keyed by house and article; a new row takes the host's house and article, no
    // date, price 0 and the installation currency. A save of the host refuses a row without
    // a date (the house, article and day are the rows' unique key).
    static child_rows_grid* price_grid(nelvform& host, nelvbtns& bar, const QString& alias, QWidget* parent);

    // Shows the current record's rows again.
    void refill();
    int rows() const;
    // The shown rows whose `field` is empty (a price row without its day).
    int rows_without(const QString& field) const;
    // The focus came to the grid: false when the new key is used already.
    bool enter();
    void add_row();
    void delete_row();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Entering the grid found the new record's key unused: it is about to close (a copy takes
    // its source's rows over here), and it has closed and the rows are shown.
    virtual void key_closing() {}
    virtual void key_closed() {}
    // A row added under `key`: its key fields, the stamps of a new row, then fill_new.
    void stamp_row(db::cursor& row, const std::vector<xbase::value>& key);
    db::cursor& rows_cursor() const;
    nelvform& host() const { return host_; }

private:
    void cell_changed(QTableWidgetItem* item);
    // The row of `d` as the grid's last line; its line number.
    int append_line(const db::cursor& d);
    shape shape_;
    nelvform& host_;
    nelvbtns& bar_;
    std::vector<long long> recnos_;
    bool filling_ = false;
};

}  // namespace forms
