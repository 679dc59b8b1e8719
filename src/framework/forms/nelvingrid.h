// nelvingrid: the cell of a list-grid column. Read-only; it labels and sizes its column
// from the text table, and in a searchable column (lInGridActive) it turns typing into a
// type-ahead search: the first typed character puts the list in the column's order
// (cOrderTag), as a click on the column's header does, each typed character seeks the first
// record whose key begins with the house and the typed text (or the next greater key), and
// the typed text shows in the header meanwhile. Entering the column (a click in a cell) only
// marks it: the list keeps its order, so the row clicked stays where it was. A list kept to
// a key range (a scope of its cursor) takes the column's order within that range
// (db::set_order_within_scope), or keeps its own where the table has none; in such an order
// the typed key follows the range's prefix. A column with lTopOnOrder moves the list to its
// first row when its order changed the list's; otherwise the current row stays current.
// A column with cLocateExpression is searched by the expression's value in the list's own
// order (the first row whose value begins with the typed text; none: the row stays), while
// its header still puts the list in cOrderTag.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/grid_column.h"

class nelvingrid : public forms::grid_column {
    Q_OBJECT

public:
    nelvingrid(forms::grid_view& grid, const QString& name, const QString& control_source, int width = 80);

    bool lInGridActive = false;
    QString cOrderTag;
    QString cSeekTag;
    QString cLocateExpression;
    bool lSearchPreview = true;
    bool upper = false;
    bool ctod = false;
    bool ctot = false;
    bool lTopOnOrder = false;
    QString cboname;

    QString cSearchString;
    QString cHoldCaption;
    long long nHoldRecord = 0;
    bool lSeekMode = false;

    void init_labels() override;
    // Entering the column (enter), its order applied (setorder: the header's click, the first
    // typed character; true when it changed the list's order), a key (true when the cell
    // swallowed it), leaving.
    void enter();
    bool setorder();
    bool keypress(int key, const QString& text);
    void leave();
    // The search for cSearchString; the key it seeks.
    QString keyseek();

private:
    void show_caption(const QString& text);
};
