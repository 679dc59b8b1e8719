// c_code_grid: the rows in every language of one record, below its editor: the descriptions
// of a code (c_code_d) and, through c_check_grid, the messages of a field rule (c_check_d).
// A child_rows_grid over the host's buffered child cursor: the rows of the host's current
// record (language first), editable only while the host's bar edits; i_cmdAdd and i_cmdDel
// add and drop a row; the rows are saved with the record, as a child table of the bar.
//
// A new record's key stays open until the grid is entered: then the key is checked against
// the stored records ("Key already used") and closed, and the rows of a copied record are
// taken over with new stamps.
#pragma once

#include <vector>

#include <QStringList>

#include "framework/forms/child_rows_grid.h"

namespace forms {

class c_code_grid : public child_rows_grid {
    Q_OBJECT

public:
    // What differs between the tables the grid serves.
    struct shape {
        QStringList key;              // the record's key fields, the same in its child rows
        std::vector<column> columns;  // of the child rows, "language" first
        QString prompt;               // text row of the prompt above the grid
        QString key_input;            // the input that takes the focus on a used key
        bool numbered = false;        // the rows carry the running number `cnt`
    };
    static shape code_shape();

    // `code_alias` the host's edited rows, `alias` its child rows (related by the key),
    // `stored` the stored child rows (lkey order) a copy reads.
    c_code_grid(nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent = nullptr);
    c_code_grid(shape s, nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored,
                QWidget* parent = nullptr);

    std::vector<xbase::value> s_key;       // the code a new record copies (its code_fields), set by the host's hook
    int cnt = 0;                           // running number of the rows this window added

    // The host's current record's key fields (pool, form, field and code for a code); none
    // without a record.
    std::vector<xbase::value> code_fields() const;

signals:
    // The new record's key was checked and closed; `copied_from` the key fields of the record
    // whose rows were taken over (none for an added record), so a host copies its further rows.
    void key_settled(const std::vector<xbase::value>& copied_from);

protected:
    void key_closing() override;
    void key_closed() override;

private:
    QStringList key_;
    QString code_alias_, stored_;
    std::vector<xbase::value> copied_from_;
};

}  // namespace forms
