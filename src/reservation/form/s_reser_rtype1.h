// s_reser_rtype1: the room-type request grid i_rtypegrid of the stay page. One row per room
// type of the current path in the work cursor w_rtyperes: description, requested count
// (rtrN), booked (rtbN + rtexN), free over the stay with this path's request counted,
// own allotment left, guests per type (nbrtN, houses of mode K) and a note (rtiN).
//
// In edit mode a confirmed request, guest count or note goes into the path at once
// (writetable) and re-derives the path's beds (and in mode K its persons) through the
// stay page's inputs, and its allocation states. Typed cells and code go the same way:
// confirm_cell() is what a cell's editor runs when the user leaves it.
#pragma once

#include <vector>

#include "framework/forms/nelvgridbase.h"
#include "platform/xbase/decimal.h"

namespace reservation {

class stay_page;

class s_reser_rtype1 : public nelvgridbase {
    Q_OBJECT
public:
    s_reser_rtype1(stay_page& page, QWidget* parent);

    bool firstcall = true;
    xbase::decimal bedsfocus;       // the path's beds when the grid last took focus
    bool insiderefresh = false;
    std::vector<xbase::decimal> beds;  // beds per room of each type (positions 11-12 of its code)

    void fillgrid();
    void writetable();
    void refresh_grid() override;
    void start() override;

    // The cell of field `field` ("number_r", "nbrt", "info") of room type `rtype` takes
    // `value` as a confirmed entry: false outside edit mode, for a type without a row or
    // a cell that may not be edited.
    bool confirm_cell(const QString& rtype, const QString& field, const xbase::value& value);
    // The focus step of the grid (bedsfocus), as entering it with the keyboard or mouse runs.
    bool when() override;
    // Number of room types: 15 with g_rtex, else 8.
    int types() const { return int(beds.size()); }
    // Whether a column's cell takes input now.
    bool cell_editable(const QString& field) const;
    // Requests take one decimal (housetype2 position 6 "D").
    bool page_decimal() const;

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    stay_page& page_;
};

}  // namespace reservation
