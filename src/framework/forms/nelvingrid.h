// nelvingrid: the cell of a list-grid column. Read-only; it labels and sizes its column
// from the text table, and in a searchable column (lInGridActive) it turns typing into a
// type-ahead search: entering the column puts the list in the column's order (cOrderTag),
// each typed character seeks the first record whose key begins with the house and the
// typed text (or the next greater key), and the typed text shows in the header meanwhile.
#pragma once

#include "framework/forms/grid_column.h"

class nelvgrid;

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
    QString cboname;

    QString cSearchString;
    QString cHoldCaption;
    long long nHoldRecord = 0;
    bool lSeekMode = false;

    void init_labels() override;
    // Entering the column (setorder), a key (true when the cell swallowed it), leaving.
    void setorder();
    bool keypress(int key, const QString& text);
    void leave();
    // The search for cSearchString; the key it seeks.
    QString keyseek();

private:
    void show_caption(const QString& text);
};
