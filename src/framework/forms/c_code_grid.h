// c_code_grid: the rows in every language of one record, below its editor: the descriptions
// of a code (c_code_d) and, through c_check_grid, the messages of a field rule (c_check_d).
// The host's buffered child cursor holds them; the grid i_Grid1 shows the rows of the host's
// current record (language first), editable only while the host's bar edits; i_cmdAdd and
// i_cmdDel add and drop a row. The rows are saved with the record, as a child table of the
// bar.
//
// A new record's key stays open until the grid is entered: then the key is checked against
// the stored records ("Key already used") and closed, and the rows of a copied record are
// taken over with new stamps.
#pragma once

#include <utility>
#include <vector>

#include <QStringList>

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class nelvbtns;
class nelvcmdbutton;
class nelvform;

namespace db {
class cursor;
}

namespace forms {

class c_code_grid : public QWidget {
    Q_OBJECT

public:
    // What differs between the tables the grid serves.
    struct shape {
        std::vector<std::pair<QString, int>> key;  // the record's key fields and widths
        QStringList columns;                       // of the child rows, "language" first
        QString prompt;                            // text row of the prompt above the grid
        QString key_input;                         // the input that takes the focus on a used key
        QString separator;                         // after the key in the child cursor's order
        bool numbered = false;                     // the rows carry the running number `cnt`
    };
    static shape code_shape();

    // `code_alias` the host's edited rows, `alias` its child rows (related by the key),
    // `stored` the stored child rows (lkey order) a copy reads.
    c_code_grid(nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent = nullptr);
    c_code_grid(shape s, nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored,
                QWidget* parent = nullptr);

    QTableWidget* grid = nullptr;          // i_Grid1
    nelvcmdbutton* cmd_add = nullptr;      // i_cmdAdd
    nelvcmdbutton* cmd_del = nullptr;      // i_cmdDel
    QString s_key;                         // the code a new record copies, set by the host's hook
    int cnt = 0;                           // running number of the rows this window added

    // The host's current record's key (pool + form + field + code for a code).
    QString code_key() const;
    // The rows of the current record again (after the host moved or refreshed).
    void refill();
    // The focus enters the grid: a new record's key is checked and closed, a copy's rows come.
    // False when the key is in use (the key stays open).
    bool enter();
    void add_row();
    void delete_row();
    int rows() const;

signals:
    // The new record's key was checked and closed; `copied_from` the key of the record whose
    // rows were taken over (empty for an added record), so a host copies its further rows.
    void key_settled(const QString& copied_from);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    db::cursor& codes() const;
    db::cursor& descriptions() const;
    void cell_changed(QTableWidgetItem* item);
    void stamp_new_row(const QString& key);
    shape shape_;
    nelvform& host_;
    nelvbtns& bar_;
    QString code_alias_, alias_, stored_;
    std::vector<long long> recnos_;  // of the shown rows
    bool filling_ = false;
};

}  // namespace forms
