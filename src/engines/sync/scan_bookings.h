// scan_bookings: the reader of the channels' XML booking lists, element by element into the
// booking record, each booking handed to the import at its end tag. It reads the list as the
// channels write it, not as XML at large: a tag is everything between "<" and ">", a text
// everything up to the next "<" with its leading white space dropped and only "&lt;" and
// "&gt;" decoded; at most ten elements are open at once, and an end tag must close the
// innermost one. An element that holds elements is framed in the record by (name, "START")
// when its first child opens and (name, "STOP") when it closes; a leaf with text adds its
// entries; the record is emptied at every `booking` start tag.
//
// The channels differ in a few places, given as hooks. Anything the scanner cannot read (an
// end tag that closes another element, an eleventh open element, the text ending before the
// list does) is the run error "bad data".
#pragma once

#include <functional>

#include <QString>
#include <QStringView>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

struct scan_hooks {
    bool cut_tag_at_blank = false;  // attributes dropped (Hostelworld)
    // The end tag that ends the list; default: `bookings`.
    std::function<bool(QStringView name)> ends_list;
    // The entries of a finished element with text; default: (name, text). Both are parts of a
    // text the record holds (booking_record::add_view).
    std::function<void(booking_record&, QStringView name, QStringView text)> entry;
    bool pending_marks_house = true;  // end tag `pending`: the house waits for a payment
    std::function<void(booking_record&)> before_import;
};

// Scans `answer` from `from` (its list element) on; the bookings handed to the import, or -1
// after a reported error (the import's own failure included). The booking record holds the
// answer: its entries are views into it.
int scan_bookings(run_context& run, const QString& answer, const scan_hooks& hooks = {}, qsizetype from = 0);

}  // namespace engines::sync
