// c_code_grid: the descriptions of one code, in every language, below a code editor. The
// host's buffered cursor c_code_d1 holds them; the grid i_Grid1 shows the rows of the host's
// current code (language, description, abbreviation), editable only while the host's bar
// edits; i_cmdAdd and i_cmdDel add and drop a row. The rows are saved with the code, as a
// child table of the bar.
//
// A new code's key stays open until the descriptions are entered: then the key is checked
// against the stored codes ("Key already used") and closed, and the descriptions of a copied
// code are taken over with new stamps.
#pragma once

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

namespace config {

class c_code_grid : public QWidget {
    Q_OBJECT

public:
    // `code_alias` the host's code rows, `alias` its description rows (xkey order), `stored`
    // the stored descriptions (lkey order) a copy reads.
    c_code_grid(nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent = nullptr);

    QTableWidget* grid = nullptr;          // i_Grid1
    nelvcmdbutton* cmd_add = nullptr;      // i_cmdAdd
    nelvcmdbutton* cmd_del = nullptr;      // i_cmdDel
    QString s_key;                         // the code a new record copies, set by the host's hook
    int cnt = 0;                           // running number of the rows this window added

    // The host's current code: pool + form + field + code.
    QString code_key() const;
    // The rows of the current code again (after the host moved or refreshed).
    void refill();
    // The focus enters the grid: a new code's key is checked and closed, a copy's rows come.
    // False when the key is in use (the key stays open).
    bool enter();
    void add_row();
    void delete_row();
    int rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    db::cursor& codes() const;
    db::cursor& descriptions() const;
    void cell_changed(QTableWidgetItem* item);
    void stamp_new_row(const QString& key);
    nelvform& host_;
    nelvbtns& bar_;
    QString code_alias_, alias_, stored_;
    std::vector<long long> recnos_;  // of the shown rows
    bool filling_ = false;
};

}  // namespace config
