// w_rmove: the room move tool. It moves the bookings of one room of a house to another room
// for the stays of a date range. It writes no booking itself: each path is moved by the
// room grid of a hidden reservation form (s_reser_room::move_room through
// desk_api::reser_operations), saved there as a move on the room plan would be.
//
// The user chooses house, source and target room and the range, then prints (or previews)
// the list of the paths to move, `c_rmove`, which the tool builds in code from its tables:
// the paths holding the source room whose stay overlaps the range, without locked bookings
// when `omit_fix` is ticked, in order of arrival, reservation and path. Only a printed list
// enables Move; the move runs through that list and ends with a summary of every path.
//
// Locked bookings and checked-in paths (check-in per path) are moved through the grid's
// override: lock and state go with the booking in the move's own save, never written to
// the tables around it.
#pragma once

#include <span>

#include <QString>
#include <QStringList>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/value.h"
#include "desk_api/reser_operations.h"

class QComboBox;
class QLabel;

namespace report {
struct render_request;
}

namespace reservation {

class w_rmove : public nelvform {
    Q_OBJECT
public:
    explicit w_rmove(QWidget* parent = nullptr);
    ~w_rmove() override;
    static w_rmove* make(std::span<const xbase::value> args);

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr, *d_room_s = nullptr, *d_room_t = nullptr;
    QComboBox *i_room_s = nullptr, *i_room_t = nullptr;
    nelvtextbox *i_dfrom = nullptr, *i_dto = nullptr;
    nelvcheckbox* i_omit_fix = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdPreview = nullptr, *cmdMove = nullptr, *cmdClose = nullptr;

    // Print and Preview enabled when the inputs are complete (in this installation), Move off.
    void buttonrefresh();
    // The tables at the installation of house org+firm (its checked folder), else at home.
    void swap_database(const QString& orgfirm);
    void organisation_changed(const QString& org);
    void house_chosen(const QString& firm);
    // A room chosen or typed into the source (`source`) or target picker.
    void room_chosen(bool source, const QString& room);
    // The window's two-button question of text row `key`; true for the first button.
    bool msgbox(const QString& key, const QString& s1 = {}, const QString& s2 = {});

    // Builds the list from c_set into `alias` (c_rmove, or the preview's own cursor); its
    // number of rows.
    int build_list(const QString& alias = QStringLiteral("c_rmove"));
    // Prints the list (to the printer by the output choice, or into the PDF `file`), then
    // Move is enabled exactly when the list holds a row. False when there is no layout.
    bool print_list(const QString& file = {});
    void preview_list();
    // Asks, then moves every path of the printed list; Move is off afterwards.
    void move_all();
    // One path's move through a hidden reservation form.
    desk_api::move_outcome move_room(const QString& org, const QString& firm, const QString& ident, int position,
                                  const QString& oldroom, const QString& newroom);
    // One line per path of the last run: reservation, path and what became of it.
    QStringList summary;

    // reports\w_rmove + language when that exists, else reports\w_rmove; empty when neither.
    QString layout_file() const;

    void init() override;
    void refresh_form() override;

protected:
    // Escape closes the window; Enter presses the button that has the focus, else Print.

private:
    void fill_houses(bool first);
    void fill_rooms();
    report::render_request request(const QString& alias);
    QString outcome_text(const desk_api::move_outcome& o, nelvform* reser);
    bool creating_ = true;
};

}  // namespace reservation
