// nelvmover: a chooser of two lists: the choices on the left, the chosen items on the right
// (whose order the user may change by dragging). Buttons and double clicks move one item;
// nelvmoversuper adds buttons that move all. Items have `idx` columns; the first column is
// an item's identity, and an item whose first column is empty is never moved. The chooser
// follows the edit mode of the form's record button bar: outside edit mode it is grey and
// moves nothing, by button, by double click or by code.
//
// Forms fill it with initchoices() and initselections() and read the chosen items back with
// getselections() when they save; `updated` tells whether anything moved. validitem() lets
// a form decide whether an item given back returns to the choices.
#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

#include "framework/forms/form_control.h"

class QPushButton;
class nelvlistbox;

class nelvmover : public QWidget, public forms::form_control {
    Q_OBJECT
public:
    nelvmover(const QString& name, int columns, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value(updated); }
    void set_value(const xbase::value&) override {}

    int idx = 1;
    bool usearrays = true;
    bool sortleft = true;
    bool updated = false;
    bool editmode = true;
    std::vector<QStringList> aChoices;
    std::vector<QStringList> aSelections;   // each with the item's identifier last
    int oldLSelectedItem = 0, oldRSelectedItem = 0;   // 1-based, 0 = none

    nelvlistbox* lstLeft = nullptr;
    nelvlistbox* lstRight = nullptr;
    QPushButton* monea = nullptr;
    QPushButton* moner = nullptr;

    void initchoices(const std::vector<QStringList>& choices);
    void initselections(const std::vector<QStringList>& selections);
    // The chosen items' first columns in the right list's order; the count (0 leaves
    // `result` as it was).
    int getselections(QStringList& result) const;

    bool move_right();               // the selected choice to the selections
    bool move_left(int position = -1);
    void move_all_right();
    void move_all_left();
    virtual bool validitem() { return true; }

    // The chooser's own redisplay ("R"): edit mode, colours, buttons, selections.
    virtual void refresh_mover();

protected:
    void on_refresh() override { refresh_mover(); }
    // Whether moves are allowed now (edit mode of the bar, if the form has one).
    bool can_move() const;

private:
    void show_choices();
    int next_id_ = 0;
};
