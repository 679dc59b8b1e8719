// The floors of the guest form's cases (bench_guest), on the raw kit over the same files: the
// guest file (hqshared) and the numbers' file (hqvar), each on a connection of its own.
//   open      a window made with plain Qt as the form looks (its page tabs, the list's columns
//             with the rows' select buttons, the record bar's buttons, the form's texts),
//             its list filled by one prepared read of the lkey index
//   list      the list's page in another order, in an open plain view
//   next      the next guest read whole, then its duplicates by the key the form builds from
//             that guest's names, in one read transaction, sorted as the form lists them;
//             its fair form also shows the guest's fields in plain boxes and the duplicates
//             in a plain list, as the form's page does
//   save      a number drawn and committed in hqvar, then the row the form stored for a new
//             guest inserted again under that number, a write transaction on hqshared alone
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "bench_raw.h"

namespace bench::guests {

// What the guest form shows as it opens, taken from a form opened before the rounds: its
// texts come from the installation's label table, which a plain program would hold as it
// holds its own texts.
struct form_look {
    QStringList tabs;
    struct button {
        QString text, tip;
        bool shown = true, enabled = true;
        int width = 0;
    };
    std::vector<button> buttons;  // the record bar's, with its choice of list
    int choice_width = 0;
    std::vector<std::pair<QString, int>> columns;  // the list's headers and widths
    QString select_text;  // of the rows' buttons
    int row_height = 0;
    bool row_header = false;
};

// A box of the guest form that shows a field of the guest (on any page): its field, whether
// it is a combo box that takes typed text (else a line edit), its place and size.
struct shown_box {
    QByteArray field;
    bool combo = false;
    QRect geometry;
};

// The first `rows` rows a list shows: of each, its guest number, match code, post code and
// town, trimmed; `first` the list's column of the guest number.
answer shown_rows(const QAbstractItemView& view, int first, int rows);

class guest_floor {
public:
    // `shared` the guest file, `var` the file of the numbers, `org`/`firm` the house listed.
    guest_floor(const QString& shared, const QString& var, const QByteArray& org, const QByteArray& firm);
    ~guest_floor();

    // The form's window made and shown, its list's first page painted; the window is kept
    // until the next open.
    void open(const form_look& look);
    QWidget* window() const;
    QAbstractItemView& open_list() const;

    // The list in the order of the tag's key column `key` (from `from` on when it is not
    // empty), shown and painted in the plain view.
    void list(const QByteArray& key, const QByteArray& from = {});
    QAbstractItemView& plain_list() const;

    // The found row's place in the whole list (0 at its top, 1 at its end) for the scroll
    // bar: the share of 256 rows sampled by record number that come before `from`.
    double place(const QByteArray& key, const QByteArray& from);

    // The guest after `after` (its number unpadded) in the guest numbers' order and its
    // duplicates by sound (`sound`) or by match code: "next|<guest>", then a line a duplicate's
    // number, in the list's order.
    answer next(long long after, bool sound);
    // The fair floor of the same step: next() with the guest's fields shown in a plain page
    // of the form's boxes (made once by show_page(), a box's text set where it differs from
    // what it shows, as a plain program sets it) and the duplicates filled into a plain
    // list; page_texts() what the boxes show, "field|text" a box.
    void show_page(const std::vector<shown_box>& boxes);
    answer next_shown(long long after, bool sound);
    answer page_texts() const;

    // The row of s_guest at record `recno` (a new guest the form stored) learnt, to be
    // inserted again by save().
    void learn_new_guest(long long recno);
    // A number drawn from c_number's "guest" counter, committed, and the learnt row inserted
    // under it; the record number of the row inserted.
    long long save();

    // The row at `recno` as drawn_row_text gives it, its guest number left out, and whether
    // that number is the one the counter gave last: what two savers of the same new guest
    // leave.
    answer saved_row(long long recno);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::guests
