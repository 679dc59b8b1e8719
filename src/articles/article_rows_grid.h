// article_rows_grid: the rows of a child table of the article form that belong to the
// current article: its dated prices (the price grid on page 2) and its alias rows under the
// current substitution rule (the alias grid on page 3). The rows live in the form's buffered
// cursor and reach the table with the article's save; a row added and deleted in one edit
// leaves no trace, a saved row deleted is removed at the save, and reverting the edit brings
// it back. Entering the grid while a new article's number is still open settles the number
// (or refuses a number already used); until then add and delete do nothing.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class nelvbtns;
class nelvcmdbutton;
class nelvform;

namespace db {
class cursor;
}

namespace articles {

class article_rows_grid : public QWidget {
    Q_OBJECT
public:
    struct column {
        QString field;
        int width;
    };
    struct shape {
        QString name;                 // the container's name ("s_article_grid", "s_price_grid")
        QString alias;                // the child cursor
        QStringList key;              // the fields it shares with the article, in key order
        std::vector<column> columns;
        QString prompt;               // text row above the grid (empty: none)
        QString key_input;            // the input that takes the focus on a used key
    };
    article_rows_grid(shape s, nelvform& host, nelvbtns& bar, QWidget* parent);

    QTableWidget* grid = nullptr;     // i_Grid1
    nelvcmdbutton* cmd_add = nullptr; // i_cmdAdd
    nelvcmdbutton* cmd_del = nullptr; // i_cmdDel

    // The key of the current article's rows (house, article and, for aliases, the rule).
    std::function<QString()> current_key;
    // The values a new row takes beside its key (the price currency of a new price).
    std::function<void(db::cursor&)> fill_new;

    // Shows the current article's rows again.
    void refill();
    int rows() const;
    // The focus came to the grid: false when the new key is used already.
    bool enter();
    void add_row();
    void delete_row();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    db::cursor& rows_cursor() const;
    void cell_changed(QTableWidgetItem* item);
    shape shape_;
    nelvform& host_;
    nelvbtns& bar_;
    std::vector<long long> recnos_;
    bool filling_ = false;
};

}  // namespace articles
