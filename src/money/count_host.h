// count_host: what a form that hosts a count gives the count's grid and footer, and the
// count pages as their hosts see them. The shift form places the money count, the goods
// count and the stock sale on its pages 2 to 4; the stand-alone count places the money
// count. A host finds a count page by its name ("cash", "stock", "stocksale") through
// make_count_page, so the hosts never include the pages' own headers.
#pragma once

#include <functional>

#include <QString>

#include "engines/money/desk_booking.h"
#include "framework/forms/forms_fwd.h"
#include "platform/xbase/decimal.h"

class QWidget;

namespace money {

class count_host {
public:
    virtual ~count_host() = default;
    // The hosting form: its session, its cursors (the count's private work cursors are
    // opened on it), its configuration access and its house.
    virtual nelvform& host_form() = 0;
    // The desk the form works on (3 characters).
    virtual QString formpos() const = 0;
    // The current journal code (2 characters, blank without journal row).
    virtual QString journal() const = 0;
    // "C" while the form opens a shift (the desk was closed when it last read the desk row).
    virtual QString mode() const = 0;
    // The booking step of the form (signer and late minutes set); a count books through it.
    virtual engines::money::desk_booking& booking() = 0;
    // Whether the host already holds the desk row's lock for the whole count (the shift
    // form does; the stand-alone count takes it just before booking).
    virtual bool holds_desk_lock() const = 0;
    // Counted stock articles of the house (the shift form only; 0 elsewhere).
    virtual int astock() const { return 0; }
    // What a count's booking does when it finds the desk closed: the shift form books on
    // the desk as it stands (it opens the shift itself); the stand-alone count re-opens it
    // with automatic opening on and refuses it otherwise.
    virtual engines::money::desk_event::closed_desk on_closed() const { return engines::money::desk_event::closed_desk::as_is; }
    // The page's own book button booked (or found nothing to book): a host with pages moves
    // on to its next page. `page` is the name the page was made by.
    virtual void count_booked(const QString& page) { (void)page; }
};

// A count as its host drives it: a grid and its footer in one container.
class count_page {
public:
    virtual ~count_page() = default;
    virtual QWidget* widget() = 0;
    // The page is shown: the sheet is built on the first call, later calls go to its first row.
    virtual void refresh() = 0;
    // The footer's book button: false when the user declined or the booking failed, true
    // otherwise (also when nothing had to be booked).
    virtual bool book() = 0;
    // The footer total in the house currency.
    virtual xbase::decimal total() const = 0;
    // Whether the sheet has been built since the last reset.
    virtual bool filled() const = 0;
    // The count is abandoned or the desk changed: the work cursor goes, the total is 0, the
    // times of change and storing and the amount last stored are 0; rebuilt at next showing.
    virtual void reset() = 0;
};

using count_page_maker = std::function<count_page*(count_host& host, QWidget* parent)>;

// Registered by the count pages' own files; a name without maker gives nullptr.
void add_count_page(const QString& name, count_page_maker make);
count_page* make_count_page(const QString& name, count_host& host, QWidget* parent);

}  // namespace money
