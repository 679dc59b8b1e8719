// s_reser_rtype1: the room-type request grid i_rtypegrid of the stay page. One row per room
// type of the current path: description, requested count (rtrN), booked (rtbN + rtexN), free
// over the stay with this path's request counted, own allotment left, guests per type (nbrtN,
// houses of mode K) and a note (rtiN).
//
// The grid keeps its rows' cells itself, and its view reads them there. The work cursor
// w_rtyperes holds one row per type shown (its code), which the view lists and the user moves
// on; its cell fields stay blank. A fill writes to it only when a type's row comes or goes.
//
// In edit mode a confirmed request, guest count or note goes into the path at once
// (writetable) and re-derives the path's beds (and in mode K its persons) through the
// stay page's inputs, and its allocation states. Typed cells and code go the same way:
// confirm_cell() is what a cell's editor runs when the user leaves it.
#pragma once

#include <functional>
#include <vector>

#include "framework/forms/cursor_watch.h"
#include "framework/forms/form_control.h"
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
    void refresh_grid() override;
    void start() override;
    void release_source() override;

    // The cell of field `field` ("number_r", "nbrt", "info") of room type `rtype` takes
    // `value` as a confirmed entry: false outside edit mode, for a type without a row or
    // a cell that may not be edited.
    bool confirm_cell(const QString& rtype, const QString& field, const xbase::value& value);
    // The cell of field `field` (a column's: "des_rtype", "number_r", "booked_r", "free_r",
    // "quota_r", "nbrt", "info") of room type `rtype` as the grid shows it, stored as the
    // work table's field would store it; null for a type without a row.
    xbase::value cell(const QString& rtype, const QString& field) const;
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
    // What a refresh reads of each type's code (c_code, c_code_d): its beds per room and its
    // description, kept while the configuration stays as it was (nelv::config_state) in the
    // same language; a state of 0 keeps nothing.
    struct type_code {
        bool known = false;  // looked up
        bool described = false;
        xbase::decimal beds;
        xbase::value des;  // as the work table's field would store it
    };
    // The kept codes checked against the configuration's state, once per fill; code_of then
    // reads a type's code where it is not kept.
    void check_codes();
    const type_code& code_of(int t);
    // The path's fields of each type (rtrN, rtexN, rtbN, nbrtN, sprtN, rtiN) by position,
    // resolved once for the table's fields.
    struct path_fields {
        const void* def = nullptr;
        std::vector<int> rtr, rtex, rtb, nbrt, sprt, rti;
    };
    const path_fields& fields_of(const db::cursor& p);

    // The beds of the path's room bookings in rooms of each type (`n` types), as the rooms
    // page counts them. Kept for the last paths while the bookings' and the rooms' change
    // counts stand (db::table_stamp: a commit to the day rows leaves them), never while
    // either cursor holds unsaved rows or keeps to a scope or condition.
    std::vector<xbase::decimal> booked_beds(const db::cursor& p, int n);
    struct booked_of {
        QString key;  // the path's lkey
        unsigned long long bookings = 0, rooms = 0;
        std::vector<xbase::decimal> beds;
    };
    static constexpr size_t booked_kept_most = 4;
    std::vector<booked_of> booked_kept_;  // the newest first

    // A type's row as the last fill left it: shown or not, and its cells in the columns'
    // order, each as the work table's field would store it.
    static constexpr int shown_cells = 7;
    struct type_row {
        bool present = false;
        std::vector<xbase::value> cells;
        bool operator==(const type_row&) const = default;
    };
    // The type (1 to 15) of the work row the view shows in `row`, 0 for none.
    int type_at(int row) const;
    // The column of a cell's field, -1 for none.
    static int column_of(const QString& field);
    // A typed cell of type `t` kept as the field stores it, its row in the view painted again.
    void set_cell(int t, int column, const xbase::value& v);
    // The path takes the row of type `t` (its request, note and guests) and re-derives.
    void writetable(int t);
    // The work table lists the types shown: rows added and deleted to match `want`.
    // True when a row came or went.
    bool write_rows(db::cursor& w, std::vector<type_row>& want, bool kept, const std::function<void(int, type_row&)>& cells_of);

    // What the delegate's colours and digits follow beside the cells: the view is painted
    // again whole when it changes.
    struct cell_look {
        bool editing = false, bed_categories = false, decimals = false;
        bool operator==(const cell_look&) const = default;
    };
    cell_look look_;

    stay_page& page_;
    std::vector<type_row> rows_;   // of the last fill, by type: what the view shows
    forms::cursor_watch watch_;    // the work table since it was last matched to rows_
    std::vector<int> work_fields_; // the work table's fields of the cells, in the columns' order
    int code_field_ = -1;          // and of the type's code
    std::vector<type_code> codes_;
    unsigned long long codes_state_ = 0;
    QString codes_language_;
    path_fields path_fields_;
    forms::kept_control nights_;
};

}  // namespace reservation
